#!/usr/bin/env bash
# A new player's first minutes, in a real X window (under scripts/xvfb_check.sh with a
# 1024 x 768 screen): the game's executable as ./run.sh builds it, in a fresh copy of game/ on
# its shipped start-up script "autoexec.txt" and the shipped options (full screen), in an empty
# HOME; mouse and keys only. Grabs are of the screen, pointer places the screen's.
# Run 1:
#   - the welcome screen, its SKIP (834, 664), the logo ended by Escape, the main menu;
#   - NEW GAME (522, 443): the tutorial loads; left alone for 6 s from its load, the ball has
#     not reached the pit (none of the ball's red shows in it, however far the level's
#     pictures have drawn themselves in) and the first page stands over the level;
#   - the space bar loads the level again;
#   - a box drawn into the pit as a hand draws it (filling the pit) takes the ball to the star:
#     the player's level list has the tutorial completed;
#   - the map opens at the tutorial (its sand shows, the boxes stand still); the pointer on
#     level 2's box shows its preview card with the level's real thumbnail (the card's paper
#     is there, and enough of the level's ink on it that it is no blank card); a click plays
#     level 2, and its stored stroke solves it;
#   - on the map again, a click plays level 3 ("Mind the Gap"): a plank drawn on the shelf
#     beyond the gap and a circle 32 pixels across drawn on it make a pin ("User pin placed
#     at" in the log);
#   - Escape opens the pause menu; RESTART LEVEL (517, 293): the level loads again, and at
#     once (as soon as the log says so) a plank over the gap, drawn as a hand draws it, which
#     carries the ball to both stars (the list has level 3 completed);
#   - on the map at level 3, its preview card has the real thumbnail; a click on its box opens
#     its solutions ("Solutions for << ..." logged); SOLUTIONS (517, 95) lists the player's
#     solution in its first row (none in the second), the row (513, 210) selected, VIEW
#     (671, 648) replays it: the map goes, the level shows and the replay takes a star.
# Runs 2 and 3, each in a new empty HOME: the tutorial with a box 15 % taller, and one 15 %
#   lower, than the pit is deep.
# Run 4, in run 1's HOME: the menu with CONTINUE; NEW GAME asks: KEEP closes the
#   question, no level loads and the list keeps the three levels completed; NEW GAME again,
#   START OVER: the tutorial loads.
# No run writes a "<!> " line. Every grab is kept as a PNG in the grabs folder, to look at.
# Arguments: <work folder> <pindle executable> <game folder> <grab_reader> <solutions folder>
#            <grabs folder>
#   (the solutions folder: the stored solutions, one folder per level, with the tutorial's
#   pit boxes)
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE game reader solutions grabs -- "$@"
boxes="$solutions/tutorial_draw_a_box"

tutorial="data/levels/tutorial_draw_a_box.xml"
paper=f6f0e2
sky=e0eae8
sky_area=(280 335 460 12)   # the menu scene's sky between the title and the buttons (above CONTINUE)
pit=(514 700 156 58)        # the tutorial's pit, from a little above its floor to its bottom
ball_red=dd483c             # the ball's red

folder=""
# The grabs are of the whole screen.
id=root
# fresh_run <name> <home> [kept]: a fresh copy of game/ at $work/<name>, in $folder, and the
# HOME: a new empty one, or with "kept" as the earlier run left it.
fresh_run() {
  folder="$work/$1"
  game_copy "$game" "$folder"
  if [ "${3:-}" = kept ]; then use_home "$2"; else private_home "$2"; fi
  list="$XDG_DATA_HOME/Pindle/data/player_level_list.xml"
}
trap keep_run_grabs EXIT

