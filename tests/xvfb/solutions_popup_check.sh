#!/usr/bin/env bash
# The level solutions pop-up in a real X window (under scripts/xvfb_check.sh). A first run
# makes the level thumbnails ("Game::DevCreateThumbnails()"). Then the manager task runs on
# "Menu" with 20 stored solutions of "data/levels/down_the_ramp.xml" in the player's
# "Pindle/data/solution_manager.xml" and the line
# Game::OpenPopUp("popup_levelsolutions", "data/levels/down_the_ramp.xml"):
#   - the pop-up stands over the menu with the level's big thumbnail;
#   - SOLUTIONS (517, 95) shows the table: 17 rows, the 17th at y 521, none below;
#   - the TIME header (360, 164) sorts the rows again (the table changes);
#   - row 0 (513, 210), then the mark button (508, 586): its text changes;
#   - the PLAY tab (350, 95) and "Elegant Solution" (544, 421) open the message box;
#   - SIGTERM ends the run with status 0, the mark is in "solution_manager.xml" and log.txt
#     has no "<!> " line.
# The grabs are kept as PNG pictures in <work>/solutions to look at.
# Arguments: <work folder> <pindle executable> <game folder> <popup_grab>
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE game reader -- "$@"

private_home "$work/home"
level="data/levels/down_the_ramp.xml"
stored="$XDG_DATA_HOME/Pindle/data/solution_manager.xml"

platform_lines gfx keyboard mouse ui

folder="$work/solutions"
game_copy "$game" "$folder"
rm -rf "$folder/cache"

# The thumbnails. Every level's are made before the start-up script's last line runs, which
# on a loaded machine takes minutes: that start has five times the usual ceiling.
PINDLE_WAIT=$((PINDLE_WAIT * 5)) start_pindle "$folder" "${platform[@]}" "starttask(pindle, Game, Menu)" \
  "Game::DevCreateThumbnails()"
wait_for_file "$folder" "$folder/cache/down_the_ramp_big_thumb.png"
stop_pindle "$folder"

# Twenty solutions: objects 20 - i / 2, times 1000 + 37 (i mod 5) ms, none marked.
mkdir -p "$(dirname "$stored")"
{
  echo "<SolutionManager>"
  for i in $(seq 0 19); do
    echo "  <Solution time=\"$((1000 + 37 * (i % 5)))\" drawn_objects=\"$((20 - i / 2))\" drawn_ropes=\"$((i % 2))\"" \
      "clicked_ball=\"0\" drawn_pins=\"$((i % 3))\" drawing_under_the_ball=\"0\" erased_objects=\"0\"" \
      "has_awesome_solution=\"0\"><LevelFilename>$level</LevelFilename>" \
      "<PlaybackFile>My Solutions/run$i.xml</PlaybackFile><Version>1.8.0</Version></Solution>"
  done
  echo "</SolutionManager>"
} >"$stored"

start_pindle "$folder" "${platform[@]}" "starttask(pindle, Game, Menu)" \
  "Game::OpenPopUp(\"popup_levelsolutions\", \"$level\")"
id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
wait_for_geometry "$folder" "$id" "1024x768+0+0"

# look <name> <what> [rect]: shows, the grab kept as a PNG.
look() {
  shows "$@"
  "$reader" "$folder/$1.xwd" png "$folder/$1.png" >/dev/null || true
}
# differs <name> <earlier grab> <x y w h>: waits (up to PINDLE_WAIT s) until the rectangle
# has changed since the earlier grab.
differs() { look "$1" differs "${@:2}"; }
# stands <name>: waits (up to PINDLE_WAIT s) until three grabs in a row agree inside the
# pop-up's rectangle: it has slid into place and taken the last click (the menu around it
# keeps moving). The last grab stays as <name>.
stands() {
  settle_by "$1" 0 @ same @before "${popup[@]}"
  "$reader" "$folder/$1.xwd" png "$folder/$1.png" >/dev/null || true
}
popup=(270 60 467 609)
click() { xdotool mousemove --sync --window "$id" "$1" "$2" click 1; }

look play filled 375 150 256 190  # the thumbnail inside the level picture's rectangle
stands play
[ "$(log_count "$folder" "down_the_ramp_big_thumb.png")" -eq 0 ] || fail_run "$folder" "the thumbnail was not read"

click 517 95
differs table play 330 200 360 330
stands table
click 360 164
differs by_time table 330 200 360 330
stands by_time
click 513 210
differs selected by_time 330 200 360 330
stands selected
click 508 586
differs marked selected 400 575 260 22
stands marked
click 350 95
differs challenges marked 330 200 360 330
stands challenges
click 544 421
differs message challenges "${message_box[@]}"
stop_pindle "$folder"

grep -q 'has_awesome_solution="1"' "$stored" || fail_run "$folder" "the mark is not in solution_manager.xml"
no_error_lines "$folder"
echo "ok: $work"
