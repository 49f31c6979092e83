#!/usr/bin/env bash
# Makes the Debian package, checks where it puts things, unpacks it into a
# temporary root and runs the installed runner there against the installed
# stand-in library, with the installed settings and simulator configuration;
# then runs lintian on it, which must report no error.
# Usage: check-deb.sh CPACK BUILD_DIR VERSION SOURCE_DIR
set -euo pipefail
cpack=$1 build=$2 version=$3 source=$4
work=$build/deb-check
rm -rf "$work"
mkdir -p "$work"
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; exit 1; }
deb=$(ls "$work"/out/tavorelixtester_"$version"_*.deb)

fail=0
expect() {
  if "$@"; then :; else
    echo "FAIL: $*" >&2
    fail=1
  fi
}

# Where things go.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
for file in /usr/bin/tavoRelixCli /usr/bin/tavoRelixTester \
  /usr/lib/tavoRelixTester/libtavoRelix.so \
  /etc/tavoRelixTester/tavoRelixTester.json /etc/tavoRelixTester/tavoRelixSimulator.json \
  /usr/share/applications/io.github.tavorelix.tavoRelixTester.desktop \
  /usr/share/metainfo/io.github.tavorelix.tavoRelixTester.metainfo.xml \
  /usr/share/icons/hicolor/48x48/apps/tavoRelixTester.png \
  /usr/share/doc/tavorelixtester/copyright /usr/share/doc/tavorelixtester/changelog.gz \
  /usr/share/doc/tavorelixtester/README.md /usr/share/doc/tavorelixtester/CONTRIBUTING.md \
  /usr/share/doc/tavorelixtester/bench/README.md \
  /usr/share/man/man1/tavoRelixCli.1.gz /usr/share/man/man1/tavoRelixTester.1.gz \
  /usr/share/bash-completion/completions/tavoRelixCli; do
  expect grep -qx "$file" "$work/files"
done
# Every page and picture of docs/ but the manual pages' sources, which go to man1.
for file in $(cd "$source" && find docs -path docs/man -prune -o -type f -print); do
  expect grep -qx "/usr/share/doc/tavorelixtester/$file" "$work/files"
done
# Nothing of the build's own, and no generic library in the shared folder.
expect test -z "$(grep -E '_tests$|/usr/lib/libtavoRelix|/usr/lib/x86_64|\.a$' "$work/files")"
for notice in JsonCpp SQLite "ICU data" "Qt 6"; do
  expect grep -q "$notice" <(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/tavorelixtester/copyright)
done
depends=$(dpkg-deb -f "$deb" Depends)
for library in libjsoncpp libsqlite3 libqt6widgets6; do
  expect grep -q "$library" <<<"$depends"
done
grep -qx /etc/tavoRelixTester/tavoRelixTester.json <(dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles) ||
  { echo "FAIL: the settings are not conffiles" >&2; fail=1; }

# The installed console, run from an unpacked root. No user file, no
# settings from the environment: what it finds, it finds where installed.
root=$work/root
dpkg-deb -x "$deb" "$root"
expect "$source/tests/packaging/check-doc-links.sh" "$root/usr/share/doc/tavorelixtester"
run() {
  env -u TAVORELIX_LIBRARY -u TAVORELIX_PAYMENT_CODE -u TAVORELIX_DEV_KEY -u TAVORELIX_SIM_CONFIG \
    HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
    TAVORELIX_SIM_DB=:memory: "$root/usr/bin/tavoRelixCli" "$@"
}
version_line=$(run --version)
expect grep -qE "^tavoRelixCli $version \(commit [-.0-9A-Za-z_]+\)$" <<<"$version_line"
# The installed settings give the test credentials (masked in the output) and
# the simulator's configuration knows them: the payment succeeds.
output=$(run --clock 1505721600.045 getVersion merchantScanPay 2>&1) || {
  echo "FAIL: the installed runner failed: $output" >&2
  exit 1
}
expect grep -q '"textWidth" : "UTF-16"' <<<"$output"
expect grep -q '"resultCode" : "0000"' <<<"$output"
expect grep -q '"paymentCodeLast4" : "8172"' <<<"$output"
# The console reads its device key from the installed settings, and the
# stand-in its terminals' keys from the installed configuration: a key
# changed in one only is refused, changed in both is accepted again.
etc=$root/etc/tavoRelixTester
sed -i 's/A7C3E19B5D28F04A6B9E3C71D5F0824E/0000000000000000000000000000FFFF/' "$etc/tavoRelixTester.json"
expect grep -q '"resultCode" : "4' <<<"$(run merchantScanPay 2>&1)"
sed -i 's/A7C3E19B5D28F04A6B9E3C71D5F0824E/0000000000000000000000000000FFFF/' "$etc/tavoRelixSimulator.json"
expect grep -q '"resultCode" : "0000"' <<<"$(run merchantScanPay 2>&1)"

# lintian: no errors; the warnings left are listed in docs/building.md.
if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
  cat "$work/lintian.log"
  if grep -q '^E:' "$work/lintian.log"; then
    echo "FAIL: lintian reports errors" >&2
    fail=1
  fi
else
  echo "FAIL: lintian is not installed (scripts/install-dependencies.sh installs it)" >&2
  fail=1
fi
[ $fail -eq 0 ] && echo "$(basename "$deb") installs where it should and runs from an unpacked root"
exit $fail
