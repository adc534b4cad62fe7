#!/usr/bin/env bash
# Builds the programs and their benchmarks, then measures on this machine:
#  - each frame step beside its direct formulation (a), its list-walk bound (b) and the floor of
#    the bytes it touches (c), as medians of repeated, interleaved runs;
#  - a headless run of each program at FLOW_SPEED=max, its frame rate against the one the
#    benchmark predicts, and its peak resident memory.
# Usage: scripts/bench.sh [REPETITIONS]   (default 25)
set -euo pipefail
cd "$(dirname "$0")/.."
repetitions=${1:-25}
[[ "$repetitions" =~ ^[1-9][0-9]*$ ]] || {
  echo "bench.sh: the repetitions must be a whole number above 0, not \"$repetitions\"" >&2
  exit 2
}

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target flow32 flow16 flow32_bench flow16_bench

model=$(lscpu | sed -n 's/^Model name: *//p')
echo "machine: $model, $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"

declare -A predicted
for program in flow32 flow16; do
  echo
  output=$("build/bench/${program}_bench" --benchmark_repetitions="$repetitions" \
    --benchmark_enable_random_interleaving=true --benchmark_display_aggregates_only=true)
  echo "$output"
  predicted[$program]=$(awk '/^  predicted:/ {print $2}' <<<"$output")
done

# Headless runs long enough that start-up is under 1 % of them. flow16 also runs its 50 warm-up
# frame steps, which the stand-in does not count as frames.
declare -A frames=([flow32]=5000 [flow16]=20000)
declare -A extra_steps=([flow32]=0 [flow16]=50)
echo
printf '%-7s %7s %9s %12s %12s %7s %14s\n' program frames seconds "frames/s" predicted ratio \
  "peak memory"
for program in flow32 flow16; do
  start=$EPOCHREALTIME
  peak_kb=$(FLOW_VIDEO=headless FLOW_SPEED=max FLOW_KEYS="${frames[$program]}:Esc" \
    /usr/bin/time -f '%M' "build/$program/$program" 2>&1 >/dev/null)
  end=$EPOCHREALTIME
  awk -v p="$program" -v f="${frames[$program]}" -v x="${extra_steps[$program]}" -v s="$start" \
    -v e="$end" -v want="${predicted[$program]}" -v kb="$peak_kb" 'BEGIN {
      rate = (f + x) / (e - s)
      printf "%-7s %7d %9.3f %12.0f %12.0f %6.0f%% %11.1f MB\n", p, f, e - s, rate, want,
        100 * rate / want, kb / 1024
    }'
done
echo "(frames/s counts frame steps; peak memory is the resident set of the headless run)"
