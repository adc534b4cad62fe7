#!/usr/bin/env bash
# Checks that the platform's folders keep to their layers: each folder includes and links only the
# folders below it, the settings link only base (the rest they take as headers), only the
# machine's table of back ends includes a back end, and only the programs and the machine include
# the services a program calls (which end the program or read its ports).
set -euo pipefail
cd "$(dirname "$0")/.."

services=(pc/pc.h pc/runtime.h pc/board.h)
declare -A allowed=(
  [base]="base"
  [pc]="pc base"
  [backend]="backend pc base"
  [picture]="picture backend pc base"
  [settings]="settings backend pc base"
  [outputs]="outputs settings backend pc base"
  [machine]="machine outputs settings backend pc base"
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
  allowed[$backend]="$backend picture backend pc base"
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
exit $failed
