#!/usr/bin/env bash
# Installs the build into a temporary root as the Debian package lays it out
# and checks its menu entry and its AppStream metadata with the tools the
# distributions check them with: desktop-file-validate, and appstreamcli
# without the network (the screenshot's address is not fetched), the file
# alone and in the installed tree. The metadata names the installed entry
# and this version.
# Usage: check-desktop-metadata.sh CMAKE BUILD_DIR APP_ID VERSION
set -euo pipefail
cmake=$1 build=$2 id=$3 version=$4
work=$build/desktop-metadata-check
rm -rf "$work"
fail=0
for tool in desktop-file-validate appstreamcli; do
  command -v $tool >/dev/null ||
    { echo "FAIL: $tool is missing (scripts/install-dependencies.sh installs it)" >&2; fail=1; }
done
[ $fail -eq 0 ] || exit 1
DESTDIR=$work/root "$cmake" --install "$build" >"$work.log" 2>&1 || { cat "$work.log" >&2; exit 1; }
share=$work/root/usr/share
desktop=$share/applications/$id.desktop
metainfo=$share/metainfo/$id.metainfo.xml
expect() {
  if "$@"; then :; else
    echo "FAIL: $*" >&2
    fail=1
  fi
}
expect test -f "$desktop"
expect test -f "$metainfo"
expect desktop-file-validate "$desktop"
expect appstreamcli validate --no-net --explain "$metainfo"
# Over the installed tree: the entry it names is there.
expect appstreamcli validate-tree --no-net "$work/root"
expect grep -qF "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo"
expect grep -qE "<release version=\"${version//./\\.}\" date=\"[0-9]{4}-[0-9]{2}-[0-9]{2}\"/>" "$metainfo"
# The entry's program and icon are the installed ones.
expect test -x "$work/root/usr/bin/$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")"
expect test -f "$share/icons/hicolor/48x48/apps/$(sed -n 's/^Icon=//p' "$desktop").png"
[ $fail -eq 0 ] && echo "$id: the menu entry and the AppStream metadata validate"
exit $fail
