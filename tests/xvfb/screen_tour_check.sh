#!/usr/bin/env bash
# A tour of every screen and pop-up a player reaches, in a real X window (under
# scripts/xvfb_check.sh): the game's executable in a fresh copy of game/ on its shipped
# start-up script, windowed at 1024 x 768 and then at 800 x 600, then in full screen on the
# whole 1280 x 1024 screen, reached as a player reaches it: OPTIONS, Fullscreen ticked, CLOSE
# (the second run starts full screen from the stored options). Clicks are at the places of the
# game's 1024 x 768 screen, scaled to the window, and go once the window shows the pointer
# there. Every grab waits until the window has settled (two grabs in a row nearly
# alike) and is kept as a PNG in the grabs folder, "<width>_<screen>.png" ("1280_full_..." for
# the full screen), to look at.
# Run 1 (a new player): the welcome screen with the account box; SKIP, the logo, Escape: the
#   main menu; OPTIONS: the options box, the menu dimmed behind it; CREDITS: the credits;
#   Escape twice: the menu; NEW GAME: the first level ("(d) Loaded level: "); Escape: the
#   pause menu; QUIT TO MENU: the menu with the login box; PLAY OFFLINE: the offline box; its
#   PLAY OFFLINE: the menu; LEVEL EDITOR: the editor ("(d) UndoQueue size: 0"); the pointer
#   at the bottom edge: the raised toolbar; on the draw button: its tip; F2: static drawing;
#   Play: the test run, the stop window raised, stopped; Escape: its menu; SAVE LEVEL: the
#   file box; Escape; UPLOAD LEVEL: the box that follows; Escape; QUIT TO MENU: the menu;
#   SIGTERM: status 0.
# Run 2 (the tutorial won): NEW GAME: its question, the menu dimmed; Escape; CONTINUE: the map
#   on the first island; the pointer on the tutorial's box: its preview and name; a click: its
#   level box; SOLUTIONS: the table; CLOSE; the boat: the sea view; a locked island: its
#   message; SIGTERM: status 0.
# Arguments: <work folder> <pindle executable> <game folder> <grab_reader> <grabs folder>
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE game reader grabs -- "$@"


