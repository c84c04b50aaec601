#!/usr/bin/env bash
# The tutorial level's first tutorial page and the in-game menu, in a real X window (under
# scripts/xvfb_check.sh): the game's executable in a fresh copy of game/, on fresh HOME and
# XDG folders, with the gameplay options showMapAfterLevelFinish 0 and
# drawingAnimationDuration 0 in the player's option file, runs the platform, UI and keyboard
# tasks, Escape bound to "Game::EscPressed()", and the tutorial level.
#   - the page area (252, 24, 520 x 140) of a grab 6 s after the load (at most 40 s on a slow
#     build) differs from one at 1.5 s in more than 20,000 pixels: the first page has appeared;
#   - Escape: 1.5 s later (at most 20 s on a slow build) more than a quarter of the window has
#     changed (the level menu);
#   - a click on RESTART LEVEL at (511, 294) loads the level a second time, and 1.5 s later
#     the menu is gone: the grab differs from the one before Escape in at most 2 % of the
#     window (the ball is back at its start, the page stays);
#   - SIGTERM ends the run with status 0, and log.txt holds no "<!> " line.
# Every grab is written as a PNG into the grabs folder, to look at, with the run's log.txt.
# Arguments: <work folder> <pindle executable> <game folder> <levelplay_grab> <grabs folder>
set -euo pipefail
work="$1"
PINDLE="$2"
game="$3"
reader="$4"
grabs="$5"
source "$(dirname "$0")/pindle_run.sh"

mkdir -p "$work/home" "$grabs"
rm -f "$grabs"/*.png
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_DOCUMENTS_DIR="$work/home/docs"
export XDG_CONFIG_HOME="$work/home/config" XDG_CACHE_HOME="$work/home/cache"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

folder="$work/play"
rm -rf "$folder"
cp -R "$game" "$folder"
rm -rf "$folder/log.txt" "$folder/temp"

# The player's gameplay options: no map after a level, the level's shapes drawn at once.
mkdir -p "$XDG_DATA_HOME/Pindle/data/dev"
cat >"$XDG_DATA_HOME/Pindle/data/dev/gameplayoptions.xml" <<'EOF'
<GameplayOptions>
  <showMapAfterLevelFinish>0</showMapAfterLevelFinish>
  <drawingAnimationDuration>0</drawingAnimationDuration>
</GameplayOptions>
EOF

grab() {
  xwd -silent -id "$id" -out "$folder/$1.xwd" || fail_run "$folder" "xwd could not grab the window"
}
keep_grabs() {
  local xwd
  for xwd in "$folder"/*.xwd; do
    [ -f "$xwd" ] && "$reader" png "$xwd" "$grabs/$(basename "${xwd%.xwd}").png" >/dev/null
  done
  cp "$folder/log.txt" "$grabs/log.txt" 2>/dev/null
  return 0
}
trap keep_grabs EXIT

# compare <differs|same> <name> <against> <x> <y> <w> <h> <percent>
compare() {
  "$reader" "$1" "$folder/$3.xwd" "$folder/$2.xwd" "${@:4}" >"$folder/$2.txt" 2>&1 || {
    cat "$folder/$2.txt" >&2
    fail_run "$folder" "the grab $2 is not as asked ($1) against $3 in (${*:4:4})"
  }
  cat "$folder/$2.txt"
}

level="data/levels/tutorial_draw_a_box.xml"
loaded="(d) Loaded level: $level"
platform=("taskload(d3d)" "starttask(window, Window, 1000, 1024, 768)" "starttask(event, Event)"
  "taskload(sdl_mixer)" "starttask(audio, Audio)" "starttask(keyboard, keyboard)" "starttask(mouse)"
  "starttask(gfx, Gfx, 900)" "d3d_use_sprite_device = 0" "starttask(ui, ui)")
start_pindle "$folder" "${platform[@]}" 'keyboard::Bind(escape, "Game::EscPressed()")' \
  "starttask(game, Game, \"$level\")"
id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
wait_for_geometry "$folder" "$id" "1024x768+0+0"
wait_for_log "$folder" "$loaded"
start=$SECONDS

# The first page: not there at 1.5 s, there at 6 s (it shows after 2 s of page time and fades
# in over 1.4 s). 20,000 of the area's 72,800 pixels are 27.5 %. Page time counts at most
# 15 ms a frame, so where frames come slowly (a sanitizer build on a busy machine) the page
# comes later: the grab is taken again until it shows, at most 40 s after the load.
sleep 1.5
grab early
sleep 4.5
for _ in $(seq 136); do
  grab page
  "$reader" differs "$folder/early.xwd" "$folder/page.xwd" 252 24 520 140 27.5 >"$folder/page.txt" 2>&1 && break
  kill -0 "$PINDLE_PID" 2>/dev/null || fail_run "$folder" "the program ended before the page"
  sleep 0.25
done
compare differs page early 252 24 520 140 27.5
echo "the page showed $((SECONDS - start)) s after the load"

# Escape opens the level menu: 1.5 s later, or, where frames come slowly (the menu darkens
# by one step a frame, and a sanitizer build may draw its five whole-screen layers at ten
# frames a second), as soon as a grab shows it, at most 20 s later.
xdotool mousemove --sync --window "$id" 40 740
grab before
xdotool key Escape
opened=$SECONDS
sleep 1.5
for _ in $(seq 74); do
  grab menu
  "$reader" differs "$folder/before.xwd" "$folder/menu.xwd" 0 0 1024 768 25 >"$folder/menu.txt" 2>&1 && break
  sleep 0.25
done
compare differs menu before 0 0 1024 768 25
echo "the menu showed $((SECONDS - opened)) s after Escape"
# The window's last slide steps.
sleep 0.5

# RESTART LEVEL: the level loads again; the menu closes and goes.
xdotool mousemove --sync --window "$id" 511 294 click 1
for _ in $(seq 400); do
  [ "$(log_count "$folder" "$loaded")" -ge 2 ] && break
  kill -0 "$PINDLE_PID" 2>/dev/null || fail_run "$folder" "the program ended after the click"
  sleep 0.05
done
[ "$(log_count "$folder" "$loaded")" -eq 2 ] || fail_run "$folder" "RESTART LEVEL did not load the level again"
sleep 1.5
grab after
compare same after before 0 0 1024 768 2

stop_pindle "$folder"
complaints="$(grep -E '^<!> ' "$folder/log.txt" || true)"
[ -z "$complaints" ] || fail_run "$folder" "error lines: $complaints"
echo "ok: $work in $((SECONDS - start)) s (grabs in $grabs)"
