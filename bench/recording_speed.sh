#!/usr/bin/env bash
# The speed of recording: each program run headless at full speed for FRAMES frames without a
# recording and into each format, the runs of one repetition in random order so that a busy
# machine slows all alike. For each: the median frame rate, its share of the run without a
# recording, and the file's size.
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
formats=(none gif webp mp4 webm)

echo "machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores," \
  "load average $(cut -d' ' -f1-3 /proc/loadavg); $frames frames a run"
for program in flow32 flow16; do
  times="$folder/times"
  : >"$times"
  for ((r = 0; r < repetitions; ++r)); do
    for format in $(printf '%s\n' "${formats[@]}" | shuf); do
      record=()
      [[ $format == none ]] || record=(FLOW_RECORD="$folder/run.$format")
      start=$(date +%s.%N)
      env FLOW_VIDEO=headless FLOW_SPEED=max FLOW_KEYS="$frames:Esc" "${record[@]}" \
        "$build/$program/$program" >/dev/null
      end=$(date +%s.%N)
      size=0
      [[ $format == none ]] || size=$(stat -c %s "$folder/run.$format")
      echo "$format $start $end $size" >>"$times"
    done
  done
  awk -v p="$program" -v n="$frames" '
    function median(list, count,    i, j, t) {
      for (i = 2; i <= count; ++i)
        for (j = i; j > 1 && list[j - 1] > list[j]; --j) { t = list[j]; list[j] = list[j - 1]; list[j - 1] = t }
      return count % 2 ? list[(count + 1) / 2] : (list[count / 2] + list[count / 2 + 1]) / 2
    }
    { k = ++count[$1]; rate[$1, k] = n / ($3 - $2); size[$1] = $4 }
    END {
      split("none gif webp mp4 webm", order, " ")
      for (f = 1; f <= 5; ++f) {
        name = order[f]; delete list
        for (k = 1; k <= count[name]; ++k) list[k] = rate[name, k]
        fps[name] = median(list, count[name])
      }
      for (f = 1; f <= 5; ++f) {
        name = order[f]
        if (name == "none")
          printf "%s  no recording  %7.0f frames/s\n", p, fps[name]
        else
          printf "%s  %-12s  %7.0f frames/s  %5.1f %% of the run without  %7.2f MB\n", p, name,
                 fps[name], 100 * fps[name] / fps["none"], size[name] / 1e6
      }
    }' "$times"
done
