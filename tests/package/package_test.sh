#!/usr/bin/env bash
# The Debian package that CPack makes from the build: lintian finds no error in it, both desktop
# entries are valid, its dependencies come from the binaries, and the programs in it run.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >/dev/null
deb=$(echo "$work"/flow_*.deb)
[[ -f $deb ]] || { echo "no package in $work"; exit 1; }

# lintian leaves a temporary file of its own behind; it goes with the work folder.
TMPDIR="$work" lintian --allow-root "$deb" | tee "$work/lintian.txt"
if grep -q '^E: ' "$work/lintian.txt"; then
  echo "lintian finds errors"
  exit 1
fi

dpkg-deb -x "$deb" "$work/root"
for program in flow32 flow16; do
  desktop-file-validate "$work/root/usr/share/applications/$program.desktop"
  "$work/root/usr/bin/$program" --video=headless --keys=3:Esc
done
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2 libpng16 libgif7 libchafa0 libavcodec libavformat; do
  [[ $depends == *"$library"* ]] || { echo "Depends lacks $library: $depends"; exit 1; }
done
echo "$(basename "$deb"): no lintian error, valid desktop entries, Depends: $depends"