width=1024
height=768
# The grabs' names begin with the run's tag: its width, "1280_full" for the full screen.
tag=1024
# s <x> <y> [<w> <h>]...: places and lengths of the game's 1024 x 768 screen in the window,
# x and y in turn (the full screen's 1280 x 1024 stretches them apart).
s() {
  local v out=() i=0
  for v in "$@"; do
    if [ $((i % 2)) -eq 0 ]; then out+=($((v * width / 1024))); else out+=($((v * height / 768))); fi
    i=$((i + 1))
  done
  echo "${out[@]}"
}
pointer=""
# move_to <x> <y>: the pointer to a place of the 1024 x 768 screen, in the window; "$pointer"
# is where it stands.
move_to() {
  xdotool mousemove --window "$id" --sync $(s "$1" "$2")
  pointer="$1 $2"
}
# click_at <x> <y>: a click at a place of the 1024 x 768 screen, in the window, once the window
# shows the pointer there (a press read in the frame that first sees the pointer may miss it);
# at once where the pointer stands there already (its frames have been drawn). The pointer and
# the hover of what it stands on change 1.6 % of the box around it at the least (the welcome
# screen's SKIP in the 800 x 600 window).
click_at() {
  if [ "$pointer" != "$1 $2" ]; then
    local until=$((SECONDS + PINDLE_WAIT))
    grab before_click
    move_to "$1" "$2"
    until grab pointer && "$reader" differs "$folder/before_click.xwd" "$folder/pointer.xwd" \
      $(s $(($1 > 40 ? $1 - 40 : 0)) $(($2 > 40 ? $2 - 40 : 0)) 80 80) 1 >/dev/null 2>&1; do
      kill -0 "$PINDLE_PID" 2>/dev/null || fail_run "$folder" "the program ended before the pointer showed at ($1, $2)"
      [ "$SECONDS" -lt "$until" ] || fail_run "$folder" "the window does not show the pointer at ($1, $2) within $PINDLE_WAIT s"
      sleep 0.1
    done
    rm -f "$folder/before_click.xwd" "$folder/pointer.xwd"
  fi
  xdotool mousedown 1 mouseup 1
}
key() {
  xdotool key "$1"
}
# until_shows <name> <reader test> <box x y w h of the 1024 x 768 screen> <more...>: grabs until
# the grab passes the test in that box (scaled to the window).
until_shows() {
  local name="$1" test="$2"
  shift 2
  grab_until "$name" 40 "$test" @ $(s "$1" "$2" "$3" "$4") "${@:5}" >/dev/null
}
# shot <name>: the window once a slide or fade has ended (not black, and two grabs 0.3 s apart
# differ in at most 3 % of the window: the menu scene's clouds and branches move on for ever),
# kept as <width>_<name>; fails when the window has not come to rest so within PINDLE_WAIT s.
shot() {
  local name="${tag}_$1" until=$((SECONDS + PINDLE_WAIT))
  grab "$name"
  while :; do
    sleep 0.3
    mv "$folder/$name.xwd" "$folder/$name.before.xwd"
    grab "$name"
    if ! "$reader" black "$folder/$name.xwd" >/dev/null 2>&1 &&
      "$reader" same "$folder/$name.before.xwd" "$folder/$name.xwd" 0 0 "$width" "$height" 3 >/dev/null 2>&1; then
      break
    fi
    kill -0 "$PINDLE_PID" 2>/dev/null || fail_run "$folder" "the program ended before the grab $name"
    [ "$SECONDS" -lt "$until" ] ||
      fail_run "$folder" "the window does not come to rest for the grab $name within $PINDLE_WAIT s (not black, and two grabs 0.3 s apart alike but for 3 % of the window)"
  done
  rm -f "$folder/$name.before.xwd"
}
# options <width> <new player>: the player's game options, windowed at that width; a new
# player sees the welcome screen, the other one plays offline.
options() { player_game_options resolution="$1" showWelcomeMessage="$2" playOffline=$((1 - $2)); }
start_tour() {
  game_copy "$game" "$folder"
  # The map writes its camera dump into temp/ when that folder is there.
  mkdir -p "$folder/temp"
  # A level-sharing server is named (nothing listens there): the title screen opens the login box.
  server_config "$folder" 9
  start_game "$folder"
  id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
  wait_for_geometry "$folder" "$id" "${width}x${height}+0+0"
  # The pointer stays where the last run left it: out of the way, where no click goes.
  move_to 40 40
}

# sprite_at <editor sprite file>: the middle of its rectangle through the editor camera
# ("data/editor/camera_editor.xml": scale 0.86 about the level's middle, which comes to
# (512, 326)), as "x y" of the 1024 x 768 screen.
sprite_at() {
  local rect x y w h
  rect="$(grep -o '<ImageRect [^/]*' "$folder/data/gfx/editor/$1.xml" | head -n1)"
  x="$(sed -E 's/.* x="([-0-9]+)".*/\1/' <<<"$rect")"
  y="$(sed -E 's/.* y="([-0-9]+)".*/\1/' <<<"$rect")"
  w="$(sed -E 's/.* w="([-0-9]+)".*/\1/' <<<"$rect")"
  h="$(sed -E 's/.* h="([-0-9]+)".*/\1/' <<<"$rect")"
  awk -v x=$((x + w / 2)) -v y=$((y + h / 2)) 'BEGIN { printf "%d %d\n", (x - 512) * 0.86 + 512, (y - 384) * 0.86 + 326 }'
}
# until_logged <text> <x> <y>: clicks there until one more log line holds the text (a box that
# is still leaving takes no clicks).
until_logged() {
  local before tries=0
  before="$(log_count "$folder" "$1")"
  while :; do
    click_at "$2" "$3"
    local until=$((SECONDS + 10))
    while [ "$SECONDS" -lt "$until" ]; do
      [ "$(log_count "$folder" "$1")" -gt "$before" ] && return 0
      kill -0 "$PINDLE_PID" 2>/dev/null || fail_run "$folder" "the program ended before logging: $1"
      sleep 0.1
    done
    tries=$((tries + 1))
    [ "$tries" -lt 6 ] || fail_run "$folder" "no log line after six clicks at ($2, $3): $1"
  done
}
paper=f6f0e2