# shown <name> <seconds> <mode> [arguments...]: grabs until the reader agrees (for the seconds
# given, at least PINDLE_WAIT); "@" is the new grab, a bare name an earlier grab of the run.
shown() { grab_until "$@" >/dev/null; }
click() { xdotool mousemove --sync "$1" "$2" click 1; }
no_complaints() { no_error_lines "$folder"; }
# wait_for_file_text <file> <text> <seconds>
wait_for_file_text() {
  local until=$((SECONDS + $3))
  until grep -qF -- "$2" "$1" 2>/dev/null; do
    [ "$SECONDS" -lt "$until" ] || fail_run "$folder" "no \"$2\" in $1"
    kill -0 "$PINDLE_PID" 2>/dev/null || fail_run "$folder" "the program ended before $1 held: $2"
    sleep 0.2
  done
}

# to_menu: the new player's way from the start to the main menu (welcome screen only when
# the options still show it).
to_menu() {
  start_game "$folder"
  window_id >/dev/null || fail_run "$folder" "no window titled SDL Window"
  if [ "${1:-}" = welcome ]; then
    shown welcome 60 near @ 64 236 425 285 "$paper" 4 60
  fi
  # SKIP on the welcome screen (again while it stands: on a busy machine the box may still be
  # on its way in), Escape on the logo, until the menu shows.
  local until=$((SECONDS + 90))
  while :; do
    grab menu
    "$reader" near "$folder/menu.xwd" "${sky_area[@]}" "$sky" 12 85 >/dev/null && break
    if "$reader" near "$folder/menu.xwd" 40 40 944 240 "$paper" 4 95 >/dev/null; then
      cp "$folder/menu.xwd" "$folder/logo.xwd"
      xdotool key Escape
    elif [ "${1:-}" = welcome ] && "$reader" near "$folder/menu.xwd" 64 236 425 285 "$paper" 4 60 >/dev/null; then
      click 834 664
    fi
    [ "$SECONDS" -lt "$until" ] || fail_run "$folder" "no main menu"
    kill -0 "$PINDLE_PID" 2>/dev/null || fail_run "$folder" "the program ended before the main menu"
    sleep 1
  done
}

# new_game: NEW GAME on a menu without progress, into the tutorial, shown (its line count of
# "$level_plays" before, in plays).
new_game() {
  local loads
  loads="$(log_count "$folder" "(d) Loaded level: $tutorial")"
  plays="$(log_count "$folder" "$level_plays")"
  click 522 443
  more_log "(d) Loaded level: $tutorial" "$loads" 60
  loaded_at=$SECONDS
  xdotool mousemove 900 120
  shown level 60 near @ 100 300 800 300 f3eee2 24 80
}

# draw_box <name>: the pit box of that name drawn as a hand draws it, once the level plays
# (after the line count in plays); the ball must take the star (the tutorial completed in the
# player's list).
draw_box() {
  level_playing "$plays" 60
  stroke_points "$boxes/pit_box_$1.xml" | draw_points
  xdotool mousemove 900 120
  wait_for_file_text "$list" "completed=\"1\" filename=\"$tutorial\"" 90
  grab "solved_$1"
}

# box_at <level file> <level the map is at> [middle]: "x y" of the level's box on the screen
# while the map shows its island at the other level: the island's camera (in the run's copy
# of game/) centres that level, or with "middle" stands at the middle of its rectangle (where
# the map opens when its ball has no level).
box_at() {
  local entries at level island
  entries="$(map_entries "$folder")"
  level="$(awk -v f="$1" '$5 == f { print; exit }' <<<"$entries")"
  at="$(awk -v f="$2" '$5 == f { print; exit }' <<<"$entries")"
  [ -n "$level" ] && [ -n "$at" ] || fail_run "$folder" "no map entry for $1 or $2"
  read -r island _ <<<"$level"
  map_to_window "$level" "$(map_camera "$folder" "$island")" "$([ "${3:-}" = middle ] || echo "$at")"
}

