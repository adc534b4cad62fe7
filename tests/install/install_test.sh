#!/usr/bin/env bash
# cmake --install puts both programs, their manual pages, desktop entries, software-centre
# metadata, screensaver descriptions, icons and completion under a prefix, and the installed
# programs run. Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
for program in flow32 flow16; do
  for file in "bin/$program" "share/man/man6/$program.6.gz" \
    "share/applications/$program.desktop" "share/bash-completion/completions/$program" \
    "share/metainfo/example.c_seed_70c562d1.$program.metainfo.xml" \
    "share/xscreensaver/config/$program.xml" \
    "share/icons/hicolor/48x48/apps/$program.png" "share/icons/hicolor/128x128/apps/$program.png" \
    "share/icons/hicolor/256x256/apps/$program.png"; do
    [[ -s "$prefix/$file" ]] || { echo "no $prefix/$file"; exit 1; }
  done
  "$prefix/bin/$program" --video=headless --keys=3:Esc || { echo "$program: exit $?"; exit 1; }
done
[[ -s "$prefix/share/doc/flow/copyright" ]] || { echo "no copyright file"; exit 1; }
echo "installed and ran flow32 and flow16 from $prefix"
