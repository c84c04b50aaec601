#!/usr/bin/env bash
# Level play on the world map, in a real X window (under scripts/xvfb_check.sh): the game's
# executable in a fresh copy of game/ with a "temp/" folder, on fresh HOME and XDG folders whose
# per-user game options play offline without updates, and whose player's level list has the
# tutorial completed, its star won and last played; the platform tasks, Return bound to
# "Game::EnterPressed()", and 'starttask(pindle, Game, "Game", "?open_map?")'.
#   - the map's dump "temp/map_camerastuff.txt" appears; a grab shows island 1 (the face of
#     every level box of the island where the camera, centred on the tutorial, shows it), then
#     one shows the map hint page (the rectangle of "data/tutorials/map_hint_stars.xml");
#   - a left drag off the boxes draws: the grab after it differs from the one before in the
#     stroke's rectangle;
#   - a click on the island's landing point: the ball rolls there and the sea view opens, with
#     the star locks on islands 2, 3 and 4 and none on island 1 (at the locks' anchors seen
#     through the sea camera);
#   - a click on island 2 opens the message box (at its place, "message_box"), Return
#     closes it;
#   - a click on island 1: the boat sails back, and the island view shows island 1 again (the
#     camera on the landing point, or at the centre of the island's rectangle);
#   - a click on level 2's box: "(d) Loaded level: data/levels/down_the_ramp.xml"; once it plays
#     ("(d) Level play: appearing -> playing") its stored stroke drawn, within 120 s the
#     player's list has the level completed and its stars "_s0" and "_s1"; the map is back: a
#     new dump, and a grab shows island 1 at the level;
#   - SIGTERM ends the run with status 0; "island01_drawing.xml" and "map_colors.xml" are in
#     the user data's "data/map/", the copy's data/ is the shipped one unchanged, and log.txt
#     holds no "<!> " line.
# Screen points come from the data files: the map data's level positions, the island and sea
# camera files, the island records and their sprites. Every grab is kept as a PNG in the grabs
# folder, to look at, with the run's log.txt.
# Arguments: <work folder> <pindle executable> <game folder> <grab_reader> <stroke file>
#            <grabs folder>
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE game reader stroke grabs -- "$@"

# This check's own grab helpers (the shared ones take other arguments): grabs into "$shots"
# with the test named first. The caller sets id (the window), shots (a folder for the XWD
# files), reader (the grab_reader tool) and folder (the run's folder, for fail_run).
# grab <name>: the window now, as <shots>/<name>.xwd.
grab() {
  grab_window "$id" "$shots/$1.xwd" || fail_run "$folder" "xwd could not grab the window for $1"
}

# grab_until <name> <seconds> <test> [arguments...]: grabs again and again until
# "<test> <grab file> [arguments...]" succeeds, for the seconds given (at least PINDLE_WAIT);
# what the test printed is kept as <shots>/<name>.txt and shown.
grab_until() {
  local name="$1" seconds="$2" test="$3"
  [ "$seconds" -ge "$PINDLE_WAIT" ] || seconds="$PINDLE_WAIT"
  local until=$((SECONDS + seconds))
  shift 3
  while :; do
    grab "$name"
    if "$test" "$shots/$name.xwd" "$@" >"$shots/$name.txt" 2>&1; then
      cat "$shots/$name.txt"
      return 0
    fi
    kill -0 "$PINDLE_PID" 2>/dev/null || fail_run "$folder" "the program ended while waiting for the grab $name"
    [ "$SECONDS" -lt "$until" ] || { cat "$shots/$name.txt" >&2; fail_run "$folder" "the grab $name does not show it within $seconds s ($test $*)"; }
    sleep 0.25
  done
}

# still <name> <x y w h> [percent]: grabs until two grabs half a second apart agree in the
# rectangle, but for the percent given (1 unless given): a box that slides in takes keys only
# once it stands. The last grab is <shots>/<name>.xwd.
still() {
  local name="$1" until=$((SECONDS + PINDLE_WAIT))
  while :; do
    sleep 0.5
    grab "${name}_still"
    same_as "$shots/${name}_still.xwd" "$name" "$2" "${3:-1}" >/dev/null && break
    [ "$SECONDS" -lt "$until" ] || fail_run "$folder" "the grab $name does not come to rest within $PINDLE_WAIT s in ($2)"
    mv "$shots/${name}_still.xwd" "$shots/$name.xwd"
  done
  mv "$shots/${name}_still.xwd" "$shots/$name.xwd"
}

