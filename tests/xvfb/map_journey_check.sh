#!/usr/bin/env bash
# A player's way from the main menu over the world map into a level and back, in a real X
# window (under scripts/xvfb_check.sh with a 1024 x 768 screen): the game's executable in a
# copy of game/ with a "temp/" folder, on its shipped start-up script "autoexec.txt", in an
# empty HOME whose per-user options play windowed and offline without the welcome screen and
# updates (the shipped defaults record every solution), and whose level list has the tutorial
# completed with its star.
#   - Escape skips the logo; CONTINUE (522, 379) opens the map at the tutorial: the camera
#     dump "temp/map_camerastuff.txt" is written; island 1 shows its boxes where the island's
#     camera file puts them (the tutorial's view offset, clamped into the file's rectangle),
#     and the star counter "x 1" at the top left;
#   - the pointer over level 2 shows its preview (its thumbnail) and its name (top middle);
#   - the pointer held at the edge whose way the camera rectangle allows least until the
#     camera stops: the island has moved by as much as the rectangle allows;
#   - a click at level 2's new place loads it; its stored stroke drawn with xdotool solves it;
#   - the map opens again at level 2: the player's list has it completed with both stars, the
#     counter's text has changed and level 3 shows the box of a playable level;
#   - a click on level 2 logs "Solutions for << data/levels/down_the_ramp.xml" and
#     "  Single Object: 1" and slides the solutions pop-up in; SOLUTIONS lists one row;
#   - SIGTERM ends the run with status 0, and log.txt holds no "<!> " line.
# Every grab is kept as a PNG in the grabs folder, to look at.
# Arguments: <work folder> <pindle executable> <game folder> <grab_reader> <stroke file>
#            <grabs folder>
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE game reader stroke grabs -- "$@"

private_home "$work/home"
player_game_options
tutorial="data/levels/tutorial_draw_a_box.xml"
ramp="data/levels/down_the_ramp.xml"
list="$USER_DATA/player_level_list.xml"
sed -e "s#completed=\"0\" filename=\"$tutorial\"#completed=\"1\" filename=\"$tutorial\"#" \
  -e "s#</LevelList>#  <StarManager><StarData id=\"${tutorial}_s0\" value=\"1\" /></StarManager>\n</LevelList>#" \
  "$game/data/level_list.xml" >"$list"
grep -qF "completed=\"1\" filename=\"$tutorial\"" "$list" || { echo "FAIL: no tutorial in $list" >&2; exit 1; }

folder="$work/run"
game_copy "$game" "$folder"
mkdir "$folder/temp"
dump="$folder/temp/map_camerastuff.txt"
trap 'keep_grabs "$grabs"' EXIT

# The map's places, from its data files. entry <level file>: the level's map entry.
entries="$(map_entries "$folder")"
entry() { awk -v f="$1" '$5 == f { print; exit }' <<<"$entries"; }
at_tutorial="$(entry "$tutorial")"
at_ramp="$(entry "$ramp")"
at_gap="$(entry data/levels/mind_the_gap.xml)"
read -r island _ tx ty _ <<<"$at_tutorial"
camera="$(map_camera "$folder" "$island")"
read -r lowx lowy highx highy scale _ <<<"$camera"
[ "$scale" = 1 ] || { echo "FAIL: the camera of island $island has scale $scale" >&2; exit 1; }
# The view offset that centres a level, (1024 - x, 768 - y), clamped into the rectangle.
clamp() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { print int(v < lo ? lo : v > hi ? hi : v) }'; }
ox="$(clamp $((1024 - tx)) "$lowx" "$highx")"
oy="$(clamp $((768 - ty)) "$lowy" "$highy")"
read -r t_x t_y <<<"$(map_to_window "$at_tutorial" "$camera" "$at_tutorial")"
read -r r_x r_y <<<"$(map_to_window "$at_ramp" "$camera" "$at_tutorial")"
read -r m_x m_y <<<"$(map_to_window "$at_gap" "$camera" "$at_tutorial")"
echo "island $island: offset ($ox, $oy); tutorial ($t_x, $t_y), level 2 ($r_x, $r_y), level 3 ($m_x, $m_y)"

