#!/usr/bin/env bash
# The bash completion offers the options and their values as the program's --help gives them.
# Usage: completion_test.sh COMPLETION_FILE PROGRAM_DIR
set -euo pipefail
completion=$1
PATH="$2:$PATH"
# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion
# shellcheck disable=SC1090
source "$completion"

# complete LINE: what completing the end of LINE offers, one a line.
complete_line() {
  COMP_LINE=$1
  COMP_POINT=${#COMP_LINE}
  read -ra COMP_WORDS <<<"$COMP_LINE"
  [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  # compopt works only inside a real completion; the words offered are the same without it.
  _flow flow32 "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
  printf '%s\n' "${COMPREPLY[@]}"
}

expect() {
  local line=$1 wanted=$2 got
  got=$(complete_line "$line" | sort | paste -sd' ')
  [[ $got == "$wanted" ]] || { echo "\"$line\" offers \"$got\", not \"$wanted\""; exit 1; }
}

expect "flow32 --vi" "--video="
expect "flow32 --video=" "auto headless terminal window"
expect "flow32 --video=te" "terminal"
expect "flow32 --aspect " "4:3 square"
expect "flow32 --fullscreen=" "no yes"
expect "flow32 --speed=" "max"
expect "flow32 --capture-f" "--capture-frames="
offered=" $(complete_line "flow32 --" | paste -sd' ') "
for option in $(flow32 --help | grep -oE '^  --[a-z-]+'); do
  [[ $offered == *" $option"[=\ ]* ]] || { echo "\"flow32 --\" does not offer $option"; exit 1; }
done
echo "completes the options and their values"
