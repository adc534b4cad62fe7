#!/usr/bin/env bash
# Usage: scripts/fuzz.sh [SECONDS]
# Runs each fuzz target for the given number of seconds (default 30), starting from its committed
# corpus. A crash leaves its input in build-fuzz/findings/ and fails the run: add that input to
# tests/fuzz/corpus/<target>/ as a regression case once it is fixed.
set -euo pipefail
[[ ${1:-} == -h || ${1:-} == --help ]] && { sed -n '2,/^set /s/^# \{0,1\}//p' "$0"; exit 0; }
cd "$(dirname "$0")/.."
seconds=${1:-30}
[[ $seconds =~ ^[1-9][0-9]*$ && $# -le 1 ]] || {
  echo "fuzz.sh: the seconds for each fuzzer must be a whole number above 0, not \"$*\"" >&2
  exit 2
}

CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFLOW_WARNINGS_AS_ERRORS=ON -DFLOW_FUZZ=ON >/dev/null
cmake --build build-fuzz --target settings_fuzz key_script_fuzz terminal_keys_fuzz outputs_fuzz

for target in settings key_script terminal_keys outputs; do
  work="build-fuzz/findings/$target"
  rm -rf "$work" && mkdir -p "$work/corpus"
  echo "fuzzing $target for $seconds s"
  (cd "$work" && "$OLDPWD/build-fuzz/tests/fuzz/${target}_fuzz" -max_total_time="$seconds" \
    -timeout=5 -rss_limit_mb=2048 -print_final_stats=1 corpus "$OLDPWD/tests/fuzz/corpus/$target" \
    2>fuzz.log) || { tail -n 40 "$work/fuzz.log"; exit 1; }
  grep -E '^stat::number_of_executed_units' "$work/fuzz.log" || true
done
