#!/usr/bin/env bash
# The lint's record over a checkout of one source: a first lint goes over it
# and leaves the checkout's record alone unless asked (--record); then the
# source is skipped while it is unchanged, linted again once it changes, and
# --all lints it all the same. A finding fails the lint and records nothing.
#   lint-record.sh SCRIPTS_DIR WORK_DIR
set -euo pipefail
scripts=$1
work=$2
rm -rf "$work"
mkdir -p "$work/scripts" "$work/src" "$work/build"
cp "$scripts/lint.sh" "$scripts/lint-inputs.py" "$work/scripts/"
work=$(cd "$work" && pwd -P)
printf 'Checks: -*,bugprone-integer-division\nWarningsAsErrors: "*"\n' >"$work/.clang-tidy"
printf '#include "a.h"\nint f() { return A; }\n' >"$work/src/a.cpp"
printf '#define A 1\n' >"$work/src/a.h"
cat >"$work/build/compile_commands.json" <<JSON
[{"directory": "$work/build", "file": "$work/src/a.cpp",
  "command": "c++ -I$work/src -o a.o -c $work/src/a.cpp"}]
JSON
printf 'a.o: %s/src/a.cpp \\\n %s/src/a.h\n' "$work" "$work" >"$work/build/a.o.d"

fail() { echo "FAIL: $*" >&2; exit 1; }
lint() { "$work/scripts/lint.sh" "$@" 2>&1; }

out=$(lint build) || fail "a clean source fails the lint: $out"
grep -q '^lint: 1 of 1 sources to lint' <<<"$out" || fail "the first lint skips the source: $out"
[ -s "$work/build/lint-clean.txt" ] || fail "a clean lint writes no record in the build folder"
[ ! -e "$work/scripts/lint-clean.txt" ] || fail "the checkout's record is written without --record"

out=$(lint --record build) || fail "--record fails: $out"
cmp -s "$work/build/lint-clean.txt" "$work/scripts/lint-clean.txt" ||
  fail "--record leaves the checkout's record unlike the build's"
out=$(lint build) || fail "an unchanged source fails: $out"
grep -q '^lint: 0 of 1 sources to lint' <<<"$out" || fail "an unchanged source is linted again: $out"
out=$(lint --all build) || fail "--all fails: $out"
grep -q '^lint: 1 of 1 sources to lint' <<<"$out" || fail "--all skips the recorded source: $out"

recorded=$(cat "$work/scripts/lint-clean.txt")
printf 'int g(int x) { return x / 2 * 1.0; }\n' >>"$work/src/a.cpp"
rm "$work/build/lint-clean.txt"
if out=$(lint --record build); then fail "a finding passes the lint: $out"; fi
grep -q '^lint: 1 of 1 sources to lint' <<<"$out" || fail "a changed source is not linted: $out"
grep -q 'bugprone-integer-division' <<<"$out" || fail "the finding is not shown: $out"
[ "$(cat "$work/scripts/lint-clean.txt")" = "$recorded" ] || fail "a lint with a finding changes the record"
[ ! -e "$work/build/lint-clean.txt" ] || fail "a lint with a finding writes a record"
echo "the record skips only what a clean lint left unchanged, and is written only when asked"
