#!/usr/bin/env bash
# Every island of the world map, in a real X window (under scripts/xvfb_check.sh): the game's
# executable in a fresh copy of game/ on fresh HOME and XDG folders whose per-user game options
# play offline, and whose player's level list has every shipped level completed with every star
# its level file holds (so every island is open), the tutorial last played; the platform tasks
# and 'starttask(pindle, Game, "Game", "?open_map?")'.
#   - the map's dump "temp/map_camerastuff.txt" appears and a grab shows island 1: the face of
#     every level box of the island where the camera, centred on the tutorial, shows it (but
#     the tutorial's, under the ball);
#   - then for islands 2, 3 and 4 in turn: a click on the landing point of the island shown
#     opens the sea view (the grab changes and comes to rest), a click on the next island's
#     picture sails there, and a grab shows that island: the face of every one of its level
#     boxes where the camera shows them, on the landing point or at the centre of the island's
#     rectangle;
#   - on every island, with the pointer on the box of the island's first level, that level's
#     card comes to rest where it leaves every other level box of the island as it was;
#   - on every sea view the route from the island left to the next one is drawn, dotted in the
#     routes' blue, about its middle;
#   - SIGTERM ends the run with status 0, and log.txt holds no "<!> " line.
# Screen points come from the data files (the map data's level positions, the island and sea
# camera files, the island records and their sprites). The grabs are kept as PNGs in the grabs
# folder, to look at, with the run's log.txt.
# Arguments: <work folder> <pindle executable> <game folder> <grab_reader> <grabs folder>
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE game reader grabs -- "$@"

private_home "$work/home"
player_game_options
folder="$work/run"
game_copy "$game" "$folder"
mkdir "$folder/temp"
dump="$folder/temp/map_camerastuff.txt"
trap 'keep_grabs "$grabs"' EXIT

# The shipped list with every level completed and every star of it won, the tutorial last
# played.
tutorial="data/levels/tutorial_draw_a_box.xml"
{
  sed -e 's/completed="0"/completed="1"/' -e '/<\/LevelList>/d' "$game/data/level_list.xml"
  echo "  <LastPlayedLevel>$tutorial</LastPlayedLevel>"
  echo "  <StarManager>"
  for file in $(sed -n 's/.*filename="\([^"]*\)".*/\1/p' "$game/data/level_list.xml"); do
    stars="$(grep -c '<Collectable ' "$game/$file")"
    for s in $(seq 0 $((stars - 1))); do echo "    <StarData id=\"${file}_s$s\" value=\"1\" />"; done
  done
  echo "  </StarManager>"
  echo "</LevelList>"
} >"$USER_DATA/player_level_list.xml"

# --- Screen points from the data files -------------------------------------------------------

entries="$(map_entries "$game")"
i_tutorial="$(awk -v f="$tutorial" '$5 == f { print NR - 1; exit }' <<<"$entries")"
landing_of() { awk -v n="$1" '$1 == n && $2 == 1 { print NR - 1; exit }' <<<"$entries"; }
[ -n "$i_tutorial" ] || { echo "FAIL: the map data has no tutorial" >&2; exit 1; }
entry() { sed -n "$(($1 + 1))p" <<<"$entries"; }
camera() { map_camera "$game" "$1"; }

# on_island <entry> <island> <camera entry|centre>: the window point of a level entry while
# the island's camera is centred on the other entry or stands at the centre of its rectangle.
on_island() {
  map_to_window "$(entry "$1")" "$(camera "$2")" "$([ "$3" = centre ] || entry "$3")"
}

# sea_island <id>: "x y" of the middle of the island's picture in the sea view (its sprite's
# rectangle, stretched by 3.4188035, seen through the sea camera at the centre of its rectangle).
sea_island() {
  local image rect
  image="$(awk -v id="$1" '/<IslandEntry/ { on = index($0, "island_id=\"" id "\"") > 0 }
    on && /<ImageFile>/ { f = $0; sub(/.*<ImageFile>/, "", f); sub(/<\/ImageFile>.*/, "", f); print f; exit }' \
    "$game/data/map/island_data.xml")"
  rect="$(sed -n 's/.*<ImageRect x="\([-0-9]*\)" y="\([-0-9]*\)" w="\([0-9]*\)" h="\([0-9]*\)".*/\1 \2 \3 \4/p' "$game/$image" | head -n1)"
  awk -v r="$rect" -v cam="$(camera 0)" 'BEGIN {
    split(r, p, " "); split(cam, k, " "); m = 3.4188035
    cx = (k[1] + k[3]) / 2; cy = (k[2] + k[4]) / 2; s = k[5]
    printf "%d %d\n", (p[1] - 512) * s + cx + int(p[3] * m) * s / 2, (p[2] - 384) * s + cy + int(p[4] * m) * s / 2 }'
}

# --- What the grabs show -----------------------------------------------------------------------

box_face=f6f0e2
# island_shown <grab> <island> <camera entry|centre> [entry under the ball]: every level box
# of the island shows its face (a fifth of a 36 x 36 square about its point) where the camera
# puts it; each box must stand inside the window.
island_shown() {
  local i x y shown=0
  for i in $(awk -v n="$2" '$1 == n && $2 == 0 { print NR - 1 }' <<<"$entries"); do
    [ "$i" = "${4:-}" ] && continue
    read -r x y <<<"$(on_island "$i" "$2" "$3")"
    [ "$x" -ge 18 ] && [ "$x" -le 1006 ] && [ "$y" -ge 18 ] && [ "$y" -le 750 ] || { echo "box $i off the window at ($x, $y)"; return 1; }
    "$reader" near "$1" $((x - 18)) $((y - 18)) 36 36 "$box_face" 16 20 || { echo "no box $i at ($x, $y)"; return 1; }
    shown=$((shown + 1))
  done
  echo "island $2: $shown boxes shown (camera at $3)"
}
island_entered() { island_shown "$1" "$2" "$(landing_of "$2")" || island_shown "$1" "$2" centre; }
click() { xdotool mousemove --sync "$1" "$2" sleep 0.2 click 1; }

