#!/usr/bin/env bash
# Usage: scripts/run.sh [flow32|flow16 [OPTION]...]
# Installs what building and running need, builds the program in build-run/ and runs it (flow32
# unless named), with the options after its name; each program lists its own with --help, at
# once when build-run/ holds it, else once it is built:
#   scripts/run.sh flow32 --help
#   scripts/run.sh flow16 --help
set -euo pipefail
[[ ${1:-} == -h || ${1:-} == --help ]] && { sed -n '2,/^set /s/^# \{0,1\}//p' "$0"; exit 0; }
cd "$(dirname "$0")/.."

program=${1:-flow32}
case "$program" in
  flow32 | flow16) ;;
  *) echo "run.sh: the program must be flow32 or flow16, not \"$program\"" >&2; exit 2 ;;
esac
built="build-run/$program/$program"
for option in "${@:2}"; do
  if [[ $option == -h || $option == --help ]]; then
    [[ -x $built ]] && exec "$built" "${@:2}"
    echo "run.sh: $program is not built yet in build-run/: building it first, then its help" >&2
    break
  fi
done

scripts/install-deps.sh run
# A folder of its own: without the tests, which need packages that running does not.
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLOW_TESTS=OFF >/dev/null
cmake --build build-run --target "$program"
exec "$built" "${@:2}"
