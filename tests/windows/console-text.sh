#!/usr/bin/env bash
# The Windows runner's text on a console and in a file: on a console (Wine
# gives a program started on a terminal one) it writes UTF-16, which the
# console shows as the answer's Chinese whatever its code page; redirected,
# it writes the UTF-8 bytes. Both read as the Linux runner's output.
# Usage: console-text.sh EMULATOR WINDOWS_CLI NATIVE_CLI WORK_DIR
set -euo pipefail
emulator=$1 windows_cli=$2 native_cli=$3 work=$4
rm -rf "$work" && mkdir -p "$work"
export TAVORELIX_SIM_DB=:memory: WINEDEBUG=-all LC_ALL=C.UTF-8
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
"$native_cli" getVersion >"$work/native.txt"
"$emulator" "$windows_cli" getVersion >"$work/redirected.txt"
# Through a pipe the bytes are the Linux runner's, line ends as written.
diff <(tr -d '\r' <"$work/redirected.txt") "$work/native.txt" >/dev/null ||
  fail "redirected output differs from the Linux runner's: $(head -c 300 "$work/redirected.txt")"

# On a terminal: script(1) gives the program one, and Wine a console on it,
# in code page 936 as a Chinese Windows has it, where UTF-8 bytes written as
# they are would show as other characters.
command -v script >/dev/null || { echo "script(1) is missing: the console case is not tried"; exit 0; }
LC_ALL=zh_CN.UTF-8 script -qec "$emulator $windows_cli getVersion" /dev/null \
  >"$work/console.txt" </dev/null || fail "the runner on a console exited with status $?"
grep -q '模拟支付平台，订单保存在本机' "$work/console.txt" ||
  fail "the console did not show the Chinese description: $(head -c 300 "$work/console.txt" | od -c | head -5)"
echo "the console and a redirected stream both read as the Linux runner's text"
