#!/usr/bin/env bash
# Drives the runner's bash completion as bash does (COMP_WORDS split at "=",
# COMP_CWORD) and checks what it offers for each case.
# Usage: check-completion.sh COMPLETION_SCRIPT
set -uo pipefail
# shellcheck source=/dev/null
source "$1" || { echo "FAIL: cannot source $1" >&2; exit 1; }
complete -p tavoRelixCli >/dev/null || { echo "FAIL: no completion for tavoRelixCli" >&2; exit 1; }

files=$(mktemp -d)
trap 'rm -rf "$files"' EXIT
mkdir "$files/scenarios"
touch "$files/scenarios/pay.json" "$files/scenarios/refund.json" "$files/libtavoRelix.so" \
  "$files/title.txt"

fail=0
# expect "WHAT" "EXPECTED WORDS (sorted)" WORD...: the last WORD is the one
# being completed, empty for a word not begun.
expect() {
  local what=$1 expected=$2
  shift 2
  COMP_WORDS=(tavoRelixCli "$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _tavoRelixCli
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
  if [ "$got" != "$expected" ]; then
    echo "FAIL: $what: offered \"$got\", expected \"$expected\"" >&2
    fail=1
  fi
}

COMP_WORDBREAKS=$' \t\n"\'><=;|&(:'
expect "options" "--library --list-profiles" --li
expect "--version first" "--version" --vers
expect "--version after a command" "--version" getVersion --vers
# The runner lists the profiles: here a stand-in of it.
tavoRelixCli() { [ "$1" = --list-profiles ] && printf 'merchant-b\nterminal-2\n'; }
expect "profile names" "merchant-b" --profile m
expect "profile names right after =" "merchant-b terminal-2" --profile =
expect "every option from its table" "--scenario --seed --set --set-file --shard --show-secrets --slowdown-factor --soak --steady-growth" --s
expect "command captions" "merchantScanPay merchantScanPaySyncA" merchantScan
expect "commands after options" "revoke revokeA revokeSyncA" --clock 1505721600.045 rev
expect "commands after a flag" "orderQuery orderQueryA orderQuerySyncA" --show-secrets order
expect "commands after --" "getVersion getVersionA" -- getV
expect "pay types" "ALIPay WXPay YLPay none" --pay-type ""
expect "pay type after =" "ALIPay" --pay-type = A
expect "pay types right after =" "ALIPay WXPay YLPay none" --pay-type =
expect "isolation" "process" --isolation p
expect "auto-sn" "off on" --auto-sn o
expect "free text offers nothing" "" --clock ""
expect "field names" "merchantId= merchantTSN= merchantTradeSN=" --set merch
expect "field ids" "1010= 1011= 1012= 1013= 1014= 1018= 1019=" --set 101
expect "no files for --set" "" --set 1018 = "$files/t"
expect "fields of --set-file" "devKey=" --set-file dev
expect "files after --set-file FIELD=" "$files/title.txt" --set-file 1018 = "$files/t"
expect "files after --set-file=FIELD=" "$files/title.txt" --set-file = 1018 = "$files/t"
expect "files after --scenario" "$files/scenarios" --scenario "$files/sc"
expect "scenario files" "$files/scenarios/pay.json $files/scenarios/refund.json" \
  --scenario "$files/scenarios/"
expect "files after --diff" "$files/scenarios" --diff "$files/sc"
expect "files after --library" "$files/libtavoRelix.so" --library "$files/lib"
expect "files after --library=" "$files/libtavoRelix.so" --library = "$files/lib"
expect "no value after a flag" "" --bail = ""

# Without "=" among the word breaks the option and its value are one word.
COMP_WORDBREAKS=$' \t\n"\'><;|&(:'
expect "one word --pay-type=" "--pay-type=WXPay" --pay-type=W
expect "one word --set-file=FIELD=" "--set-file=1018=$files/title.txt" --set-file=1018="$files/t"

[ $fail -eq 0 ] && echo "the completion offers what the runner takes"
exit $fail
