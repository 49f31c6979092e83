#!/usr/bin/env bash
# Makes the architecture's zip and checks that it holds what a Windows
# machine needs and nothing of the build's own: the two programs, the
# stand-in library, the settings, the simulator's configuration, the README
# with the pages it links to, and the third-party notices.
# Usage: check-package.sh CPACK BUILD_DIR ARCH VERSION SOURCE_DIR
set -euo pipefail
cpack=$1 build=$2 arch=$3 version=$4 source=$5
work=$build/package-check
rm -rf "$work"
"$cpack" -G ZIP --config "$build/CPackConfig.cmake" -B "$work" >/dev/null
top=tavoRelixTester-$version-$arch
zip=$work/$top.zip
[ -f "$zip" ] || { echo "FAIL: no $zip" >&2; exit 1; }
actual=$(cmake -E tar tf "$zip" | grep -v '/$' | sort)
# Every file of docs/ comes along, since the README may link to any of them;
# the manual pages are the Debian package's and no use on Windows.
expected=$( (printf '%s\n' README.md CONTRIBUTING.md bench/README.md THIRD-PARTY-NOTICES.txt \
  bin/tavoRelix.dll bin/tavoRelixCli.exe \
  bin/tavoRelixHost.exe bin/tavoRelixSimulator.json bin/tavoRelixTester.exe bin/tavoRelixTester.json
  cd "$source" && find docs -path docs/man -prune -o -type f -print) |
  sed "s|^|$top/|" | sort)
if [ "$actual" != "$expected" ]; then
  echo "FAIL: the zip holds:" >&2
  echo "$actual" >&2
  echo "expected:" >&2
  echo "$expected" >&2
  exit 1
fi
(cd "$work" && cmake -E tar xf "$zip")
"$source/tests/packaging/check-doc-links.sh" "$work/$top"
for notice in JsonCpp SQLite "ICU data" mingw-w64; do
  grep -q "$notice" "$work/$top/THIRD-PARTY-NOTICES.txt" ||
    { echo "FAIL: the notices miss $notice" >&2; exit 1; }
done
echo "$top.zip holds the programs, the stand-in library, the settings, the README and its pages, the notices"
