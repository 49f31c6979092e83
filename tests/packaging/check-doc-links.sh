#!/usr/bin/env bash
# Checks that every relative link and picture of the documentation resolves:
# to a file beside the page, as an unpacked package holds them, and, where
# the link names a heading (page.md#heading, or #heading on the same page),
# to a heading of that page as the Markdown renderer names it. Links to the
# web are left alone.
# Usage: check-doc-links.sh ROOT
# ROOT holds README.md, CONTRIBUTING.md, bench/README.md and docs/*.md: a
# source tree, or the documentation folder of a package.
set -euo pipefail
export LC_ALL=C.UTF-8
root=$1
fail=0
count=0

# The anchors of a page's headings, one a line, as the renderer makes them:
# lower case, punctuation dropped (hyphens and underscores kept), each space
# a hyphen. Fenced code holds no heading.
anchors_of() {
  awk '/^```/ { fenced = !fenced; next } !fenced && /^#+ / { sub(/^#+ +/, ""); print }' "$1" |
    tr '[:upper:]' '[:lower:]' | sed 's/[^[:alnum:] _-]//g; s/ /-/g'
}
declare -A anchors

pages=(README.md CONTRIBUTING.md bench/README.md)
for page in "$root"/docs/*.md; do pages+=("${page#"$root"/}"); done
for page in "${pages[@]}"; do
  if [ ! -f "$root/$page" ]; then
    echo "FAIL: $root has no $page" >&2
    fail=1
    continue
  fi
  folder=$(dirname "$root/$page")
  # Markdown links and pictures: [text](target) and ![text](target).
  while IFS= read -r target; do
    case "$target" in http://* | https://* | mailto:*) continue ;; esac
    count=$((count + 1))
    file=${target%%#*}
    linked=$root/$page
    if [ -n "$file" ]; then
      linked=$folder/$file
      if [ ! -f "$linked" ]; then
        echo "FAIL: $page links to $file, which is not beside it" >&2
        fail=1
        continue
      fi
    fi
    if [ "$target" != "$file" ]; then
      heading=${target#*#}
      [ -n "${anchors[$linked]+set}" ] || anchors[$linked]=$(anchors_of "$linked")
      if ! grep -qxF -- "$heading" <<<"${anchors[$linked]}"; then
        echo "FAIL: $page links to $target, but $(basename "$linked") has no heading #$heading" >&2
        fail=1
      fi
    fi
  done < <(grep -o '\](\([^)]*\))' "$root/$page" | sed 's/^](\(.*\))$/\1/')
done
[ "$count" -gt 0 ] || { echo "FAIL: no links found under $root" >&2; exit 1; }
[ $fail -eq 0 ] && echo "all $count links of the ${#pages[@]} pages resolve"
exit $fail
