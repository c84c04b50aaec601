#!/usr/bin/env bash
# The level editor's quick drags, its undo steps and the level files its LOAD LEVEL refuses, in
# a real X window (under scripts/xvfb_check.sh with a 1024 x 768 screen): the game's executable
# in a fresh copy of game/ on its shipped start-up script, in an empty HOME whose per-user game
# options play windowed, offline and without the welcome screen. Toolbar points are the sprite
# files' level points seen through the editor camera (editor_input.sh).
#   - Escape skips the logo; LEVEL EDITOR opens the editor on the empty level; F2 (static
#     drawing) and a stroke make the ground;
#   - the ball, then a star, dragged quickly from its button: the press, then one move straight
#     to the place (off the button at once), and the release; each shows there, and the undo
#     queue records each once;
#   - Ctrl+Z: the window as before the star; Ctrl+Z: as before the ball; Ctrl+Y: as with the
#     ball; Ctrl+Y: as with the star (each step one visible change);
#   - Escape, LOAD LEVEL over the unsaved level: the question (its line in the log, the message
#     box over the menu); its KEEP: the menu again, the level kept; SAVE LEVEL, "drags", Return:
#     the level saved;
#   - three files in the player's "My Levels" folder, each opened with Escape, LOAD LEVEL (no
#     question: the level is saved, and a refused load leaves it so), its
#     name and Return: garbage for XML, a picture that holds no level, and a level of more
#     shapes than the world holds. Each time a message box stands over the editor, its text not
#     the same as the others' (each names its file and what is wrong), the log holds one more
#     line naming the file, and no level is loaded; Escape closes the box and the editor shows
#     its level as before.
# SIGTERM: status 0. Every grab is kept as a PNG in the grabs folder, to look at.
# Arguments: <work folder> <pindle executable> <game folder> <grab_reader> <grabs folder>
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE game reader grabs -- "$@"
source "$(dirname "$0")/editor_input.sh"

private_home "$work/home"
player_game_options automaticUpdates=
levels="$XDG_DOCUMENTS_DIR/Pindle/My Levels"
mkdir -p "$levels"

# The refused files: garbage; a picture of the game's own that carries no level; a whole level
# of 600 shapes (the world holds 512).
printf '<<Level>> not & xml at all <\n\x01\x02garbage' >"$levels/garbage.xml"
cp "$game/data/gfx/ui/pause_title.png" "$levels/no_level.png"
{
  printf '<Level version="1.3.0"><World>'
  for _ in $(seq 600); do printf '<Body><Shape/></Body>'; done
  printf '</World></Level>\n'
} >"$levels/crowded.xml"

folder="$work/run"
game_copy "$game" "$folder"
trap keep_run_grabs EXIT
start_game "$folder"
menu_to_editor
start=$SECONDS

# The ground.
xdotool key F2
n="$(undo_lines)"
stroke empty "$(at 120 690)" "$(at 400 690)" "$(at 700 690)" "$(at 900 690)" "$(at 900 730)" "$(at 120 730)" "$(at 120 692)"
more_log "(d) UndoQueue size: " "$n"
xdotool key F2
rest
grab_until ground 20 differs empty @ 0 0 1024 700 1
# The stroke's crayon look is drawn in along it over a few seconds: the ground is grabbed once
# a second changes nothing (the undo steps below come back to it).
settle_gap=1 settle ground 20 0 0 1024 700

# quick_drag <name> <button sprite> <to x y>: the pointer on the button and the press; once the
# button shows pressed (a frame has read the press), one move straight to the place (the first
# move after the press leaves the button, as in a quick drag); once the object shows there
# (below and left of the pointer's tip), the release. The undo queue records it once.
quick_drag() {
  local name="$1" fx fy tx ty n
  read -r fx fy <<<"$(sprite_middle "$2")"
  read -r tx ty <<<"$3"
  grab "before_$name"
  hover "$fx" "$fy"
  n="$(undo_lines)"
  xdotool mousedown 1
  grab_until pressed 20 differs hovered @ $((fx - 20)) $((fy + 6)) 40 12 20 >/dev/null
  xdotool mousemove --window "$id" "$tx" "$ty"
  grab_until "dragged_$name" 20 differs "before_$name" @ $((tx - 26)) $((ty - 6)) 22 28 5
  xdotool mouseup 1
  more_log "(d) UndoQueue size: " "$n"
  rest
  grab_until "$name" 20 differs "before_$name" @ $((tx - 40)) $((ty - 30)) 60 60 5
  settle "$name" 20 0 0 1024 700
  [ "$(undo_lines)" -eq $((n + 1)) ] || fail_run "$folder" "$name: $(($(undo_lines) - n)) undo states for one object"
}
quick_drag ball editor_ball_button "$(at 250 400)"
quick_drag star editor_star_button "$(at 820 300)"

