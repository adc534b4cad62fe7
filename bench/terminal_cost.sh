#!/usr/bin/env bash
# The cost of watching each program in a terminal: each run in a tmux pane of its own at the
# terminal's default pace (70 frames a second), in 256 colours and in true colour, in a 160x50
# and a 200x60 pane. For each: the program's processor time as a share of one core, the tmux
# server's beside it, the bytes the program wrote a second, the pictures it drew a second (the
# synchronized-output pairs it wrote) and its processor time per picture (its frames' too: what
# watching costs a picture), over a window after a warm-up.
# Usage: bench/terminal_cost.sh [BUILD_FOLDER...]   (default build; several builds are measured
# case by case, one after the other, so that they see the same machine)
set -euo pipefail
cd "$(dirname "$0")/.."
builds=("$@")
[[ ${#builds[@]} -gt 0 ]] || builds=(build)
warm_up=2 window=5
hz=$(getconf CLK_TCK)

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
written() { awk '/^wchar/ {print $2}' "/proc/$1/io"; }

# measure BUILD PROGRAM COLUMNS ROWS COLOURS: one line of figures.
measure() {
  local build=$1 program=$2 columns=$3 rows=$4 colours=$5
  local socket="flow-bench-$$-$RANDOM" colorterm=(-u COLORTERM)
  [[ "$colours" == "true colour" ]] && colorterm=(COLORTERM=truecolor)
  local tmux=(env -u TMUX tmux -L "$socket")
  "${tmux[@]}" -f /dev/null new-session -d -x "$columns" -y "$rows" \
    "exec env ${colorterm[*]} FLOW_VIDEO=terminal $build/$program/$program"
  sleep "$warm_up"
  local pid server
  pid=$("${tmux[@]}" list-panes -F '#{pane_pid}')
  server=$("${tmux[@]}" display-message -p '#{pid}')
  local t0 s0 w0 start t1 s1 w1 end
  local output
  output=$(mktemp)
  "${tmux[@]}" pipe-pane -O "cat > $output"
  t0=$(ticks "$pid") s0=$(ticks "$server") w0=$(written "$pid") start=$(date +%s.%N)
  sleep "$window"
  t1=$(ticks "$pid") s1=$(ticks "$server") w1=$(written "$pid") end=$(date +%s.%N)
  "${tmux[@]}" pipe-pane
  local pictures
  pictures=$(grep -a -o $'\e\[?2026h' "$output" | wc -l || true)
  rm -f "$output"
  "${tmux[@]}" send-keys Escape
  sleep 0.3
  "${tmux[@]}" kill-server 2>/dev/null || true
  awk -v b="$build" -v p="$program" -v size="${columns}x$rows" -v c="$colours" -v hz="$hz" \
    -v t=$((t1 - t0)) -v s=$((s1 - s0)) -v w=$((w1 - w0)) -v n="$pictures" -v from="$start" \
    -v to="$end" 'BEGIN { d = to - from
      printf "%-24s %-7s %-7s %-12s %5.1f %% of a core  tmux %5.1f %%  %6.0f KB/s  %4.1f pictures/s  %5.2f ms a picture\n",
             b, p, size, c, 100 * t / hz / d, 100 * s / hz / d, w / d / 1024, n / d,
             (n > 0 ? 1000 * t / hz / n : 0) }'
}

echo "machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores," \
  "load average $(cut -d' ' -f1-3 /proc/loadavg)"
for program in flow32 flow16; do
  for size in 160x50 200x60; do
    for colours in "256 colours" "true colour"; do
      for build in "${builds[@]}"; do
        measure "$build" "$program" "${size%x*}" "${size#*x}" "$colours"
      done
    done
  done
done