# keep_grabs <grabs folder>: every grab of <shots> as a PNG in the grabs folder, with the run's
# log (for an EXIT trap: the grabs are kept whether the check passed or not).
keep_grabs() {
  local xwd
  for xwd in "$shots"/*.xwd; do
    [ -f "$xwd" ] && "$reader" png "$xwd" "$1/$(basename "${xwd%.xwd}").png" >/dev/null
  done
  cp "$folder/log.txt" "$1/log.txt" 2>/dev/null
  return 0
}

private_home "$work/home"
folder="$work/run"
shots="$work/shots"
rm -rf "$shots"
mkdir -p "$shots"
game_copy "$game" "$folder"
mkdir "$folder/temp"
dump="$folder/temp/map_camerastuff.txt"
trap 'keep_grabs "$grabs"' EXIT

tutorial="data/levels/tutorial_draw_a_box.xml"
ramp="data/levels/down_the_ramp.xml"
list="$USER_DATA/player_level_list.xml"
player_game_options
# The shipped list with the tutorial completed, its star won and last played.
grep -qF "completed=\"0\" filename=\"$tutorial\"" "$game/data/level_list.xml" || { echo "FAIL: no tutorial in the level list" >&2; exit 1; }
sed -e "s|completed=\"0\" filename=\"$tutorial\"|completed=\"1\" filename=\"$tutorial\"|" \
  -e "s|</LevelList>|  <LastPlayedLevel>$tutorial</LastPlayedLevel>\n  <StarManager>\n    <StarData id=\"${tutorial}_s0\" value=\"1\" />\n  </StarManager>\n</LevelList>|" \
  "$game/data/level_list.xml" >"$list"

# --- Screen points from the data files -------------------------------------------------------

entries="$(map_entries "$game")"
entry_of() { awk -v f="$1" '$5 == f { print NR - 1; exit }' <<<"$entries"; }
i_tutorial="$(entry_of "$tutorial")"
i_ramp="$(entry_of "$ramp")"
i_landing="$(awk '$1 == 1 && $2 == 1 { print NR - 1; exit }' <<<"$entries")"
[ -n "$i_tutorial" ] && [ -n "$i_ramp" ] && [ -n "$i_landing" ] || { echo "FAIL: the map data lacks a level" >&2; exit 1; }

island_camera="$(map_camera "$game" 1)"
sea_camera="$(map_camera "$game" 0)"
entry() { sed -n "$(($1 + 1))p" <<<"$entries"; }

# on_island <entry> <camera entry|centre>: the window point of a level entry while the island
# camera is centred on the other entry (as the map opens at a level) or stands at the centre
# of its rectangle (as the island is entered from the sea).
on_island() {
  map_to_window "$(entry "$1")" "$island_camera" "$([ "$2" = centre ] || entry "$2")"
}

# The sea view: every island's button picture (its sprite's rectangle, stretched by 3.4188035)
# and its lock's anchor (the picture's corner + LockPosition x 3.4188035), seen through the sea
# camera at the centre of its rectangle. sea_islands prints "id x y w h anchor_x anchor_y".
sea_islands() {
  local id image rect lock
  while read -r id image; do
    rect="$(sed -n 's/.*<ImageRect x="\([-0-9]*\)" y="\([-0-9]*\)" w="\([0-9]*\)" h="\([0-9]*\)".*/\1 \2 \3 \4/p' "$game/$image" | head -n1)"
    lock="$(awk -v id="$id" '/<IslandEntry/ { on = index($0, "island_id=\"" id "\"") > 0 }
      on && /<LockPosition/ { match($0, /x="[-0-9]+"/); x = substr($0, RSTART + 3, RLENGTH - 4)
        match($0, /y="[-0-9]+"/); print x, substr($0, RSTART + 3, RLENGTH - 4); exit }' "$game/data/map/island_data.xml")"
    awk -v id="$id" -v r="$rect" -v l="$lock" -v cam="$sea_camera" 'BEGIN {
      split(r, p, " "); split(l, a, " "); split(cam, k, " "); m = 3.4188035
      cx = (k[1] + k[3]) / 2; cy = (k[2] + k[4]) / 2; s = k[5]
      printf "%d %d %d %d %d %d %d\n", id, (p[1] - 512) * s + cx, (p[2] - 384) * s + cy, int(p[3] * m) * s, int(p[4] * m) * s,
        (p[1] + a[1] * m - 512) * s + cx, (p[2] + a[2] * m - 384) * s + cy }'
  done < <(sed -n 's/.*<IslandEntry island_id="\([0-9]*\)".*/\1/p' "$game/data/map/island_data.xml" |
    while read -r n; do
      echo "$n $(awk -v id="$n" '/<IslandEntry/ { on = index($0, "island_id=\"" id "\"") > 0 }
        on && /<ImageFile>/ { f = $0; sub(/.*<ImageFile>/, "", f); sub(/<\/ImageFile>.*/, "", f); print f; exit }' \
        "$game/data/map/island_data.xml")"
    done)
}
islands="$(sea_islands)"
island_field() { awk -v id="$1" -v n="$2" '$1 == id { print $n }' <<<"$islands"; }
echo "island view entries at the tutorial: $(for i in $(seq 0 $(($(wc -l <<<"$entries") - 1))); do on_island "$i" "$i_tutorial" | tr '\n' ';'; done)"
echo "sea view islands (id x y w h lock): $(tr '\n' ';' <<<"$islands")"

