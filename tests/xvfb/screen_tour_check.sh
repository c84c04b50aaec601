#!/usr/bin/env bash
# A tour of every screen and pop-up a player reaches, in a real X window (under
# scripts/xvfb_check.sh): the game's executable in a fresh copy of game/ on its shipped
# start-up script, windowed at 1024 x 768 (the tour takes the width as its argument; the
# 800 x 600 run is not part of the check yet). Clicks are at the places of the game's 1024 x 768 screen, scaled
# to the window. Every grab waits until the window has settled (two grabs in a row nearly
# alike) and is kept as a PNG in the grabs folder, "<width>_<screen>.png", to look at.
# Run 1 (a new player): the welcome screen with the account box; SKIP, the logo, Escape: the
#   main menu; OPTIONS: the options box; CREDITS: the credits; Escape twice: the menu; NEW
#   GAME: the first level ("(d) Loaded level: "); Escape: the pause menu; QUIT TO MENU: the
#   menu with the login box; PLAY OFFLINE: the offline box; CANCEL: the menu; LEVEL EDITOR:
#   the editor; Escape: its menu; SAVE LEVEL: the file box; Escape; UPLOAD LEVEL: the box
#   that follows; Escape; QUIT TO MENU: the menu; SIGTERM: status 0.
# Run 2 (the tutorial won): CONTINUE: the map on the first island; SIGTERM: status 0.
# Arguments: <work folder> <pindle executable> <game folder> <levelplay_grab> <grabs folder>
set -euo pipefail
work="$1"
PINDLE="$2"
game="$3"
reader="$4"
grabs="$5"
source "$(dirname "$0")/pindle_run.sh"

mkdir -p "$grabs"
rm -f "$grabs"/*.png

width=1024
height=768
# click_at <x> <y>: a click at a place of the 1024 x 768 screen, in the window.
click_at() {
  xdotool mousemove --window "$id" --sync $(($1 * width / 1024)) $(($2 * height / 768)) click 1
}
key() {
  xdotool key "$1"
}
# shot <name>: the window once a slide or fade has ended (not black, and two grabs 0.3 s apart
# differ in at most 3 % of the window: the menu scene's clouds and branches move on for ever), kept as
# <width>_<name>; after 8 s the last grab is kept as it is.
shot() {
  local name="${width}_$1" until=$((SECONDS + 8))
  grab "$name"
  while [ "$SECONDS" -lt "$until" ]; do
    sleep 0.3
    mv "$folder/$name.xwd" "$folder/$name.before.xwd"
    grab "$name"
    "$reader" black "$folder/$name.xwd" >/dev/null 2>&1 && continue
    "$reader" same "$folder/$name.before.xwd" "$folder/$name.xwd" 0 0 "$width" "$height" 3 >/dev/null 2>&1 && break
  done
  rm -f "$folder/$name.before.xwd"
  kill -0 "$PINDLE_PID" 2>/dev/null || fail_run "$folder" "the program ended before the grab $name"
}
# options <width> <new player>: the player's game options, windowed at that width; a new
# player sees the welcome screen, the other one plays offline.
options() {
  cat >"$USER_DATA/dev/gameoptions.xml" <<XML
<GameOptions>
  <fullscreen>0</fullscreen>
  <resolution>$1</resolution>
  <automaticUpdates>0</automaticUpdates>
  <showWelcomeMessage>$2</showWelcomeMessage>
  <playOffline>$((1 - $2))</playOffline>
</GameOptions>
XML
}
start_tour() {
  game_copy "$game" "$folder"
  # A level-sharing server is named (nothing listens there): the title screen opens the login box.
  mkdir -p "$folder/updates"
  printf '<Server crypted="0">\n  <ServerAddress>http://127.0.0.1:9/</ServerAddress>\n</Server>\n' \
    >"$folder/updates/server.xml"
  start_game "$folder"
  id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
  wait_for_geometry "$folder" "$id" "${width}x${height}+0+0"
}

tour() {
  width=$1
  height=$2
  private_home "$work/home_$width"
  options "$width" 1
  folder="$work/run1_$width"
  start_tour
  shot welcome_register
  click_at 834 664
  shot logo
  key Escape
  shot main_menu
  click_at 522 567
  shot options
  click_at 378 584
  shot credits
  key Escape
  shot credits_closed
  key Escape
  shot menu_after_options
  local loads
  loads="$(log_count "$folder" "(d) Loaded level: ")"
  click_at 522 443
  more_log "(d) Loaded level: " "$loads" 30
  shot level
  key Escape
  shot pause
  click_at 511 494
  shot menu_login
  click_at 406 489
  shot offline
  click_at 503 489
  shot menu_after_offline
  click_at 522 503
  shot editor
  key Escape
  shot editor_menu
  click_at 511 344
  shot editor_save_box
  key Escape
  shot editor_after_save_box
  key Escape
  shot editor_menu_again
  click_at 511 394
  shot editor_upload
  key Escape
  shot editor_after_upload
  stop_pindle "$folder"
  keep_grabs_as "$grabs"

  # The map, with the tutorial won.
  local tutorial="data/levels/tutorial_draw_a_box.xml"
  options "$width" 0
  sed -e "s#completed=\"0\" filename=\"$tutorial\"#completed=\"1\" filename=\"$tutorial\"#" \
    -e "s#</LevelList>#  <StarManager><StarData id=\"${tutorial}_s0\" value=\"1\" /></StarManager>\n</LevelList>#" \
    "$game/data/level_list.xml" >"$USER_DATA/player_level_list.xml"
  folder="$work/run2_$width"
  start_tour
  shot title_with_progress
  key Escape
  shot main_menu_with_progress
  click_at 522 379
  shot map_island
  stop_pindle "$folder"
  keep_grabs_as "$grabs"
}

# keep_grabs_as <grabs folder>: the run's grabs as PNGs there, and its log beside them.
keep_grabs_as() {
  local xwd
  for xwd in "$folder"/*.xwd; do
    [ -f "$xwd" ] && "$reader" png "$xwd" "$1/$(basename "${xwd%.xwd}").png" >/dev/null
  done
  cp "$folder/log.txt" "$1/$(basename "$folder")_log.txt" 2>/dev/null
  return 0
}
trap 'keep_grabs_as "$grabs"' EXIT

tour 1024 768
echo "screen tour: $(ls "$grabs"/*.png | wc -l) grabs in $grabs"