# map_at <name> <level file>: waits for the map at that level: the island's sand over a tenth
# of the screen, and the level's box (its paper) where the camera centres the level or, failing
# that, where the island's middle puts it; then until that box stands still (the map's ball
# and the won star come to it first; the arrows that bob over the playable boxes are outside).
# Sets bx, by: the level's box, and view: "" or "middle", for box_at.
map_at() {
  local name="$1" until=$((SECONDS + 90)) x y
  while :; do
    grab "$name"
    if "$reader" near "$folder/$name.xwd" 0 0 1024 768 ecd296 20 10 >"$folder/$name.txt" 2>&1; then
      for view in "" middle; do
        read -r x y <<<"$(box_at "$2" "$2" $view)"
        if "$reader" near "$folder/$name.xwd" $((x - 27)) $((y - 27)) 54 54 f3eee2 24 15 >>"$folder/$name.txt" 2>&1; then
          bx=$x by=$y
          # The map stands still around the box's top half: the next level's arrow bobs for
          # ever, and on Pebble Isle it stands just below level 3's box.
          settle "$name" 60 $((bx - 60)) $((by - 35)) 120 40
          return 0
        fi
      done
    fi
    [ "$SECONDS" -lt "$until" ] || { cat "$folder/$name.txt" >&2; fail_run "$folder" "no map at $2"; }
    kill -0 "$PINDLE_PID" 2>/dev/null || fail_run "$folder" "the program ended before the map at $2"
    sleep 0.2
  done
}

# preview <name> <x> <y>: the pointer on the level box at (x, y) brings its preview card beside
# it (above, right, left, below or at a corner: the map rests it where it leaves the other boxes
# clear, its middle 137 px above or below and 157 px beside the box's), with the level's
# thumbnail: in the card's left part (clear of the pointer), changed from the grab before the
# hover over at least half of it, the card's paper over at least 40 % and the level's ink
# (walls, ground, ball, clouds) over at least 8 %. A blank card is paper all over.
preview() {
  local name="$1" x="$2" y="$3" card place ox oy until=$((SECONDS + 60))
  grab "${name}_before"
  xdotool mousemove --sync "$x" "$y"
  while :; do
    grab "$name"
    : >"$folder/$name.txt"
    for place in "0 -137" "157 0" "-157 0" "0 137" "157 -137" "-157 -137" "157 137" "-157 137"; do
      read -r ox oy <<<"$place"
      card=($((x + ox - 90)) $((y + oy - 65)) 80 130)
      if "$reader" differs "$folder/${name}_before.xwd" "$folder/$name.xwd" "${card[@]}" 50 >>"$folder/$name.txt" 2>&1 &&
        "$reader" near "$folder/$name.xwd" "${card[@]}" f3eee2 40 40 >>"$folder/$name.txt" 2>&1 &&
        "$reader" notnear "$folder/$name.xwd" "${card[@]}" f3eee2 40 92 >>"$folder/$name.txt" 2>&1; then
        return 0
      fi
    done
    [ "$SECONDS" -lt "$until" ] || { cat "$folder/$name.txt" >&2; fail_run "$folder" "no thumbnail on the card of the box at ($x, $y)"; }
    kill -0 "$PINDLE_PID" 2>/dev/null || fail_run "$folder" "the program ended before the grab $name"
    sleep 0.2
  done
}

# play_from_map <level file>: a click on its box (bx, by) loads it; the level shows and plays.
play_from_map() {
  local loads plays
  loads="$(log_count "$folder" "(d) Loaded level: $1")"
  plays="$(log_count "$folder" "$level_plays")"
  click "$bx" "$by"
  more_log "(d) Loaded level: $1" "$loads" 60
  xdotool mousemove 900 120
  shown "level_$(basename "$1" .xml)" 60 near @ 100 300 800 300 f3eee2 24 80
  level_playing "$plays" 60
}

# solve <level file>: its stored solution's strokes drawn as a hand draws them; the player's
# list must have the level completed.
solve() {
  local stroke
  for stroke in "$solutions/$(basename "$1" .xml)"/mouse_path_*.xml; do
    stroke_points "$stroke" | draw_points
  done
  xdotool mousemove 900 120
  wait_for_file_text "$list" "completed=\"1\" filename=\"$1\"" 90
}

