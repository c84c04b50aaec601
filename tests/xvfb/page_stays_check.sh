#!/usr/bin/env bash
# A level's page stays on screen for a slow reader, in a real X window (under
# scripts/xvfb_check.sh): the game as ./run.sh builds it, in a fresh copy of game/ on fresh HOME
# and XDG folders with the shipped gameplay options, runs the platform tasks in a 1024 x 768
# window and 'starttask(game, Game, "<level>")', for two levels with pages, each in a run of
# its own: Mind the Gap ("One plank") and Hang a Ramp ("Pins in the air").
#   - "(d) Loaded level: <level>", then the page shows: the page's card (its sky blue) fills
#     half of the page area (252, 24, 520 x 140);
#   - nothing is touched for 60 s from then: a grab still shows the card there;
#   - the level's stored stroke drawn with the mouse: the page goes (the page area of a grab
#     differs from the page's grab in more than a quarter);
#   - SIGTERM ends the run with status 0, and log.txt holds no "<!> " line.
# Every wait is on what the check sees (a log line or a grab) with the shared helpers' ceiling
# (tests/xvfb/check_core.sh), but the reader's 60 s themselves, which are what is checked;
# every grab is kept as a PNG in the grabs folder, to look at.
# Arguments: <work folder> <pindle executable> <game folder> <grab_reader> <solutions folder>
#            <grabs folder>
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE game reader solutions grabs -- "$@"
trap 'keep_run_grabs' EXIT

# The page card's sky blue (the tutorial pages' card colour) and the page area.
card=aad6ec
page_area=(252 24 520 140)
# The pointer rests outside the page, in the window's bottom corner.
rest() { xdotool mousemove --sync 1000 750; }

platform_lines audio keyboard mouse gfx ui
start=$SECONDS

for name in mind_the_gap reef_hang_a_ramp; do
  level="data/levels/$name.xml"
  stroke="$solutions/$name/mouse_path_1.xml"
  [ -f "$stroke" ] || { echo "FAIL: no stored stroke of $level" >&2; exit 1; }

  private_home "$work/home_$name"
  player_game_options
  folder="$work/run_$name"
  game_copy "$game" "$folder"

  plays="$(log_count "$folder" "$level_plays")"
  start_pindle "$folder" "${platform[@]}" "starttask(game, Game, \"$level\")"
  id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
  wait_for_geometry "$folder" "$id" "1024x768+0+0"
  rest
  wait_for_log "$folder" "(d) Loaded level: $level"

  # The page shows (after 2 s of page time, faded in over 1.4 s) and stands still.
  grab_until page 60 near @ "${page_area[@]}" "$card" 24 50
  shown=$SECONDS
  echo "$name: the page showed $((SECONDS - start)) s into the check"
  settle page_still 60 "${page_area[@]}"

  # A slow reader reads for a minute, touching nothing.
  sleep 60
  [ $((SECONDS - shown)) -ge 60 ] || fail_run "$folder" "the minute did not pass"
  grab minute
  "$reader" near "$folder/minute.xwd" "${page_area[@]}" "$card" 24 50 ||
    fail_run "$folder" "the page is gone $((SECONDS - shown)) s after it showed, untouched"
  echo "$name: the page is still there $((SECONDS - shown)) s after it showed"

  # The reader draws what the page asks for: the page goes.
  level_playing "$plays" 60
  stroke_points "$stroke" | draw_points
  rest
  grab_until drawn 60 differs page_still @ "${page_area[@]}" 25
  echo "$name: the page went once the stroke was drawn"

  stop_pindle "$folder"
  no_error_lines "$folder"
done
echo "ok: $work in $((SECONDS - start)) s (grabs in $grabs)"
