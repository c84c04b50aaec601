#!/usr/bin/env bash
# The map task in a real X window (under scripts/xvfb_check.sh): the game's executable in a
# fresh copy of game/ with 'starttask(map, M)', the arrow keys bound on press and release to
# M::CameraButtonDown / M::CameraButtonUp and the d key to "M::DumpCameraData()":
#   - with the pointer in the middle of the window (the map's mouse camera stands still),
#     Left or Right held (whichever way the camera's rectangle lets it go: the map pulls the
#     camera back inside it every frame) moves the dumped view offset x by 30 or more; the
#     key is held for a second and then until enough frames have come on a loaded machine;
#     a released key stops the camera;
#   - SIGTERM ends the run with status 0, and log.txt holds no "<!> " line.
# The grabs before and after are kept as PNGs in the grabs folder, to look at.
# Arguments: <work folder> <pindle executable> <game folder> <grab_reader> <grabs folder>
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE game reader grabs -- "$@"

private_home "$work/home"

folder="$work/map_task"
game_copy "$game" "$folder"

trap 'keep_grabs "$grabs"' EXIT

platform_lines audio keyboard mouse gfx ui
binds=()
for key in left right up down; do
  binds+=("keyboard::BindOnDown($key, \"M::CameraButtonDown(camera_$key)\")"
    "keyboard::BindOnUp($key, \"M::CameraButtonUp(camera_$key)\")")
done
binds+=('keyboard::Bind(d, "M::DumpCameraData()")')
start_pindle "$folder" "${platform[@]}" "starttask(map, M)" "${binds[@]}"
id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
wait_for_geometry "$folder" "$id" "1024x768+0+0"
xdotool mousemove --sync --window "$id" 512 384

# dump: presses d and prints the view offset x of the new "Camera dump" line.
dump() {
  local before
  before="$(log_count "$folder" "Camera dump: ")"
  xdotool key d
  more_log "Camera dump: " "$before"
  grep -F "Camera dump: " "$folder/log.txt" | tail -n1 | sed 's/.*Camera dump: \([-0-9.e+]*\),.*/\1/'
}

# at_rest: dumps until two dumps half a second apart agree; prints the offset x.
at_rest() {
  local last now until=$((SECONDS + PINDLE_WAIT))
  last="$(dump)"
  while :; do
    sleep 0.5
    now="$(dump)"
    [ "$now" = "$last" ] && break
    [ "$SECONDS" -lt "$until" ] || fail_run "$folder" "the camera does not come to rest within $PINDLE_WAIT s"
    last="$now"
  done
  echo "$now"
}

# The camera glides to the island first.
now="$(at_rest)"
grep -F "Position dump: " "$folder/log.txt" >/dev/null || fail_run "$folder" "no position dump"
grab rest
echo "at rest: offset x $now (${SECONDS}s)"

# moved <from> <to> <sign>: true when the offset moved by 30 or more in that direction.
moved() { awk -v a="$1" -v b="$2" -v s="$3" 'BEGIN { exit !((b - a) * s >= 30) }'; }
moved3() { awk -v a="$1" -v b="$2" -v s="$3" 'BEGIN { exit !((b - a) * s >= 3) }'; }

# hold <key> <sign>: the key held for a second and then, as frames come slowly on a loaded
# machine, until the offset x has moved by 30 in the key's direction (at most PINDLE_WAIT s
# more); a key that has moved the camera by less than 3 after the first second is held back
# by the camera's rectangle (the map pulls the camera back inside it every frame) and let go.
# Prints the offset x once the camera rests after the release.
hold() {
  local from="$2" x until=$((SECONDS + PINDLE_WAIT))
  xdotool keydown "$1"
  sleep 1
  while [ "$SECONDS" -lt "$until" ]; do
    x="$(dump)"
    moved "$from" "$x" "$3" && break
    moved3 "$from" "$x" "$3" || break
    sleep 0.5
  done
  xdotool keyup "$1"
  at_rest
}

start_x="$now"
after="$(hold Left "$start_x" 1)"
echo "Left held: offset x $start_x -> $after (${SECONDS}s)"
way=Left
if ! moved "$start_x" "$after" 1; then
  start_x="$after"
  after="$(hold Right "$start_x" -1)"
  echo "Right held: offset x $start_x -> $after (${SECONDS}s)"
  way=Right
  moved "$start_x" "$after" -1 || fail_run "$folder" "neither Left nor Right moved the camera by 30"
fi
grab "moved_$way"

# Released: the camera stays where the key left it.
sleep 0.5
still="$(dump)"
[ "$still" = "$after" ] || fail_run "$folder" "the camera went on after the release ($after -> $still)"

stop_pindle "$folder"
no_error_lines "$folder"
echo "ok: $folder"