# first_level <island>: the entry of the island's first level.
first_level() { awk -v n="$1" '$1 == n && $2 == 0 { print NR - 1; exit }' <<<"$entries"; }

# card_clear <island> <camera entry|centre>: with the pointer on the box of the island's first
# level, its card flies in and comes to rest; the grab "card_<island>" then shows every other
# level box of the island as the grab before the hover did (the landing point, which wobbles,
# aside).
card_clear() {
  local n="$1" view="$2" k x y i
  k="$(first_level "$n")"
  read -r x y <<<"$(on_island "$k" "$n" "$view")"
  settle "before_card_$n" 30 $((x - 60)) $((y - 60)) 120 120
  xdotool mousemove --sync "$x" "$y"
  grab_until "card_$n" 30 differs "before_card_$n" @ 0 0 1024 768 2 >/dev/null
  settle_by "card_$n" 30 same @before @ 0 0 1024 768 1
  for i in $(awk -v n="$n" '$1 == n && $2 == 0 { print NR - 1 }' <<<"$entries"); do
    [ "$i" = "$k" ] && continue
    read -r x y <<<"$(on_island "$i" "$n" "$view")"
    "$reader" same "$folder/before_card_$n.xwd" "$folder/card_$n.xwd" $((x - 29)) $((y - 29)) 58 58 5 >/dev/null ||
      fail_run "$folder" "the card of entry $k on island $n covers the box of entry $i at ($x, $y)"
  done
  echo "island $n: the card of entry $k leaves every other box clear"
  rest
}

# route_drawn <grab> <a> <b>: the sea view's route between islands a and b shows its dots about
# its middle point (the middle of its stored points, seen through the sea camera).
route_blue=285a8c
route_drawn() {
  local mid x y
  mid="$(awk -v a="$2" -v b="$3" '
    /<SeaRoute / { on = (index($0, "island1=\"" a "\"") && index($0, "island2=\"" b "\"")) ||
                        (index($0, "island1=\"" b "\"") && index($0, "island2=\"" a "\"")) }
    on && /<DrawData>[-0-9]/ { p = $0; sub(/.*<DrawData>/, "", p); sub(/<\/DrawData>.*/, "", p)
      n = split(p, q, ";"); split(q[int((n - 1) / 2) + 1], c, ","); print "0 0 " c[1] " " c[2] " -"; exit }' \
    "$game/data/map/sea_routes.xml")"
  [ -n "$mid" ] || { echo "no route between $2 and $3"; return 1; }
  read -r x y <<<"$(map_to_window "$mid" "$(camera 0)")"
  "$reader" near "$1" $((x - 14)) $((y - 14)) 28 28 "$route_blue" 40 3 || { echo "no route at ($x, $y)"; return 1; }
}
# rest: the pointer where no view has a box or an island, outside the scrolling edge bands.
rest() { xdotool mousemove --sync 930 420; }

# --- The run -------------------------------------------------------------------------------------

platform_lines shipped
start_pindle "$folder" "${platform[@]}" 'starttask(pindle, Game, "Game", "?open_map?")'
id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
wait_for_geometry "$folder" "$id" "1024x768+0+0"
rest
start=$SECONDS
wait_for_file "$folder" "$dump"
grep -q "^island: 1$" "$dump" || fail_run "$folder" "the dump names no island 1: $(cat "$dump")"

# wait_shown <name> <test>: grabs until "<test> <grab>" succeeds (90 s at most).
wait_shown() {
  local name="$1" until=$((SECONDS + 90))
  shift
  while :; do
    grab "$name"
    "$@" "$folder/$name.xwd" >"$folder/$name.txt" 2>&1 && { cat "$folder/$name.txt"; return 0; }
    [ "$SECONDS" -lt "$until" ] || { cat "$folder/$name.txt" >&2; fail_run "$folder" "the grab $name does not show the island"; }
    kill -0 "$PINDLE_PID" 2>/dev/null || fail_run "$folder" "the program ended before the grab $name"
    sleep 0.25
  done
}
island_at_tutorial() { island_shown "$1" 1 "$i_tutorial" "$i_tutorial"; }
wait_shown island_1 island_at_tutorial
view="$i_tutorial"
echo "island 1 after $((SECONDS - start)) s"
card_clear 1 "$view"

for n in 2 3 4; do
  # The landing point of the island shown: the ball rolls there and the sea view opens.
  read -r x y <<<"$(on_island "$(landing_of $((n - 1)))" $((n - 1)) "$view")"
  click "$x" "$y"
  rest
  grab_until "sea_$n" 60 differs "island_$((n - 1))" @ 0 0 1024 768 30
  settle "sea_$n" 60 0 0 1024 768
  route_drawn "$folder/sea_$n.xwd" $((n - 1)) "$n" || fail_run "$folder" "the sea view draws no route from $((n - 1)) to $n"
  # The next island: the boat sails there and the island view shows it.
  read -r x y <<<"$(sea_island "$n")"
  click "$x" "$y"
  rest
  entered_n() { island_entered "$1" "$n"; }
  wait_shown "island_$n" entered_n
  view="$(landing_of "$n")"
  island_shown "$folder/island_$n.xwd" "$n" "$view" >/dev/null || view=centre
  echo "island $n after $((SECONDS - start)) s (camera at $view)"
  card_clear "$n" "$view"
done

stop_pindle "$folder"
no_error_lines "$folder"
echo "ok: $work in $((SECONDS - start)) s (grabs in $grabs)"
