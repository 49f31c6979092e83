#!/usr/bin/env bash
# Checks that every relative link and picture of a README resolves to a file
# beside it, as an unpacked package holds them. Links to the web and to
# anchors are not files and are left alone.
# Usage: check-readme-links.sh README
set -euo pipefail
readme=$1
folder=$(dirname "$readme")
fail=0
count=0
# Markdown links and pictures: [text](target) and ![text](target).
while IFS= read -r target; do
  target=${target%%#*}
  case "$target" in '' | http://* | https://* | mailto:*) continue ;; esac
  count=$((count + 1))
  if [ ! -f "$folder/$target" ]; then
    echo "FAIL: $readme links to $target, which is not beside it" >&2
    fail=1
  fi
done < <(grep -o '\](\([^)]*\))' "$readme" | sed 's/^](\(.*\))$/\1/')
[ "$count" -gt 0 ] || { echo "FAIL: no links found in $readme" >&2; exit 1; }
[ $fail -eq 0 ] && echo "all $count links of $(basename "$readme") resolve"
exit $fail
