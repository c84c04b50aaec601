#!/usr/bin/env bash
# A new player's first minutes, in a real X window (under scripts/xvfb_check.sh with a
# 1024 x 768 screen): the game's executable as ./run.sh builds it, in a fresh copy of game/ on
# its shipped start-up script "autoexec.txt" and the shipped options (full screen), in an empty
# HOME. Grabs are of the screen, pointer places the screen's.
# Run 1:
#   - the welcome screen, its SKIP (834, 664), the logo ended by Escape, the main menu;
#   - NEW GAME (522, 443): the tutorial loads; left alone for 6 s from its load, the ball has
#     not reached the pit (the pit looks as when the level first showed) and the first page
#     stands over the level;
#   - the space bar loads the level again;
#   - a box drawn into the pit as a hand draws it (filling the pit) takes the ball to the star:
#     the player's level list has the tutorial completed.
# Runs 2 and 3, each in a new empty HOME: the same with a box 15 % taller, and one 15 % lower,
#   than the pit is deep.
# Run 4, in run 1's HOME: the menu with CONTINUE; NEW GAME asks: KEEP (418, 395) closes the
#   question, no level loads and the list keeps the tutorial completed; NEW GAME again, START
#   OVER (605, 395): the tutorial loads.
# No run writes a "<!> " line. Every grab is kept as a PNG in the grabs folder, to look at.
# Arguments: <work folder> <pindle executable> <game folder> <levelplay_grab> <pit boxes folder>
#            <grabs folder>
set -euo pipefail
work="$1"
PINDLE="$2"
game="$3"
reader="$4"
boxes="$5"
grabs="$6"
source "$(dirname "$0")/pindle_run.sh"

mkdir -p "$grabs"
rm -f "$grabs"/*.png
tutorial="data/levels/tutorial_draw_a_box.xml"
paper=f6f0e2
sky=e0eae8
sky_area=(280 220 460 110)  # the menu scene's sky between the title and the buttons (above CONTINUE)
pit=(514 700 156 58)        # the tutorial's pit, from a little above its floor to its bottom

folder=""
# fresh_run <name> <home>: a fresh copy of game/ at $work/<name>, in $folder, and the HOME.
fresh_run() {
  folder="$work/$1"
  game_copy "$game" "$folder"
  export HOME="$2" XDG_DATA_HOME="$2/data" XDG_DOCUMENTS_DIR="$2/docs"
  export XDG_CONFIG_HOME="$2/config" XDG_CACHE_HOME="$2/cache"
  export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
  mkdir -p "$HOME"
  list="$XDG_DATA_HOME/Pindle/data/player_level_list.xml"
}
trap keep_run_grabs EXIT

# grab <name>: the screen now.
grab() {
  xwd -silent -root -out "$folder/$1.xwd" || fail_run "$folder" "xwd could not grab the screen"
}
# shown <name> <seconds> <mode> [arguments...]: grabs until the reader agrees; "@" is the new
# grab, a bare name an earlier grab of the run.
shown() {
  local name="$1" seconds="$2"
  shift 2
  shows_within "$name" "$seconds" "$@" || { cat "$folder/$name.txt" >&2; fail_run "$folder" "the grab $name does not show it: $*"; }
}
# shows_within <name> <seconds> <reader arguments...>: as shown, but says whether it showed.
shows_within() {
  local name="$1" until=$((SECONDS + $2)) args a
  shift 2
  while :; do
    grab "$name"
    args=()
    for a in "$@"; do
      if [ "$a" = "@" ]; then args+=("$folder/$name.xwd")
      elif [ -f "$folder/$a.xwd" ]; then args+=("$folder/$a.xwd")
      else args+=("$a"); fi
    done
    "$reader" "${args[@]}" >"$folder/$name.txt" 2>&1 && return 0
    [ "$SECONDS" -lt "$until" ] || return 1
    kill -0 "$PINDLE_PID" 2>/dev/null || fail_run "$folder" "the program ended before the grab $name"
    sleep 0.2
  done
}
click() { xdotool mousemove --sync "$1" "$2" click 1; }
no_complaints() {
  local complaints
  complaints="$(grep -E '^<!> ' "$folder/log.txt" || true)"
  [ -z "$complaints" ] || fail_run "$folder" "error lines: $complaints"
}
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

# new_game: NEW GAME on a menu without progress, into the tutorial, shown.
new_game() {
  local loads
  loads="$(log_count "$folder" "(d) Loaded level: $tutorial")"
  click 522 443
  more_log "(d) Loaded level: $tutorial" "$loads" 60
  loaded_at=$SECONDS
  xdotool mousemove 900 120
  shown level 60 near @ 100 300 800 300 f3eee2 24 80
}

# draw_box <name>: the pit box of that name drawn as a hand draws it; the ball must take the
# star (the tutorial completed in the player's list).
draw_box() {
  stroke_points "$boxes/pit_box_$1.xml" | draw_points
  xdotool mousemove 900 120
  wait_for_file_text "$list" "completed=\"1\" filename=\"$tutorial\"" 90
  grab "solved_$1"
}

start=$SECONDS

# Run 1.
fresh_run run1 "$work/home1"
to_menu welcome
new_game
# Left alone: 6 s after the load the ball is still on its way and the page has come.
while [ $((SECONDS - loaded_at)) -lt 6 ]; do sleep 0.2; done
grab alone
"$reader" same "$folder/level.xwd" "$folder/alone.xwd" "${pit[@]}" 3 >"$folder/alone.txt" ||
  fail_run "$folder" "the pit changed within 6 s: $(cat "$folder/alone.txt")"
# The page: a sky-blue card over the top of the level.
shown page 20 near @ 560 143 180 8 aad6ec 16 80
# The space bar starts the level again.
loads="$(log_count "$folder" "(d) Loaded level: $tutorial")"
xdotool key space
more_log "(d) Loaded level: $tutorial" "$loads" 20
shown restarted 30 near @ 100 300 800 300 f3eee2 24 80
draw_box full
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
fresh_run run4 "$work/home1"
to_menu
loads="$(log_count "$folder" "(d) Loaded level: ")"
click 522 443
shown question 30 notnear @ "${sky_area[@]}" "$sky" 12 50
click 418 395
shown kept 30 near @ "${sky_area[@]}" "$sky" 12 85
[ "$(log_count "$folder" "(d) Loaded level: ")" -eq "$loads" ] || fail_run "$folder" "KEEP loaded a level"
grep -qF "completed=\"1\" filename=\"$tutorial\"" "$list" || fail_run "$folder" "KEEP lost the progress: $(cat "$list")"
# The KEEP box may still be sliding away, and the layer takes no clicks until it has gone:
# NEW GAME is clicked again, as a player would, until the question shows.
asked=0
for attempt in 1 2 3 4 5 6; do
  click 522 443
  if shows_within asked_again 10 notnear @ "${sky_area[@]}" "$sky" 12 50; then asked=1; break; fi
done
[ "$asked" -eq 1 ] || { cat "$folder/asked_again.txt" >&2; fail_run "$folder" "NEW GAME with progress does not ask again"; }
click 605 395
more_log "(d) Loaded level: $tutorial" "$loads" 60
no_complaints
stop_pindle "$folder"
echo "ok: $work in $((SECONDS - start)) s (grabs in $grabs)"