# Each undo and redo step: one object, the window as it was with or without it.
xdotool key ctrl+z
grab_until undo_star 20 same ball @ 0 0 1024 700 0.5
xdotool key ctrl+z
grab_until undo_ball 20 same ground @ 0 0 1024 700 0.5
xdotool key ctrl+y
grab_until redo_ball 20 same ball @ 0 0 1024 700 0.5
xdotool key ctrl+y
grab_until redo_star 20 same star @ 0 0 1024 700 0.5

# LOAD LEVEL over the unsaved level asks; KEEP leaves the level and the menu; SAVE LEVEL.
rest
settle before_ask 20 0 0 1024 768
asked="$(asked_lines)"
loads="$(log_count "$folder" "(d) UndoQueue size: 0")"
editor_menu_by_escape askmenu
click 511 294 askmenu
unsaved_question_shown question "$asked"
click $(message_button keep) question
editor_menu_shown kept
[ "$(log_count "$folder" "(d) UndoQueue size: 0")" -eq "$loads" ] || fail_run "$folder" "a level loaded after KEEP"
click 511 344 kept
grab_until savebox 20 differs kept @ 357 536 321 26 20
type_name savebox drags
xdotool key Return
wait_for_file "$folder" "$levels/drags.png"
rest
grab_until saved 20 same before_ask @ 0 0 1024 768 0.5
asked="$(asked_lines)"

# refused <name> <file>: LOAD LEVEL on the file; a message box over the editor, one more log
# line naming the file, no level loaded; Escape: the editor as before.
refused() {
  local name="$1" file="$2" named loads
  # The pointer out of the way (the menu's next click then shows it arriving).
  rest
  settle "before_$name" 20 0 0 1024 768
  named="$(log_count "$folder" "$file")"
  loads="$(log_count "$folder" "(d) UndoQueue size: 0")"
  editor_menu_by_escape "menu_$name"
  click 511 294 "menu_$name"
  grab_until "box_$name" 20 differs "menu_$name" @ 357 536 321 26 20
  [ "$(asked_lines)" -eq "$asked" ] || fail_run "$folder" "LOAD LEVEL asked about a saved level"
  type_name "box_$name" "$file"
  xdotool key Return
  # The message box's CLOSE, its blue band, over the editor and its closing menu.
  grab_until "$name" 20 near @ $(message_at 213 130 8 26) 3778c8 24 80
  settle "$name" 20 "${message_box[@]}"
  kill -0 "$PINDLE_PID" 2>/dev/null || fail_run "$folder" "the program ended on $file"
  [ "$(log_count "$folder" "$file")" -eq $((named + 1)) ] ||
    fail_run "$folder" "$file: $(($(log_count "$folder" "$file") - named)) log lines name it, not one"
  [ "$(log_count "$folder" "(d) UndoQueue size: 0")" -eq "$loads" ] || fail_run "$folder" "$file loaded a level"
  xdotool key Escape
  rest
  grab_until "after_$name" 20 same "before_$name" @ 0 0 1024 768 0.5
}
refused garbage garbage.xml
refused picture no_level.png
refused crowded crowded.xml
# Three messages, each its own: the boxes' texts differ from one another.
"$reader" differs "$folder/garbage.xwd" "$folder/picture.xwd" $(message_at 48 63 424 60) 1 >/dev/null ||
  fail_run "$folder" "the garbage and the picture get the same message"
"$reader" differs "$folder/picture.xwd" "$folder/crowded.xwd" $(message_at 48 63 424 60) 1 >/dev/null ||
  fail_run "$folder" "the picture and the crowded level get the same message"
"$reader" differs "$folder/garbage.xwd" "$folder/crowded.xwd" $(message_at 48 63 424 60) 1 >/dev/null ||
  fail_run "$folder" "the garbage and the crowded level get the same message"

stop_pindle "$folder"
echo "ok: $work in $((SECONDS - start)) s (grabs in $grabs)"
