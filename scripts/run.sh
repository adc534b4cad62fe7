#!/usr/bin/env bash
# Builds the programs and runs one of them: scripts/run.sh [flow32|flow16 [OPTION]...].
set -euo pipefail
cd "$(dirname "$0")/.."

program=${1:-flow32}
case "$program" in
  -h | --help)
    cat <<'EOF'
Usage: scripts/run.sh [flow32|flow16 [OPTION]...]
Installs what building and running need, builds the program in build-run/ and runs it (flow32
unless named), with the options after its name; each program lists its own with --help:
  scripts/run.sh flow32 --help
  scripts/run.sh flow16 --help
EOF
    exit 0
    ;;
  flow32 | flow16) ;;
  *) echo "run.sh: the program must be flow32 or flow16, not \"$program\"" >&2; exit 2 ;;
esac

scripts/install-deps.sh run
# A folder of its own: without the tests, which need packages that running does not.
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLOW_TESTS=OFF >/dev/null
cmake --build build-run --target "$program"
exec "build-run/$program/$program" "${@:2}"
