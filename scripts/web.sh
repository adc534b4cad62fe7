#!/usr/bin/env bash
# Builds both programs for the browser with Debian's emscripten into build-web/site/ (the page,
# its script and each program's .js and .wasm) and serves that folder on http://127.0.0.1:8000/
# with Python's http.server. Any static web host can serve the same files.
# Usage: scripts/web.sh [--build-only]
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  "" | --build-only) ;;
  *) echo "web.sh: the only option is --build-only, not \"$1\"" >&2; exit 2 ;;
esac

scripts/install-deps.sh test
export NODE_PATH=/usr/share/nodejs  # emscripten's optimizer finds Debian's acorn there
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web
[[ "${1:-}" == --build-only ]] && exit 0

echo "Serving the page on http://127.0.0.1:8000/ (Ctrl+C ends)"
exec python3 -m http.server 8000 --bind 127.0.0.1 --directory build-web/site
