#!/usr/bin/env bash
# The options pop-up in a real X window (under scripts/xvfb_check.sh with a 1024 x 768
# screen), every run in one HOME: the game's executable in a copy of game/ runs the platform
# tasks (audio among them), the manager, Escape and Return bound to the manager, then
# "Game::ApplyGameOptions()" and "Game::OpenPopUp(popup_options)".
# Run 1 (fresh HOME, so full screen): both volume knobs, at their full end, are taken by the
# right half of the knob (6 pixels right of its middle, where a player grabs it as readily as
# anywhere) and dragged: the sound effects' to the middle of its slider (523, 207, 167, 34),
# the music's to a fifth of its slider (523, 244, 167, 34); the resolution knob to its left
# end, Fullscreen unticked, CLOSE clicked at (658, 583): the window becomes 640 x 480; after
# SIGTERM the per-user "gameoptions.xml" holds soundFxVolume 0.45 to 0.55, musicVolume 0.15
# to 0.25, resolution 640, resolutionY 0, fullscreen 0.
# Run 2, no pop-up: 640 x 480 at once. With SDL's disk audio driver, the click sound played
# after the apply peaks at 0.4 to 0.6 of the same run's peak in a fresh HOME.
# Run 3, in a fresh HOME (closing the box applies the stored options, and the stored 640 x 480
# would move the pop-ups' places): CREDITS at (378, 584) replaces the box by the credits'
# first slide, which fills the screen; Escape ends the show and the screen is cleared.
# Every run ends on SIGTERM with status 0 and no "<!> " line but the manager's (it runs
# without a sub-task).
# The window fills the screen from its top-left corner in every mode, so grabs are of the
# screen and pointer places are the screen's (full screen draws into a window of its own).
# Arguments: <work folder> <pindle executable> <game folder> <popup_grab>
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE game reader -- "$@"

private_home "$work/home"
options_file="$XDG_DATA_HOME/Pindle/data/dev/gameoptions.xml"
box=(276 110 475 529)

platform_lines audio gfx ui keyboard mouse
lines=("${platform[@]}" "starttask(pindle, Game)"
  'keyboard::Bind(escape, "Game::EscPressed()")' 'keyboard::Bind(return, "Game::EnterPressed()")')

# The grabs are of the screen, into the run's folder.
id=root
# no_complaints <folder>: the run's log holds no "<!> " line but the manager's.
no_complaints() { no_error_lines "$1" "<!> CPindleTaskManager - couldnt create new task called: "; }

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
window="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
wait_for_geometry "$folder" "$window" "1024x768+0+0"
shows opened shown "${box[@]}"
drag 696 224 606 224
drag 696 261 556 261
drag 689 298 520 298
# Fullscreen unticked; the box takes the clicks in their order, so CLOSE follows at once (the
# saved options show the tick taken).
xdotool mousemove --sync 513 407 click 1
shows changed shown "${box[@]}"
xdotool mousemove --sync 658 583 click 1
wait_for_geometry "$folder" "$window" "640x480+0+0"
stop_pindle "$folder"
no_complaints "$folder"
[ -f "$options_file" ] || fail_run "$folder" "no per-user gameoptions.xml"
volume="$(option soundFxVolume)"
awk -v v="$volume" 'BEGIN { exit !(v >= 0.45 && v <= 0.55) }' || fail_run "$folder" "soundFxVolume is $volume"
music="$(option musicVolume)"
awk -v v="$music" 'BEGIN { exit !(v >= 0.15 && v <= 0.25) }' || fail_run "$folder" "musicVolume is $music"
[ "$(option resolution)" = 640 ] || fail_run "$folder" "resolution is $(option resolution)"
[ "$(option resolutionY)" = 0 ] || fail_run "$folder" "resolutionY is $(option resolutionY)"
[ "$(option fullscreen)" = 0 ] || fail_run "$folder" "fullscreen is $(option fullscreen)"

