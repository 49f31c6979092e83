#!/usr/bin/env bash
# ./run --cli from another folder: the runner starts in the caller's folder,
# so relative paths mean the caller's files; and the packages are checked
# and the build configured only when something they depend on changed.
# ./run is tried in a copy of the checkout whose package check, cmake and
# ninja only say that they ran, and whose runner is the built one.
# Usage: run-script.sh SOURCE_DIR CLI WORK_DIR
set -euo pipefail
source=$1 cli=$(realpath "$2") work=$3
rm -rf "$work" && mkdir -p "$work/p/scripts" "$work/p/build/default/bin" "$work/tools" "$work/mine"
log=$work/steps.log
export RUN_TEST_LOG=$log TAVORELIX_SIM_DB=:memory:
unset TAVORELIX_PROFILE TAVORELIX_TRANSCRIPT

cp "$source/run" "$work/p/run"
echo '{}' >"$work/p/CMakePresets.json"
cat >"$work/p/scripts/install-dependencies.sh" <<'EOF'
#!/bin/sh
echo "packages checked" >>"$RUN_TEST_LOG"
exit "${RUN_TEST_PACKAGES_STATUS:-0}"
EOF
cat >"$work/tools/cmake" <<'EOF'
#!/bin/sh
echo "configured in $(pwd): $*" >>"$RUN_TEST_LOG"
mkdir -p build/default && : >build/default/build.ninja
EOF
cat >"$work/tools/ninja" <<'EOF'
#!/bin/sh
echo "ninja $*" >>"$RUN_TEST_LOG"
EOF
chmod +x "$work/p/scripts/install-dependencies.sh" "$work/tools/cmake" "$work/tools/ninja"
ln -s "$cli" "$work/p/build/default/bin/tavoRelixCli"
export PATH=$work/tools:$PATH

fail=0
expect_steps() {
  local what=$1 expected=$2 got
  got=$(sed -e "s|$work|WORK|g" -e 's/-j [0-9]*/-j N/' "$log" 2>/dev/null || true)
  if [ "$got" = "$expected" ]; then
    echo "ok: $what"
  else
    printf 'FAIL: %s: the steps were\n%s\nnot\n%s\n' "$what" "$got" "$expected" >&2
    fail=1
  fi
  rm -f "$log"
}
# A record that is older than the file it was made from: the file changed since.
made_before_change() { touch -d "@$(($(date +%s) - 10))" "$@"; }

cat >"$work/mine/mine.json" <<'EOF'
{ "steps": [ { "name": "version", "press": "getVersion",
               "expect": { "name": "tavoRelix payment platform simulator" } } ] }
EOF
cd "$work/mine"
if ../p/run --cli --scenario mine.json --transcript out/t.jsonl >run.out 2>run.err; then
  echo "ok: a scenario named relative to the caller's folder runs"
else
  cat run.err >&2
  echo "FAIL: ../p/run --cli --scenario mine.json did not run green" >&2
  fail=1
fi
[ -s out/t.jsonl ] && echo "ok: the transcript is written in the caller's folder" ||
  { echo "FAIL: no transcript in the caller's folder" >&2; fail=1; }
expect_steps "the first run checks, configures and builds" "packages checked
configured in WORK/p: --preset default
ninja -C WORK/p/build/default -j N tavoRelixCli"

../p/run --cli >run.out 2>run.err
grep -q '"entry" : "getVersion"' run.out && grep -q '"entry" : "merchantScanPay"' run.out &&
  echo "ok: without commands it presses getVersion and merchantScanPay" ||
  { echo "FAIL: the default commands did not run" >&2; fail=1; }
expect_steps "a run with nothing changed only asks Ninja" "ninja -C WORK/p/build/default -j N tavoRelixCli"

made_before_change "$work/p/build/default/.run-packages-checked"
../p/run --cli --version >/dev/null 2>&1
expect_steps "a changed package list is checked again" "packages checked
ninja -C WORK/p/build/default -j N tavoRelixCli"

made_before_change "$work/p/build/default/build.ninja"
../p/run --cli --version >/dev/null 2>&1
expect_steps "changed presets configure again" "configured in WORK/p: --preset default
ninja -C WORK/p/build/default -j N tavoRelixCli"

made_before_change "$work/p/build/default/.run-packages-checked"
status=0
RUN_TEST_PACKAGES_STATUS=1 ../p/run --cli --version >/dev/null 2>&1 || status=$?
[ "$status" -eq 1 ] && echo "ok: a failed package check stops the run with its status" ||
  { echo "FAIL: a failed package check exited $status" >&2; fail=1; }
rm -f "$log"
../p/run --cli --version >/dev/null 2>&1
expect_steps "a failed package check is not taken for a check" "packages checked
ninja -C WORK/p/build/default -j N tavoRelixCli"
exit $fail
