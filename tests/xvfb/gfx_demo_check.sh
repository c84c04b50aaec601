#!/usr/bin/env bash
# The graphics demo as ./run.sh gfxtest.txt starts it, in a real X window (under
# scripts/xvfb_check.sh): the executable runs in a fresh copy of game/ on the demo's start-up
# script "gfxtest.txt", which shows the graphics demo in a 640 x 480 window.
#   - A grab a second after the demo started, and another after a drag with the left button
#     from the turning sprite's pivot (nothing there can be dragged), must match the picture
#     the same script gives in-process on the dummy driver (gfx_demo_grab).
#   - Closing the window ends the program with status 0, "GfxShutDown complete" and no error
#     or warning line in log.txt but the screen surface's one "not implemented" about the
#     gradient: closed as a window manager's close button closes it (WM_DELETE_WINDOW),
#     destroyed by another client (xdotool windowclose), and with its client killed
#     (xdotool windowkill).
# Arguments: <work folder> <pindle executable> <game folder> <gfx_demo_grab> <window_close>
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE game analyser closer -- "$@"

# The player's folders are private to the check, and no sound device is needed.
private_home "$work/home"

# fresh_game <name>: a copy of game/ without what a run leaves there, at $work/<name>.
fresh_game() {
  rm -rf "${work:?}/$1"
  cp -R "$game" "$work/$1"
  rm -rf "$work/$1/log.txt" "$work/$1/temp"
}

# start_demo <folder>: the demo in the copy, until its window shows it; the window in
# WINDOW.
start_demo() {
  start_game "$1" gfxtest.txt
  WINDOW="$(window_id)" || fail_run "$1" "no window titled SDL Window"
  wait_for_geometry "$1" "$WINDOW" "640x480+0+0"
  # The demo logs this as it paints its gradient.
  wait_for_log "$1" "CPixelScreenD3D::PutPixel() : not implemented!"
}

# grab_and_compare <folder> <name>: on a busy machine the first frames can come late, so the
# window is grabbed again (for up to PINDLE_WAIT s) until the analyser finds the demo in a grab
# (its words kept in <name>.txt).
grab_and_compare() {
  folder="$1" id="$WINDOW" reader="$analyser" grab_until "$2" 0 @ "$work/reference" "$1"
}

# ended_cleanly <folder> [line]: log.txt of a run that ended (holding the line, when given).
ended_cleanly() {
  [ "$(log_count "$1" "GfxShutDown complete")" -eq 1 ] || fail_run "$1" "the graphics task did not shut down"
  if [ -n "${2:-}" ]; then
    [ "$(log_count "$1" "$2")" -eq 1 ] || fail_run "$1" "no line \"$2\""
  fi
  local complaints
  complaints="$(grep -E '^(<!>|\(!\)) |\[ERROR\]|\[WARNING\]' "$1/log.txt" || true)"
  [ "$complaints" = "<!> CPixelScreenD3D::PutPixel() : not implemented!" ] ||
    fail_run "$1" "unexpected log lines: $complaints"
  echo "ok: $1"
}

fresh_game reference

# Grabbed, dragged, grabbed again, closed by its close button.
fresh_game demo
start_demo "$work/demo"
grab_and_compare "$work/demo" first
# The pivot (120, 220) of the drawing is (75, 137) in the window.
xdotool mousemove --sync 75 137 mousedown 1 mousemove --sync 200 200 mousemove --sync 400 300 mouseup 1
grab_and_compare "$work/demo" dragged
"$closer" "$WINDOW" || fail_run "$work/demo" "could not ask the window to close"
wait_for_end "$work/demo" "WM_DELETE_WINDOW"
ended_cleanly "$work/demo"

# Destroyed by another client.
fresh_game destroyed
start_demo "$work/destroyed"
xdotool windowclose "$WINDOW"
wait_for_end "$work/destroyed" "xdotool windowclose"
ended_cleanly "$work/destroyed" "The window was destroyed from outside: quitting"

# Its connection to the server killed: which of the two the program notices first varies.
fresh_game killed
start_demo "$work/killed"
xdotool windowkill "$WINDOW"
wait_for_end "$work/killed" "xdotool windowkill"
ended_cleanly "$work/killed"
[ "$(log_count "$work/killed" ": quitting")" -eq 1 ] || fail_run "$work/killed" "no line about the lost window"
