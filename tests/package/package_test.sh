#!/usr/bin/env bash
# The Debian package that CPack makes from the build: lintian finds no error or warning in it,
# both desktop entries and the software centre's metadata of both are valid, XScreenSaver's
# settings find a description of each that runs it with --root and whose every setting runs, its
# dependencies come from the binaries, and the programs in it run, with each of its modules.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
xvfb=
trap '[[ -z $xvfb ]] || kill "$xvfb"; rm -rf "$work"' EXIT

# An X display of its own for the window's runs. Xvfb chooses a free number itself and says it
# once it accepts clients, where xvfb-run -a guesses one that a server starting beside it may take.
exec {ready}< <(exec Xvfb -displayfd 1 -nolisten tcp -screen 0 1280x1024x24 2>/dev/null)
xvfb=$!
read -r -u "$ready" number || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=:$number

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >/dev/null
deb=$(echo "$work"/flow_*.deb)
[[ -f $deb ]] || { echo "no package in $work"; exit 1; }

# lintian leaves a temporary file of its own behind; it goes with the work folder.
TMPDIR="$work" lintian --allow-root "$deb" | tee "$work/lintian.txt"
if grep -q '^[EW]: ' "$work/lintian.txt"; then
  echo "lintian finds errors or warnings"
  exit 1
fi

dpkg-deb -x "$deb" "$work/root"
# Each metadata file valid, and each naming a desktop entry that the package holds.
appstreamcli validate-tree --no-net "$work/root"
for program in flow32 flow16; do
  desktop-file-validate "$work/root/usr/share/applications/$program.desktop"
  metainfo=$work/root/usr/share/metainfo/example.c_seed_70c562d1.$program.metainfo.xml
  grep -q "<launchable type=\"desktop-id\">$program.desktop</launchable>" "$metainfo" ||
    { echo "$metainfo does not launch $program.desktop"; exit 1; }
  # XScreenSaver finds a program's description by its name and runs it with the command's argument.
  hack=$work/root/usr/share/xscreensaver/config/$program.xml
  grep -q "<screensaver name=\"$program\"" "$hack" && grep -q '<command arg="--root"/>' "$hack" ||
    { echo "$hack does not describe $program --root"; exit 1; }
  "$work/root/usr/bin/$program" --video=headless --keys=3:Esc
  # Each argument its Settings dialog can add runs, with the --loop that --root turns on, in a
  # window: a look or a scaling acts on a picture, which a headless run refuses.
  arguments=$(python3 "$(dirname "$0")/hack_arguments.py" "$hack")
  grep -q -- '--look crt' <<<"$arguments" && grep -q -- '--scaling' <<<"$arguments" ||
    { echo "$hack offers no look or no scaling"; exit 1; }
  # shellcheck disable=SC2016 # expanded by the shell under the display
  bash -c 'while read -r argument; do
    # shellcheck disable=SC2086 # split into option and value, as XScreenSaver'"'"'s line is
    "$0" --video=window --keys=3:Esc --loop $argument ||
      { echo "$0 $argument from $1 fails"; exit 1; }
  done' "$work/root/usr/bin/$program" "$hack" <<<"$arguments"
done
# The modules beside the programs: a window, the terminal, a capture, each recording and the hashes.
bin=$work/root/usr/bin
"$bin/flow32" --video=window --keys=3:Esc
TERM=xterm-256color script -qec "$bin/flow16 --video=terminal --keys=3:Esc" /dev/null >/dev/null
for ending in gif webp mp4 webm; do
  "$bin/flow16" --video=headless --keys=3:Esc --record="$work/run.$ending" --capture="$work"
  [[ -s $work/run.$ending && -s $work/flow16-last.png ]] || { echo "no $ending or capture"; exit 1; }
done
"$bin/flow32" --video=headless --keys=3:Esc --hashes="$work/hashes.txt"
[[ $(grep -c '^frame [0-9]* sha256 [0-9a-f]\{64\}$' "$work/hashes.txt") -eq 3 ]] ||
  { echo "no hashes of 3 frames"; exit 1; }
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2 libwayland-client0 libdecor-0-0 libxkbcommon0 libpng16 libgif7 libwebpmux3 \
  libchafa0 libavcodec libavformat libnettle8; do
  [[ $depends == *"$library"* ]] || { echo "Depends lacks $library: $depends"; exit 1; }
done
echo "$(basename "$deb"): no lintian error or warning, valid desktop entries and metadata, Depends: $depends"
