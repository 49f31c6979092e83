#!/usr/bin/env bash
# The example library of the README, built with the C compiler as its header
# comment says, and driven by the runner through all fifteen buttons: each
# press must reach its own entry and show that entry's answer, in both text
# widths, hosted and in the runner's own process.
# Usage: example-library.sh CC EMULATOR|- CLI SOURCE_DIR WORK_DIR
set -euo pipefail
cc=$1 emulator=$2 cli=$3 source=$4 work=$5
rm -rf "$work" && mkdir -p "$work"
example=$source/docs/examples/example-library.c
export TAVORELIX_SIM_DB=:memory: WINEDEBUG=-all

run=()
if [ "$emulator" = - ]; then
  library=$work/libexample.so
  "$cc" -std=c11 -Wall -Wextra -Wpedantic -Werror -shared -fPIC -o "$library" "$example"
  library_argument=$library
else
  library=$work/example.dll
  "$cc" -std=c11 -Wall -Wextra -Wpedantic -Werror -shared -o "$library" "$example" \
    "$source/docs/examples/example-library.def" -Wl,--enable-stdcall-fixup
  run=("$emulator")
  # Wine maps the build machine's root to drive Z:.
  library_argument=Z:$library
fi

commands=(getVersion merchantScanPay customerScanPay orderQuery Refund revoke getVersionA
  customerScanPayA orderQueryA revokeA merchantScanPaySyncA customerScanPaySyncA
  orderQuerySyncA RefundSyncA revokeSyncA)

# What the output box shows: the version answers re-written in the styled
# form, every other answer as it came.
expected() {
  for command in "${commands[@]}"; do
    case $command in
      getVersion | getVersionA)
        printf '{\n   "entry" : "%s",\n   "resultCode" : "0000",\n   "resultMsg" : "成功"\n}\n\n' "$command" ;;
      *) printf '{"entry":"%s","resultCode":"0000","resultMsg":"成功"}\n' "$command" ;;
    esac
  done
}

fail=0
for isolation in process none; do
  status=0
  "${run[@]}" "$cli" --library "$library_argument" --isolation "$isolation" "${commands[@]}" \
    >"$work/$isolation.raw" 2>"$work/$isolation.err" || status=$?
  # Wine's console text mode ends lines with a carriage return, and Wine
  # may say something of its own on standard error, in lines of its own.
  tr -d '\r' <"$work/$isolation.raw" >"$work/$isolation.out"
  if [ $status -ne 0 ]; then
    cat "$work/$isolation.err" >&2
    echo "FAIL: the runner exited $status against the example library ($isolation)" >&2
    fail=1
  elif ! diff <(expected) "$work/$isolation.out"; then
    echo "FAIL: the example library's answers were not shown as expected ($isolation)" >&2
    fail=1
  elif grep -v '^$' "$work/$isolation.err" | grep -v '^wine' | grep -q .; then
    cat "$work/$isolation.err" >&2
    echo "FAIL: the runner reported something against the example library ($isolation)" >&2
    fail=1
  fi
done
[ $fail -eq 0 ] && echo "the example library answers all fifteen entries, hosted and in process"
exit $fail
