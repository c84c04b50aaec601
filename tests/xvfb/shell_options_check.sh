#!/usr/bin/env bash
# The options pop-up in a real X window (under scripts/xvfb_check.sh with a 1024 x 768
# screen), every run in one HOME: the game's executable in a copy of game/ runs the platform
# tasks (audio among them), the manager, Escape and Return bound to the manager, then
# "Game::ApplyGameOptions()" and "Game::OpenPopUp(popup_options)".
# Run 1 (fresh HOME, so full screen): the sound-effects knob is dragged to the middle of its
# slider (523, 207, 167, 34) and the resolution knob to its left end, Fullscreen unticked,
# CLOSE clicked at (658, 583): the window becomes 640 x 480; after SIGTERM the per-user
# "gameoptions.xml" holds soundFxVolume 0.45 to 0.55, resolution 640, resolutionY 0,
# fullscreen 0.
# Run 2, no pop-up: 640 x 480 at once. With SDL's disk audio driver, the click sound played
# after the apply peaks at 0.4 to 0.6 of the same run's peak in a fresh HOME.
# Run 3, in a fresh HOME (closing the box applies the stored options, and the stored 640 x 480
# would move the pop-ups' places): CREDITS at (378, 584) replaces the box by the credits'
# first slide, which fills the screen in a grab 1 s later; Escape ends the show and the screen
# is cleared.
# Every run ends on SIGTERM with status 0 and no "<!> " line but the manager's (it runs
# without a sub-task).
# The window fills the screen from its top-left corner in every mode, so grabs are of the
# screen and pointer places are the screen's (full screen draws into a window of its own).
# Arguments: <work folder> <pindle executable> <game folder> <popup_grab>
set -euo pipefail
work="$1"
PINDLE="$2"
game="$3"
reader="$4"
source "$(dirname "$0")/pindle_run.sh"

home="$work/home"
mkdir -p "$home"
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_DOCUMENTS_DIR="$home/docs"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
options_file="$XDG_DATA_HOME/Pindle/data/dev/gameoptions.xml"
box=(276 110 475 529)

lines=("taskload(d3d)" "starttask(window, Window, 1000, 1024, 768)" "starttask(event, Event)"
  "taskload(sdl_mixer)" "starttask(audio, Audio)" "starttask(gfx, Gfx, 900)" "d3d_use_sprite_device = 0"
  "starttask(ui, ui)" "starttask(keyboard, keyboard)" "starttask(mouse)" "starttask(pindle, Game)"
  'keyboard::Bind(escape, "Game::EscPressed()")' 'keyboard::Bind(return, "Game::EnterPressed()")')

# grab <folder> <name> <what> [x y w h]: grabs the screen until the reader finds what is asked
# (up to PINDLE_WAIT s); when it does not, the last grab is kept as <name>.png to look at.
shows() {
  local folder="$1" name="$2"
  shift 2
  local until=$((SECONDS + PINDLE_WAIT))
  while :; do
    grab_window root "$folder/$name.xwd" || fail_run "$folder" "xwd could not grab the screen for $name"
    "$reader" "$folder/$name.xwd" "$@" >"$folder/$name.txt" 2>&1 && return 0
    [ "$SECONDS" -lt "$until" ] || break
    sleep 0.1
  done
  "$reader" "$folder/$name.xwd" png "$folder/$name.png" || true
  cat "$folder/$name.txt" >&2
  fail_run "$folder" "grab $name does not show within $PINDLE_WAIT s: $*"
}

# no_complaints <folder>: the run's log holds no "<!> " line but the manager's.
no_complaints() {
  local complaints
  complaints="$(grep -E '^<!> ' "$1/log.txt" | grep -vxF "<!> CPindleTaskManager - couldnt create new task called: " || true)"
  [ -z "$complaints" ] || fail_run "$1" "error lines: $complaints"
}

# option <name>: the value of a per-user game option (the file puts each value on a line of
# its own between its tags).
option() {
  tr -d ' \t\r\n' <"$options_file" | sed -n "s:.*<$1>\\([^<]*\\)</$1>.*:\\1:p"
}

# drag <x0> <y0> <x1> <y1>: presses the left button at one point and lets go at the other.
drag() {
  xdotool mousemove --sync "$1" "$2" mousedown 1
  sleep 0.2
  xdotool mousemove --sync $((($1 + $3) / 2)) "$4"
  sleep 0.1
  xdotool mousemove --sync "$3" "$4"
  sleep 0.2
  xdotool mouseup 1
  sleep 0.2
}

