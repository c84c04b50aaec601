#!/usr/bin/env bash
# The first level of each later island played from the world map by a person, in a real X
# window (under scripts/xvfb_check.sh), on the game as ./run.sh builds it with the shipped
# options. For islands 2, 3 and 4 in turn, each in a run of its own: a fresh copy of game/ on
# fresh HOME and XDG folders whose per-user game options play offline without updates, and
# whose player's level list (the game's own file) has every level of the islands before it
# completed with every star won, and the island's first level (its first entry in the shipped
# level list) last played; the platform tasks and 'starttask(pindle, Game, "Game",
# "?open_map?")'.
#   - the map opens at the level (its dump "temp/map_camerastuff.txt" appears, a grab shows
#     the map's ball on its box); a click on the box: "(d) Loaded level: <file>";
#   - the level and its hint on screen: a grab shows the hint's red in the box around its first
#     outline (the level's hidden element "hint" in the level file);
#   - the actions of the level's stored solution (tests/data/solutions/<level>/recording.txt)
#     done with the mouse at a reader's pace, once the level plays ("(d) Level play: appearing
#     -> playing"): the first begun 5 s after the hint showed (a stroke takes about a second
#     to draw, so it is finished about 6 s after), each next one begun 5 s after the one
#     before; a stroke draws the points of its recorded mouse path, a click clicks at its
#     point;
#   - within two minutes the player's list has the level completed;
#   - SIGTERM ends the run with status 0 and log.txt holds no "<!> " line.
# Every grab is kept as a PNG in the grabs folder, to look at.
# Arguments: <work folder> <pindle executable> <game folder> <grab_reader> <solutions folder>
#            <grabs folder>
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE game reader solutions grabs -- "$@"
trap 'keep_run_grabs' EXIT

# --- From the data files ----------------------------------------------------------------------

