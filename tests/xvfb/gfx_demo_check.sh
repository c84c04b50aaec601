#!/usr/bin/env bash
# The graphics demo in a real X window (under scripts/xvfb_check.sh): the game's executable
# runs the lines of game/gfxtest.txt in a folder holding the developer data; a grab of its
# window after a second must show the gradient and the turning sprite about its pivot only
# (gfx_demo_grab). SIGTERM ends it with status 0, and the log holds no error or warning
# line but the screen surface's one "not implemented" about the gradient.
# Arguments: <work folder> <pindle executable> <game folder> <gfx_demo_grab executable>
set -euo pipefail
work="$1"
PINDLE="$2"
game="$3"
analyser="$4"
source "$(dirname "$0")/pindle_run.sh"

folder="$work/demo"
mkdir -p "$folder/data/dev"
cp "$game"/data/dev/rotation_tester.* "$folder/data/dev/"
mapfile -t lines < <(grep -v '^//' "$game/gfxtest.txt" | grep -v '^[[:space:]]*$')
start_pindle "$folder" "${lines[@]}"
id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
sleep 1
xwd -silent -id "$id" -out "$folder/grab.xwd" || fail_run "$folder" "xwd could not grab the window"
"$analyser" "$folder/grab.xwd" || fail_run "$folder" "the grab does not show the demo"
stop_pindle "$folder"

[ "$(log_count "$folder" "GfxShutDown complete")" -eq 1 ] || fail_run "$folder" "the graphics task did not shut down"
# (The marker line of the check's own last script line aside.)
complaints="$(grep -E '^(<!>|\(!\)) |\[ERROR\]|\[WARNING\]' "$folder/log.txt" | grep -vF 'script_done' || true)"
[ "$complaints" = "<!> CPixelScreenD3D::PutPixel() : not implemented!" ] ||
  fail_run "$folder" "unexpected log lines: $complaints"
echo "ok: $folder"
