#!/usr/bin/env bash
# The speed of recording: each program run headless at full speed for FRAMES frames without a
# recording and into each format at each --record-size, the runs of one repetition in random
# order so that a busy machine slows all alike. For each: the median frame rate, its share of the
# run without a recording, the file's size and the run's peak resident memory.
# Usage: bench/recording_speed.sh [BUILD_FOLDER] [FRAMES] [REPETITIONS]   (default build 4200 5)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build} frames=${2:-4200} repetitions=${3:-5}
for number in "$frames" "$repetitions"; do
  [[ "$number" =~ ^[1-9][0-9]*$ ]] || {
    echo "recording_speed.sh: frames and repetitions must be whole numbers above 0, not \"$number\"" >&2
    exit 2
  }
done
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
# A run without a recording, then each format at each size, as FORMAT:SIZE.
variants=(none)
for format in gif webp mp4 webm; do
  for size in native 1600x1200; do variants+=("$format:$size"); done
done

echo "machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores," \
  "load average $(cut -d' ' -f1-3 /proc/loadavg); $frames frames a run"
for program in flow32 flow16; do
  times="$folder/times"
  : >"$times"
  for ((r = 0; r < repetitions; ++r)); do
    for variant in $(printf '%s\n' "${variants[@]}" | shuf); do
      record=()
      [[ $variant == none ]] ||
        record=(FLOW_RECORD="$folder/run.${variant%:*}" FLOW_RECORD_SIZE="${variant#*:}")
      start=$(date +%s.%N)
      /usr/bin/time -f %M -o "$folder/peak" env FLOW_VIDEO=headless FLOW_SPEED=max \
        FLOW_KEYS="$frames:Esc" "${record[@]}" "$build/$program/$program" >/dev/null
      end=$(date +%s.%N)
      size=0
      [[ $variant == none ]] || size=$(stat -c %s "$folder/run.${variant%:*}")
      echo "$variant $start $end $size $(cat "$folder/peak")" >>"$times"
    done
  done
  awk -v p="$program" -v n="$frames" -v order="${variants[*]}" '
    function median(list, count,    i, j, t) {
      for (i = 2; i <= count; ++i)
        for (j = i; j > 1 && list[j - 1] > list[j]; --j) { t = list[j]; list[j] = list[j - 1]; list[j - 1] = t }
      return count % 2 ? list[(count + 1) / 2] : (list[count / 2] + list[count / 2 + 1]) / 2
    }
    { k = ++count[$1]; rate[$1, k] = n / ($3 - $2); size[$1] = $4; peak[$1, k] = $5 }
    END {
      names = split(order, variant, " ")
      for (v = 1; v <= names; ++v) {
        name = variant[v]; delete list; delete peaks
        for (k = 1; k <= count[name]; ++k) { list[k] = rate[name, k]; peaks[k] = peak[name, k] }
        fps[name] = median(list, count[name]); most[name] = median(peaks, count[name])
      }
      for (v = 1; v <= names; ++v) {
        name = variant[v]
        if (name == "none") {
          printf "%s  no recording            %7.0f frames/s                              %6.0f MB peak\n",
                 p, fps[name], most[name] / 1e3
        } else {
          split(name, part, ":")
          printf "%s  %-5s %-16s  %7.0f frames/s  %5.1f %% of the run without  %7.2f MB  %6.0f MB peak\n",
                 p, part[1], part[2], fps[name], 100 * fps[name] / fps["none"], size[name] / 1e6,
                 most[name] / 1e3
        }
      }
    }' "$times"
done
