#!/usr/bin/env bash
# The manager task and its pop-up layer in a real X window (under scripts/xvfb_check.sh): the
# game's executable in a copy of game/ runs the window (1024 x 768), event, graphics, UI and
# keyboard tasks, then "starttask(pindle, Game)" (no sub-task: the one error line), with
# Return bound to "Game::EnterPressed()".
# First run: a dropped "notes.txt" is of unknown kind (log line "(d) Drag-n-dropped: notes.txt,
# 0") and opens the message box; a grab shows it at its place ("message_box"); Return closes it and
# a grab shows it gone. SIGTERM ends the run with status 0; the only "<!> " line is the
# manager's.
# Second run: a message box whose command line is "Quit()"; a click on its CLOSE button
# ends the program by itself with status 0, and the solutions are saved to
# "Pindle/data/solution_manager.xml" under XDG_DATA_HOME.
# Arguments: <work folder> <pindle executable> <game folder> <popup_grab>
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE game reader -- "$@"

private_home "$work/home"

platform_lines gfx ui keyboard

folder="$work/drop"
game_copy "$game" "$folder"
printf 'just words\n' >"$folder/notes.txt"
start_pindle "$folder" "${platform[@]}" "starttask(pindle, Game)" 'keyboard::Bind(return, "Game::EnterPressed()")' \
  'Game::DragNDropFile("notes.txt")'
id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
wait_for_geometry "$folder" "$id" "1024x768+0+0"
[ "$(log_count "$folder" "(d) Drag-n-dropped: notes.txt, 0")" -eq 1 ] || fail_run "$folder" "no drop line"
shows grab_shown shown "${message_box[@]}"
"$reader" "$folder/grab_shown.xwd" png "$folder/shown.png" >/dev/null || true
xdotool key Return
shows grab_gone gone "${message_box[@]}"
stop_pindle "$folder"
no_error_lines "$folder" "<!> CPindleTaskManager - couldnt create new task called: "
[ "$(log_count "$folder" "<!> CPindleTaskManager - couldnt create new task called: ")" -eq 1 ] ||
  fail_run "$folder" "the manager's error line is missing"

folder="$work/quit"
rm -rf "$folder" "$XDG_DATA_HOME/Pindle/data/solution_manager.xml"
cp -R "$game" "$folder"
rm -rf "$folder/log.txt" "$folder/temp"
start_pindle "$folder" "${platform[@]}" "starttask(pindle, Game)" \
  'Game::OpenPopUp("popup_messagebox", "Kettle", "Quit()")'
id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
wait_for_geometry "$folder" "$id" "1024x768+0+0"
shows grab_shown shown "${message_box[@]}"
xdotool mousemove --sync --window "$id" $(message_button close) click 1
wait_for_end "$folder" "a click on CLOSE"
[ -f "$XDG_DATA_HOME/Pindle/data/solution_manager.xml" ] || fail_run "$folder" "no solution_manager.xml"
echo "ok: $work"