# box_points <x0> <y0> <x1> <y1>: a box drawn clockwise from its top-left corner, a point every
# 8 pixels, closed. circle_points <x> <y> <radius>: once around and a little past the start.
box_points() {
  awk -v x0="$1" -v y0="$2" -v x1="$3" -v y1="$4" 'BEGIN {
    for (x = x0; x < x1; x += 8) print x, y0
    for (y = y0; y < y1; y += 8) print x1, y
    for (x = x1; x > x0; x -= 8) print x, y1
    for (y = y1; y > y0; y -= 8) print x0, y
    print x0 + 2, y0 + 1 }'
}
circle_points() {
  awk -v x="$1" -v y="$2" -v r="$3" 'BEGIN {
    for (d = 0; d <= 380; d += 8) { a = d * 3.14159265 / 180; printf "%d %d\n", x + r * cos(a), y + r * sin(a) } }'
}

start=$SECONDS

# Run 1.
fresh_run run1 "$work/home1"
to_menu welcome
new_game
# Left alone: 6 s after the load the ball is still on its way and the page has come.
while [ $((SECONDS - loaded_at)) -lt 6 ]; do sleep 0.2; done
grab alone
"$reader" notnear "$folder/alone.xwd" "${pit[@]}" "$ball_red" 40 2 >"$folder/alone.txt" ||
  fail_run "$folder" "the ball is in the pit within 6 s: $(cat "$folder/alone.txt")"
# The page: a sky-blue card over the top of the level.
shown page 20 near @ 560 143 180 8 aad6ec 16 80
# The space bar starts the level again.
loads="$(log_count "$folder" "(d) Loaded level: $tutorial")"
plays="$(log_count "$folder" "$level_plays")"
xdotool key space
more_log "(d) Loaded level: $tutorial" "$loads" 20
shown restarted 30 near @ 100 300 800 300 f3eee2 24 80
draw_box full
ramp="data/levels/down_the_ramp.xml"
gap="data/levels/mind_the_gap.xml"

# The map at the tutorial; level 2's preview, then level 2 played.
map_at map_1 "$tutorial"
read -r bx by <<<"$(box_at "$ramp" "$tutorial" $view)"
preview preview_2 "$bx" "$by"
play_from_map "$ramp"
solve "$ramp"

# Level 3: a pin first; then RESTART and at once the bridge.
map_at map_2 "$ramp"
read -r bx by <<<"$(box_at "$gap" "$ramp" $view)"
play_from_map "$gap"
pins="$(log_count "$folder" "User pin placed at")"
# A plank on the shelf beyond the gap (its top at y 552), between the stars, and a small circle
# on it.
box_points 770 524 862 546 | draw_points
circle_points 816 535 16 | draw_points
more_log "User pin placed at" "$pins" 30
grab pinned
xdotool mousemove 900 120 key Escape
# The pause menu: the level dims around its box, which then stands still.
shown paused 30 notnear @ 60 100 150 300 f3eee2 24 5
settle paused 30 277 121 466 520
# RESTART LEVEL: the level loads again, and as soon as the log says so the bridge is drawn
# (the press waits for that line only: no hand presses again within the frame that took the
# click's release). The press plays the level at once; the stroke goes on once the log says
# that too (a press let go before the level's first step draws nothing).
loads="$(log_count "$folder" "(d) Loaded level: $gap")"
plays="$(log_count "$folder" "$level_plays")"
click 517 293
more_log "(d) Loaded level: $gap" "$loads" 30
stroke_points "$solutions/mind_the_gap/mouse_path_1.xml" | draw_points level_playing "$plays" 30
xdotool mousemove 900 120
grab bridge
wait_for_file_text "$list" "completed=\"1\" filename=\"$gap\"" 90
[ "$(log_count "$folder" "(d) Loaded level: $gap")" -eq $((loads + 1)) ] ||
  fail_run "$folder" "level 3 loaded more than once after RESTART"

