#!/usr/bin/env bash
# A plain start of the window prints nothing, also in a session without
# XDG_RUNTIME_DIR, as under xvfb-run: the window is left to run for a while,
# then ended.
# Usage: quiet-start.sh WINDOW_PROGRAM WORK_DIR
set -euo pipefail
program=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
unset XDG_RUNTIME_DIR
export XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config TAVORELIX_SIM_DB=:memory:
export QT_QPA_PLATFORM=offscreen
status=0
timeout 3 "$program" 2>"$work/stderr.txt" || status=$?
if [ "$status" -ne 124 ]; then
  echo "FAIL: the window ended by itself with status $status: $(cat "$work/stderr.txt")" >&2
  exit 1
fi
if [ -s "$work/stderr.txt" ]; then
  echo "FAIL: a plain start printed:" >&2
  cat "$work/stderr.txt" >&2
  exit 1
fi
echo "the window started and printed nothing"
