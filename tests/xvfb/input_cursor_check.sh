#!/usr/bin/env bash
# The mouse task's cursor command reaches the X server (under scripts/xvfb_check.sh): after
# "mouse::CursorChangeTo(cursor_hand)" the cursor over the window is the 32 x 32 hand with
# its hot spot at (5, 0) on a black pixel, as an XFixes probe reads it with the pointer in.
# Arguments: <work folder> <pindle executable> <cursor probe>
set -euo pipefail
work="$1"
PINDLE="$2"
probe="$3"
source "$(dirname "$0")/pindle_run.sh"

folder="$work/cursor"
start_pindle "$folder" "taskload(d3d)" "starttask(window, Window)" "starttask(event, Event)" \
  "starttask(mouse)" "mouse::CursorChangeTo(cursor_hand)"
id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
"$probe" "$id" 32 32 5 0 || fail_run "$folder" "the hand cursor is not shown"
stop_pindle "$folder"
echo "ok: $folder"
