#!/usr/bin/env bash
# A new player's SKIP, five times over, in a real X window (under scripts/xvfb_check.sh with a
# 1024 x 768 screen): each run the game's executable as ./run.sh builds it, in a fresh copy of
# game/ on its shipped start-up script and options (full screen), in an empty HOME: a first
# start every time.
#   - the welcome screen (its picture) and the account-creation box beside it stand over the
#     title picture (the title's sky above them, where a screen without it is black);
#   - one click on the box's SKIP (834, 664): the logo screen; Escape on it: the main menu over
#     its scene (the sky between the title and the buttons) with no box over it, and still
#     none once a box that the click had opened would have slid in.
# No run writes a "<!> " line. Every grab is kept as a PNG in the grabs folder, to look at.
# Arguments: <work folder> <pindle executable> <game folder> <grab_reader> <grabs folder>
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE game reader grabs -- "$@"

paper=f6f0e2
sky=e0eae8
sky_area=(280 335 460 12)  # between the title and the buttons (above CONTINUE)
title_sky=(40 20 944 190)  # above the welcome picture and the box: the title's sky and name
menu_shown=(near @ "${sky_area[@]}" "$sky" 12 85)
no_box=(notnear @ "${account_paper[@]}" 10 + notnear @ "${message_edge[@]}" 10)

folder=""
id=root
trap keep_run_grabs EXIT
shows_until() { grab_until "$@" >/dev/null; }

for run in 1 2 3 4 5; do
  folder="$work/run$run"
  game_copy "$game" "$folder"
  private_home "$work/home$run"
  start_game "$folder"
  window="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
  wait_for_geometry "$folder" "$window" "1024x768+0+0"
  shows_until welcome 30 near @ 64 236 425 285 "$paper" 4 60 + near @ 548 380 470 290 "$paper" 4 50 \
    + near @ "${title_sky[@]}" "$sky" 16 40
  xdotool mousemove --sync 834 664 click 1
  shows_until logo 20 near @ 40 40 944 240 "$paper" 4 95
  xdotool key Escape
  shows_until menu 20 "${menu_shown[@]}" + "${no_box[@]}"
  # A box opened by the click would have slid in by now (a time that passes, not a wait for
  # something to show).
  sleep 2
  shows_until still 1 "${menu_shown[@]}" + "${no_box[@]}"
  stop_pindle "$folder"
  no_error_lines "$folder"
  echo "run $run: SKIP, the logo, the main menu and no box"
done
echo "ok: $work"
