#!/usr/bin/env bash
# The tutorial level's first tutorial page and the in-game menu, in a real X window (under
# scripts/xvfb_check.sh): the game's executable in a fresh copy of game/, on fresh HOME and
# XDG folders, with the gameplay options showMapAfterLevelFinish 0 and
# drawingAnimationDuration 0 in the player's option file, runs the platform, UI and keyboard
# tasks, Escape bound to "Game::EscPressed()", and the tutorial level.
#   - the page area (252, 24, 520 x 140) of a later grab differs from one at 1.5 s after the
#     load in more than 20,000 pixels: the first page has appeared;
#   - after Escape, more than a quarter of the window changes (the level menu);
#   - a click on RESTART LEVEL at (511, 294) loads the level a second time, and the menu goes:
#     where the menu stood (276, 140, 468 x 490) a grab differs from the one before Escape in
#     at most 2 % (the page stays);
# Each grab is taken again until it shows what is asked, for up to a minute.
#   - SIGTERM ends the run with status 0, and log.txt holds no "<!> " line.
# Every grab is written as a PNG into the grabs folder, to look at, with the run's log.txt.
# Arguments: <work folder> <pindle executable> <game folder> <grab_reader> <grabs folder>
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE game reader grabs -- "$@"

private_home "$work/home"

folder="$work/play"
game_copy "$game" "$folder"

# The player's gameplay options: no map after a level, the level's shapes drawn at once.
cat >"$USER_DATA/dev/gameplayoptions.xml" <<'EOF'
<GameplayOptions>
  <showMapAfterLevelFinish>0</showMapAfterLevelFinish>
  <drawingAnimationDuration>0</drawingAnimationDuration>
</GameplayOptions>
EOF

trap 'keep_grabs "$grabs"' EXIT

level="data/levels/tutorial_draw_a_box.xml"
loaded="(d) Loaded level: $level"
platform_lines audio keyboard mouse gfx ui
start_pindle "$folder" "${platform[@]}" 'keyboard::Bind(escape, "Game::EscPressed()")' \
  "starttask(game, Game, \"$level\")"
id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
wait_for_geometry "$folder" "$id" "1024x768+0+0"
wait_for_log "$folder" "$loaded"
start=$SECONDS

# The first page: not there at 1.5 s, there at 6 s (it shows after 2 s of page time and fades
# in over 1.4 s). 20,000 of the area's 72,800 pixels are 27.5 %. Page time counts at most
# 15 ms a frame, so where frames come slowly (a sanitizer build on a busy machine) the page
# comes later: the grab is taken again until it shows. (The early grab is a point in time,
# not a wait: page time never runs ahead of the clock.)
sleep 1.5
grab early
grab_until page 60 differs early @ 252 24 520 140 27.5
echo "the page showed $((SECONDS - start)) s after the load"
# It fades in: the grab before Escape is taken once it stands.
settle page_still 60 252 24 520 140

# Escape opens the level menu: a grab shows it (the menu darkens by one step a frame, and a
# sanitizer build on a busy machine may draw its five whole-screen layers at a few frames a
# second).
xdotool mousemove --sync --window "$id" 40 740
grab before
xdotool key Escape
opened=$SECONDS
grab_until menu 60 differs before @ 0 0 1024 768 25
echo "the menu showed $((SECONDS - opened)) s after Escape"
# The window's last slide steps.
settle menu_still 60 0 0 1024 768

# RESTART LEVEL: the level loads again; the menu closes and goes.
# The restarted level plays at once (its ball may be rolling and the star counter fading by
# the time the menu has gone on a busy machine): the menu's place is compared, with the pointer
# back where it was.
xdotool mousemove --sync --window "$id" 511 294 click 1
more_log "$loaded" 1
[ "$(log_count "$folder" "$loaded")" -eq 2 ] || fail_run "$folder" "RESTART LEVEL did not load the level again"
xdotool mousemove --sync --window "$id" 40 740
grab_until after 60 same before @ 276 140 468 490 2

stop_pindle "$folder"
no_error_lines "$folder"
echo "ok: $work in $((SECONDS - start)) s (grabs in $grabs)"
