#!/usr/bin/env bash
# Checks the formatting, builds everything with warnings as errors and runs every test: the
# normal build, the page in headless Chromium with both programs built for the browser, the same
# suite under AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of each fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test
jobs=$(nproc)

# The code follows .clang-format.
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
scripts/check-layers.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLOW_WARNINGS_AS_ERRORS=ON
cmake --build build
ctest --test-dir build --output-on-failure -j "$jobs"

# Building for the browser also keeps the shared code within what emscripten's C++ library has.
scripts/web.sh --build-only
npm ci --prefix tests/web --no-audit --no-fund
node --test tests/web/page.test.mjs

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFLOW_WARNINGS_AS_ERRORS=ON -DFLOW_SANITIZE=ON
cmake --build build-sanitize
ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

scripts/fuzz.sh "${FUZZ_SECONDS:-30}"
