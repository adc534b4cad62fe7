#!/usr/bin/env bash
# Usage: scripts/web.sh [--build-only] [--port=N]   (the port is 8000 unless given)
# Builds both programs for the browser with Debian's emscripten into build-web/site/ (the page,
# its script and each program's .js and .wasm) and serves that folder on http://127.0.0.1:PORT/
# with Python's http.server. Any static web host can serve the same files.
set -euo pipefail
[[ ${1:-} == -h || ${1:-} == --help ]] && { sed -n '2,/^set /s/^# \{0,1\}//p' "$0"; exit 0; }
cd "$(dirname "$0")/.."
build_only=no
port=
for option in "$@"; do
  case "$option" in
    --build-only) build_only=yes ;;
    --port=*)
      port=${option#--port=}
      [[ $port =~ ^[0-9]{1,5}$ ]] && ((10#$port >= 1 && 10#$port <= 65535)) || {
        echo "web.sh: --port must be a number from 1 to 65535, not \"$port\"" >&2
        exit 2
      }
      port=$((10#$port))
      ;;
    *) echo "web.sh: the options are --build-only and --port=N, not \"$option\"" >&2; exit 2 ;;
  esac
done
if [[ $build_only == yes && -n $port ]]; then
  echo "web.sh: --build-only serves nothing, so it takes no --port" >&2
  exit 2
fi
port=${port:-8000}

# listen PORT [FOLDER]: takes the port on 127.0.0.1 and serves FOLDER there until Ctrl+C; without
# a folder only tries whether the port can be taken. A port that cannot be taken ends with one line.
listen() {
  python3 -c '
import functools, http.server, sys
port = int(sys.argv[1])
try:
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(
        http.server.SimpleHTTPRequestHandler, directory=sys.argv[2] if len(sys.argv) > 2 else "."))
except OSError as error:
    sys.exit(f"web.sh: port {port} cannot be taken ({error.strerror}); "
             "choose another with --port=N")
if len(sys.argv) > 2:
    print(f"Serving the page on http://127.0.0.1:{port}/ (Ctrl+C ends)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
server.server_close()
' "$@"
}

scripts/install-deps.sh web
# A busy port is told before the build, which takes minutes the first time.
[[ $build_only == yes ]] || listen "$port"
export NODE_PATH=/usr/share/nodejs  # emscripten's optimizer finds Debian's acorn there
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web
[[ $build_only == yes ]] && exit 0

listen "$port" build-web/site
