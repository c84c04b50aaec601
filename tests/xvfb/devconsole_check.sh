#!/usr/bin/env bash
# The developer console in a real X window (under scripts/xvfb_check.sh): the game's
# executable in a copy of game/ runs the window, event, audio (the buttons' click sound goes
# there), graphics, debug, UI and keyboard tasks with F12 bound to "debug::ToggleConsole()".
# The frame-rate box reads "Fps: N". F12 opens the Dev-tool window; a click into its input
# line, typing "starttask(unittest)" and Return run the line: log.txt has it echoed and the
# self-tests' verdict, and a grab shows the verdict in the window's log view. A second F12 closes the window (a grab shows the cleared screen there);
# opened again, a click on its close button closes it too. Opened once more, "stoptask(ui)"
# and Return stop the UI task from the console's own key handling (the desktop goes while it
# passes the key on): the program goes on running. SIGTERM ends the run with status 0 and no
# error line in log.txt.
# Arguments: <work folder> <pindle executable> <game folder> <devconsole_grab>
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE game reader -- "$@"

private_home "$work/home"

folder="$work/devconsole"
game_copy "$game" "$folder"
platform_lines audio gfx debug ui keyboard
start_pindle "$folder" "${platform[@]}" 'keyboard::Bind(f12, "debug::ToggleConsole()", 3)'
id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
wait_for_geometry "$folder" "$id" "1024x768+0+0"

# The grabs are named grab_<name>: the reader's words are then never taken for earlier grabs.
xdotool mousemove --sync --window "$id" 700 500
shows grab_fps fps
shows grab_start closed

xdotool key F12
shows grab_opened shown ""
xdotool mousemove --sync --window "$id" 100 197 click 1
xdotool type --delay 40 'starttask(unittest)'
xdotool key Return
wait_for_log "$folder" "All tests OK"
[ "$(log_count "$folder" "starttask(unittest)")" -eq 1 ] || fail_run "$folder" "the line is not echoed once"
shows grab_typed shown "All tests OK"
grep -qF "All tests OK" "$folder/grab_typed.txt" || fail_run "$folder" "the view misses the self-tests' verdict"

xdotool key F12
shows grab_toggled closed

# Opened again; its close button (20 x 20, 25 from the window's right edge) closes it.
xdotool key F12
shows grab_reopened shown "All tests OK"
xdotool mousemove --sync --window "$id" 395 22 click 1
shows grab_closed closed

# The console stops the UI task, and with it the desktop that holds the console.
xdotool key F12
shows grab_stopping shown ""
xdotool mousemove --sync --window "$id" 100 197 click 1
xdotool type --delay 40 'stoptask(ui)'
xdotool key Return
wait_for_log "$folder" "stoptask(ui)"
for _ in $(seq 20); do
  kill -0 "$PINDLE_PID" 2>/dev/null || fail_run "$folder" "the program ended after stoptask(ui)"
  sleep 0.1
done
xdotool mousemove --sync --window "$id" 300 300 click 1
xdotool key a Return
sleep 0.5
kill -0 "$PINDLE_PID" 2>/dev/null || fail_run "$folder" "the program ended on input after stoptask(ui)"

stop_pindle "$folder"
complaints="$(grep -E '^<!> |\[ERROR\]' "$folder/log.txt" | grep -vF "a task script_done that" || true)"
[ -z "$complaints" ] || fail_run "$folder" "error lines: $complaints"
echo "ok: $folder"
