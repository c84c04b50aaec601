#!/usr/bin/env bash
# Key bindings from real key presses (under scripts/xvfb_check.sh): a 640 x 480 window,
# Escape, s, Ctrl+s and q pressed with xdotool. Each bound line stops a task that does not
# exist, which leaves the task factory's error line in log.txt: Escape's and Ctrl+s's marker
# appear once each (the plain s binds nothing), and q quits with status 0.
# Arguments: <work folder> <pindle executable>
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE -- "$@"

folder="$work/keys"
platform_lines --window-default keyboard
start_pindle "$folder" "${platform[@]}" 'keyboard::Bind(escape, "stoptask(esc_marker)")' \
  'keyboard::Bind("left_ctrl s", "stoptask(save_marker)")' 'keyboard::Bind(q, "quit")'
id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
wait_for_geometry "$folder" "$id" "640x480+0+0"
xdotool mousemove --sync 200 200
xdotool key Escape
wait_for_log "$folder" "Trying to stop a task esc_marker that doesn't exist."
xdotool key s
xdotool key ctrl+s
wait_for_log "$folder" "Trying to stop a task save_marker that doesn't exist."
xdotool key q
wait_for_end "$folder" "q"
for marker in esc_marker save_marker; do
  n="$(log_count "$folder" "Trying to stop a task $marker that doesn't exist.")"
  [ "$n" -eq 1 ] || fail_run "$folder" "$marker logged $n times"
done
echo "ok: $folder"
