#!/usr/bin/env bash
# The window tests under Wine on a virtual screen. Wine takes its ANSI code
# page from the locale, so zh_CN.UTF-8 makes it 936 as on the users'
# machines, and the prefix maps the dialog font and SimSun to a CJK font
# from Debian so that the labels render. On Chinese Windows the dialog font
# is SimSun, whose Latin letters are each half an em wide and its hanzi a
# whole em: Noto Sans Mono CJK SC has the same widths, so the captions take
# the room they take there (the proportional Noto Sans CJK SC is wider and
# cuts the longest ones at the button's edge).
# Usage: window-test.sh EMULATOR WINDOW_TESTS PROGRAM ARCHITECTURE SCREENSHOT_DIR
set -euo pipefail
emulator=$1 window_tests=$2 program=$3 architecture=$4 screenshots=$5
: "${WINEPREFIX:?the tests run in a prefix of their own}"
if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf-\?8'; then
  echo "window-test: the zh_CN.UTF-8 locale is missing (scripts/install-dependencies.sh --windows makes it)" >&2
  exit 1
fi
export LC_ALL=zh_CN.UTF-8 WINEDEBUG=-all TAVORELIX_SIM_DB=:memory:
mkdir -p "$screenshots"
shot=$screenshots/tavoRelixTester-$architecture.bmp
rm -f "$shot"
# The prefix's desktop belongs to the Wine server that a program starts; one
# left running by an earlier test without a display would have no screen,
# so let it end first and start everything here on the virtual screen.
wineserver -w
# Wine maps the build machine's root to drive Z:.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  emulator=$1
  shift
  for face in "MS Shell Dlg" "SimSun"; do
    "$emulator" reg add "HKCU\Software\Wine\Fonts\Replacements" /v "$face" /t REG_SZ \
      /d "Noto Sans Mono CJK SC" /f >/dev/null
  done
  status=0
  "$emulator" "$@" || status=$?
  wineserver -w
  exit $status
' window-test "$emulator" "$window_tests" "Z:$program" "$architecture" "Z:$shot"
# ImageMagick, when installed, makes a PNG of it for the documentation.
if [ -f "$shot" ] && [ -x /usr/bin/convert ]; then
  /usr/bin/convert "$shot" "${shot%.bmp}.png" || true
fi
