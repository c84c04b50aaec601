#!/usr/bin/env bash
# Tasks stopped from the developer console under the game, in a real X window (under
# scripts/xvfb_check.sh with a 1024 x 768 screen): the game's executable in a fresh copy of
# game/ on the shipped start-up script's lines, with the debug task and F12 bound to its
# console, in an empty HOME whose player plays offline and has seen the welcome screen.
#   1. Over the title screen, "stoptask(ui)" takes the desktop with the menu window: the
#      scene plays on; SIGTERM ends the run with status 0, and the exit-time saves (the
#      player's level list, the solutions) are written then, not before.
#   2. Over the login box (opened by a line typed into the console), the same.
#   3. "stoptask(Event)": nothing reads the window's events any more, and SIGTERM still ends
#      the run with status 0 and the saves.
#   4. "stoptask(Window)": the video is gone, and SIGTERM still ends it so.
#   5. Without a display the program ends by itself with status 1, through the saves (the
#      solutions; the level list is read only on the title screen).
# The grabs are kept as PNGs in the grabs folder, to look at.
# Arguments: <work folder> <pindle executable> <game folder> <grab_reader> <devconsole_grab>
#            <grabs folder>
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE game reader console_reader grabs -- "$@"


# The title screen: the sky of its scene between the title and the buttons (a standing login
# box shows by "account_paper").
sky=e0eae8
title_screen() { "$reader" near "$1" 280 335 460 70 "$sky" 12 85; }

# run <name>: a fresh HOME and game folder, the game started on the shipped lines with the
# debug console, up to its title screen.
run() {
  private_home "$work/$1.home"
  player_game_options
  folder="$work/$1"
  game_copy "$game" "$folder"
  platform_lines gfx audio keyboard mouse debug ui
  start_pindle "$folder" "${platform[@]}" 'keyboard::Bind(f12, "debug::ToggleConsole()", 3)' 'starttask(pindle, Game, "Menu", 1)' \
    "Game::ApplyGameOptions()" 'keyboard::Bind(escape, "Game::EscPressed()")'
  id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
  wait_for_geometry "$folder" "$id" "1024x768+0+0"
  # The logo passes by itself (4.5 s), then the scene fades in from black.
  grab_until "$1-title" 40 near @ 280 335 460 70 "$sky" 12 85
}

# console_line <text>: opens the console, types the line into its input and runs it.
console_line() {
  local before
  xdotool key F12
  reader="$console_reader" grab_until console 0 @ shown "" >/dev/null
  before="$(log_count "$folder" "$1")"
  xdotool mousemove --sync --window "$id" 100 197 click 1
  xdotool type --delay 40 "$1"
  xdotool key Return
  more_log "$1" "$before"
}

# no_saves_yet / saved: the exit-time saves of the player's folder.
no_saves_yet() {
  local file
  for file in player_level_list.xml solution_manager.xml; do
    [ ! -e "$USER_DATA/$file" ] || fail_run "$folder" "$file was written before the end"
  done
}
# saved <after what> [files]: the files (the player's level list and the solutions unless
# named) are in the player's folder, and the sanitizers reported nothing.
saved() {
  local what="$1" file files=(player_level_list.xml solution_manager.xml)
  shift
  [ "$#" -eq 0 ] || files=("$@")
  for file in "${files[@]}"; do
    [ -s "$USER_DATA/$file" ] || fail_run "$folder" "no $file after $what"
  done
  complaints="$(grep -E 'ERROR: AddressSanitizer|runtime error' "$folder/output.txt" || true)"
  [ -z "$complaints" ] || fail_run "$folder" "sanitizer reports: $complaints"
}

# still_running <what>: the program goes on for a second after it.
still_running() {
  for _ in $(seq 10); do
    kill -0 "$PINDLE_PID" 2>/dev/null || fail_run "$folder" "the program ended after $1"
    sleep 0.1
  done
}

# 1. The title screen.
run title
console_line "stoptask(ui)"
still_running "stoptask(ui)"
# The scene plays on without the menu's window.
grab_until title-stopped 10 near @ 280 335 460 70 "$sky" 12 85
no_saves_yet
stop_pindle "$folder"
saved "stoptask(ui) over the title screen"
mkdir -p "$grabs/title"
keep_grabs "$grabs/title"

# 2. The login box.
run popup
console_line "Game::OpenPopUp(popup_login)"
xdotool key F12
grab_until popup-box 10 near @ "${account_paper[@]}" 50
# Built again, the console stands in front of the layer's input blocker.
console_line "stoptask(ui)"
still_running "stoptask(ui)"
grab popup-stopped
no_saves_yet
stop_pindle "$folder"
saved "stoptask(ui) over the login box"
mkdir -p "$grabs/popup"
keep_grabs "$grabs/popup"

# 3. and 4. The event and window tasks.
for task in Event Window; do
  run "$task"
  console_line "stoptask($task)"
  still_running "stoptask($task)"
  [ "$task" = Window ] || grab "$task-stopped"
  no_saves_yet
  stop_pindle "$folder"
  saved "stoptask($task)"
  mkdir -p "$grabs/$task"
keep_grabs "$grabs/$task"
done

# 5. No display.
private_home "$work/nodisplay.home"
player_game_options
folder="$work/nodisplay"
game_copy "$game" "$folder"
(cd "$folder" && DISPLAY=:97 SDL_VIDEODRIVER=x11 exec "$PINDLE") >"$folder/output.txt" 2>&1 &
PINDLE_PID=$!
status=0
until=$((SECONDS + PINDLE_WAIT))
while kill -0 "$PINDLE_PID" 2>/dev/null && [ "$SECONDS" -lt "$until" ]; do
  sleep 0.05
done
kill -0 "$PINDLE_PID" 2>/dev/null && fail_run "$folder" "the program runs on without a display after $PINDLE_WAIT s"
wait "$PINDLE_PID" || status=$?
PINDLE_PID=""
[ "$status" -eq 1 ] || fail_run "$folder" "exit status $status without a display"
[ "$(log_count "$folder" "Exiting on error")" -eq 1 ] || fail_run "$folder" "no line says why"
# The level list is read only once the title screen stands: the solutions are saved.
saved "a start without a display" solution_manager.xml
echo "ok: $work"
