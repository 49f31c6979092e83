#!/usr/bin/env bash
# Runners pressing at once on one machine, all for the same terminal: every
# automatic serial number they send is distinct, as they share the ledger of
# the last millisecond used in the user's cache folder.
# Usage: serial-numbers.sh CLI WORK_DIR
set -euo pipefail
cli=$1 work=$2
runners=4 presses=100
rm -rf "$work" && mkdir -p "$work"
export XDG_CACHE_HOME=$work/cache
# Each runner keeps its orders to itself: only the serial numbers meet.
export TAVORELIX_SIM_DB=:memory:
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

commands=()
for _ in $(seq "$presses"); do commands+=(merchantScanPaySyncA); done
pids=()
for runner in $(seq "$runners"); do
  "$cli" --isolation none "${commands[@]}" >"$work/runner-$runner.out" 2>"$work/runner-$runner.err" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || fail "a runner failed: $(cat "$work"/runner-*.err)"; done

sed -n 's/^   "merchantTradeSN" : "\(.*\)",$/\1/p' "$work"/runner-*.out >"$work/serials.txt"
count=$(wc -l <"$work/serials.txt")
[ "$count" -eq $((runners * presses)) ] || fail "$count serial numbers in the answers, not $((runners * presses))"
duplicates=$(sort "$work/serials.txt" | uniq -d)
[ -z "$duplicates" ] || fail "serial numbers sent twice: $duplicates"
[ -s "$XDG_CACHE_HOME/tavoRelixTester/serial-numbers" ] || fail "no ledger in $XDG_CACHE_HOME"
echo "$count serial numbers from $runners runners at once, all distinct"
