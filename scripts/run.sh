#!/usr/bin/env bash
# Builds the programs and runs one of them: scripts/run.sh [flow32|flow16].
set -euo pipefail
cd "$(dirname "$0")/.."

program=${1:-flow32}
case "$program" in
  flow32 | flow16) ;;
  *) echo "run.sh: the program must be flow32 or flow16, not \"$program\"" >&2; exit 2 ;;
esac

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target "$program"
exec "build/$program/$program"
