#!/usr/bin/env bash
# The game's executable in a real X window (under scripts/xvfb_check.sh): one run per
# start-up script sets the window to 800 x 600, to the desktop's 1280 x 1024 at the top
# left, or there and back to 640 x 480; bound keys switch the desktop-size mode off and
# on again after the window was moved. The graphics task draws into the window meanwhile.
# No run may log "screen mode is not available", and SIGTERM (SDL turns it into a quit) ends
# each with status 0 after the graphics task's "GfxShutDown complete".
# Arguments: <work folder> <pindle executable>
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE -- "$@"

platform_lines --window-default gfx

check_run() {
  local folder="$1" expected="$2"
  shift 2
  start_pindle "$folder" "${platform[@]}" "$@"
  local id
  id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
  wait_for_geometry "$folder" "$id" "$expected"
  WINDOW="$id"
}

finish_run() {
  stop_pindle "$1"
  [ "$(log_count "$1" "screen mode is not available")" -eq 0 ] || fail_run "$1" "a mode was refused"
  [ "$(log_count "$1" "GfxShutDown complete")" -eq 1 ] || fail_run "$1" "the graphics task did not shut down"
  echo "ok: $1"
}

check_run "$work/resize" "800x600+0+0" "Window::Resize(800, 600)"
finish_run "$work/resize"

check_run "$work/desktop" "1280x1024+0+0" "starttask(keyboard)" \
  'keyboard::Bind(w, "Window::SetFullscreen(0)")' 'keyboard::Bind(f, "Window::SetFullscreen(2)")' \
  "Window::SetFullscreen(2)"
# Back to the window, moved away from the corner; the desktop-size mode puts it back.
xdotool mousemove --sync 100 100 key w
wait_for_geometry "$work/desktop" "$WINDOW" "640x480+0+0"
xdotool windowmove --sync "$WINDOW" 300 200
wait_for_geometry "$work/desktop" "$WINDOW" "640x480+300+200"
xdotool mousemove --sync 400 300 key f
wait_for_geometry "$work/desktop" "$WINDOW" "1280x1024+0+0"
finish_run "$work/desktop"

check_run "$work/windowed" "640x480+0+0" "Window::SetFullscreen(2)" "Window::SetFullscreen(0)"
finish_run "$work/windowed"
