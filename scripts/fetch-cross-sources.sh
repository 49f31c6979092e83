#!/usr/bin/env bash
# Fetches the sources that the Windows cross-builds compile for their target:
# JsonCpp, RE2 and SQLite from Debian's source packages (GoogleTest comes from the
# googletest package under /usr/src). Nothing is downloaded from anywhere but
# Debian. SQLite's single-file form is made from its source tree here.
# Usage: fetch-cross-sources.sh DESTINATION
set -euo pipefail
destination=$1
mkdir -p "$destination"
if compgen -G "$destination/libjsoncpp-*/CMakeLists.txt" >/dev/null &&
   compgen -G "$destination/re2-*/re2/unicode_groups.cc" >/dev/null &&
   [ -f "$destination/sqlite-amalgamation/sqlite3.c" ]; then
  exit 0
fi

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

# apt-get source needs deb-src lines: mirror the existing deb sources.
if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  tmp=$(mktemp)
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -e "$file" ] && sed 's/^Types: deb$/Types: deb-src/' "$file" >>"$tmp" && echo >>"$tmp"
  done
  if [ -f /etc/apt/sources.list ]; then
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"$tmp.list" || true
    "${as_root[@]}" install -m 644 "$tmp.list" /etc/apt/sources.list.d/tavo-deb-src.list
  fi
  [ -s "$tmp" ] && "${as_root[@]}" install -m 644 "$tmp" /etc/apt/sources.list.d/tavo-deb-src.sources
  rm -f "$tmp" "$tmp.list"
  "${as_root[@]}" apt-get update -qq
fi
cd "$destination"
for package in libjsoncpp re2 sqlite3; do
  rm -rf "${package:?}"-[0-9]*
  apt-get source -qq "$package" >/dev/null 2>&1 || apt-get source "$package"
done

# Debian's RE2 source leaves out its generated Unicode and Perl class
# tables; RE2's own generators make them again from Debian's unicode-data.
re2_source=$(ls -d re2-[0-9]*/ | head -n 1)
make -C "$re2_source" -s REBUILD_TABLES=1 re2/perl_groups.cc re2/unicode_groups.cc \
  re2/unicode_casefold.cc >/dev/null

# sqlite3.c and sqlite3.h, made by SQLite's own build (it needs tclsh).
sqlite_source=$(ls -d sqlite3-[0-9]*/ | head -n 1)
rm -rf sqlite-build sqlite-amalgamation
mkdir -p sqlite-build sqlite-amalgamation
(cd sqlite-build && "../$sqlite_source/configure" --disable-tcl >/dev/null && make sqlite3.c >/dev/null)
cp sqlite-build/sqlite3.c sqlite-build/sqlite3.h sqlite-amalgamation/