# peak <raw file>: the largest magnitude of its 16-bit samples.
peak() {
  od -An -v -t d2 "$1" | tr -s ' ' '\n' | awk '$1 != "" { v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { print m + 0 }'
}

# Run 1: the player changes the options.
folder="$work/change"
game_copy "$game" "$folder"
start_pindle "$folder" "${lines[@]}" "Game::ApplyGameOptions()" "Game::OpenPopUp(popup_options)"
id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
wait_for_geometry "$folder" "$id" "1024x768+0+0"
shows "$folder" opened shown "${box[@]}"
drag 689 224 606 224
drag 689 298 520 298
xdotool mousemove --sync 513 407 click 1
sleep 0.3
shows "$folder" changed shown "${box[@]}"
xdotool mousemove --sync 658 583 click 1
wait_for_geometry "$folder" "$id" "640x480+0+0"
stop_pindle "$folder"
no_complaints "$folder"
[ -f "$options_file" ] || fail_run "$folder" "no per-user gameoptions.xml"
volume="$(option soundFxVolume)"
awk -v v="$volume" 'BEGIN { exit !(v >= 0.45 && v <= 0.55) }' || fail_run "$folder" "soundFxVolume is $volume"
[ "$(option resolution)" = 640 ] || fail_run "$folder" "resolution is $(option resolution)"
[ "$(option resolutionY)" = 0 ] || fail_run "$folder" "resolutionY is $(option resolutionY)"
[ "$(option fullscreen)" = 0 ] || fail_run "$folder" "fullscreen is $(option fullscreen)"

# Run 2: the stored options hold at the next start; the effects play at the stored volume.
# sound_run <folder>: the run with the click sound on disk audio; prints the peak.
sound_run() {
  local folder="$1"
  game_copy "$game" "$folder"
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=out.raw SDL_DISKAUDIODELAY=0 \
    start_pindle "$folder" "${lines[@]}" "Game::ApplyGameOptions()" 'Audio::PlayEffect("data/sfx/menu_click.wav")'
  id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
  sleep 1.5
  geometry "$id" >"$folder/geometry.txt"
  stop_pindle "$folder"
  no_complaints "$folder"
  grep -qF "Using audiodriver: disk" "$folder/log.txt" || fail_run "$folder" "not on the disk audio driver"
  peak "$folder/out.raw"
}
folder="$work/stored"
stored_peak="$(sound_run "$folder")"
[ "$(cat "$folder/geometry.txt")" = "640x480+0+0" ] || fail_run "$folder" "window is $(cat "$folder/geometry.txt")"
stored_home="$HOME"
export HOME="$work/fresh_home" XDG_DATA_HOME="$work/fresh_home/data" XDG_DOCUMENTS_DIR="$work/fresh_home/docs"
mkdir -p "$HOME"
fresh_peak="$(sound_run "$work/fresh")"
export HOME="$stored_home" XDG_DATA_HOME="$stored_home/data" XDG_DOCUMENTS_DIR="$stored_home/docs"
echo "click sound peaks: $stored_peak at the stored volume, $fresh_peak at full volume"
[ "$fresh_peak" -gt 1000 ] || fail_run "$work/fresh" "the click sound did not play (peak $fresh_peak)"
awk -v s="$stored_peak" -v f="$fresh_peak" 'BEGIN { exit !(s >= 0.4 * f && s <= 0.6 * f) }' ||
  fail_run "$work/stored" "peak $stored_peak is not 0.4 to 0.6 of $fresh_peak"

# Run 3: the credits from the options box; Escape ends them.
export HOME="$work/credits_home" XDG_DATA_HOME="$work/credits_home/data" XDG_DOCUMENTS_DIR="$work/credits_home/docs"
mkdir -p "$HOME"
folder="$work/credits"
game_copy "$game" "$folder"
start_pindle "$folder" "${lines[@]}" "Game::OpenPopUp(popup_options)"
id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
wait_for_geometry "$folder" "$id" "1024x768+0+0"
shows "$folder" options shown "${box[@]}"
xdotool mousemove --sync 378 584 click 1
# The options box alone covers more than half of the slide's place: the slide is told by the
# strip left of the box, which it covers.
shows "$folder" slide_in differs "$folder/options.xwd" 100 100 170 568
shows "$folder" slide filled 100 100 824 568
xdotool key Escape
shows "$folder" ended gone 100 100 824 568
stop_pindle "$folder"
no_complaints "$folder"
echo "ok: $work"
