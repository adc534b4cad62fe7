#!/usr/bin/env bash
# Usage: scripts/test.sh   (FUZZ_SECONDS=N gives each fuzzer N seconds instead of 30)
# Checks the formatting, builds everything with warnings as errors and runs every test: the
# normal build, the page in headless Chromium and Firefox with both programs built for the
# browser, the README's pictures made again and found unchanged, the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of each fuzzer. Every part runs
# even when one before it fails; the last line names each part with its result and time, then how
# many passed and failed, and the exit code is 1 if any failed.
set -uo pipefail
[[ ${1:-} == -h || ${1:-} == --help ]] && { sed -n '2,/^set /s/^# \{0,1\}//p' "$0"; exit 0; }
(($# == 0)) || { echo "test.sh: takes no arguments, not \"$1\"" >&2; exit 2; }
cd "$(dirname "$0")/.."

scripts/install-deps.sh test || exit
jobs=$(nproc)

results=()
passed=0
failed=0
duration() { (($1 >= 60)) && echo "$(($1 / 60)) min $(($1 % 60)) s" || echo "$1 s"; }
# part NAME COMMAND...: runs the command as a part of its own, stopping at its first failure.
part() {
  local name=$1 start=$SECONDS result=passed
  shift
  echo "== $name" >&2
  # Not on the left of || or &&, where bash would leave out set -e.
  (
    set -e
    "$@"
  )
  (($? == 0)) || result=failed
  if [[ $result == passed ]]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
  results+=("$name $result ($(duration $((SECONDS - start))))")
  echo "== $name $result" >&2
}

# ctest names a skipped test but not why: after the suite, each skipped test with its reason, the
# line after GoogleTest's "Skipped" in the log.
suite() {
  local status=0
  ctest --test-dir "$1" --output-on-failure -j "$jobs" || status=$?
  awk '/: Skipped$/ { getline reason } /^\[  SKIPPED \] / && reason { print "skipped: " $4 ": " reason; reason = "" }' \
    "$1/Testing/Temporary/LastTest.log"
  return "$status"
}

# The code follows .clang-format.
format() { git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror; }
tests() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLOW_WARNINGS_AS_ERRORS=ON
  cmake --build build
  suite build
}
# Building for the browser also keeps the shared code within what emscripten's C++ library has.
page_build() {
  scripts/web.sh --build-only
  npm ci --prefix tests/web --no-audit --no-fund
}
page() {
  PAGE_BROWSER=$1 node --test tests/web/page.test.mjs tests/web/recording.test.mjs \
    tests/web/study.test.mjs
}
# The committed pictures are what scripts/pictures.sh makes of the programs as they are.
pictures() {
  scripts/pictures.sh >/dev/null
  local changed
  changed=$(git status --porcelain -- docs packaging/icons | cut -c4- | paste -sd' ')
  [[ -z $changed ]] || {
    echo "test.sh: scripts/pictures.sh changed $changed: commit them if the programs' change" \
      "is meant" >&2
    return 1
  }
}
sanitizers() {
  cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFLOW_WARNINGS_AS_ERRORS=ON -DFLOW_SANITIZE=ON
  cmake --build build-sanitize
  suite build-sanitize
}

part format format
part layers scripts/check-layers.sh
part tests tests
part page-build page_build
part page-chromium page chromium
part page-firefox page firefox
part pictures pictures
part sanitizers sanitizers
part fuzzing scripts/fuzz.sh "${FUZZ_SECONDS:-30}"

summary=$(printf '%s, ' "${results[@]}")
echo "test.sh: ${summary%, }; $passed passed, $failed failed in $(duration "$SECONDS")"
((failed == 0))
