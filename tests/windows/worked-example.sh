#!/usr/bin/env bash
# The worked example from the Windows runner, byte for byte as the Linux
# runner records it: the same command, ordinal, encoding, request bytes and
# merchant order number in each transcript line.
# Usage: worked-example.sh EMULATOR WINDOWS_CLI NATIVE_CLI WORK_DIR
set -euo pipefail
emulator=$1 windows_cli=$2 native_cli=$3 work=$4
mkdir -p "$work"
rm -f "$work/windows.jsonl" "$work/native.jsonl"
export TAVORELIX_SIM_DB=:memory: WINEDEBUG=-all
args=(--clock 1505721600.045 --show-secrets merchantScanPay merchantScanPaySyncA)
"$native_cli" --transcript "$work/native.jsonl" "${args[@]}" >/dev/null
# Wine maps the build machine's root to drive Z:.
"$emulator" "$windows_cli" --transcript "Z:$work/windows.jsonl" "${args[@]}" >/dev/null

fields() {
  for member in command ordinal requestEncoding request merchantOrderNo; do
    sed -n "s/.*\"$member\":\(\"[^\"]*\"\|[0-9]*\).*/$member=\1/p" "$1"
  done
}
if ! diff <(fields "$work/native.jsonl") <(fields "$work/windows.jsonl"); then
  echo "FAIL: the Windows runner's transcript differs from the Linux runner's" >&2
  exit 1
fi
[ "$(wc -l <"$work/windows.jsonl")" -eq 2 ] || { echo "FAIL: expected two presses" >&2; exit 1; }
echo "the worked example matches, byte for byte, in both encodings"
