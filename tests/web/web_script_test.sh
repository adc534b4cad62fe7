#!/usr/bin/env bash
# scripts/web.sh on a port that another program holds ends with one line that names the port and
# --port, and exit code 1, before building anything; a port that is no port is refused with 2.
# Usage: web_script_test.sh SOURCE_DIR
set -euo pipefail
web=$1/scripts/web.sh
work=$(mktemp -d)
holder=
trap '[[ -z $holder ]] || kill "$holder"; rm -rf "$work"' EXIT

python3 -c '
import socket, sys, time
holder = socket.create_server(("127.0.0.1", 0))
print(holder.getsockname()[1], flush=True)
time.sleep(600)' >"$work/port" &
holder=$!
# Until the holder has written its port, for at most 10 seconds.
for _ in $(seq 100); do [[ -s $work/port ]] && break; sleep 0.1; done
port=$(cat "$work/port")

# expect CODE PATTERN ARGUMENTS...: web.sh ends with CODE and one line on standard error.
expect() {
  local code=$1 pattern=$2 status=0
  shift 2
  "$web" "$@" >"$work/out" 2>"$work/err" || status=$?
  [[ $status -eq $code ]] || { echo "web.sh $*: exit $status, not $code"; cat "$work/err"; exit 1; }
  [[ $(wc -l <"$work/err") -eq 1 && ! -s $work/out ]] &&
    grep -q -- "$pattern" "$work/err" || { echo "web.sh $*: not one line:"; cat "$work/err"; exit 1; }
}
expect 1 "port $port .*--port=N" --port="$port"
for wrong in 0 65536 80a ""; do expect 2 "--port must be a number" --port="$wrong"; done
expect 2 "not \"--bogus\"" --bogus
expect 2 "takes no --port" --build-only --port=8123
echo "web.sh: a busy port and wrong options each end with one line"
