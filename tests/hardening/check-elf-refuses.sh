#!/usr/bin/env bash
# Runs check-elf.sh on a program built without protections: it must fail
# and name every one that is missing.
# Usage: check-elf-refuses.sh READELF CHECK_ELF PROBE WORK_FOLDER
set -euo pipefail
readelf=$1 check=$2 probe=$3 work=$4
echo "$probe" >"$work/unhardened-files.txt"
if output=$("$check" "$readelf" fortified "$work/unhardened-files.txt" 2>&1); then
  echo "FAIL: the check passed an unhardened program:" >&2
  echo "$output" >&2
  exit 1
fi
status=0
for told in "is not position-independent" "is not a PIE program" "has no RELRO segment" \
            "is not bound at start" "has an executable stack" "has no stack protection" \
            "is not fortified" "searches \"/opt/elsewhere\" for libraries" \
            "no program imports a checked"; do
  grep -qF -- "$told" <<<"$output" || { echo "FAIL: not told: $told" >&2; status=1; }
done
[ $status -eq 0 ] && echo "the check refused the unhardened program for every reason"
[ $status -eq 0 ] || echo "$output" >&2
exit $status
