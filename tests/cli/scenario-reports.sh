#!/usr/bin/env bash
# The example lifecycle run as a user runs it, green against the simulator,
# and the JUnit reports of a passing and a failing run checked against the
# JUnit schema that CI servers read.
# Usage: scenario-reports.sh CLI SOURCE_DIR WORK_DIR
set -euo pipefail
cli=$1 source=$2 work=$3
schema=$source/tests/fixtures/junit.xsd
command -v xmllint >/dev/null || { echo "FAIL: xmllint (libxml2-utils) is missing" >&2; exit 1; }
rm -rf "$work" && mkdir -p "$work"
export TAVORELIX_SIM_DB=:memory:

if ! "$cli" --scenario "$source/docs/examples/lifecycle.json" --junit "$work/lifecycle.xml" \
    >"$work/lifecycle.out" 2>"$work/lifecycle.err"; then
  cat "$work/lifecycle.err" >&2
  echo "FAIL: the example lifecycle did not run green" >&2
  exit 1
fi
grep -qx "9 passed, 0 failed, 0 skipped" "$work/lifecycle.err" || { cat "$work/lifecycle.err" >&2; exit 1; }
xmllint --noout --schema "$schema" "$work/lifecycle.xml"

cat >"$work/failing.json" <<'JSON'
{ "name": "a <failing> & \"quoted\" run",
  "steps": [
    { "name": "pay", "press": "merchantScanPay", "expect": { "resultCode": "9999" } },
    { "name": "not reached", "press": "orderQuery" } ] }
JSON
status=0
"$cli" --bail --scenario "$work/failing.json" --junit "$work/failing.xml" \
  >/dev/null 2>"$work/failing.err" || status=$?
[ "$status" -eq 3 ] || { echo "FAIL: a failed expectation exited $status, not 3" >&2; exit 1; }
xmllint --noout --schema "$schema" "$work/failing.xml"
grep -q '<failure message="resultCode: expected' "$work/failing.xml"
grep -q '<skipped message="not run: an earlier step failed"/>' "$work/failing.xml"
echo "the example runs green and both reports are valid JUnit"
