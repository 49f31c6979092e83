#!/usr/bin/env bash
# The example certification plan run as a user runs it: one scenario and one
# JSON data file, every row green against the simulator; then the same plan
# with one row expecting what the simulator does not answer, which must fail
# that row's step alone.
# Usage: certification-plan.sh CLI SOURCE_DIR WORK_DIR
set -euo pipefail
cli=$1 source=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
export TAVORELIX_SIM_DB=:memory:
plan=$source/docs/examples/certification.json
rows=$source/docs/examples/certification-rows.json

if ! "$cli" --scenario "$plan" --data "$rows" --junit "$work/plan.xml" \
    >"$work/plan.out" 2>"$work/plan.err"; then
  cat "$work/plan.err" >&2
  echo "FAIL: the example certification plan did not run green" >&2
  exit 1
fi
grep -qx "24 passed, 0 failed, 0 skipped" "$work/plan.err" || { cat "$work/plan.err" >&2; exit 1; }
for method in WXPay ALIPay YLPay; do
  grep -q "^passed: pay [0-9]* by $method (merchantScanPay" "$work/plan.err" ||
    { echo "FAIL: no payment by $method" >&2; exit 1; }
done
grep -q '^scenario: certification plan (row 4: WeChat Pay, one fen refused' "$work/plan.err"
grep -q 'testsuite name="certification plan (row 6: UnionPay' "$work/plan.xml"

# A row that expects a refund to pass where the simulator refuses it.
sed 's/"refund": 81, "refundCode": "5003"/"refund": 81, "refundCode": "0000"/' "$rows" \
  >"$work/wrong-rows.json"
status=0
"$cli" --scenario "$plan" --data "$work/wrong-rows.json" >/dev/null 2>"$work/wrong.err" ||
  status=$?
[ "$status" -eq 3 ] || { cat "$work/wrong.err" >&2; echo "FAIL: exited $status, not 3" >&2; exit 1; }
grep -qx "23 passed, 1 failed, 0 skipped" "$work/wrong.err" || { cat "$work/wrong.err" >&2; exit 1; }
grep -q '^  resultCode: expected "0000", the answer holds "5003"$' "$work/wrong.err"
echo "the certification plan runs green and a wrong expectation fails its row"