# The map at level 3: its preview, its solutions, and VIEW replays the player's one.
map_at map_3 "$gap"
preview preview_3 "$bx" "$by"
solutions_logged="$(log_count "$folder" "Solutions for << $gap")"
click "$bx" "$by"
more_log "Solutions for << $gap" "$solutions_logged" 30
xdotool mousemove 880 700
popup=(270 60 467 609)
shown popup 30 near @ 330 200 360 120 f6f0e2 12 50
settle popup 30 "${popup[@]}"
click 517 95
xdotool mousemove 880 700
shown table 30 differs popup @ 330 200 360 330 5
settle table 30 "${popup[@]}"
# One row: text in the first row, none in the second (the rows are 20 px apart from y 200;
# empty rows look alike).
"$reader" moved "$folder/table.xwd" "$folder/table.xwd" 0 20 330 222 360 16 1 >/dev/null ||
  fail_run "$folder" "the solutions table has a second row"
"$reader" moved "$folder/table.xwd" "$folder/table.xwd" 0 20 330 202 360 16 1 >/dev/null &&
  fail_run "$folder" "the solutions table has no row"
click 513 210
xdotool mousemove 880 700
shown selected 30 differs table @ 600 620 130 50 5
settle selected 30 "${popup[@]}"
stars="$(log_count "$folder" "(d) Star collected: ")"
click 671 648
xdotool mousemove 880 700
more_log "(d) Star collected: " "$stars" 90
grab replay
"$reader" notnear "$folder/replay.xwd" 0 0 1024 768 ecd296 20 3 >"$folder/replay.txt" ||
  fail_run "$folder" "the map still shows during the replay: $(cat "$folder/replay.txt")"
no_complaints
stop_pindle "$folder"

# Runs 2 and 3: a box a little taller, and a little lower, than the pit is deep.
n=2
for box in taller lower; do
  fresh_run "run$n" "$work/home$n"
  to_menu welcome
  new_game
  draw_box "$box"
  no_complaints
  stop_pindle "$folder"
  n=$((n + 1))
done

# Run 4: progress asks before it goes.
fresh_run run4 "$work/home1" kept
to_menu
loads="$(log_count "$folder" "(d) Loaded level: ")"
click 522 443
shown question 30 notnear @ "${sky_area[@]}" "$sky" 12 50
# The box takes its clicks once it stands.
settle question 30 "${message_box[@]}"
click $(message_button keep)
shown kept 30 near @ "${sky_area[@]}" "$sky" 12 85
[ "$(log_count "$folder" "(d) Loaded level: ")" -eq "$loads" ] || fail_run "$folder" "KEEP loaded a level"
for level in "$tutorial" data/levels/down_the_ramp.xml data/levels/mind_the_gap.xml; do
  grep -qF "completed=\"1\" filename=\"$level\"" "$list" || fail_run "$folder" "KEEP lost the progress: $(cat "$list")"
done
# The KEEP box may still be sliding away, and the layer takes no clicks until it has gone:
# NEW GAME is clicked again, as a player would, until the question shows.
asked=0
for attempt in 1 2 3 4 5 6; do
  click 522 443
  if grab_try asked_again 10 notnear @ "${sky_area[@]}" "$sky" 12 50; then asked=1; break; fi
done
[ "$asked" -eq 1 ] || { cat "$folder/asked_again.txt" >&2; fail_run "$folder" "NEW GAME with progress does not ask again"; }
settle asked_again 30 "${message_box[@]}"
click $(message_button choice)
more_log "(d) Loaded level: $tutorial" "$loads" 60
no_complaints
stop_pindle "$folder"
echo "ok: $work in $((SECONDS - start)) s (grabs in $grabs)"