# The shipped list's levels in order, "island file" a line.
listed="$(sed -n 's/.*<Level .*filename="\([^"]*\)".*island_id="\([0-9]*\)".*/\2 \1/p' "$game/data/level_list.xml")"
[ -n "$listed" ] || { echo "FAIL: no levels in the level list" >&2; exit 1; }
# stars_in <level file>: the stars the level holds.
stars_in() { grep -o '<Collectable ' "$game/$1" | wc -l; }
# hint_box <level file>: "x y w h" around the first outline of the level's hint, in pixels,
# with 6 pixels to spare (the brush's width).
hint_box() {
  awk '/<BackgroundElement id="hint"/ { on = 1 } on && /<DrawData>[0-9]/ {
      line = $0; sub(/.*<DrawData>/, "", line); sub(/<\/DrawData>.*/, "", line)
      n = split(line, p, ";"); x0 = y0 = 1e9; x1 = y1 = -1e9
      for (i = 1; i <= n; ++i) if (split(p[i], q, ",") == 2) {
        x0 = q[1] < x0 ? q[1] : x0; x1 = q[1] > x1 ? q[1] : x1; y0 = q[2] < y0 ? q[2] : y0; y1 = q[2] > y1 ? q[2] : y1 }
      printf "%d %d %d %d\n", x0 - 6, y0 - 6, x1 - x0 + 12, y1 - y0 + 12; exit }' "$game/$1"
}
hint_red=dd483c
ball_red=dd483c
# rest: the pointer away from the boxes and outside the window's edge bands (which scroll the map).
rest() { xdotool mousemove --sync 930 420; }

entries="$(map_entries "$game")"
entry_of() { awk -v f="$1" '$5 == f { print NR - 1; exit }' <<<"$entries"; }
entry() { sed -n "$(($1 + 1))p" <<<"$entries"; }

platform_lines shipped
start=$SECONDS

for island in 2 3 4; do
  level="$(awk -v n="$island" '$1 == n { print $2; exit }' <<<"$listed")"
  [ -n "$level" ] || { echo "FAIL: the level list has no level on island $island" >&2; exit 1; }
  name="$(basename "$level" .xml)"
  recording="$solutions/$name/recording.txt"
  [ -f "$recording" ] || { echo "FAIL: no stored solution of $level" >&2; exit 1; }
  echo "island $island: $level"

  private_home "$work/home_$island"
  folder="$work/run_$island"
  game_copy "$game" "$folder"
  mkdir "$folder/temp"
  player_game_options
  # The player's list: the islands before this one completed with every star, the level last
  # played.
  list="$USER_DATA/player_level_list.xml"
  stars=""
  done_levels="$(awk -v n="$island" '$1 < n { print $2 }' <<<"$listed")"
  script=()
  for done_level in $done_levels; do
    script+=(-e "s|completed=\"0\" filename=\"$done_level\"|completed=\"1\" filename=\"$done_level\"|")
    for ((s = 0; s < $(stars_in "$done_level"); ++s)); do
      stars+="    <StarData id=\"${done_level}_s$s\" value=\"1\" />\n"
    done
  done
  sed "${script[@]}" \
    -e "s|</LevelList>|  <LastPlayedLevel>$level</LastPlayedLevel>\n  <StarManager>\n$stars  </StarManager>\n</LevelList>|" \
    "$game/data/level_list.xml" >"$list"

  i_level="$(entry_of "$level")"
  [ -n "$i_level" ] || fail_run "$folder" "the map has no box for $level"
  camera="$(map_camera "$game" "$island")"
  # Where the box may stand: the camera centred on it (as the map opens at a level), or at the
  # middle of its rectangle (where it stops short of centring it).
  candidates="$(map_to_window "$(entry "$i_level")" "$camera" "$(entry "$i_level")"; map_to_window "$(entry "$i_level")" "$camera")"
  read -r hx hy hw hh <<<"$(hint_box "$level")"
  [ -n "$hh" ] || fail_run "$folder" "$level shows no hint outline"

  start_pindle "$folder" "${platform[@]}" 'starttask(pindle, Game, "Game", "?open_map?")'
  id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
  wait_for_geometry "$folder" "$id" "1024x768+0+0"
  rest
  wait_for_file "$folder" "$folder/temp/map_camerastuff.txt"
  # The map at the level: the ball stands on its box (its red fills a tenth of a 36 x 36
  # square about the box's point).
  bx=""
  until=$((SECONDS + PINDLE_WAIT))
  while [ -z "$bx" ]; do
    grab map
    while read -r x y; do
      if [ -z "$bx" ] && "$reader" near "$folder/map.xwd" $((x - 18)) $((y - 18)) 36 36 "$ball_red" 40 10 >/dev/null; then
        bx="$x" by="$y"
      fi
    done <<<"$candidates"
    [ -n "$bx" ] || [ "$SECONDS" -lt "$until" ] || fail_run "$folder" "the map does not show the ball on the box of $level at ($(tr '\n' ' ' <<<"$candidates"))"
    [ -n "$bx" ] || sleep 0.25
  done
  plays="$(log_count "$folder" "$level_plays")"
  xdotool mousemove --sync "$bx" "$by" sleep 0.2 click 1
  wait_for_log "$folder" "(d) Loaded level: $level" 60
  rest

  # The level shown with its hint: from then on a reader's pace.
  # The hint's red fills a hundredth of the box around its first outline.
  grab_until hint 60 near @ "$hx" "$hy" "$hw" "$hh" "$hint_red" 40 1
  ready=$SECONDS
  echo "island $island: the level and its hint on screen $((SECONDS - start)) s into the check"
  # The hint shows as the level draws itself in; the actions wait for it to play as well.
  level_playing "$plays" 60
  begun=0
  while IFS='|' read -r action step x y file _; do
    case "$action" in 1 | 2 | 4) ;; *) continue ;; esac
    # The reader reads and thinks: each action begins 5 s after the one before (the first 5 s
    # after the hint showed).
    while [ $((SECONDS - ready)) -lt $((5 + 5 * begun)) ]; do sleep 0.1; done
    begun=$((begun + 1))
    case "$action" in
      2) stroke_points "$solutions/$name/$file" | draw_points ;;
      4) xdotool mousemove --sync "$x" "$y" click 1 ;;
      1) xdotool mousemove --sync "$x" "$y" click 3 ;;
      *) continue ;;
    esac
    rest
  done < <(tail -n +2 "$recording")
  grab drawn

  until=$((SECONDS + 120))
  until grep -qF "completed=\"1\" filename=\"$level\"" "$list"; do
    kill -0 "$PINDLE_PID" 2>/dev/null || fail_run "$folder" "the program ended while the level played"
    [ "$SECONDS" -lt "$until" ] || fail_run "$folder" "$level is not completed two minutes after its solution: $(cat "$list")"
    sleep 0.1
  done
  echo "island $island: $level won $((SECONDS - ready)) s after its hint showed"
  stop_pindle "$folder"
  no_error_lines "$folder"
done
echo "ok: $work in $((SECONDS - start)) s (grabs in $grabs)"
