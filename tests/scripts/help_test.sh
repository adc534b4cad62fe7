#!/usr/bin/env bash
# Every script under scripts/ answers --help and -h with its usage and exit 0 before it installs,
# builds or runs anything: in a copy of the tree, where the commands that install, build or run
# are stood in for by ones that note their call and fail, each leaves the copy as it was.
# `run.sh PROGRAM --help` shows the help of a build that exists without building, and says that
# it builds first where there is none. Usage: help_test.sh SOURCE_DIR
set -euo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/tree
mkdir "$tree" "$work/bin"
git -C "$source" ls-files -z --cached --others --exclude-standard |
  tar -C "$source" --null -T - -c | tar -C "$tree" -x
calls=$work/calls
for command in sudo apt-get apt dpkg cmake ninja ctest make g++ clang++ emcmake npm node npx \
  python3 debootstrap chroot xvfb-run convert git; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\nexit 1\n' "$command" "$calls" >"$work/bin/$command"
  chmod +x "$work/bin/$command"
done
files() { find "$tree" -printf '%p %s %T@\n' | sort; }

failed=0
fail() { echo "$*"; failed=1; }
# try NAME EXPECTED_EXIT ARGUMENT...: runs scripts/NAME in the copy with the stand-ins first.
try() {
  local name=$1 expected=$2 status=0
  shift 2
  : >"$calls"
  files >"$work/before"
  (cd "$work" && PATH="$work/bin:$PATH" "$tree/scripts/$name" "$@") >"$work/out" 2>"$work/err" ||
    status=$?
  ((status == expected)) || fail "$name $*: exit $status, not $expected: $(head -n 3 "$work/err")"
  files | diff -q "$work/before" - >/dev/null || fail "$name $*: changed the tree"
}

for script in "$tree"/scripts/*.sh; do
  name=$(basename "$script")
  for flag in --help -h; do
    try "$name" 0 "$flag"
    grep -q "^Usage: scripts/$name" "$work/out" || fail "$name $flag: no usage line on stdout"
    [[ ! -s $calls ]] || fail "$name $flag: ran $(paste -sd, "$calls")"
  done
done

# A build in build-run/ answers at once; without one, run.sh says it builds first.
mkdir -p "$tree/build-run/flow16"
printf '#!/bin/sh\necho "Usage: flow16 $*"\n' >"$tree/build-run/flow16/flow16"
chmod +x "$tree/build-run/flow16/flow16"
try run.sh 0 flow16 --video=terminal --help
grep -qx 'Usage: flow16 --video=terminal --help' "$work/out" ||
  fail "run.sh flow16 --help with a build: $(cat "$work/out")"
[[ ! -s $calls ]] || fail "run.sh flow16 --help with a build: ran $(paste -sd, "$calls")"
rm -r "$tree/build-run"
try run.sh 1 flow16 -h  # ends where the stand-in for cmake fails
grep -q 'not built yet in build-run/: building it first' "$work/err" ||
  fail "run.sh flow16 -h without a build: $(head -n 3 "$work/err")"
((failed == 0)) && echo "every script answers --help and -h with its usage, running nothing"
exit $failed
