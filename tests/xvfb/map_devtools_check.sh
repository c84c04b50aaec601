#!/usr/bin/env bash
# The map's developer tools in a real X window (under scripts/xvfb_check.sh): the game's
# executable in a copy of game/ runs the manager task on "Menu" with the debug task's console
# bound to F12. F12 opens the console; typing "Game::DevCreateThumbnails()" writes the three
# cache files of every listed level ("cache/<name>_dd.xml" with the root "DrawingData", a
# 512 x 384 and a 256 x 192 PNG); typing "Game::DevUpdateLevelMap()" rewrites
# "data/map/map_data.xml" with the same entries and connections and "data/level_list.xml"
# without a completed flag. SIGTERM ends the run with status 0 and no "<!> " line in log.txt.
# The thumbnails are kept in <grabs> for a look.
# Arguments: <work folder> <pindle executable> <game folder> <grabs folder> <devconsole_grab>
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE game grabs reader -- "$@"

private_home "$work/home"

folder="$work/map_devtools"
game_copy "$game" "$folder"
rm -rf "$folder/cache"
cp "$folder/data/map/map_data.xml" "$work/map_data_before.xml"

platform_lines audio keyboard mouse gfx debug ui
start_pindle "$folder" "${platform[@]}" 'keyboard::Bind(f12, "debug::ToggleConsole()", 3)' "starttask(pindle, Game, Menu)"
id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
wait_for_geometry "$folder" "$id" "1024x768+0+0"

# console_line <text>: opens the console, clicks into its input line once a grab shows it,
# types the line and closes the console again.
console_line() {
  xdotool key F12
  grab_until console "$PINDLE_WAIT" @ shown "" >/dev/null
  xdotool mousemove --sync --window "$id" 100 197 click 1
  xdotool type --delay 30 "$1"
  xdotool key Return
  wait_for_log "$folder" "$1" 30
  xdotool key F12
}

# png_size <file>: "WIDTHxHEIGHT" from the PNG header.
png_size() {
  od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'
}

levels="$(grep -o 'filename="[^"]*"' "$folder/data/level_list.xml" | sed 's/filename="//; s/"$//' | grep -v '^$')"
[ -n "$levels" ] || fail_run "$folder" "no listed level"

console_line "Game::DevCreateThumbnails()"
for level in $levels; do
  name="$(basename "${level%.*}")"
  wait_for_file "$folder" "$folder/cache/${name}_small_thumb.png"
  grep -q '^<DrawingData' "$folder/cache/${name}_dd.xml" || fail_run "$folder" "no drawing data of $level"
  [ "$(png_size "$folder/cache/${name}_big_thumb.png")" = "512x384" ] || fail_run "$folder" "big thumbnail of $level"
  [ "$(png_size "$folder/cache/${name}_small_thumb.png")" = "256x192" ] || fail_run "$folder" "small thumbnail of $level"
  cp "$folder/cache/${name}_big_thumb.png" "$folder/cache/${name}_small_thumb.png" "$grabs/"
done

console_line "Game::DevUpdateLevelMap()"
until=$((SECONDS + PINDLE_WAIT))
until [ "$folder/data/map/map_data.xml" -nt "$work/map_data_before.xml" ]; do
  [ "$SECONDS" -lt "$until" ] || fail_run "$folder" "data/map/map_data.xml not written within $PINDLE_WAIT s"
  sleep 0.1
done

# Entries and connections as one line each, without the layout.
graph() {
  tr -d ' \t\r\n' <"$1" | sed 's#<\([A-Za-z]*\)\([^<>]*\)></\1>#<\1\2/>#g; s#<LevelEntry#\n&#g; s#<Connection#\n&#g'
}
[ "$(graph "$work/map_data_before.xml")" = "$(graph "$folder/data/map/map_data.xml")" ] || {
  diff <(graph "$work/map_data_before.xml") <(graph "$folder/data/map/map_data.xml") >&2 || true
  fail_run "$folder" "the map data changed"
}
grep -q 'filename="data/levels/' "$folder/data/level_list.xml" || fail_run "$folder" "the level list lost its levels"
! grep -q 'completed="1"' "$folder/data/level_list.xml" || fail_run "$folder" "the shipped list has progress"
[ -f "$folder/data/player_level_list.xml" ] || fail_run "$folder" "no player's list"

stop_pindle "$folder"
no_error_lines "$folder"
echo "ok: $folder"
