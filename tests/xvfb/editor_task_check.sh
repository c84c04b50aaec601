#!/usr/bin/env bash
# The level editor in a real X window (under scripts/xvfb_check.sh): the game's executable in
# a fresh copy of game/, on fresh HOME and XDG folders, with the gameplay option
# editorZoomCamera 0, the editor's string commands bound to keys, and
# 'starttask(pindle, Game, "Editor", "mine/ramp.xml")' on a copy of the ramp level:
#   - a stroke drawn with xdotool shows; Ctrl+Z takes it away, Ctrl+Y brings it back;
#   - the star key adds a star under the mouse;
#   - ToggleSimulation: the stroke falls out of its place; again: the level stands as it did
#     before the test run, the stroke back in its place;
#   - SaveToFileWithoutDialog writes the level with one more body and one more star and its
#     metadata (UID, GameVersion);
#   - the swap key starts level play: "(d) Loaded level: mine/ramp.xml";
#   - a key that opens the editor on "data/editor/empty_level.xml", then the save key: the
#     shipped file stays as it was;
#   - SIGTERM ends the run with status 0, and log.txt holds no "<!> " line.
# Every grab is written as a PNG into the grabs folder, to look at.
# Arguments: <work folder> <pindle executable> <game folder> <grab_reader> <grabs folder>
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE game reader grabs -- "$@"

private_home "$work/home"

folder="$work/edit"
game_copy "$game" "$folder"
mkdir -p "$folder/mine"
cp "$folder/data/levels/down_the_ramp.xml" "$folder/mine/ramp.xml"
empty_before="$(cat "$folder/data/editor/empty_level.xml")"

cat >"$USER_DATA/dev/gameplayoptions.xml" <<'EOF'
<GameplayOptions>
  <editorZoomCamera>0</editorZoomCamera>
</GameplayOptions>
EOF

trap 'keep_grabs "$grabs"' EXIT

# compare <differs|same> <name> <against> <x> <y> <w> <h> <percent>
compare() {
  "$reader" "$1" "$folder/$3.xwd" "$folder/$2.xwd" "${@:4}" >"$folder/$2.txt" 2>&1 || {
    cat "$folder/$2.txt" >&2
    fail_run "$folder" "the grab $2 is not as asked ($1) against $3 in (${*:4:4})"
  }
  cat "$folder/$2.txt"
}

# count <file> <pattern>: elements in a level file.
count() { grep -oE "$2" "$1" | wc -l; }

platform_lines audio keyboard mouse gfx ui
binds=('keyboard::Bind("left_ctrl z", "Game::Undo()")' 'keyboard::Bind("left_ctrl y", "Game::Redo()")'
  'keyboard::Bind(s, "Game::AddCollectable()")' 'keyboard::Bind(t, "Game::ToggleSimulation()")'
  'keyboard::Bind(f2, "Game::SaveToFileWithoutDialog()")'
  'keyboard::Bind(f5, "Game::SwapToBetweenEditorAndGame()")'
  'keyboard::Bind(f6, "Game::StartSubTask( Editor, data/editor/empty_level.xml )")')
start_pindle "$folder" "${platform[@]}" "${binds[@]}" 'starttask(pindle, Game, "Editor", "mine/ramp.xml")'
id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
wait_for_geometry "$folder" "$id" "1024x768+0+0"
wait_for_log "$folder" "(d) UndoQueue size: 0"
start=$SECONDS
bodies="$(count "$folder/mine/ramp.xml" '<Body[ >]')"
stars="$(count "$folder/mine/ramp.xml" '<Collectable[ >/]')"

# The level as the editor shows it; the mouse rests where nothing is drawn.
xdotool mousemove --sync --window "$id" 900 60
settle level 30 0 0 1024 768