# Run 2: the stored options hold at the next start; the effects play at the stored volume.
# sound_run <folder> [geometry]: the run with the click sound on disk audio (its window taking
# the geometry, when given); waits until the disk audio file holds the whole click: a sound,
# then 88,200 bytes of silence after it (a quarter of a second of 16-bit stereo at 44.1 kHz;
# the run plays nothing else, and the click lasts 70 ms). Prints the click's peak.
sound_run() {
  local folder="$1" raw="$1/out.raw" until size scanned=0 heard=0 silence=88200
  game_copy "$game" "$folder"
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=out.raw SDL_DISKAUDIODELAY=0 \
    start_pindle "$folder" "${lines[@]}" "Game::ApplyGameOptions()" 'Audio::PlayEffect("data/sfx/menu_click.wav")'
  window="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
  [ -z "${2:-}" ] || wait_for_geometry "$folder" "$window" "$2"
  until=$((SECONDS + PINDLE_WAIT))
  while :; do
    size="$(stat -c %s "$raw" 2>/dev/null || echo 0)"
    # Only the bytes written since the last look are read for the sound.
    if [ "$heard" -eq 0 ] && [ "$size" -gt "$scanned" ]; then
      if cmp -s -i "$scanned" -n $((size - scanned)) "$raw" /dev/zero; then scanned="$size"; else heard=1; fi
    fi
    [ "$heard" -eq 1 ] && [ "$size" -ge "$silence" ] &&
      tail -c "$silence" "$raw" | cmp -s -n "$silence" - /dev/zero && break
    kill -0 "$PINDLE_PID" 2>/dev/null || fail_run "$folder" "the program ended before the click was on disk"
    [ "$SECONDS" -lt "$until" ] ||
      fail_run "$folder" "out.raw does not hold the whole click within $PINDLE_WAIT s (sound heard: $heard, $size bytes)"
    sleep 0.1
  done
  stop_pindle "$folder"
  no_complaints "$folder"
  grep -qF "Using audiodriver: disk" "$folder/log.txt" || fail_run "$folder" "not on the disk audio driver"
  peak "$raw"
}
stored_peak="$(sound_run "$work/stored" "640x480+0+0")"
private_home "$work/fresh_home"
fresh_peak="$(sound_run "$work/fresh")"
use_home "$work/home"
echo "click sound peaks: $stored_peak at the stored volume, $fresh_peak at full volume"
[ "$fresh_peak" -gt 1000 ] || fail_run "$work/fresh" "the click sound did not play (peak $fresh_peak)"
awk -v s="$stored_peak" -v f="$fresh_peak" 'BEGIN { exit !(s >= 0.4 * f && s <= 0.6 * f) }' ||
  fail_run "$work/stored" "peak $stored_peak is not 0.4 to 0.6 of $fresh_peak"

# Run 3: the credits from the options box; Escape ends them.
private_home "$work/credits_home"
folder="$work/credits"
game_copy "$game" "$folder"
# The shipped show ends by itself after 12 s, counted from the show's start, which a loaded
# machine spends on loading the slides and on the check's grabs: in this copy its slides stay
# ten minutes each, so that Escape, not the slides' time, ends it.
sed -i 's/wait_time="[0-9]*"/wait_time="600000"/' "$folder/data/gfx/credits.xml"
grep -q 'wait_time="600000"' "$folder/data/gfx/credits.xml" || fail_run "$folder" "credits.xml has no wait_time to lengthen"
start_pindle "$folder" "${lines[@]}" "Game::OpenPopUp(popup_options)"
window="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
wait_for_geometry "$folder" "$window" "1024x768+0+0"
shows options shown "${box[@]}"
xdotool mousemove --sync 378 584 click 1
# The options box alone covers more than half of the slide's place: the slide is told by the
# strip left of the box, which it covers.
shows slide_in differs "$folder/options.xwd" 100 100 170 568
shows slide filled 100 100 824 568
xdotool key Escape
shows ended gone 100 100 824 568
stop_pindle "$folder"
no_complaints "$folder"
echo "ok: $work"
