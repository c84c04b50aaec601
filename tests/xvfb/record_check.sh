#!/usr/bin/env bash
# A solution recorded while the player plays (under scripts/xvfb_check.sh): the game's
# executable in a copy of game/ with an empty HOME (the shipped defaults record every
# solution), gameplay options showMapAfterLevelFinish 0 and waitBeforeLoadingNextLevel 3000, plays
# the tutorial "Draw a Box"; the stored stroke of its solution is drawn with the real mouse
# (xdotool). Once "(d) Loaded level: data/levels/down_the_ramp.xml" is logged,
# "$HOME/Documents/Pindle/My Solutions/" holds exactly one "Draw a Box - <yymmdd-hhmm>.xml"
# starting with <Playback version="1.2.0" >, with one stroke event (action="2") and a
# LevelData that decodes to the tutorial's own text; "current_recording.tmp" begins with the
# next level's file; SIGTERM ends the run with status 0 and no "<!> " line.
# Arguments: <work folder> <pindle executable> <game folder> <stored mouse path>
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE game stroke -- "$@"

private_home "$work/home"
# The solutions go to the documents folder's default, under HOME.
unset XDG_DOCUMENTS_DIR
player_game_options
cat >"$USER_DATA/dev/gameplayoptions.xml" <<'XML'
<GameplayOptions>
  <showMapAfterLevelFinish>0</showMapAfterLevelFinish>
  <waitBeforeLoadingNextLevel>3000</waitBeforeLoadingNextLevel>
</GameplayOptions>
XML

folder="$work/run"
game_copy "$game" "$folder"
rm -rf "$folder/data/recordings/temp"
tutorial="data/levels/tutorial_draw_a_box.xml"
platform_lines audio keyboard mouse gfx
start_pindle "$folder" "${platform[@]}" "starttask(game, Game, \"$tutorial\")"
wait_for_log "$folder" "(d) Loaded level: $tutorial"
id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
# The stored stroke, point by point, in window pixels (the window is 1024 x 768): the press
# as soon as the level has loaded, the moves in one xdotool run once the press has made it
# play (a press let go before the level's first step draws nothing): the ball waits, held,
# until the box lies in the pit.
points="$(sed -n 's:.*<PData>\(.*\)</PData>.*:\1:p' "$stroke" | head -n1 | tr ';' '\n' | sed '/^$/d')"
[ -n "$points" ] || fail_run "$folder" "no points in $stroke"
first="$(echo "$points" | head -n1)"
xdotool mousemove --window "$id" "${first%,*}" "${first#*,}" sleep 0.05 mousedown 1
level_playing 0 60
moves=()
while IFS=, read -r x y; do
  moves+=(sleep 0.01 mousemove --window "$id" "$x" "$y")
done <<<"$points"
moves+=(sleep 0.05 mouseup 1)
xdotool "${moves[@]}"

# The ball rolls over the box to the star, the level ends and the next one loads (the
# sanitizer build on a busy machine steps slowly: up to two minutes); the solution is stored
# and the next level's recording begun.
wait_for_log "$folder" "(d) Loaded level: data/levels/down_the_ramp.xml" 120
solutions="$HOME/Documents/Pindle/My Solutions"
temp="$folder/data/recordings/temp/current_recording.tmp"
until=$((SECONDS + PINDLE_WAIT))
until [ -n "$(find "$solutions" -maxdepth 1 -type f -name '*.xml' 2>/dev/null | head -n1)" ] &&
  [ "$(head -n1 "$temp" 2>/dev/null)" = "data/levels/down_the_ramp.xml" ]; do
  [ "$SECONDS" -lt "$until" ] ||
    fail_run "$folder" "no solution in $solutions or no recording of the next level within $PINDLE_WAIT s"
  sleep 0.1
done
mapfile -t saved < <(find "$solutions" -maxdepth 1 -type f -name '*.xml' 2>/dev/null)
[ "${#saved[@]}" -eq 1 ] || fail_run "$folder" "not one solution in $solutions: ${saved[*]:-none}"
solution="${saved[0]}"
[[ "$(basename "$solution")" =~ ^Draw\ a\ Box\ -\ [0-9]{6}-[0-9]{4}\.xml$ ]] ||
  fail_run "$folder" "solution named $(basename "$solution")"
[ "$(head -n1 "$solution")" = '<Playback version="1.2.0" >' ] || fail_run "$folder" "first line: $(head -n1 "$solution")"
[ "$(grep -c 'action="2"' "$solution")" -eq 1 ] || fail_run "$folder" "not one stroke event in $solution"

# The level text, decoded, is the tutorial's own text (lines trimmed and joined).
level_data="$(awk '/<\/LevelData>/{p=0} p{sub(/^[ \t]+/, ""); printf "%s", $0} /<LevelData>/{p=1}' "$solution" |
  sed -e 's/&#10;$//' -e 's/&lt;/</g' -e 's/&gt;/>/g' -e 's/&quot;/"/g' -e 's/&#9;/\t/g' -e 's/&#32;/ /g' -e 's/&amp;/\&/g')"
expected="$(sed -e 's/^[ \t]*//' -e 's/[ \t\r]*$//' "$folder/$tutorial" | tr -d '\n')"
[ "$level_data" = "$expected" ] || fail_run "$folder" "the LevelData is not the tutorial's text"
case "$level_data" in "<Level "*"<LevelName>Draw a Box</LevelName>"*"</Level>") ;; *)
  fail_run "$folder" "the LevelData is no level" ;;
esac

[ "$(head -n1 "$temp")" = "data/levels/down_the_ramp.xml" ] || fail_run "$folder" "temporary recording: $(head -n1 "$temp")"

stop_pindle "$folder"
no_error_lines "$folder"
[ "$(log_count "$folder" "Solution, checksum mismatch")" -eq 0 ] || fail_run "$folder" "checksum mismatch"
echo "ok: $work"
