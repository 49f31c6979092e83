#!/usr/bin/env bash
# Reads an installer's tables back with msiinfo, where no Windows can run
# it: its version and architecture, the upgrade code written in
# cmake/Msi.cmake, every staged file once, the two Start menu shortcuts, and
# the upgrade that replaces older builds and refuses newer ones.
# Usage: check-msi-tables.sh MSI STAGING VERSION ARCH SOURCE_DIR
set -euo pipefail
msi=$1 staging=$2 version=$3 arch=$4 source=$5
fail=0
expect() {
  if "$@"; then :; else
    echo "FAIL: $(basename "$msi"): $*" >&2
    fail=1
  fi
}
table() { msiinfo export "$msi" "$1" | tail -n +4 | tr -d '\r'; }
property() { table Property | awk -F'\t' -v name="$1" '$1 == name { print $2 }'; }

expect test "$(property ProductName)" = tavoRelixTester
expect test "$(property ProductVersion)" = "$version"
expect test "$(property ALLUSERS)" = 1
upgrade_code=$(sed -n "s/^set(TAVO_MSI_UPGRADE_CODE_$arch \([-0-9A-F]*\))$/\1/p" "$source/cmake/Msi.cmake")
expect test -n "$upgrade_code"
expect test "$(property UpgradeCode)" = "{$upgrade_code}"
if [ "$arch" = x86_64 ]; then platform=x64 program_files=ProgramFiles64Folder; else
  platform=Intel program_files=ProgramFilesFolder
fi
expect grep -qx "Template: $platform;1033" <<<"$(msiinfo suminfo "$msi")"
expect grep -qx "INSTALLDIR	$program_files	tavoRelixTester" <<<"$(table Directory)"

# The file table names each staged file once (the names alone: the folders
# are the directory table's).
expect test "$(table File | cut -f3 | sort)" = "$(find "$staging" -type f -printf '%f\n' | sort)"
expect test "$(find "$staging" -type f | wc -l)" -ge 8
shortcuts=$(table Shortcut | cut -f3,5,6)
expect grep -qxF 'tavoRelixTester	[INSTALLDIR]bin\tavoRelixTester.exe	' <<<"$shortcuts"
expect grep -qF 'tavoRelixTester console	' <<<"$shortcuts"
expect grep -qF 'cmd.exe	/k "[INSTALLDIR]bin\tavoRelixConsole.cmd"' <<<"$shortcuts"

# Older builds, those of the same first three fields included, are removed;
# from the next third field on, a version is newer and stops the install.
IFS=. read -r major minor build _ <<<"$version"
limit=$major.$minor.$((build + 1))
upgrades=$(table Upgrade | cut -f2,3,5,7)
expect grep -qx "0.0.0	$limit	256	OLDER_VERSION_FOUND" <<<"$upgrades"
expect grep -qx "$limit		258	NEWER_VERSION_FOUND" <<<"$upgrades"
expect grep -q '^RemoveExistingProducts	' <<<"$(table InstallExecuteSequence)"
expect grep -q '^NOT NEWER_VERSION_FOUND OR Installed	' <<<"$(table LaunchCondition)"
[ $fail -eq 0 ] && echo "$(basename "$msi"): version $version, $platform, $(table File | wc -l) files, two shortcuts, upgrades older builds"
exit $fail
