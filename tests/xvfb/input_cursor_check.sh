#!/usr/bin/env bash
# The mouse task's cursor command reaches the X server (under scripts/xvfb_check.sh): after
# "mouse::CursorChangeTo(cursor_hand)" the cursor over the window is the 32 x 32 hand with
# its hot spot at (5, 0) on a black pixel, as an XFixes probe reads it with the pointer in.
# Arguments: <work folder> <pindle executable> <cursor probe>
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE probe -- "$@"

folder="$work/cursor"
platform_lines --window-default mouse
start_pindle "$folder" "${platform[@]}" "mouse::CursorChangeTo(cursor_hand)"
id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
"$probe" "$id" 32 32 5 0 || fail_run "$folder" "the hand cursor is not shown"
stop_pindle "$folder"
echo "ok: $folder"