# The edge to hold: of the four ways the rectangle lets the view go, the shortest (the
# pointer in the left band raises the offset x, in the right band lowers it; likewise top
# and bottom for y); where the pointer stands, and the island's move (dx, dy).
best=""
for way in "left $(clamp "$highx" 0 99999) 0 384 x" "right $lowx 1023 384 x" "top $highy 512 0 y" "bottom $lowy 512 767 y"; do
  read -r name bound px py axis <<<"$way"
  from=$([ "$axis" = x ] && echo "$ox" || echo "$oy")
  travel=$(awk -v a="$bound" -v b="$from" 'BEGIN { d = int(a - b); print d < 0 ? -d : d }')
  [ "$travel" -gt 0 ] || continue
  if [ -z "$best" ] || [ "$travel" -lt "$best_travel" ]; then
    best="$name" best_travel="$travel" edge_x="$px" edge_y="$py"
    shift_x=0 shift_y=0
    if [ "$axis" = x ]; then shift_x=$(awk -v a="$bound" -v b="$ox" 'BEGIN { print int(a - b) }')
    else shift_y=$(awk -v a="$bound" -v b="$oy" 'BEGIN { print int(a - b) }'); fi
  fi
done
[ -n "$best" ] || { echo "FAIL: the camera of island $island lets the view go nowhere" >&2; exit 1; }
echo "the $best edge moves the island by ($shift_x, $shift_y)"

move() { xdotool mousemove --sync --window "$id" "$1" "$2"; }
# about <x> <y> <w> <h>: the box of <w> x <h> about the point, moved into the window.
about() {
  awk -v x="$1" -v y="$2" -v w="$3" -v h="$4" 'function fit(v, s, n) { v -= int(s / 2); return v < 0 ? 0 : v + s > n ? n - s : v }
    BEGIN { print fit(x, w, 1024), fit(y, h, 768), w, h }'
}
# box_shown <name> <x> <y>: a level box's paper at the point (about its 58 x 58, where the
# ball may stand on it).
box_shown() { grab_until "$1" 30 near @ $(about "$2" "$3" 54 54) f3eee2 24 15; }

start_game "$folder"
id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
wait_for_geometry "$folder" "$id" "1024x768+0+0"
start=$SECONDS

# The logo is paper all over; Escape ends it, and the main menu shows its CONTINUE.
grab_until logo 30 near @ 40 40 944 240 f6f0e2 4 95
xdotool key Escape
grab_until title 30 near @ 266 485 9 30 f4c840 30 80
move 522 379
grab_until over_continue 20 differs title @ 482 339 80 80 3
xdotool mousedown 1 mouseup 1

# The map at the tutorial: the camera dump, the island's boxes, the counter "x 1".
until=$((SECONDS + 60))
until [ -s "$dump" ]; do
  [ "$SECONDS" -lt "$until" ] || fail_run "$folder" "no camera dump after CONTINUE"
  sleep 0.1
done
grep -q "^island: $island\$" "$dump" || fail_run "$folder" "the dump has no island $island"
move 880 640
box_shown map_tutorial "$t_x" "$t_y"
box_shown map_ramp "$r_x" "$r_y"
box_shown map "$m_x" "$m_y"
# The island at rest about the tutorial (the bobbing arrows stand outside this box).
read -r bx by bw bh <<<"$(about "$t_x" "$t_y" 160 110)"
settle map 30 "$bx" "$by" "$bw" "$bh"
# The counter's green "x 1" beside its star at the top left.
grab_until counter 20 near @ 50 10 50 30 146923 60 3
echo "the map showed $((SECONDS - start)) s after the start"

# Level 2's preview and name while the pointer is on its box.
move "$r_x" "$r_y"
grab_until preview 20 differs map @ $(about "$r_x" "$r_y" 440 400) 10
grab_until name 20 differs map @ 412 4 200 30 5

# The edge: held until the island stands where the rectangle stops it (and the pointer back
# in the middle, it stays there).
move "$edge_x" "$edge_y"
grab_until edge 60 moved map @ "$shift_x" "$shift_y" "$bx" "$by" "$bw" "$bh" 10
r_x=$((r_x + shift_x)) r_y=$((r_y + shift_y))
move 512 384
grab_until held 20 moved map @ "$shift_x" "$shift_y" "$bx" "$by" "$bw" "$bh" 10
echo "the island moved by ($shift_x, $shift_y): level 2 at ($r_x, $r_y), $((SECONDS - start)) s"

# A click at level 2's new place: the ball rolls there, the map fades and the level loads.
move "$r_x" "$r_y"
grab_until over_ramp 20 differs held @ $(about "$r_x" "$r_y" 440 400) 10
plays="$(log_count "$folder" "$level_plays")"
xdotool mousedown 1 mouseup 1
wait_for_log "$folder" "(d) Loaded level: $ramp" 60
rm -f "$dump"

