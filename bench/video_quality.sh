#!/usr/bin/env bash
# The recordings' size and quality beside the ffmpeg command line with the encoder's preset: each
# program run headless for FRAMES frames with every frame captured (its Screen exactly) and
# recorded into each video format; then the ffmpeg command encodes the same captures, scaled as
# the recorder scales them, at the constant qualities around the recorder's until its PSNR brackets
# the recording's, and the peer's size at the recording's mean PSNR is read between the two.
# PSNR: each frame decoded with the colour matrix and range its stream names, each 2x2 square of
# a 640x400 video averaged back to one Screen pixel, against the Screen in RGB (ffmpeg's psnr
# filter, all three colours); per frame, then the worst frame, and the mean: the PSNR of the
# frames' mean squared error.
# Usage: bench/video_quality.sh [BUILD_FOLDER] [FRAMES]   (default build 4200)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build} frames=${2:-4200}
[[ "$frames" =~ ^[1-9][0-9]*$ ]] || {
  echo "video_quality.sh: the frames must be a whole number above 0, not \"$frames\"" >&2
  exit 2
}
command -v ffmpeg >/dev/null || {
  echo "video_quality.sh: needs the ffmpeg command (scripts/install-deps.sh test)" >&2
  exit 2
}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

# psnr VIDEO PROGRAM: "MEAN WORST" in dB (99 for a frame without error).
psnr() {
  ffmpeg -hide_banner -loglevel error -i "$1" -framerate 70 -i "$folder/screen/$2-%d.png" \
    -lavfi "[0:v]settb=1/70,setpts=N,scale=320:200:flags=area,format=gbrp[video];
            [1:v]settb=1/70,setpts=N,format=gbrp[screen];
            [video][screen]psnr=stats_file=$folder/psnr.log:shortest=1" -f null -
  awk 'function db(mse) { return mse > 0 ? 10 * log(255 * 255 / mse) / log(10) : 99 }
       { for (i = 1; i <= NF; ++i) if ($i ~ /^mse_avg:/) {
           mse = substr($i, 9) + 0; sum += mse; ++n; if (n == 1 || mse > most) most = mse } }
       END { printf "%.2f %.2f\n", db(sum / n), db(most) }' "$folder/psnr.log"
}

# peer PROGRAM FILE CRF OPTIONS...: encodes the captures; prints "SIZE_BYTES FRAMES_PER_SECOND".
peer() {
  local program=$1 file=$2 crf=$3
  shift 3
  local start end
  start=$(date +%s.%N)
  ffmpeg -hide_banner -loglevel error -y -framerate 70 -i "$folder/screen/$program-%d.png" \
    "$@" -crf "$crf" "$file"
  end=$(date +%s.%N)
  echo "$(stat -c %s "$file") $(awk -v n="$frames" -v a="$start" -v b="$end" 'BEGIN { print n / (b - a) }')"
}

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg); $frames frames a run"
# Each encoder's preset at the recorder's speed, with as many threads, on the pictures the
# recorder gives it: H.264 at 640x400 in 4:2:0, VP9 the Screen in RGB.
mp4_preset=(-vf "scale=640:400:flags=neighbor,format=yuv420p" -color_range tv
  -colorspace smpte170m -threads 8 -c:v libx264 -preset medium -tune psnr)
webm_preset=(-vf format=gbrp -threads 3 -c:v libvpx-vp9 -deadline realtime -cpu-used 7 -b:v 0
  -row-mt 1)
for program in flow32 flow16; do
  rm -rf "$folder/screen"
  mkdir "$folder/screen"
  run=(env FLOW_VIDEO=headless FLOW_SPEED=max FLOW_KEYS="$frames:Esc")
  "${run[@]}" FLOW_CAPTURE="$folder/screen" FLOW_CAPTURE_FRAMES="$(seq -s, 1 "$frames")" \
    FLOW_RECORD="$folder/run.mp4" "$build/$program/$program" >/dev/null
  # A headless run is the same frames every time.
  "${run[@]}" FLOW_RECORD="$folder/run.webm" "$build/$program/$program" >/dev/null
  for format in mp4 webm; do
    if [[ $format == mp4 ]]; then
      preset=("${mp4_preset[@]}") crf=23 most=51
    else
      preset=("${webm_preset[@]}") crf=38 most=63
    fi
    read -r mean worst < <(psnr "$folder/run.$format" "$program")
    size=$(stat -c %s "$folder/run.$format")
    # Steps of the peer's quality from the recorder's, two at a time toward the recording's mean
    # PSNR, until two of them bracket it or the encoder's scale ends.
    : >"$folder/peer.log"
    direction=0
    while ((crf >= 0 && crf <= most)); do
      read -r peer_size peer_rate < <(peer "$program" "$folder/peer.$format" "$crf" "${preset[@]}")
      read -r peer_mean peer_worst < <(psnr "$folder/peer.$format" "$program")
      echo "$crf $peer_size $peer_mean $peer_worst $peer_rate" >>"$folder/peer.log"
      step=$(awk -v p="$peer_mean" -v m="$mean" 'BEGIN { print (p > m) ? 1 : -1 }')
      ((direction == 0 || direction == step)) || break
      direction=$step crf=$((crf + 2 * step))
    done
    awk -v p="$program" -v f="$format" -v size="$size" -v mean="$mean" -v worst="$worst" \
      -v command="ffmpeg ${preset[*]} -crf N" '
      { crf[NR] = $1; bytes[NR] = $2; m[NR] = $3; w[NR] = $4; rate[NR] = $5 }
      END {
        printf "%s %-4s  %6.2f MB  PSNR mean %.2f dB, worst frame %.2f dB\n", p, f, size / 1e6, mean, worst
        printf "  peer: %s\n", command
        for (i = 1; i <= NR; ++i)
          printf "    -crf %d: %6.2f MB, mean %.2f dB, worst %.2f dB, %.0f frames/s\n",
                 crf[i], bytes[i] / 1e6, m[i], w[i], rate[i]
        a = NR - 1; b = NR
        if (NR < 2 || (m[a] - mean) * (m[b] - mean) > 0) {
          printf "  the peer did not bracket the mean PSNR\n"
          exit
        }
        t = (m[a] == m[b]) ? 0 : (mean - m[a]) / (m[b] - m[a])
        at = exp(log(bytes[a]) + t * (log(bytes[b]) - log(bytes[a])))
        printf "  peer at the same mean PSNR: %.2f MB; the recording is %.2f times its size\n",
               at / 1e6, size / at
      }' "$folder/peer.log"
  done
done
