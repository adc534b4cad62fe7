#!/usr/bin/env bash
# Usage: scripts/long-test.sh
# The long runs: a million headless frames of each program, from a gcc build compared against a
# clang build, and again under the sanitizers. Takes the better part of an hour.
set -euo pipefail
[[ ${1:-} == -h || ${1:-} == --help ]] && { sed -n '2,/^set /s/^# \{0,1\}//p' "$0"; exit 0; }
(($# == 0)) || { echo "long-test.sh: takes no arguments, not \"$1\"" >&2; exit 2; }
cd "$(dirname "$0")/.."

scripts/install-deps.sh test
CXX=clang++ cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-clang --target flow32 flow16
cmake -S . -B build-long -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLOW_LONG_TESTS=ON \
  -DFLOW_COMPARE_BUILD="$PWD/build-clang" >/dev/null
cmake --build build-long
ctest --test-dir build-long -L long --output-on-failure -j 2
cmake -S . -B build-long-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLOW_LONG_TESTS=ON \
  -DFLOW_SANITIZE=ON -DFLOW_COMPARE_BUILD="$PWD/build-clang" >/dev/null
cmake --build build-long-sanitize
ctest --test-dir build-long-sanitize -L long --output-on-failure -j 2
