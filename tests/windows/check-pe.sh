#!/usr/bin/env bash
# Checks the Windows programs as a bare Windows machine would meet them:
#   - every PE has DYNAMIC_BASE and NX_COMPAT (and HIGH_ENTROPY_VA on 64-bit),
#     and keeps its base relocations, without which it cannot be moved;
#   - nothing imports a mingw runtime DLL (libstdc++, libgcc, libwinpthread, libssp);
#   - the stand-in DLL exports exactly the fifteen ordinals, and no names.
# Usage: check-pe.sh OBJDUMP ARCH STAND_IN_DLL LIST_FILE (one PE path a line)
set -euo pipefail
objdump=$1 arch=$2 standin=$3 list=$4
status=0
checked=0
fail() { echo "FAIL: $*" >&2; status=1; }

mapfile -t programs < <(grep -v '^$' "$list")
for pe in "${programs[@]}"; do
  [ -f "$pe" ] || { fail "$pe was not built"; continue; }
  checked=$((checked + 1))
  headers=$("$objdump" -p "$pe")
  for flag in DYNAMIC_BASE NX_COMPAT; do
    grep -q "^[[:space:]]*$flag\$" <<<"$headers" || fail "$pe lacks $flag"
  done
  if [ "$arch" = x86_64 ]; then
    grep -q "^[[:space:]]*HIGH_ENTROPY_VA\$" <<<"$headers" || fail "$pe lacks HIGH_ENTROPY_VA"
  fi
  # Stripped relocations show as a file characteristic; kept ones as a
  # base relocation directory of some size.
  grep -q "relocations stripped" <<<"$headers" && fail "$pe has its relocations stripped"
  reloc=$(sed -n 's/^Entry 5 \([0-9a-fA-F]*\) \([0-9a-fA-F]*\) Base Relocation Directory.*/\2/p' <<<"$headers")
  [ "$((16#${reloc:-0}))" -gt 0 ] || fail "$pe has no base relocations"
  if grep -i -E "DLL Name: (libstdc\+\+|libgcc|libwinpthread|libssp)" <<<"$headers"; then
    fail "$pe needs a mingw runtime DLL"
  fi
done

# The export table: ordinal-only entries appear in the Export Address Table
# as "[index] +base[ordinal]"; names would be counted in the name table.
table=$("$objdump" -p "$standin")
names=$(sed -n 's/^[[:space:]]*\[Name Pointer\/Ordinal\] Table[[:space:]]*\([0-9a-fA-F]*\).*/\1/p' <<<"$table")
[ "$((16#${names:-0}))" -eq 0 ] || fail "$standin exports $((16#$names)) names"
actual=$(sed -n 's/.*+base\[[[:space:]]*\([0-9]*\)\].*/\1/p' <<<"$table" | sort -n | tr '\n' ' ')
expected="2 3 4 5 6 7 22 24 25 27 43 44 45 46 47 "
[ "$actual" = "$expected" ] || fail "$standin exports ordinals '$actual', expected '$expected'"
[ $status -eq 0 ] && echo "PE checks passed: $checked programs and libraries"
exit $status