# --- What the grabs show -----------------------------------------------------------------------

box_face=f6f0e2
page_blue=aad6ec
lock_yellow=f4c840
# island_shown <grab> <camera entry|centre>: every level box of island 1 (type 0) shows its
# face (a fifth of a 36 x 36 square about its point) where the camera puts it, but the one the
# camera is centred on, where the ball stands.
island_shown() {
  local i x y
  for i in $(awk '$1 == 1 && $2 == 0 { print NR - 1 }' <<<"$entries"); do
    [ "$i" = "$2" ] && continue
    read -r x y <<<"$(on_island "$i" "$2")"
    "$reader" near "$1" $((x - 18)) $((y - 18)) 36 36 "$box_face" 16 20 || return 1
  done
}
# sea_shown <grab>: locks on islands 2-4 (their yellow body below the anchor), none on island 1.
sea_shown() {
  local id ax ay
  while read -r id ax ay; do
    if [ "$id" = 1 ]; then
      "$reader" notnear "$1" $((ax - 20)) "$ay" 40 24 "$lock_yellow" 40 5 || return 1
    else
      "$reader" near "$1" $((ax - 20)) "$ay" 40 24 "$lock_yellow" 40 30 || return 1
    fi
  done < <(awk '{ print $1, $6, $7 }' <<<"$islands")
}
page_rect="$(sed -n 's/.*<ImageRect x="\([0-9]*\)" y="\([0-9]*\)" w="\([0-9]*\)" h="\([0-9]*\)".*/\1 \2 \3 \4/p' \
  "$game/data/tutorials/map_hint_stars.xml")"
box_rect="${message_box[*]}"
# page_shown <grab>: the page's blue fills two fifths of its rectangle.
page_shown() { "$reader" near "$1" $page_rect "$page_blue" 12 40; }
# differs_from <grab> <earlier grab name> <x y w h> <percent>; same_as likewise.
differs_from() { "$reader" differs "$shots/$2.xwd" "$1" $3 "$4"; }
same_as() { "$reader" same "$shots/$2.xwd" "$1" $3 "$4"; }
# click <x> <y>: the pointer there, then one click once it is there; the pointer stays until
# the grabs show what the click did.
click() { xdotool mousemove --sync "$1" "$2" sleep 0.2 click 1; }
# rest: the pointer where neither the island views nor the sea view have a box or an island,
# outside the window's edge bands (which scroll the map) and the rectangles compared.
rest() { xdotool mousemove --sync 930 420; }

# --- The run -------------------------------------------------------------------------------------

platform_lines shipped
start_pindle "$folder" "${platform[@]}" 'keyboard::Bind(return, "Game::EnterPressed()")' \
  'starttask(pindle, Game, "Game", "?open_map?")'
id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
wait_for_geometry "$folder" "$id" "1024x768+0+0"
rest
start=$SECONDS

wait_for_file "$folder" "$dump"
grep -q "^island: 1$" "$dump" || fail_run "$folder" "the dump names no island 1: $(cat "$dump")"
rm -f "$dump"
echo "the map's dump after $((SECONDS - start)) s"

grab_until island 60 island_shown "$i_tutorial"
# The hint page: 2 s of page time (counted at most 15 ms a frame) after the map opened.
grab_until hint 90 page_shown
echo "island 1 and its hint page after $((SECONDS - start)) s"

# A left drag off the boxes: a scribble of rows over a 200 x 80 rectangle 45 px clear of every
# box of the island, inside the window's quiet middle (clear of its edge bands, the star counter
# and the hint page); of those, the one nearest the place above and right of the tutorial.
read -r tx ty <<<"$(on_island "$i_tutorial" "$i_tutorial")"
dw=200 dh=80
read -r dx dy <<<"$(for i in $(awk '$1 == 1 { print NR - 1 }' <<<"$entries"); do on_island "$i" "$i_tutorial"; done |
  awk -v tx=$((tx + 40)) -v ty=$((ty - 170)) -v w="$dw" -v h="$dh" -v page="$page_rect" '
    { bx[NR] = $1; by[NR] = $2 }
    END {
      split(page, p, " "); best = -1
      for (x = 100; x + w <= 924; x += 10)
        for (y = 90; y + h <= 700 && y + h <= p[2] - 20; y += 10) {
          clear = 1
          for (i in bx)
            if (bx[i] > x - 45 && bx[i] < x + w + 45 && by[i] > y - 45 && by[i] < y + h + 45) { clear = 0; break }
          d = (x - tx) ^ 2 + (y - ty) ^ 2
          if (clear && (best < 0 || d < best)) { best = d; bestx = x; besty = y }
        }
      if (best >= 0) print bestx, besty }')"
