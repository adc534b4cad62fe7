#!/usr/bin/env bash
# Usage: scripts/check-layers.sh
# Checks that the platform's folders keep to their layers: each folder includes and links only the
# folders below it, the settings link only base (the rest they take as headers), only the
# machine's table of back ends includes a back end, and only the programs and the machine include
# the services a program calls (which end the program or read its ports); that each folder's
# private/ headers stay its own, and that no public header includes one; and each layer's
# namespace.
set -euo pipefail
[[ ${1:-} == -h || ${1:-} == --help ]] && { sed -n '2,/^set /s/^# \{0,1\}//p' "$0"; exit 0; }
(($# == 0)) || { echo "check-layers.sh: takes no arguments, not \"$1\"" >&2; exit 2; }
cd "$(dirname "$0")/.."

services=(pc/pc.h pc/runtime.h pc/board.h)
declare -A allowed=(
  [base]="base"
  [modules]="modules base"
  [pc]="pc base"
  [backend]="backend pc base"
  [picture]="picture backend pc base"
  [settings]="settings backend pc base"
  [outputs]="outputs modules settings backend pc base"
  [machine]="machine outputs modules settings backend pc base"
  [flow32]="pc"
  [flow16]="pc"
)
# Every other folder of platform/ is a back end.
backends=()
for folder in platform/*/; do
  folder=$(basename "$folder")
  [[ -v allowed[$folder] ]] || backends+=("$folder")
done
for backend in "${backends[@]}"; do
  allowed[$backend]="$backend picture modules backend pc base"
done

failed=0
while IFS=: read -r file _ included; do
  folder=$(cut -d/ -f2 <<<"$file")
  [[ $file == flow32/* || $file == flow16/* ]] && folder=${file%%/*}
  layer=$(sed -E 's|.*"platform/([a-z_]+)/.*|\1|' <<<"$included")
  header=$(sed -E 's|.*"platform/([a-z_/.]+)".*|\1|' <<<"$included")
  if [[ " ${services[*]} " == *" $header "* && ! $folder =~ ^(flow32|flow16|pc|machine)$ ]]; then
    echo "$file includes platform/$header, which only the programs and the machine may" >&2
    failed=1
    continue
  fi
  [[ " ${allowed[$folder]:-} " == *" $layer "* ]] && continue
  if [[ $file =~ ^platform/machine/backend_(choice|table)\. && " ${backends[*]} " == *" $layer "* ]]; then
    continue
  fi
  echo "$file includes platform/$layer/, which its layer may not" >&2
  failed=1
done < <(git ls-files 'platform/*.cpp' 'platform/*.h' 'flow32/*.cpp' 'flow32/*.h' 'flow16/*.cpp' \
  'flow16/*.h' | xargs grep -Hn '#include "platform/')
# The links each folder's libraries make, as its CMakeLists.txt writes them: a folder's libraries
# are those it adds. Links through variables (the machine's ${backends}) are not read.
declare -A links_allowed
for folder in "${!allowed[@]}"; do
  links_allowed[$folder]=${allowed[$folder]}
done
links_allowed[settings]="settings base"
declare -A folder_of
while read -r list library; do
  folder_of[$library]=$(cut -d/ -f2 <<<"$list")
done < <(grep -Ho 'add_library(platform_[a-z_]*' platform/*/CMakeLists.txt | sed 's/:add_library(/ /')
while read -r list library linked; do
  folder=$(cut -d/ -f2 <<<"$list")
  layer=${folder_of[$linked]:-}
  [[ -z $layer || " ${links_allowed[$folder]:-} " == *" $layer "* ]] && continue
  echo "$list links $library to $linked (platform/$layer/), which its layer may not" >&2
  failed=1
done < <(perl -0777 -ne 'while (/target_link_libraries\(\s*(\S+)([^)]*)\)/g) {
    my ($library, $linked) = ($1, $2);
    print "$ARGV $library $_\n" for grep { /^platform_/ } split /\s+/, $linked; }' \
  platform/*/CMakeLists.txt)
# A folder's private/ headers are its own.
while IFS=: read -r file _ included; do
  owner=$(sed -E 's|.*"platform/([a-z_]+)/private/.*|\1|' <<<"$included")
  [[ $file == platform/$owner/* ]] && continue
  echo "$file includes a private header of platform/$owner/: ${included#*#include }" >&2
  failed=1
done < <(git ls-files '*.cpp' '*.h' | xargs grep -Hn '#include "platform/[a-z_]*/private/')
# And a public header includes none of its own folder's either: whoever includes it would get the
# private one too. (A private header reached by a chain of includes is then always included
# directly by the public header that starts it, so the direct includes are the whole check.)
while IFS=: read -r file _ included; do
  [[ -z $file ]] && continue
  [[ $included == *'"platform/'$(cut -d/ -f2 <<<"$file")/private/* ]] || continue  # told above
  echo "$file is a public header and includes a private one, ${included#*#include }; move what" \
    "it shares into a public header" >&2
  failed=1
done < <(git ls-files 'platform/*.h' ':!:platform/*/private/*' |
  xargs grep -Hn '#include "platform/[a-z_]*/private/' || true)
# Each layer has a namespace of its own (the outermost a file opens): pc and base by name, every
# other layer host::LAYER.
while IFS=: read -r file _ opened; do
  folder=$(cut -d/ -f2 <<<"$file")
  case $folder in
    pc | base) expected=$folder ;;
    *) expected=host::$folder ;;
  esac
  namespace=$(sed -E 's/^namespace ([a-z_:0-9]+) \{.*/\1/' <<<"$opened")
  [[ $namespace == "$expected" || $namespace == "$expected"::* ]] && continue
  echo "$file opens namespace $namespace; the files of platform/$folder/ use $expected" >&2
  failed=1
done < <(git ls-files 'platform/*.cpp' 'platform/*.h' | xargs awk '
  FNR == 1 { depth = 0 }
  /^namespace [a-z_:0-9]+ \{/ { if (depth == 0) print FILENAME ":" FNR ":" $0 }
  /^namespace .*\{/ { depth++ }
  /^\}  \/\/ namespace/ { depth-- }')
exit $failed