# A stroke in the empty sky: a closed box from (300, 120) to (420, 200).
xdotool mousemove --sync --window "$id" 300 120 mousedown 1
moves=()
for p in "330 120" "360 120" "390 120" "420 120" "420 140" "420 160" "420 180" "420 200" "390 200" \
  "360 200" "330 200" "300 200" "300 180" "300 160" "300 140" "300 122"; do
  read -r x y <<<"$p"
  moves+=(mousemove --sync --window "$id" "$x" "$y")
done
xdotool "${moves[@]}"
xdotool mouseup 1
xdotool mousemove --sync --window "$id" 900 60
grab_until stroke 20 differs level @ 290 110 140 100 5
xdotool key ctrl+z
grab_until undone 20 same level @ 290 110 140 100 1
xdotool key ctrl+y
grab_until redone 20 differs level @ 290 110 140 100 5

# A star under the mouse. The key goes only once the pencil shows there, and the mouse leaves
# only once the star shows: on a slow frame, a key and the moves after it arrive together, and
# the star lands where the mouse is when the frame reads them, as it would for a player.
xdotool mousemove --sync --window "$id" 700 150
grab_until aimed 20 differs redone @ 690 90 70 60 5
xdotool key s
grab_until star 20 differs aimed @ 665 152 70 33 10
xdotool mousemove --sync --window "$id" 900 60
grab_until starred 20 differs redone @ 660 110 80 80 10

# The test run: the box falls out of its place; back to editing: as before the run.
xdotool key t
grab_until falling 20 differs starred @ 290 110 140 100 5
# (The drawing colour handed to the pencil again may differ from the random first one.)
xdotool key t
grab_until editing 20 same starred @ 0 0 1024 768 2.5
compare differs editing level 290 110 140 100 5

# The save: one more body and one more star, and the metadata.
xdotool key F2
until=$((SECONDS + PINDLE_WAIT))
until [ "$(count "$folder/mine/ramp.xml" '<Body[ >]')" -gt "$bodies" ]; do
  [ "$SECONDS" -lt "$until" ] || fail_run "$folder" "the save wrote no further body to mine/ramp.xml within $PINDLE_WAIT s"
  sleep 0.05
done
saved="$folder/mine/ramp.xml"
[ "$(count "$saved" '<Body[ >]')" -eq $((bodies + 1)) ] || fail_run "$folder" "the saved level has not one more body"
[ "$(count "$saved" '<Collectable[ >/]')" -eq $((stars + 1)) ] || fail_run "$folder" "the saved level has not one more star"
# The metadata texts stand on lines of their own.
meta="$(tr -d '\n' <"$saved" | sed 's/> */>/g; s/ *</</g')"
grep -qE '<UID>[^<]+</UID>' <<<"$meta" || fail_run "$folder" "the saved level has no UID"
grep -qF '<GameVersion>01.00.00</GameVersion>' <<<"$meta" || fail_run "$folder" "the saved level has no game version"
grep -qE '<DateCreated>[A-Z][a-z]{2},[A-Z][a-z]{2} [0-9]{2},[0-9]{2}:[0-9]{2} (AM|PM)</DateCreated>' <<<"$meta" ||
  fail_run "$folder" "the saved level has no creation date"

# The swap to level play of the saved file.
xdotool key F5
wait_for_log "$folder" "(d) Loaded level: mine/ramp.xml"

# The shipped empty level in the editor: the save writes nothing.
undo_before="$(log_count "$folder" "(d) UndoQueue size: 0")"
xdotool key F6
more_log "(d) UndoQueue size: 0" "$undo_before"
xdotool key s F2
wait_for_log "$folder" "SaveToFileWithoutDialog() - \"data/editor/empty_level.xml\""
[ "$(cat "$folder/data/editor/empty_level.xml")" = "$empty_before" ] || fail_run "$folder" "the shipped empty level changed"

stop_pindle "$folder"
no_error_lines "$folder"
echo "ok: $work in $((SECONDS - start)) s (grabs in $grabs)"
