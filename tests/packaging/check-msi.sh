#!/usr/bin/env bash
# Makes the architecture's installer and an older one from the same files,
# reads their tables back, then, in a Wine prefix of its own, installs the
# older one, upgrades it with the current one, runs the installed runner
# from the Start menu's console and uninstalls: the programs and the
# shortcuts are where they should be, one uninstall entry is left with the
# new version, the user's own settings outlive both, and nothing of the
# package is left behind. Last, a newer installation is not replaced by the
# current installer. Exits 77 (skipped) without wixl. With --without-running
# (32-bit programs where the machine cannot run them) everything but the
# run, with EMULATOR a 64-bit Wine.
# Usage: check-msi.sh [--without-running] CMAKE BUILD_DIR EMULATOR ARCH VERSION SOURCE_DIR
set -euo pipefail
running=yes
if [ "$1" = --without-running ]; then
  running=no
  shift
fi
cmake=$1 build=$(cd "$2" && pwd) emulator=$3 arch=$4 version=$5 source=$(cd "$6" && pwd)
for tool in wixl msiinfo; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is missing (Debian's wixl and msitools)"; exit 77; }
done
work=$build/msi-check
rm -rf "$work"
mkdir -p "$work"

# The older installer's version: the last field that is not zero, one less,
# so that an upgrade by the fourth field alone, as the builds are counted,
# is what is tried.
IFS=. read -r -a fields <<<"$version"
for ((index = ${#fields[@]} - 1; index >= 0; index--)); do
  if [ "${fields[index]}" -gt 0 ]; then
    fields[index]=$((fields[index] - 1))
    break
  fi
done
older_version=$(IFS=.; echo "${fields[*]}")

fail=0
expect() {
  if "$@"; then :; else
    echo "FAIL: $*" >&2
    fail=1
  fi
}

"$cmake" --build "$build" --target msi >"$work/msi.log" 2>&1 || { cat "$work/msi.log" >&2; exit 1; }
msi=$build/tavoRelixTester-$version-$arch.msi
older=$work/tavoRelixTester-$older_version-$arch.msi
"$cmake" -DSETTINGS="$build/msi/settings.cmake" -DVERSION="$older_version" -DOUTPUT="$older" \
  -P "$source/cmake/WriteMsi.cmake" >"$work/older.log" 2>&1 || { cat "$work/older.log" >&2; exit 1; }
"$source/tests/packaging/check-msi-tables.sh" "$msi" "$build/msi/staging" "$version" "$arch" "$source" ||
  fail=1
property() { msiinfo export "$1" Property | awk -F'\t' -v name="$2" '$1 == name { print $2 }' | tr -d '\r'; }
expect test "$(property "$older" UpgradeCode)" = "$(property "$msi" UpgradeCode)"
expect test "$(property "$older" ProductCode)" != "$(property "$msi" ProductCode)"
product_code=$(property "$msi" ProductCode)

# A fresh prefix: nothing installed before, nothing left for the next test.
export WINEPREFIX=$work/prefix WINEDEBUG=-all
unset TAVORELIX_LIBRARY TAVORELIX_PAYMENT_CODE TAVORELIX_DEV_KEY TAVORELIX_SIM_CONFIG TAVORELIX_SIM_DB
wine() { "$emulator" "$@" 2>>"$work/wine.log"; }
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
wine wineboot -i >/dev/null
# A 32-bit package goes to the 32-bit folders and registry of 64-bit Windows.
if [ "$arch" = x86_64 ]; then
  program_files="Program Files" registry_view=/reg:64
else
  program_files="Program Files (x86)" registry_view=/reg:32
fi
installed=$WINEPREFIX/drive_c/$program_files/tavoRelixTester
appdata=$(wine winepath -u "$(wine cmd /c echo %APPDATA% | tr -d '\r')")
user_settings=$appdata/tavoRelixTester/settings.json
# A per-machine package's shortcuts go to every user's Start menu; Wine's
# msiexec puts them in the installing user's.
start_menus=("$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/tavoRelixTester"
  "$appdata/Microsoft/Windows/Start Menu/Programs/tavoRelixTester")

# The uninstall entries of the package, as "product code, version" lines.
uninstall_entries() {
  wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s $registry_view | tr -d '\r' |
    awk '/^HKEY/ { key = $0; sub(/.*\\/, "", key) }
         $1 == "DisplayName" && $3 == "tavoRelixTester" { named[key] = 1 }
         $1 == "DisplayVersion" { versions[key] = $3 }
         END { for (key in named) print key, versions[key] }'
}

install() {
  wine msiexec /i "$(windows_path "$1")" /qn || { echo "FAIL: msiexec /i $(basename "$1") failed" >&2; exit 1; }
}
install "$older"
expect grep -qx ".* $older_version" <<<"$(uninstall_entries)"
# The user's own settings, as the window would have saved them by now.
mkdir -p "$(dirname "$user_settings")"
printf '{\n  "paymentCode": "908172"\n}\n' >"$user_settings"
cp "$user_settings" "$work/user-settings.json"

install "$msi"
entries=$(uninstall_entries)
expect test "$entries" = "$product_code $version"
expect cmp -s "$user_settings" "$work/user-settings.json"
# Every staged file and nothing more, from both installs.
installed_files=$(cd "$installed" && find . -type f | LC_ALL=C sort)
expect test "$installed_files" = "$(cd "$build/msi/staging" && find . -type f | LC_ALL=C sort)"
menu=
for candidate in "${start_menus[@]}"; do [ ! -d "$candidate" ] || menu=$candidate; done
shortcuts=$([ -z "$menu" ] || (cd "$menu" && find . -type f | LC_ALL=C sort))
expect test "$shortcuts" = "$(printf '%s\n' "./tavoRelixTester console.lnk" ./tavoRelixTester.lnk)"
# A shortcut holds its target's path as text, its arguments as UTF-16.
window_lnk=$menu/tavoRelixTester.lnk console_lnk="$menu/tavoRelixTester console.lnk"
expect grep -qxF "C:\\$program_files\\tavoRelixTester\\bin\\tavoRelixTester.exe" <(strings -a "$window_lnk")
expect grep -qx 'C:\\windows\\sys[a-z0-9]*\\cmd\.exe' <(strings -a "$console_lnk")
console_cmd=$(strings -a -el "$console_lnk" | sed -n 's|^.\{0,1\}/k "\(.*\)"$|\1|p')
expect test "$console_cmd" = "C:\\$program_files\\tavoRelixTester\\bin\\tavoRelixConsole.cmd"

# What the console's shortcut starts, then the runner by its name alone, from
# a folder of the test's.
if [ $running = yes ]; then
  printf '%s\r\n' '@echo off' "call \"$console_cmd\"" 'tavoRelixCli.exe getVersion merchantScanPay' \
    >"$work/press.cmd"
  output=$(cd "$work" && wine cmd /c "$(windows_path "$work/press.cmd")" 2>&1 | tr -d '\r') || {
    echo "FAIL: the installed runner failed: $output" >&2
    fail=1
  }
  expect grep -q "^tavoRelixCli $version " <<<"$output"
  expect grep -q '"textWidth" : "UTF-16"' <<<"$output"
  expect grep -q '"resultCode" : "0000"' <<<"$output"
  expect grep -q '"paymentCodeLast4" : "8172"' <<<"$output"
  printf '%s\n' "$output" >"$work/press.log"
fi

# The runner's host may still be ending, and a file in use is not removed:
# every program of the prefix is waited for first.
wineserver -w
wine msiexec /x "$(windows_path "$msi")" /qn || { echo "FAIL: msiexec /x failed" >&2; fail=1; }
expect test ! -e "$installed"
for menu in "${start_menus[@]}"; do expect test ! -e "$menu"; done
expect test -z "$(uninstall_entries)"
if wine reg query 'HKLM\Software\tavoRelixTester' $registry_view >/dev/null 2>&1; then
  echo "FAIL: the shortcuts' registry key is left behind" >&2
  fail=1
fi
expect cmp -s "$user_settings" "$work/user-settings.json"

# A version newer in its first three fields is not replaced by this one.
IFS=. read -r major minor patch _ <<<"$version"
newer_version=$major.$minor.$((patch + 1))
newer=$work/tavoRelixTester-$newer_version-$arch.msi
"$cmake" -DSETTINGS="$build/msi/settings.cmake" -DVERSION="$newer_version" -DOUTPUT="$newer" \
  -P "$source/cmake/WriteMsi.cmake" >"$work/newer.log" 2>&1 || { cat "$work/newer.log" >&2; exit 1; }
install "$newer"
if wine msiexec /i "$(windows_path "$msi")" /qn; then
  echo "FAIL: $(basename "$msi") installed over $newer_version" >&2
  fail=1
fi
expect grep -qx ".* $newer_version" <<<"$(uninstall_entries)"
wine msiexec /x "$(windows_path "$newer")" /qn || { echo "FAIL: msiexec /x $(basename "$newer") failed" >&2; fail=1; }
expect test ! -e "$installed"
wineserver -k 2>/dev/null || true
done_here="upgrades $(basename "$older") in place, runs and uninstalls cleanly under Wine"
[ $running = yes ] || done_here="upgrades $(basename "$older") in place and uninstalls cleanly under Wine (its programs not run)"
[ $fail -eq 0 ] && echo "$(basename "$msi") installs, $done_here"
exit $fail
