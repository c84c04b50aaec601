#!/usr/bin/env bash
# A level played from its load to the next level, in a real X window (under
# scripts/xvfb_check.sh): the game's executable in a fresh copy of game/, on fresh HOME and
# XDG folders, with the gameplay options showMapAfterLevelFinish 0 and
# waitBeforeLoadingNextLevel 3000 in the player's option file, runs the platform tasks in a
# 1024 x 768 window and 'starttask(game, Game, "data/levels/tutorial_draw_a_box.xml")'.
#   - "(d) Loaded level: " with the tutorial, and a grab shows the level (its paper and its
#     star) as soon as it can: the ball waits, held, until a shape lies in the pit;
#   - the tutorial's stored stroke drawn with xdotool: a grab before the release differs from
#     the level's in the stroke's box (the ink); after the release a grab differs in the pit
#     (the box that fell into it), and a grab after that is as the level was in the stroke's
#     box (the ink has left the air);
#   - "(d) Star collected: 0", and a grab then differs from the one before at the star's
#     place;
#   - the screen goes dark (99 % of the window with every channel below 128: the fade's
#     cover at least half opaque) as the level fades out and the next one loads and fades in,
#     "(d) Loaded level: data/levels/down_the_ramp.xml"; a grab after it shows the next level
#     faded in (at most half of it black);
#   - the player's level list has the tutorial completed and its star
#     "data/levels/tutorial_draw_a_box.xml_s0";
#   - SIGTERM ends the run with status 0, and log.txt holds no "<!> " line.
# Every wait is on what the check sees (a log line or a grab) with the shared helpers' ceiling
# (tests/xvfb/check_core.sh); every grab is written as a PNG into the grabs folder, to look at.
# Arguments: <work folder> <pindle executable> <game folder> <grab_reader> <stroke file>
#            <grabs folder>
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE game reader stroke grabs -- "$@"

private_home "$work/home"

folder="$work/play"
game_copy "$game" "$folder"

# The player's gameplay options: the next level loads at once (there is no map yet), 3 s
# after the last star.
cat >"$USER_DATA/dev/gameplayoptions.xml" <<'EOF'
<GameplayOptions>
  <showMapAfterLevelFinish>0</showMapAfterLevelFinish>
  <waitBeforeLoadingNextLevel>3000</waitBeforeLoadingNextLevel>
</GameplayOptions>
EOF

# The stroke's points ("x y", repeats dropped: see stroke_points) and its box.
mapfile -t points < <(stroke_points "$stroke")
[ "${#points[@]}" -gt 10 ] || { echo "FAIL: no stroke in $stroke" >&2; exit 1; }
box() {
  sed -n "s/.*<$1 x=\"\([0-9]*\)\" y=\"\([0-9]*\)\".*/\1 \2/p" "$stroke"
}
read -r x0 y0 <<<"$(box RectMin)"
read -r x1 y1 <<<"$(box RectMax)"

# Each grab becomes a PNG in the grabs folder when the check ends, passed or not.
trap 'keep_grabs "$grabs"' EXIT

# compare <differs|same> <name> <against> <x> <y> <w> <h> <percent>: the grab differs from
# the other in at least, or in at most, the share of the box.
compare() {
  "$reader" "$1" "$folder/$3.xwd" "$folder/$2.xwd" "${@:4}" >"$folder/$2.txt" 2>&1 || {
    cat "$folder/$2.txt" >&2
    fail_run "$folder" "the grab $2 is not as asked ($1) against $3 in (${*:4:4})"
  }
  cat "$folder/$2.txt"
}

platform_lines audio keyboard mouse gfx
start_pindle "$folder" "${platform[@]}" 'starttask(game, Game, "data/levels/tutorial_draw_a_box.xml")'
id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
wait_for_geometry "$folder" "$id" "1024x768+0+0"
wait_for_log "$folder" "(d) Loaded level: data/levels/tutorial_draw_a_box.xml"

