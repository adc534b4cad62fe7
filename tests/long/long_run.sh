#!/usr/bin/env bash
# A million headless frames of one program, twice: resident memory must stay flat from frame
# 1,000 on, and the captures of frames 1, 1,000 and 1,000,000 must be the same in both runs and
# in the run of the same program from another build (another compiler), when one is given.
# Usage: long_run.sh PROGRAM END_KEY [OTHER_BUILD_PROGRAM]
set -euo pipefail
program=$1
end_key=$2
other=${3:-}
frames=1000000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Starts one run, samples its resident memory every half second once the capture of frame 1,000
# is written, checks the exit and the report.
run() {
  local exe=$1 name=$2
  mkdir -p "$work/$name"
  FLOW_VIDEO=headless FLOW_KEYS="$frames:$end_key" FLOW_CAPTURE="$work/$name" \
    FLOW_CAPTURE_FRAMES="1,1000,$frames" FLOW_REPORT="$work/$name/report.json" "$exe" &
  local pid=$! samples=() thousandth
  thousandth="$work/$name/$(basename "$exe")-1000.png"
  while kill -0 "$pid" 2>/dev/null; do
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
    [[ -n "$rss" && -e "$thousandth" ]] && samples+=("$rss")
    sleep 0.5  # a sample twice a second, until the run ends
  done
  wait "$pid" || { echo "$name: exit code $?"; exit 1; }
  grep -q "\"frames\": $frames" "$work/$name/report.json" || { echo "$name: wrong frame count"; exit 1; }
  ((${#samples[@]} > 0)) || { echo "$name: ended before its memory could be sampled"; exit 1; }
  # From frame 1,000 on the memory may not grow.
  local first=${samples[0]} most=0
  for rss in "${samples[@]:1}"; do ((rss > most)) && most=$rss; done
  echo "$name: resident memory ${first} kB at start, at most ${most} kB later (${#samples[@]} samples)"
  if ((most > first + 512)); then
    echo "$name: resident memory grew from $first kB to $most kB"
    exit 1
  fi
}

same_captures() {
  for frame in 1 1000 $frames; do
    local base
    base=$(basename "$program")
    cmp "$work/$1/$base-$frame.png" "$work/$2/$base-$frame.png" ||
      { echo "frame $frame differs between $1 and $2"; exit 1; }
  done
  echo "captures of $1 and $2 are the same"
}

run "$program" first
run "$program" second
same_captures first second
if [[ -n "$other" ]]; then
  run "$other" other_build
  same_captures first other_build
fi
echo "1 passed, 0 failed"
