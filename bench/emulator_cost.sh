#!/usr/bin/env bash
# The cost of watching each program in the terminal emulators that have an image protocol, where
# it draws character cells all the same: kitty (on Xvfb, drawing with Mesa's software OpenGL) and
# foot (on a headless sway, run as nobody when run as root), each in a window of about 960x640
# with its own TERM: the pictures drawn a second, the program's share of a core and the
# emulator's, over a window after a warm-up. Run on a build that drew images there (commit
# 5e2619c), its `symbols` case names a terminal without images, for the pair the README quotes.
# Usage: bench/emulator_cost.sh [BUILD_FOLDER]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
warm_up=2 window=5
hz=$(getconf CLK_TCK)
work=$(mktemp -d)
chmod 755 "$work"
x_server='' sway=''
cleanup() {
  [[ -n "$x_server" ]] && kill "$x_server" 2>/dev/null
  [[ -n "$sway" ]] && kill "$sway" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# The emulators' displays: a private X server, and a sway as an unprivileged user.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 3>"$work/x" 2>/dev/null &
x_server=$!
until [[ -s "$work/x" ]]; do sleep 0.1; done
x_display=":$(head -1 "$work/x")"
mkdir -m 700 "$work/run"
user=()
if [[ $(id -u) -eq 0 ]]; then
  chown nobody "$work/run"
  user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
echo "output HEADLESS-1 resolution 1280x800" >"$work/sway.conf"
env -i PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$work/run" WLR_BACKENDS=headless \
  WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 "${user[@]}" sway -c "$work/sway.conf" \
  >/dev/null 2>&1 &
sway=$!
until compgen -G "$work/run/wayland-[0-9]" >/dev/null; do sleep 0.1; done
wayland=$(compgen -G "$work/run/wayland-[0-9]" | head -1)

# measure EMULATOR PROGRAM MODE (own: the terminal's TERM; symbols: a terminal without images):
# one line of figures.
measure() {
  local emulator=$1 program=$2 mode=$3 term
  rm -f "$work/pid" "$work/report.json"
  local inner="echo \$\$ >$work/pid; exec env FLOW_VIDEO=terminal FLOW_REPORT=$work/report.json"
  [[ "$mode" == symbols ]] && inner+=" TERM=xterm-256color COLORTERM=truecolor"
  inner+=" $build/$program/$program"
  local started
  if [[ "$emulator" == kitty ]]; then
    DISPLAY=$x_display LIBGL_ALWAYS_SOFTWARE=1 kitty -o initial_window_width=960 \
      -o initial_window_height=640 sh -c "$inner" >/dev/null 2>&1 &
  else
    WAYLAND_DISPLAY=$wayland XDG_RUNTIME_DIR="$work/run" foot --window-size-pixels=960x640 \
      sh -c "$inner" >/dev/null 2>&1 &
  fi
  started=$!
  until [[ -s "$work/pid" ]]; do sleep 0.1; done
  local pid
  pid=$(cat "$work/pid")
  sleep "$warm_up"
  local t0 e0 start t1 e1 end
  t0=$(ticks "$pid") e0=$(ticks "$started") start=$(date +%s.%N)
  sleep "$window"
  t1=$(ticks "$pid") e1=$(ticks "$started") end=$(date +%s.%N)
  kill -TERM "$pid"
  wait "$started" 2>/dev/null || true
  # The pictures of the whole run, over its length in frames at 70 a second.
  local pictures frames
  pictures=$(sed -n 's/.*"pictures_shown": *\([0-9]*\).*/\1/p' "$work/report.json")
  frames=$(sed -n 's/.*"frames": *\([0-9]*\).*/\1/p' "$work/report.json")
  awk -v e="$emulator" -v p="$program" -v m="$mode" -v hz="$hz" -v t=$((t1 - t0)) \
    -v s=$((e1 - e0)) -v n="$pictures" -v f="$frames" -v from="$start" -v to="$end" \
    'BEGIN { d = to - from
      printf "%-6s %-7s %-8s %5.1f pictures/s  program %5.1f %% of a core  %s %5.1f %%\n",
             e, p, m, (f > 0 ? n * 70 / f : 0), 100 * t / hz / d, e, 100 * s / hz / d }'
}

echo "machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores," \
  "load average $(cut -d' ' -f1-3 /proc/loadavg)"
for emulator in kitty foot; do
  for program in flow32 flow16; do
    for mode in own symbols; do
      measure "$emulator" "$program" "$mode"
    done
  done
done
