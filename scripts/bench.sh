#!/usr/bin/env bash
# Usage: scripts/bench.sh [REPETITIONS [PART...]]   (default 40, every part)
# The parts: frames window terminal recording video page start-up.
# Builds the programs and their benchmarks, then measures on this machine, for each program:
#  - its frame step beside the direct formulation (a), the list-walk bound (b, the two timed in
#    turns) and the floor of the bytes it touches (c), and its keyboard poll;
#  - a headless run of the built program at FLOW_SPEED=max, its frame rate against the rate the
#    benchmark predicts, and its peak resident memory;
# all as medians of repetitions run in random order, so that a busy machine slows all alike;
#  - its peak resident memory in a window (under Xvfb when there is no display);
#  - the processor time it takes shown in an 800x600 window under Xvfb at 70 frames/s, as a share
#    of one core and per frame shown, and flow32's once its picture stands still, and at 1333x1000
#    in each look (pixels, sharp, crt), medians of 3;
#  - in a tmux pane of 160x50 and of 200x60, in 256 colours and in true colour, at 70 frames a
#    second: its share of a core, the bytes it writes and the pictures it draws a second
#    (bench/terminal_cost.sh); in kitty and foot, with their own TERM and with one without
#    images: the pictures a second and the program's and the emulator's shares of a core
#    (bench/emulator_cost.sh);
#  - recording headless at full speed into each format at each --record-size: the frame rate
#    beside the run without a recording, the file's size and the peak memory
#    (bench/recording_speed.sh);
#  - each video's size and PSNR against the Screen beside the ffmpeg command line with the
#    encoder's preset at the same PSNR (bench/video_quality.sh);
#  - its page in Chromium and in Firefox ESR: the load time to the first frame, and the frame rate
#    at speed=max, each page run paired with a native headless run of as many frames in turns,
#    the ratio the median of 5 pairs'; and in study mode the time from a button to the frame it
#    asks for drawn, a step back and seeks, each paired with a native headless run to that frame;
#  - the start-up of a one-frame headless run and its peak memory beside its peer, the same
#    program's code on the PC's devices with a board that does nothing else and links only the
#    C++ library (bench/start_up_bench.cpp), medians of REPETITIONS.
# The first line names the run (its time, the commit and the command), the last says how long it
# took and the load average at its end.
set -euo pipefail
[[ ${1:-} == -h || ${1:-} == --help ]] && { sed -n '2,/^set /s/^# \{0,1\}//p' "$0"; exit 0; }
cd "$(dirname "$0")/.."
changed=
git diff --quiet HEAD -- || changed=" with changes not committed"
echo "run: $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git rev-parse --short HEAD)$changed," \
  "scripts/bench.sh $*"
repetitions=${1:-40}
[[ "$repetitions" =~ ^[1-9][0-9]*$ ]] || {
  echo "bench.sh: the repetitions must be a whole number above 0, not \"$repetitions\"" >&2
  exit 2
}
all_parts=(frames window terminal recording video page start-up)
parts=("${@:2}")
[[ ${#parts[@]} -gt 0 ]] || parts=("${all_parts[@]}")
for part in "${parts[@]}"; do
  [[ " ${all_parts[*]} " == *" $part "* ]] || {
    echo "bench.sh: a part must be one of ${all_parts[*]}, not \"$part\"" >&2
    exit 2
  }
done
wanted() { [[ " ${parts[*]} " == *" $1 "* ]]; }

# The Release build, as the README's install section makes it, in a folder of its own so that
# the install build keeps its settings.
build=build-bench
scripts/install-deps.sh test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFLOW_TESTS=ON >/dev/null
cmake --build "$build" --target flow32_bench flow16_bench window_bench start_up_bench flow32 flow16

model=$(lscpu | sed -n 's/^Model name: *//p')
echo "machine: $model, $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
echo "build: Release ($build/), $("$compiler" --version | head -n 1), parts: ${parts[*]}"

if wanted frames; then
  for program in flow32 flow16; do
    echo
    "$build/bench/${program}_bench" --benchmark_repetitions="$repetitions" --benchmark_min_time=0.2 \
      --benchmark_enable_random_interleaving=true --benchmark_display_aggregates_only=true
  done
fi

if wanted start-up; then
  echo
  "$build/bench/start_up_bench" --benchmark_repetitions="$repetitions" \
    --benchmark_enable_random_interleaving=true --benchmark_display_aggregates_only=true
  # The shared libraries each loads, as the dynamic loader reports them.
  for program in "$build"/flow32/flow32 "$build"/flow16/flow16 "$build"/bench/flow*_start_up_peer; do
    count=$(env FLOW_VIDEO=headless FLOW_SPEED=max FLOW_KEYS=1:Esc LD_DEBUG=files "$program" \
      2>&1 >/dev/null | grep -c 'calling init:')
    echo "$(basename "$program"), one frame headless: $count shared libraries loaded"
  done
fi

# A short run in a window, for its peak resident memory; the window's own frame rate is the
# display's, so it is not measured.
if wanted window; then
  echo
  for program in flow32 flow16; do
    wrapper=()
    [[ -z "${DISPLAY:-}" ]] && wrapper=(xvfb-run -a)
    usage=$(mktemp) errors=$(mktemp)
    if FLOW_VIDEO=window FLOW_KEYS="300:Esc" "${wrapper[@]}" \
      /usr/bin/time -f '%M' -o "$usage" "$build/$program/$program" >/dev/null 2>"$errors"; then
      awk -v p="$program" '{printf "%s in a window: peak memory %.1f MB\n", p, $1 / 1024}' \
        <(tail -n 1 "$usage")
    else
      echo "$program in a window: not measured: $(head -n 1 "$errors")"
    fi
    rm -f "$usage" "$errors"
  done

  # Always under Xvfb, the software-rendered display the figures are quoted for.
  echo
  xvfb-run -a -s "-screen 0 3840x2160x24" "$build/bench/window_bench" \
    --benchmark_display_aggregates_only=true
fi
# Watching in a terminal: each program in tmux panes, its share of a core and bytes a second.
if wanted terminal; then
  echo
  bench/terminal_cost.sh "$build"
  echo
  bench/emulator_cost.sh "$build"
fi

# Recording: each format's frame rate beside the run without a recording, and its size.
if wanted recording; then
  echo
  bench/recording_speed.sh "$build"
fi
if wanted video; then
  echo
  bench/video_quality.sh "$build"
fi

# The page, built for the browser in its Release build, beside the native Release build.
if wanted page; then
  echo
  scripts/web.sh --build-only >/dev/null
  npm ci --prefix tests/web --no-audit --no-fund >/dev/null
  node bench/page_bench.mjs "$build"
fi

echo
echo "run ended: $(date -u '+%H:%M UTC'), $((SECONDS / 60)) min $((SECONDS % 60)) s," \
  "load average $(cut -d' ' -f1-3 /proc/loadavg)"