# The stored stroke, drawn as a hand draws it once the level has come out of black.
mapfile -t points < <(stroke_points "$stroke")
[ "${#points[@]}" -gt 10 ] || fail_run "$folder" "no stroke in $stroke"
move 880 640
grab_until level 30 notnear @ 0 0 1024 768 000000 40 50
read -r sx sy sw sh <<<"$(about "${points[0]% *}" "${points[0]#* }" 160 160)"
settle level 30 "$sx" "$sy" "$sw" "$sh"
read -r x y <<<"${points[0]}"
move "$x" "$y"
xdotool mousedown 1
# The moves once the level plays (a press let go before its first step draws nothing).
level_playing "$plays" 60
moves=()
for p in "${points[@]:1}"; do
  read -r x y <<<"$p"
  moves+=(mousemove --sync "$x" "$y")
done
xdotool "${moves[@]}"
grab_until ink 20 differs level @ "$sx" "$sy" "$sw" "$sh" 2
xdotool mouseup 1
move 880 640

# Back on the map at level 2, with its progress.
until=$((SECONDS + 90))
until [ -s "$dump" ]; do
  [ "$SECONDS" -lt "$until" ] || fail_run "$folder" "the map did not open again after the level"
  kill -0 "$PINDLE_PID" 2>/dev/null || fail_run "$folder" "the program ended in the level"
  sleep 0.1
done
echo "the map came back $((SECONDS - start)) s after the start"
grep -qF "completed=\"1\" filename=\"$ramp\"" "$list" || fail_run "$folder" "level 2 not completed: $(cat "$list")"
for s in 0 1; do
  grep -qF "${ramp}_s$s\" value=\"1\"" "$list" || fail_run "$folder" "no star $s of level 2: $(cat "$list")"
done
# The map opens centred on level 2: level 3 beside it, where level 2's playable box stood
# (the same picture) before.
read -r r2_x r2_y <<<"$(map_to_window "$at_ramp" "$camera" "$at_ramp")"
read -r m2_x m2_y <<<"$(map_to_window "$at_gap" "$camera" "$at_ramp")"
read -r bx by bw bh <<<"$(about $((r_x - shift_x)) $((r_y - shift_y)) 50 50)"
# Level 2's box, completed, once the big star has flown off it.
read -r cx cy cw ch <<<"$(about "$r2_x" "$r2_y" 160 110)"
settle back 60 "$cx" "$cy" "$cw" "$ch"
box_shown back "$r2_x" "$r2_y"
grab_until playable 30 moved map @ $((m2_x - r_x + shift_x)) $((m2_y - r_y + shift_y)) "$bx" "$by" 50 50 10
settle counted 30 0 0 200 60
"$reader" differs "$folder/map.xwd" "$folder/counted.xwd" 72 12 30 28 5 ||
  fail_run "$folder" "the star counter's text did not change"

# A click on level 2: its solutions, logged, and the pop-up sliding in.
solutions="$(log_count "$folder" "Solutions for << $ramp")"
move "$r2_x" "$r2_y"
grab_until over_back 20 differs counted @ $(about "$r2_x" "$r2_y" 440 400) 10
xdotool mousedown 1 mouseup 1
more_log "Solutions for << $ramp" "$solutions"
grep -A1 -F "Solutions for << $ramp" "$folder/log.txt" | tail -n1 | sed 's/^([^)]*) //' | grep -qx "  Single Object: 1" ||
  fail_run "$folder" "no \"  Single Object: 1\" after the solutions line"
move 880 640
grab_until popup 30 differs counted @ 300 60 420 560 50
settle popup 30 300 60 420 560
move 517 95
grab_until over_tab 20 differs popup @ 477 55 80 80 3
xdotool mousedown 1 mouseup 1
move 880 640
grab_until table 20 differs popup @ 330 200 360 330 5
settle table 20 330 200 360 330
# One row: text in the first row, none in the second and third (they look alike).
# The rows are 20 px apart from y 200.
"$reader" moved "$folder/table.xwd" "$folder/table.xwd" 0 20 330 222 360 16 1 ||
  fail_run "$folder" "the table has a second row"
"$reader" moved "$folder/table.xwd" "$folder/table.xwd" 0 20 330 202 360 16 1 &&
  fail_run "$folder" "the table has no first row"

stop_pindle "$folder"
no_error_lines "$folder"
echo "ok: $work in $((SECONDS - start)) s (grabs in $grabs)"
