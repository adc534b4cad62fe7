#!/usr/bin/env bash
# The long runs: a million headless frames of each program, from a gcc build compared against a
# clang build, and again under the sanitizers. Takes the better part of an hour.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
CXX=clang++ cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-clang --target flow32 flow16
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFLOW_COMPARE_BUILD="$PWD/build-clang" >/dev/null
cmake --build build
ctest --test-dir build -L long --output-on-failure -j 2
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLOW_SANITIZE=ON >/dev/null
cmake --build build-sanitize
ctest --test-dir build-sanitize -L long --output-on-failure -j 2
