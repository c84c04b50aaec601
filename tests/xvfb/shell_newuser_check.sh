#!/usr/bin/env bash
# The game as a new player meets it, in a real X window (under scripts/xvfb_check.sh with a
# 1024 x 768 screen): the game's executable in a fresh copy of game/ on its shipped start-up
# script "autoexec.txt" (full screen, as the options stand for a new player), three runs in
# one empty HOME. Grabs are of the screen, pointer places the screen's.
# Run 1:
#   - the welcome screen (its picture) with the account-creation box beside it;
#   - the box's SKIP (834, 664) closes both; the logo screen fills the screen; Escape on it:
#     the main menu over its scene (the sky between the title and the buttons), no box;
#   - NEW GAME (522, 443): within 20 s exactly one "(d) Loaded level: " line, with the level
#     list's first level, and the level in a grab (its paper and its star);
#   - Escape: the pause menu slides in over the level (its paper between OPTIONS and QUIT TO
#     MENU, the level around it dimmed); QUIT TO MENU (511, 494): the menu again, with the
#     login box over it (the run's one automatic login), the sky left of it under the box's
#     shade;
#   - Escape closes the box; QUIT (522, 686): the program ends by itself with status 0.
# Run 2: no welcome screen; the logo passes by itself and the login box stands over the menu
#   (shaded);
#   its PLAY OFFLINE opens the offline box, "Permanently Offline" is
#   ticked, its PLAY OFFLINE closes it; SIGTERM: status 0, and the per-user game
#   options hold playOffline 1 and showWelcomeMessage 0.
# Run 3: the menu, and no box comes over it.
# No run writes a "<!> " line. Every grab is kept as a PNG in the grabs folder, to look at.
# Arguments: <work folder> <pindle executable> <game folder> <grab_reader> <grabs folder>
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE game reader grabs -- "$@"

private_home "$work/home"
options_file="$XDG_DATA_HOME/Pindle/data/dev/gameoptions.xml"

# The boxes' paper, the sky of the menu scene, and where they are told apart.
paper=f6f0e2
sky=e0eae8
sky_area=(280 335 460 12)     # between the title and the buttons (above CONTINUE)
sky_left=(30 250 180 150)     # left of the boxes, between the branches

folder=""
# fresh_run <name>: a fresh copy of game/ at $work/<name>, in $folder.
fresh_run() {
  folder="$work/$1"
  game_copy "$game" "$folder"
  # A level-sharing server is named (nothing listens there): without one no login box opens.
  server_config "$folder" 9
}
trap keep_run_grabs EXIT

# shows_until <name> <seconds> <reader arguments>: grab_until on the whole screen (the game
# runs full screen).
shows_until() { id=root grab_until "$@"; }

# no_complaints: the run's log holds no "<!> " line.
no_complaints() { no_error_lines "$folder"; }
# option <name>: the value of a per-user game option.
option() {
  tr -d ' \t\r\n' <"$options_file" | sed -n "s:.*<$1>\\([^<]*\\)</$1>.*:\\1:p"
}
click() {
  xdotool mousemove --sync "$1" "$2" click 1
}
# ends_within <seconds>: whether the run ends by itself within the seconds given.
ends_within() {
  for _ in $(seq $(($1 * 20))); do
    kill -0 "$PINDLE_PID" 2>/dev/null || return 0
    sleep 0.05
  done
  return 1
}
menu_shown=(near @ "${sky_area[@]}" "$sky" 12 85)
box_shown=(near @ "${account_paper[@]}" 90)
no_box=(notnear @ "${account_paper[@]}" 10)

# Run 1: the new player's way from the welcome screen into the first level and back.
fresh_run run1
start_game "$folder"
id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
wait_for_geometry "$folder" "$id" "1024x768+0+0"
shows_until welcome 20 near @ 64 236 425 285 "$paper" 4 60 + near @ 548 380 470 290 "$paper" 4 50
click 834 664
shows_until logo 15 near @ 40 40 944 240 "$paper" 4 95
xdotool key Escape
shows_until menu 15 "${menu_shown[@]}" + "${no_box[@]}"
click 522 443
wait_for_log "$folder" "(d) Loaded level: " 20
first_level="$(sed -n 's:.*<Level [^>]*filename="\([^"]*\)"[^>]*position="1".*:\1:p' "$folder/data/level_list.xml" | head -n1)"
[ -n "$first_level" ] || fail_run "$folder" "no first level in the level list"
[ "$(log_count "$folder" "(d) Loaded level: ")" -eq 1 ] || fail_run "$folder" "more than one level loaded"
[ "$(log_count "$folder" "(d) Loaded level: $first_level")" -eq 1 ] ||
  fail_run "$folder" "the level loaded is not the list's first, $first_level"
shows_until level 15 level @
xdotool key Escape
shows_until pause 10 near @ 300 375 420 85 "$paper" 4 90 + differs @ level 60 300 180 300 50
click 511 494
shows_until back 20 near @ "${sky_left[@]}" "$shaded_sky" 12 85 + "${box_shown[@]}"
xdotool key Escape
shows_until closed 10 "${no_box[@]}"
# The menu hears clicks again only once the login box has slid all the way out (the game
# waits for a box that is leaving); a click on QUIT that came earlier is given again, as a
# player would.
for _ in 1 2 3; do
  click 522 686
  ends_within 10 && break
done
wait_for_end "$folder" "QUIT"
no_complaints

# Run 2: the login box over the menu; the player chooses to play offline for good.
fresh_run run2
start_game "$folder"
id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
wait_for_geometry "$folder" "$id" "1024x768+0+0"
shows_until login 25 "${box_shown[@]}" + near @ "${sky_left[@]}" "$shaded_sky" 12 85
click $(account_button play_offline)
shows_until offline 10 differs @ login $(account_at 90 100 340 40) 5 + "${box_shown[@]}"
# The box takes clicks once it stands; OK goes once the tick shows.
settle offline_still 30 "${account_box[@]}"
click $(account_button permanently)
shows_until ticked 10 differs @ offline_still $(account_at 102 192 22 22) 5
click $(account_button offline_play)
shows_until offline_closed 10 "${menu_shown[@]}" + "${no_box[@]}"
stop_pindle "$folder"
no_complaints
[ "$(option playOffline)" = 1 ] || fail_run "$folder" "playOffline is $(option playOffline)"
[ "$(option showWelcomeMessage)" = 0 ] || fail_run "$folder" "showWelcomeMessage is $(option showWelcomeMessage)"

# Run 3: offline for good: the menu without a box.
fresh_run run3
start_game "$folder"
id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
wait_for_geometry "$folder" "$id" "1024x768+0+0"
shows_until menu 25 "${menu_shown[@]}" + "${no_box[@]}"
# Still no box a while later: one that opened by itself would have slid in (a time that
# passes, not a wait for something to show).
sleep 2
shows_until still 1 "${menu_shown[@]}" + "${no_box[@]}"
stop_pindle "$folder"
no_complaints
echo "ok: $work"
