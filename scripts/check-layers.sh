#!/usr/bin/env bash
# Checks that the platform's folders keep to their layers: each folder includes only the folders
# below it, and only the machine's back-end choice includes a back end.
set -euo pipefail
cd "$(dirname "$0")/.."

backends=(headless window terminal web)
declare -A allowed=(
  [pc]="pc"
  [backend]="backend pc"
  [settings]="settings backend pc"
  [outputs]="outputs settings backend pc"
  [machine]="machine outputs settings backend pc"
  [flow32]="pc"
  [flow16]="pc"
)
for backend in "${backends[@]}"; do
  allowed[$backend]="$backend backend pc"
done

failed=0
while IFS=: read -r file _ included; do
  folder=$(cut -d/ -f2 <<<"$file")
  [[ $file == flow32/* || $file == flow16/* ]] && folder=${file%%/*}
  layer=$(sed -E 's|.*"platform/([a-z_]+)/.*|\1|' <<<"$included")
  [[ " ${allowed[$folder]:-} " == *" $layer "* ]] && continue
  if [[ $file == platform/machine/backend_choice.* && " ${backends[*]} " == *" $layer "* ]]; then
    continue
  fi
  echo "$file includes platform/$layer/, which its layer may not" >&2
  failed=1
done < <(git ls-files 'platform/*.cpp' 'platform/*.h' 'flow32/*.cpp' 'flow32/*.h' 'flow16/*.cpp' \
  'flow16/*.h' | xargs grep -Hn '#include "platform/')
exit $failed
