#!/usr/bin/env bash
# A level file refused while a level is played, in a real X window (under scripts/xvfb_check.sh
# with a 1024 x 768 screen): the game's executable in a fresh copy of game/ (with two refused
# files beside its levels), in an empty HOME whose player plays offline, runs the platform
# tasks and 'starttask(pindle, Game, "Game", "data/levels/down_the_ramp.xml")', with F11 bound
# to start level play on the first refused file and F12 on the second, as a downloaded or
# dropped level starts ("Game::StartSubTask( Game, <file> )"), and Escape to "Game::EscPressed()".
#   - "(d) Loaded level: " with the level, and the level on screen once it stands still;
#   - for each refused file (a level of more shapes than the world holds; one element of
#     200,000 attributes, which the reader stops at before reading them): its key, and a
#     message box stands over the level; the log holds one more line naming the file and no
#     "Loaded level" line for it; Escape closes the box, and the level is on screen as before.
# SIGTERM: status 0. Every grab is kept as a PNG in the grabs folder, to look at.
# Arguments: <work folder> <pindle executable> <game folder> <grab_reader> <grabs folder>
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE game reader grabs -- "$@"

private_home "$work/home"
player_game_options automaticUpdates=

folder="$work/run"
game_copy "$game" "$folder"
{
  printf '<Level version="1.3.0"><World>'
  for _ in $(seq 600); do printf '<Body><Shape/></Body>'; done
  printf '</World></Level>\n'
} >"$folder/data/levels/crowded.xml"
{
  printf '<Level version="1.8.0"><Note'
  seq -f ' a%.0f="1"' 200000 | tr -d '\n'
  printf '/><World><Bodies/></World></Level>\n'
} >"$folder/data/levels/attributes.xml"

trap keep_run_grabs EXIT
platform_lines gfx audio keyboard mouse ui
start_pindle "$folder" "${platform[@]}" 'starttask(pindle, Game, "Game", "data/levels/down_the_ramp.xml")' \
  'keyboard::Bind(f11, "Game::StartSubTask( Game, data/levels/crowded.xml )")' \
  'keyboard::Bind(f12, "Game::StartSubTask( Game, data/levels/attributes.xml )")' \
  'keyboard::Bind(escape, "Game::EscPressed()")'
id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
wait_for_geometry "$folder" "$id" "1024x768+0+0"
wait_for_log "$folder" "(d) Loaded level: data/levels/down_the_ramp.xml"
start=$SECONDS
xdotool mousemove --sync --window "$id" 40 40
settle level 30 0 0 1024 768

# refused <name> <key> <file>: the key starts level play on the file; a message box over the
# level, one more log line naming the file and no "Loaded level" line for it; Escape: the
# level as before.
refused() {
  local name="$1" key="$2" file="$3" named
  named="$(log_count "$folder" "$file")"
  xdotool key "$key"
  # The message box's CLOSE, its blue band, over the level.
  grab_until "box_$name" 20 near @ $(message_at 213 130 8 26) 3778c8 24 80
  running || fail_run "$folder" "the program ended on $file"
  [ "$(log_count "$folder" "$file")" -eq $((named + 1)) ] ||
    fail_run "$folder" "$file: $(($(log_count "$folder" "$file") - named)) log lines name it, not one"
  [ "$(log_count "$folder" "Loaded level: $file")" -eq 0 ] || fail_run "$folder" "$file is told as loaded"
  window_still
  xdotool key Escape
  grab_until "after_$name" 20 same level @ 0 0 1024 768 0.5
}
refused crowded F11 data/levels/crowded.xml
refused attributes F12 data/levels/attributes.xml
grep -F "data/levels/attributes.xml" "$folder/log.txt" | grep -qF "attributes, the most a level file may have" ||
  fail_run "$folder" "the attributes' file is not refused for its attributes"

stop_pindle "$folder"
echo "ok: $work in $((SECONDS - start)) s (grabs in $grabs)"
