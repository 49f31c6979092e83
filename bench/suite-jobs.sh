#!/usr/bin/env bash
# A suite of 100 scenario files pressed on the stand-in with --jobs 1 and
# with --jobs 8: the best wall time of each of a few rounds, their ratio and
# the machine's load while it ran.
# Usage: bench/suite-jobs.sh [BUILD_DIR] [ROUNDS] [DELAY_MS]
#   BUILD_DIR  default build/default (tavoRelixCli must be built there)
#   ROUNDS     default 3
#   DELAY_MS   a wait in every library call, as a payment platform's round
#              trip adds one (the stand-in's TAVORELIX_SIM_FAULT_DELAY_MS);
#              default 0
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
rounds=${2:-3}
delay=${3:-0}
cli=$build/bin/tavoRelixCli
[ -x "$cli" ] || { echo "no $cli: build the default preset first" >&2; exit 2; }

suite=$(mktemp -d)
trap 'rm -rf "$suite"' EXIT
# Each file pays, queries the order it made and refunds part of it: three
# presses with the answers checked, as a certification scenario has them.
for i in $(seq -w 1 100); do
  cat >"$suite/s$i.json" <<EOF
{"name": "suite $i", "fields": {"paymentAmount": "100", "orderAmount": "100"},
 "payType": "WXPay", "autoSn": true, "steps": [
  {"name": "pay", "press": "merchantScanPay", "expect": {"resultCode": "0000"},
   "capture": {"platformOrderNo": "platformOrderNo"}},
  {"name": "query", "press": "orderQuery", "expect": {"status": "PAID"}},
  {"name": "refund", "fields": {"paymentAmount": "30"}, "press": "Refund",
   "expect": {"resultCode": "0000", "refundableAmount": "70"}}]}
EOF
done

# Each host keeps its orders in memory: the runs share no database file.
export TAVORELIX_SIM_DB=:memory:
[ "$delay" != 0 ] && export TAVORELIX_SIM_FAULT_DELAY_MS=$delay

# The best of the rounds, in seconds, of one --jobs value.
best() {
  local jobs=$1 bestTime="" start end took
  for _ in $(seq "$rounds"); do
    start=$(date +%s.%N)
    "$cli" --jobs "$jobs" --scenario "$suite" >/dev/null 2>"$suite/err-$jobs.txt" || {
      echo "the suite failed with --jobs $jobs:" >&2
      tail -5 "$suite/err-$jobs.txt" >&2
      exit 1
    }
    end=$(date +%s.%N)
    took=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
    if [ -z "$bestTime" ] || awk -v t="$took" -v b="$bestTime" 'BEGIN { exit !(t < b) }'; then
      bestTime=$took
    fi
  done
  echo "$bestTime"
}

read -r loadBefore _ </proc/loadavg
one=$(best 1)
eight=$(best 8)
read -r loadAfter _ </proc/loadavg
tail -1 "$suite/err-8.txt" | grep -q '^300 passed, 0 failed$' || {
  echo "unexpected totals: $(tail -1 "$suite/err-8.txt")" >&2
  exit 1
}
printf '100 files, 300 steps, %s ms in each call, best of %s\n' "$delay" "$rounds"
printf '  --jobs 1: %.2f s\n  --jobs 8: %.2f s\n' "$one" "$eight"
printf '  ratio (--jobs 1 / --jobs 8): %.2f\n' "$(awk -v a="$one" -v b="$eight" 'BEGIN { print a / b }')"
printf '  cores: %s, load average (1 min) before %s, after %s\n' "$(nproc)" "$loadBefore" "$loadAfter"