# The level as soon as it shows, before anything is drawn where the stroke goes (the ball
# waits, held, until a shape lies in the pit).
stroke_box=("$x0" "$y0" $((x1 - x0 + 1)) $((y1 - y0 + 1)))
grab_until level 0 level @

# The stroke, drawn as a hand draws it; the ink shows before the release.
read -r x y <<<"${points[0]}"
xdotool mousemove --sync "$x" "$y" mousedown 1
# The moves once the level plays (a press let go before its first step draws nothing).
level_playing 0 60
moves=()
for point in "${points[@]:1}"; do
  read -r x y <<<"$point"
  moves+=(mousemove --sync "$x" "$y")
done
xdotool "${moves[@]}"
grab_until ink 0 differs level @ "${stroke_box[@]}" 15
xdotool mouseup 1

# The box falls into the pit, (0, 4) to (5, 5.5) in the world, pixels 512..672 x 712..760:
# its outline shows there, and then the ink has left the air.
grab_until fallen 0 differs level @ 512 700 160 64 10
grab_until body 0 same level @ "${stroke_box[@]}" 3
compare differs body level 512 700 160 64 10

# The ball takes the star at (10, 3.25), pixel (832, 688), in its 68 x 68 picture.
# The log line comes before the frame that shows it: grabs until the star has gone (a loaded
# machine draws that frame late).
wait_for_log "$folder" "(d) Star collected: 0"
grab_until star 0 differs body @ 798 670 68 68 20

# The level fades out to black, the next one loads and fades in from black. The window is
# grabbed again and again from the star on until a grab is dark: 99 % of it with every channel
# below 128, the fade's cover at least half opaque over the levels' light paper. That lasts
# from the second half of the 1 s fade out, through the load, into the first half of the 3 s
# fade in (about 2 s and the load; fully black, the cover stands only about a third of a second
# and the load, which a grab under a heavy load can miss). The grabs go on at most until 3 s
# after the load (the fade in is over by then), or PINDLE_WAIT s after the star.
next="(d) Loaded level: data/levels/down_the_ramp.xml"
loaded_at=""
dark=0
until=$((SECONDS + PINDLE_WAIT))
while [ "$SECONDS" -lt "$until" ]; do
  kill -0 "$PINDLE_PID" 2>/dev/null || fail_run "$folder" "the program ended after the star"
  grab fade
  if "$reader" near "$folder/fade.xwd" 0 0 1024 768 000000 127 99 >"$folder/fade.txt"; then
    dark=1
    cat "$folder/fade.txt"
    break
  fi
  if [ -z "$loaded_at" ] && [ "$(log_count "$folder" "$next")" -gt 0 ]; then
    loaded_at="$SECONDS"
  fi
  [ -n "$loaded_at" ] && [ $((SECONDS - loaded_at)) -gt 3 ] && break
done
[ "$dark" -eq 1 ] || fail_run "$folder" "no grab from the star to 3 s after the next level's load (or $PINDLE_WAIT s) is dark (99 % of the window below 128 in every channel): no fade"
# The fade is the one between the levels: the next level loads, and shows faded in (at most
# half of the window black).
wait_for_log "$folder" "$next"
grab_until next 0 notnear @ 0 0 1024 768 000000 63 50

list="$XDG_DATA_HOME/Pindle/data/player_level_list.xml"
[ -f "$list" ] || fail_run "$folder" "no player's level list at $list"
grep -qF 'completed="1" filename="data/levels/tutorial_draw_a_box.xml"' "$list" ||
  fail_run "$folder" "the player's list does not have the tutorial completed: $(cat "$list")"
grep -qF 'data/levels/tutorial_draw_a_box.xml_s0' "$list" ||
  fail_run "$folder" "the player's list does not have the tutorial's star: $(cat "$list")"

stop_pindle "$folder"
no_error_lines "$folder"
echo "ok: $work (grabs in $grabs)"
