#!/usr/bin/env bash
# Where the simulator keeps its orders when nothing says otherwise, and
# starting afresh by removing that file, as docs/simulator.md tells a newcomer.
# Usage: simulator-data.sh CLI WORK_DIR
set -euo pipefail
cli=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
unset TAVORELIX_SIM_DB
export XDG_DATA_HOME=$work/data
database=$XDG_DATA_HOME/tavoRelixTester/simulator.db
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
member() { sed -n "s/^   \"$1\" : \"\\(.*\\)\",\$/\\1/p" "$2"; }

"$cli" merchantScanPay >"$work/pay.out"
[ -f "$database" ] || fail "no database at $database"
order=$(member platformOrderNo "$work/pay.out")
[ -n "$order" ] || fail "the payment named no platformOrderNo"

"$cli" --set platformOrderNo="$order" orderQuery >"$work/kept.out"
[ "$(member status "$work/kept.out")" = PAID ] || fail "a new run did not find order $order"

rm -f "$database"*
"$cli" --set platformOrderNo="$order" orderQuery >"$work/afresh.out"
[ "$(member resultCode "$work/afresh.out")" != 0000 ] || fail "order $order outlived its database"
[ -f "$database" ] || fail "the simulator made no new database"
echo "the orders live in $database until it is removed"
