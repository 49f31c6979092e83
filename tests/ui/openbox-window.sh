#!/usr/bin/env bash
# The window under a real window manager, openbox on a virtual screen: a
# maximise request (from the pager and a double-click on the title bar)
# leaves the main window's size as it was, as on Windows, and the About box
# offers neither minimising nor maximising.
# Usage: openbox-window.sh PROGRAM WORK_DIR
set -euo pipefail
program=$1 work=$2
for tool in xvfb-run openbox wmctrl xdotool xprop xwininfo; do
  command -v "$tool" >/dev/null || {
    echo "FAIL: $tool is missing (scripts/install-dependencies.sh installs it)" >&2
    exit 1
  }
done
if [ "${3:-}" != --on-screen ]; then
  rm -rf "$work" && mkdir -p "$work"
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$program" "$work" --on-screen
fi

# Nothing of the user's own: no settings file, no openbox configuration.
export XDG_CONFIG_HOME=$work/config HOME=$work TAVORELIX_SIM_DB=:memory: QT_QPA_PLATFORM=xcb
# In a sanitizer build: libxkbcommon-x11, which Qt's X11 platform uses,
# copies keymap names with strndup from buffers that have no terminating
# zero, as strndup allows and strict string checks do not.
if [ -n "${ASAN_OPTIONS:-}" ]; then export ASAN_OPTIONS=$ASAN_OPTIONS:strict_string_checks=0; fi
openbox >"$work/openbox.log" 2>&1 &
openbox_pid=$!
program_pid=
finish() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  kill "$openbox_pid" 2>/dev/null || true
}
trap finish EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
for _ in $(seq 100); do
  wmctrl -m 2>/dev/null | grep -q '^Name: Openbox' && break
  sleep 0.1
done
wmctrl -m | grep -q '^Name: Openbox' || fail "openbox did not start"

"$program" >"$work/program.log" 2>&1 &
program_pid=$!
window() { timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" | head -n1; }
main=$(window tavoRelixTester) || true
[ -n "$main" ] || fail "the window tavoRelixTester did not show"

size() { xwininfo -id "$1" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }
allowed() { xprop -id "$1" _NET_WM_ALLOWED_ACTIONS; }
state() { xprop -id "$1" _NET_WM_STATE; }
# The window manager works in its own time: wait for it to settle.
settle() { sleep 1.5; }

settle
before=$(size "$main")
allowed "$main" | grep -q _NET_WM_ACTION_MINIMIZE || fail "the main window cannot be minimised"
allowed "$main" | grep -q _NET_WM_ACTION_RESIZE || fail "the main window cannot be resized"

wmctrl -i -r "$main" -b add,maximized_vert,maximized_horz
settle
[ "$(size "$main")" = "$before" ] || fail "a maximise request made the window $(size "$main"), not $before"
state "$main" | grep -q MAXIMIZED && fail "the window manager holds the window maximised: $(state "$main")"

# openbox maximises on a double-click on the title bar, above the client.
eval "$(xdotool getwindowgeometry --shell "$main")"
top=$(xprop -id "$main" _NET_FRAME_EXTENTS | sed -n 's/.*= *[0-9]*, *[0-9]*, *\([0-9]*\),.*/\1/p')
[ "${top:-0}" -gt 0 ] || fail "the main window has no title bar"
xdotool mousemove $((X + WIDTH / 2)) $((Y - top / 2)) click --repeat 2 --delay 80 1
settle
[ "$(size "$main")" = "$before" ] || fail "a double-click on the title made the window $(size "$main"), not $before"
state "$main" | grep -q MAXIMIZED && fail "the title's double-click left the window maximised"

# The About box, from the window menu that a right-click on the dialog's
# background opens: its last item.
xdotool mousemove --window "$main" 4 $((HEIGHT - 4)) click 3
sleep 0.5
xdotool key Up Return
about=$(window "About tavoRelixTester") || true
[ -n "$about" ] || fail "the About box did not open"
settle
about_size=$(size "$about")
actions=$(allowed "$about")
for action in MAXIMIZE_HORZ MAXIMIZE_VERT RESIZE; do
  if grep -q "_NET_WM_ACTION_$action\b" <<<"$actions"; then
    fail "the About box offers $action: $actions"
  fi
done
grep -q _NET_WM_ACTION_CLOSE <<<"$actions" || fail "the About box cannot be closed: $actions"
# openbox draws a minimise button on every framed window: pressing it, or
# asking through the pager, must leave the About box where it is.
wmctrl -i -r "$about" -b add,maximized_vert,maximized_horz
xdotool windowminimize "$about"
settle
xwininfo -id "$about" | grep -q 'Map State: IsViewable' || fail "the About box was minimised"
[ "$(size "$about")" = "$about_size" ] || fail "the About box is $(size "$about") now, not $about_size"
state "$about" | grep -q 'HIDDEN\|MAXIMIZED' && fail "the About box is held as $(state "$about")"
echo "openbox: the main window keeps its size when asked to maximise; the About box neither minimises nor maximises"
