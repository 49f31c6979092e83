#!/usr/bin/env bash
# Reads back the hardening of every ELF program and library of a build:
#   - position-independent (type DYN; programs flagged PIE);
#   - full RELRO: a GNU_RELRO segment and immediate binding (BIND_NOW);
#   - a GNU_STACK segment that is not executable;
#   - stack protection (__stack_chk_fail imported, or else every unit's
#     recorded compiler switches hold -fstack-protector-strong);
#   - when "fortified": a program that calls functions the C library can
#     check imports at least one checked (__*_chk) form, and some program
#     of the build does;
#   - RPATH and RUNPATH, if any, only below $ORIGIN.
# Usage: check-elf.sh READELF fortified|unfortified LIST_FILE (one path a line)
set -euo pipefail
readelf=$1 fortify=$2 list=$3
status=0
checked=0
fortified=0
fail() { echo "FAIL: $*" >&2; status=1; }

# Functions that _FORTIFY_SOURCE=2 replaces with a checked form when it can.
# memcpy, memmove and memset are left out: the C++ library's inline code
# calls them with sizes known only at run time, where there is nothing to
# check, so a fortified program may well have no checked form of them.
fortifiable='^(mempcpy|strcpy|strncpy|stpcpy|strcat|strncat|sprintf|snprintf|vsprintf|vsnprintf|printf|fprintf|vfprintf|read|pread|readlink|getcwd|realpath|fgets|wcscpy|wmemcpy|wmemset|mbstowcs|wcstombs)$'

while IFS= read -r file; do
  [ -n "$file" ] || continue
  [ -f "$file" ] || { fail "$file was not built"; continue; }
  checked=$((checked + 1))
  header=$("$readelf" -hW "$file")
  segments=$("$readelf" -lW "$file")
  dynamic=$("$readelf" -dW "$file")
  imports=$("$readelf" --dyn-syms -W "$file" | awk '$7 == "UND" { sub(/@.*/, "", $8); print $8 }')

  grep -q "Type:[[:space:]]*DYN" <<<"$header" || fail "$file is not position-independent"
  if grep -q "[[:space:]]INTERP[[:space:]]" <<<"$segments"; then
    grep -Eq "\(FLAGS_1\).*[[:space:]]PIE" <<<"$dynamic" || fail "$file is not a PIE program"
  fi
  grep -q "[[:space:]]GNU_RELRO[[:space:]]" <<<"$segments" || fail "$file has no RELRO segment"
  grep -Eq "\(BIND_NOW\)|\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*[[:space:]]NOW" <<<"$dynamic" ||
    fail "$file is not bound at start (no BIND_NOW)"
  stack=$(grep "[[:space:]]GNU_STACK[[:space:]]" <<<"$segments" || true)
  if [ -z "$stack" ]; then
    fail "$file has no GNU_STACK segment (its stack would be executable)"
  elif awk '{ for (i = 7; i < NF; ++i) if ($i ~ /E/) found = 1 } END { exit !found }' <<<"$stack"; then
    fail "$file has an executable stack"
  fi
  # A small library may have no function that needs a guard; then its
  # compiler's recorded switches tell.
  if ! grep -qx "__stack_chk_fail" <<<"$imports"; then
    producers=$("$readelf" --debug-dump=info "$file" 2>/dev/null | grep "DW_AT_producer" || true)
    if [ -z "$producers" ] || grep -q -- "-fno-stack-protector" <<<"$producers" ||
       grep -v -- "-fstack-protector-strong" <<<"$producers" | grep -q .; then
      fail "$file has no stack protection"
    fi
  fi
  if grep -Eq '^__[a-z_]+_chk$' <<<"$(grep -vx __stack_chk_fail <<<"$imports")"; then
    fortified=$((fortified + 1))
  elif [ "$fortify" = fortified ] && grep -Eq "$fortifiable" <<<"$imports"; then
    fail "$file is not fortified (it calls $(grep -E "$fortifiable" <<<"$imports" | head -n 1) and no checked form)"
  fi
  while IFS= read -r path; do
    IFS=: read -ra entries <<<"$path"
    for entry in "${entries[@]}"; do
      [[ "$entry" == '$ORIGIN' || "$entry" == '$ORIGIN/'* ]] ||
        fail "$file searches \"$entry\" for libraries"
    done
  done < <(sed -n 's/.*Library r\(un\)\{0,1\}path: \[\(.*\)\]$/\2/p' <<<"$dynamic")
done <"$list"

[ "$checked" -gt 0 ] || fail "no programs listed in $list"
# Whether fortification was asked for shows where a size is known: some
# program of the build must then import a checked form.
[ "$fortify" != fortified ] || [ "$fortified" -gt 0 ] ||
  fail "no program imports a checked (__*_chk) C library call: built without _FORTIFY_SOURCE"
[ $status -eq 0 ] && echo "ELF hardening checks passed: $checked programs and libraries"
exit $status
