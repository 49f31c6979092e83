#!/usr/bin/env bash
# Installs the Debian packages that building and testing need; quiet when
# everything is already there. With --windows (as ./test runs it), also the
# cross compilers, Wine (32-bit Wine needs the i386 architecture), what the
# target's sources need to be fetched and prepared, clang with libFuzzer for
# the fuzz targets, clang-tidy for the lint stage, and what making and
# checking the Debian package needs (dpkg-shlibdeps, file, lintian), and
# what makes and reads the Windows installers (wixl, msitools). The checks
# of the manual pages and the desktop metadata need mandoc,
# desktop-file-utils and appstream; the HTML report's tests open it in
# headless chromium, watched through python3-websocket. With --bench, what bench/run's peers and
# plot need (./test needs none of it).
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config clang-format git python3 jq
  libjsoncpp-dev libre2-dev libicu-dev libsqlite3-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev fonts-dejavu-core fonts-noto-cjk xvfb xauth libxml2-utils man-db groff-base
  openbox wmctrl xdotool x11-utils mandoc desktop-file-utils appstream
  chromium python3-websocket
)

if [ "${1:-}" = "--windows" ]; then
  packages+=(
    g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
    wine wine64 wine32:i386 dpkg-dev tcl unicode-data locales file lintian wixl msitools
    clang-14 libclang-rt-14-dev clang-tidy
  )
fi
if [ "${1:-}" = "--bench" ]; then
  packages+=(cargo librust-encoding-rs-dev gnuplot-nox time)
fi

# The Windows window tests run Wine in zh_CN.UTF-8, which makes its ANSI
# code page 936 as on the users' machines.
need_chinese_locale() {
  [ "${1:-}" = "--windows" ] && ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf-\?8'
}

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -eq 0 ] && ! need_chinese_locale "${1:-}"; then exit 0; fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "install-dependencies: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing packages: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${as_root[@]}" dpkg --add-architecture i386
  fi
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if need_chinese_locale "${1:-}"; then
  echo "Generating the zh_CN.UTF-8 locale" >&2
  "${as_root[@]}" sed -i 's/^# *\(zh_CN.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -qx 'zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' | "${as_root[@]}" tee -a /etc/locale.gen >/dev/null
  "${as_root[@]}" locale-gen >/dev/null
fi
