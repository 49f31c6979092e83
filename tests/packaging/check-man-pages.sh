#!/usr/bin/env bash
# Renders each manual page with groff's warnings all on and with man -l, as
# a reader's man would, and checks it with mandoc -Tlint, which knows the
# man macros' rules of style as well; any warning, or a page without its
# sections, fails.
# Usage: check-man-pages.sh PAGE...
set -euo pipefail
fail=0
warned=$(mktemp)
trap 'rm -f "$warned"' EXIT
for page in "$@"; do
  name=$(basename "$page")
  warnings=$(LC_ALL=C.UTF-8 groff -ww -man -Tutf8 -z "$page" 2>&1) || true
  if [ -n "$warnings" ]; then
    echo "FAIL: groff warns of $name:" >&2
    echo "$warnings" >&2
    fail=1
  fi
  if command -v mandoc >/dev/null; then
    lint=$(mandoc -Tlint "$page" 2>&1) && [ -z "$lint" ] || {
      echo "FAIL: mandoc -Tlint finds in $name:" >&2
      echo "$lint" >&2
      fail=1
    }
  else
    echo "FAIL: mandoc is missing (scripts/install-dependencies.sh installs it)" >&2
    fail=1
  fi
  rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>"$warned") || {
    echo "FAIL: man -l cannot render $name" >&2
    fail=1
  }
  if [ -s "$warned" ]; then
    echo "FAIL: man warns of $name:" >&2
    cat "$warned" >&2
    fail=1
  fi
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT "EXIT STATUS" FILES; do
    grep -qx "$section" <<<"$rendered" || {
      echo "FAIL: $name has no $section section" >&2
      fail=1
    }
  done
done
[ $fail -eq 0 ] && echo "$# manual pages render without warnings"
exit $fail