[ -n "$dx" ] || fail_run "$folder" "no room for a stroke clear of the boxes"
grab before_doodle
for row in $(seq 0 10 "$dh"); do
  if [ $((row / 10 % 2)) -eq 0 ]; then
    for col in $(seq 0 20 "$dw"); do echo "$((dx + col)) $((dy + row))"; done
  else
    for col in $(seq "$dw" -20 0); do echo "$((dx + col)) $((dy + row))"; done
  fi
done | draw_points
rest
grab_until doodle 30 differs_from before_doodle "$dx $dy $dw $dh" 20

# The landing point: the ball rolls there and the sea view opens.
read -r x y <<<"$(on_island "$i_landing" "$i_tutorial")"
click "$x" "$y"
grab_until sea 60 sea_shown
# The island view fades out over the sea: what the message box will cover must be at rest
# before it serves as the sea the box's closing comes back to.
still sea "$box_rect"
echo "the sea view after $((SECONDS - start)) s"

# Island 2 needs more stars: the message box; Return closes it.
click $(($(island_field 2 2) + $(island_field 2 4) / 2)) $(($(island_field 2 3) + $(island_field 2 5) / 2))
grab_until message 30 differs_from sea "$box_rect" 50
# The box slides in and takes Return once it stands.
still message "$box_rect"
xdotool key Return
# The box slides out and the shade behind it fades: the sea view comes back as it was.
grab_until message_closed 30 same_as sea "$box_rect" 15
# The box slides out before the map takes clicks again.
still message_closed "$box_rect"

# Island 1: the boat sails back and the island view shows it again.
click $(($(island_field 1 2) + $(island_field 1 4) / 2)) $(($(island_field 1 3) + $(island_field 1 5) / 2))
# The camera glides to the island's rectangle centre and on to the ball's level (the landing
# point), or stays at the centre: the grab must show the island through either.
island_entered() { island_shown "$1" "$i_landing" || island_shown "$1" centre; }
grab_until island_again 60 island_entered
view="$i_landing"
island_shown "$shots/island_again.xwd" "$i_landing" >/dev/null || view=centre
echo "back on island 1 after $((SECONDS - start)) s (camera at $view)"

# Level 2's box: the ball rolls there, the screen fades and the level loads.
read -r x y <<<"$(on_island "$i_ramp" "$view")"
plays="$(log_count "$folder" "$level_plays")"
click "$x" "$y"
wait_for_log "$folder" "(d) Loaded level: $ramp" 60
# The level fades in from black over 3 s: its stroke is drawn once it plays.
grab_until level 30 differs_from island_again "0 0 1024 768" 50
level_playing "$plays" 60
stroke_points "$stroke" | draw_points
drawn=$SECONDS
rest

# The list has the level completed with both stars (within two minutes on a busy machine).
until=$((SECONDS + 120))
while [ "$SECONDS" -lt "$until" ]; do
  if [ -f "$list" ] && grep -qF "completed=\"1\" filename=\"$ramp\"" "$list" &&
    grep -qF "\"${ramp}_s0\"" "$list" && grep -qF "\"${ramp}_s1\"" "$list"; then
    break
  fi
  kill -0 "$PINDLE_PID" 2>/dev/null || fail_run "$folder" "the program ended while the level played"
  sleep 0.1
done
grep -qF "completed=\"1\" filename=\"$ramp\"" "$list" || fail_run "$folder" "the list does not have the level completed: $(cat "$list")"
grep -qF "\"${ramp}_s0\"" "$list" && grep -qF "\"${ramp}_s1\"" "$list" ||
  fail_run "$folder" "the list does not have both stars of the level: $(cat "$list")"
echo "the level completed $((SECONDS - drawn)) s after its stroke"

# The map is back at the level.
wait_for_file "$folder" "$dump"
grab_until map_again 60 island_shown "$i_ramp"
echo "the map back after $((SECONDS - start)) s"

stop_pindle "$folder"
for name in island01_drawing.xml map_colors.xml; do
  [ -s "$USER_DATA/map/$name" ] || fail_run "$folder" "no $name in $USER_DATA/map"
done
# Level play records the solution as it goes into data/recordings/temp/, the recorder's own
# scratch folder; every shipped file stays as it was.
changed="$(diff -rq -x recordings "$game/data" "$folder/data" || true)"
[ -z "$changed" ] || fail_run "$folder" "the shipped files changed: $changed"
no_error_lines "$folder"
echo "ok: $work in $((SECONDS - start)) s (grabs in $grabs)"