# tour <width> <height> [full]: the two runs in a window of that size; with "full", the game
# starts windowed at 1024 x 768 and the player makes it full screen in the options box
# (Fullscreen ticked, CLOSE): the window takes the whole <width> x <height> screen, the tour
# goes on there, and the second run starts full screen from the stored options.
tour() {
  local full="${3:-}"
  width=$1
  height=$2
  tag="$1${full:+_full}"
  [ -z "$full" ] || { width=1024; height=768; }
  private_home "$work/home_$tag"
  options "$width" 1
  folder="$work/run1_$tag"
  start_tour
  # The welcome screen beside the account box; the box's SKIP; the logo; Escape; the menu.
  until_shows wait_welcome near 64 236 425 285 "$paper" 4 60
  shot welcome_register
  click_at 834 664
  until_shows wait_logo near 40 40 944 240 "$paper" 4 95
  shot logo
  key Escape
  until_shows wait_menu near 266 485 9 30 f4c840 30 60
  if [ -n "$full" ]; then
    # Full screen through the options box: Fullscreen ticked, then CLOSE.
    click_at 522 567
    shot windowed_options
    # The check box shows no hover: the click goes at once, and its tick is waited for.
    move_to 386 378
    xdotool mousedown 1 mouseup 1
    grab_until ticked 40 differs "${tag}_windowed_options" @ $(s 374 368 20 20) 10 >/dev/null
    shot fullscreen_ticked
    click_at 658 583
    width=$1
    height=$2
    wait_for_geometry "$folder" "$id" "${width}x${height}+0+0"
    id="$(window_id)" || fail_run "$folder" "no window titled SDL Window in full screen"
    pointer=""
    move_to 40 40
    until_shows wait_menu near 266 485 9 30 f4c840 30 60
  fi
  shot main_menu
  click_at 522 567
  shot options
  # The options box dims the menu behind it: the face of QUIT, below the box, shows the paper
  # in the menu and no longer with the box open.
  "$reader" near "$folder/${tag}_main_menu.xwd" $(s 300 672 180 24) "$paper" 12 60 >/dev/null ||
    fail_run "$folder" "no QUIT button's paper face in the menu's grab"
  "$reader" notnear "$folder/${tag}_options.xwd" $(s 300 672 180 24) "$paper" 12 5 >/dev/null ||
    fail_run "$folder" "the menu behind the options box is not dimmed"
  click_at 378 584
  shot credits
  key Escape
  shot credits_closed
  key Escape
  shot menu_after_options
  # NEW GAME: the tutorial; Escape: the pause menu; QUIT TO MENU: the menu and the login box.
  until_logged "(d) Loaded level: " 522 443
  move_to 900 120
  shot level
  key Escape
  shot pause
  click_at 511 494
  shot menu_login
  # PLAY OFFLINE: the offline box; its PLAY OFFLINE: the menu alone.
  click_at $(account_button play_offline)
  shot offline
  click_at $(account_button offline_play)
  shot menu_after_offline
  # LEVEL EDITOR: the editor on the empty level, the pointer out of the way.
  until_logged "(d) UndoQueue size: 0" 522 503
  move_to 40 40
  shot editor
  # The pointer at the bottom edge raises the toolbar; on its draw button, the button's tip.
  move_to 512 764
  shot editor_toolbar_raised
  read -r bx by <<<"$(sprite_at editor_draw_icon)"
  move_to $((bx - 6)) $((by - 6))
  move_to "$bx" "$by"
  shot editor_tooltip
  # F2: static drawing on.
  move_to 40 40
  key F2
  shot editor_static_drawing
  key F2
  # Play: the level runs and the stop window peeks; along the edge it rises; its stop button.
  read -r bx by <<<"$(sprite_at editor_play_button)"
  move_to "$bx" "$by"
  xdotool mousedown 1 mouseup 1
  move_to 40 40
  shot editor_playing
  move_to 800 750
  shot editor_stop_raised
  click_at 828 718
  move_to 40 40
  shot editor_stopped
  # Escape: the editor's menu; SAVE LEVEL: the file box; Escape: the menu again; UPLOAD
  # LEVEL: what follows; Escape; QUIT TO MENU from the menu (opened again when the Escape
  # closed it).
  key Escape
  until_shows wait_editor_menu near 280 334 8 20 f4c840 30 60
  shot editor_menu
  click_at 511 344
  shot editor_save_box
  key Escape
  until_shows wait_editor_menu near 280 334 8 20 f4c840 30 60
  shot editor_after_save_box
  click_at 511 394
  move_to 40 40
  shot editor_upload
  key Escape
  shot editor_after_upload
  "$reader" near "$folder/${tag}_editor_after_upload.xwd" $(s 280 334 8 20) f4c840 30 60 >/dev/null 2>&1 ||
    key Escape
  until_shows wait_editor_menu near 280 334 8 20 f4c840 30 60
  click_at 511 544
  shot menu_from_editor
  stop_pindle "$folder"
  keep_grabs_as "$grabs"

  # The map, with the tutorial won: the island, a level's name, its level box and solutions,
  # the sea, and a locked island's message.
  local tutorial="data/levels/tutorial_draw_a_box.xml" stored
  if [ -n "$full" ]; then
    # Full screen is stored (as the window's mode, 2) and kept at the next start.
    stored="$(tr -d ' \t\r\n' <"$USER_DATA/dev/gameoptions.xml" | sed -n 's:.*<fullscreen>\([^<]*\)</fullscreen>.*:\1:p')"
    [ "$stored" = 2 ] || fail_run "$folder" "the options store fullscreen \"$stored\", not 2"
    player_game_options fullscreen=2 showWelcomeMessage=0
  else
    options "$width" 0
  fi
  sed -e "s#completed=\"0\" filename=\"$tutorial\"#completed=\"1\" filename=\"$tutorial\"#" \
    -e "s#</LevelList>#  <StarManager><StarData id=\"${tutorial}_s0\" value=\"1\" /></StarManager>\n</LevelList>#" \
    "$game/data/level_list.xml" >"$USER_DATA/player_level_list.xml"
  folder="$work/run2_$tag"
  start_tour
  until_shows wait_logo near 40 40 944 240 "$paper" 4 95
  key Escape
  until_shows wait_menu near 266 485 9 30 f4c840 30 60
  shot main_menu_with_progress
  # NEW GAME asks first, in a message box over the title screen that dims the menu behind it
  # (QUIT's paper face, below the box); Escape keeps the progress.
  click_at 522 443
  shot new_game_question
  "$reader" notnear "$folder/${tag}_new_game_question.xwd" $(s 300 672 180 24) "$paper" 12 5 >/dev/null ||
    fail_run "$folder" "the menu behind NEW GAME's question is not dimmed"
  key Escape
  shot menu_after_question
  click_at 522 379
  wait_for_file "$folder" "$folder/temp/map_camerastuff.txt"
  move_to 880 640
  shot map_island
  move_to 510 380
  shot map_level_name
  until_logged "Solutions for << $tutorial" 510 380
  move_to 880 640
  shot level_box
  click_at 517 95
  move_to 880 640
  shot solutions
  click_at 520 645
  move_to 880 640
  shot map_after_solutions
  # The boat: the ball sails off the island into the sea view.
  click_at 380 455
  move_to 880 640
  shot map_sea
  # A locked island: the message of the stars it needs.
  click_at 775 160
  move_to 880 640
  shot locked_island
  stop_pindle "$folder"
  keep_grabs_as "$grabs"
}

# keep_grabs_as <grabs folder>: the run's grabs as PNGs there, and its log beside them.
keep_grabs_as() {
  local xwd
  for xwd in "$folder"/[0-9]*.xwd; do
    [ -f "$xwd" ] && "$reader" png "$xwd" "$1/$(basename "${xwd%.xwd}").png" >/dev/null
  done
  cp "$folder/log.txt" "$1/$(basename "$folder")_log.txt" 2>/dev/null
  return 0
}
trap 'keep_grabs_as "$grabs"' EXIT

tour 1024 768
tour 800 600
tour 1280 1024 full
echo "screen tour: $(ls "$grabs"/*.png | wc -l) grabs in $grabs"
