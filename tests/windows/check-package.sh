#!/usr/bin/env bash
# Makes the architecture's zip and checks that it holds what a Windows
# machine needs and nothing of the build's own: the two programs, the
# stand-in library, the settings, the simulator's configuration, the README.
# Usage: check-package.sh CPACK BUILD_DIR ARCH VERSION
set -euo pipefail
cpack=$1 build=$2 arch=$3 version=$4
work=$build/package-check
rm -rf "$work"
"$cpack" -G ZIP --config "$build/CPackConfig.cmake" -B "$work" >/dev/null
top=tavoRelixTester-$version-$arch
zip=$work/$top.zip
[ -f "$zip" ] || { echo "FAIL: no $zip" >&2; exit 1; }
actual=$(cmake -E tar tf "$zip" | grep -v '/$' | sort)
expected=$(printf '%s\n' README.md bin/tavoRelix.dll bin/tavoRelixCli.exe \
  bin/tavoRelixSimulator.json bin/tavoRelixTester.exe bin/tavoRelixTester.json |
  sed "s|^|$top/|" | sort)
if [ "$actual" != "$expected" ]; then
  echo "FAIL: the zip holds:" >&2
  echo "$actual" >&2
  echo "expected:" >&2
  echo "$expected" >&2
  exit 1
fi
echo "$top.zip holds the programs, the stand-in library, the settings and the README"
