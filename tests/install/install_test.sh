#!/usr/bin/env bash
# cmake --install puts both programs and their man pages under a prefix, and the installed
# programs run. Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
for program in flow32 flow16; do
  [[ -x "$prefix/bin/$program" ]] || { echo "no $prefix/bin/$program"; exit 1; }
  [[ -s "$prefix/share/man/man6/$program.6" ]] || { echo "no man page for $program"; exit 1; }
  FLOW_VIDEO=headless FLOW_KEYS=3:Esc "$prefix/bin/$program" || { echo "$program: exit $?"; exit 1; }
done
echo "installed and ran flow32 and flow16 from $prefix"
