#!/usr/bin/env bash
# A level built from the main menu, in a real X window (under scripts/xvfb_check.sh with a
# 1024 x 768 screen): the game's executable in a fresh copy of game/ on its shipped start-up
# script "autoexec.txt", in an empty HOME whose per-user game options play windowed, offline
# and without the welcome screen. Toolbar points are the sprite files' level points seen
# through the editor camera ("data/editor/camera_editor.xml": scale 0.86 about the level's
# middle, which comes to (512, 326)).
# Run 1:
#   - Escape skips the logo; LEVEL EDITOR (522, 503) opens the editor on the empty level;
#   - F2 (static drawing) and a stroke make the ground; F2 again and a closed stroke a box;
#     the ball and a star dragged from their buttons; the rope tool and a stroke a rope; a
#     wall pin on each end of it, dragged from the pins button; the draw tool again;
#   - Ctrl+Z takes the last pin away, Ctrl+Y brings it back;
#   - Play: the level moves and the stop window peeks at the bottom right; the mouse to
#     (800, 750) raises it, its stop button (828, 718) ends the test: as before Play;
#   - Escape, QUIT TO MENU over the unsaved level: the question (its line in the log, the
#     message box over the menu); its KEEP: the menu again, the level kept;
#   - SAVE LEVEL, "kettle_hill", Return: "Pindle/My Levels/kettle_hill.png" in the
#     documents folder, a 256 x 192 picture whose level holds one ball, one star, two wall
#     pins, a rope and a static body; Escape at once, while the menu slides away after the
#     save: a new menu; Escape: the level as before the save;
#   - Escape, QUIT TO MENU: the main menu, no question asked.
# Run 2: LEVEL EDITOR, Escape, LOAD LEVEL lists "kettle_hill.png"; opening it shows the saved
# level (as the grab before saving). SIGTERM: status 0; no run writes a "<!> " line.
# Every grab is kept as a PNG in the grabs folder, to look at.
# Arguments: <work folder> <pindle executable> <game folder> <grab_reader> <grabs folder>
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE game reader grabs -- "$@"
source "$(dirname "$0")/editor_input.sh"

private_home "$work/home"
user="$XDG_DATA_HOME/Pindle"
saved="$XDG_DOCUMENTS_DIR/Pindle/My Levels/kettle_hill.png"

player_game_options automaticUpdates=

folder=""
fresh_run() {
  folder="$work/$1"
  rm -rf "$folder"
  cp -R "$game" "$folder"
  rm -rf "$folder/log.txt" "$folder/temp"
}
trap keep_run_grabs EXIT

# Run 1 --------------------------------------------------------------------------------------
fresh_run run1
start_game "$folder"
menu_to_editor
start=$SECONDS

# The ground (static), then a box; F2 goes only once the last stroke has become a body.
xdotool key F2
n="$(undo_lines)"
stroke empty "$(at 120 690)" "$(at 400 690)" "$(at 700 690)" "$(at 900 690)" "$(at 900 730)" "$(at 120 730)" "$(at 120 692)"
more_log "(d) UndoQueue size: " "$n"
xdotool key F2
n="$(undo_lines)"
stroke empty "$(at 600 420)" "$(at 680 420)" "$(at 680 500)" "$(at 600 500)" "$(at 600 422)"
more_log "(d) UndoQueue size: " "$n"
rest
grab_until shapes 20 differs empty @ 0 0 1024 700 1
settle shapes 20 0 0 1024 700

# The ball and a star from their buttons.
drag on-move "$(sprite_middle editor_ball_button)" "$(at 250 400)"
drag on-move "$(sprite_middle editor_star_button)" "$(at 820 300)"
rest
grab_until things 20 differs shapes @ 150 250 650 200 0.3
settle things 20 0 0 1024 700

# A rope, then a wall pin on each end.
tool_until rope_chosen $(sprite_middle editor_rope_icon) near @ 857 712 10 6 978477 30 80
n="$(undo_lines)"
stroke things "$(at 300 200)" "$(at 360 230)" "$(at 420 240)" "$(at 480 230)" "$(at 540 200)"
more_log "(d) UndoQueue size: " "$n"
tool_until draw_chosen $(sprite_middle editor_draw_icon) near @ 735 712 10 6 97c585 30 80
rest
grab_until roped 20 differs things @ 250 150 300 120 0.3
settle roped 20 0 0 1024 768
pins="$(sprite_middle editor_pins_button)"
drag on-press "$pins" "$(at 300 200)"
drag on-press "$pins" "$(at 540 200)"
rest
grab_until pinned 20 differs roped @ 250 150 330 80 0.05
settle pinned 20 0 0 1024 768

# Undo takes the last pin away, redo brings it back.
xdotool key ctrl+z
grab_until undone 20 differs pinned @ 470 160 100 60 0.05
xdotool key ctrl+y
grab_until redone 20 same pinned @ 0 0 1024 768 0.5

# Play: the level moves and the stop window peeks; along the edge it rises; stop.
tool_until playing $(sprite_middle editor_play_button) differs redone @ 0 0 1024 700 1
grab_until peeking 20 differs redone @ 760 720 150 48 10
# The editor's toolbars slide away as the window peeks: the pointer goes to the edge once
# they are gone, or a toolbar button still passing under it takes the move.
settle peeking 20 680 660 344 108
move 800 750
grab_until raised 20 differs peeking @ 760 670 150 50 10
settle raised 20 760 660 264 108
click 828 718 raised
rest
grab_until stopped 20 same redone @ 0 0 1024 768 1

# QUIT TO MENU over the unsaved level asks; KEEP leaves the level and the menu as they were.
asked="$(asked_lines)"
editor_menu_by_escape askmenu
click 511 544 askmenu
unsaved_question_shown question "$asked"
click $(message_button keep) question
editor_menu_shown savemenu

# The save through the menu's file box.
click 511 344 savemenu
grab_until savebox 20 differs savemenu @ 357 536 321 26 20
type_name savebox kettle_hill
xdotool key Return
until=$((SECONDS + PINDLE_WAIT))
until [ -f "$saved" ]; do
  [ "$SECONDS" -lt "$until" ] || fail_run "$folder" "no file $saved"
  sleep 0.05
done
# The save ran as the menu began to slide away: Escape now opens a new one.
editor_menu_by_escape reopened
read -r w1 w2 w3 w4 h1 h2 h3 h4 <<<"$(od -An -tu1 -j16 -N8 "$saved")"
size="$(((w1 << 24) | (w2 << 16) | (w3 << 8) | w4)) x $(((h1 << 24) | (h2 << 16) | (h3 << 8) | h4))"
[ "$size" = "256 x 192" ] || fail_run "$folder" "the saved picture is $size"
level="$(strings -n 3 "$saved" | tr -d '\n')"
cp "$saved" "$folder/saved_level.png"
printf '%s\n' "$level" >"$grabs/saved_level.txt"
count() { grep -oE "$1" <<<"$level" | wc -l; }
[ "$(count '<Body[ >]')" -ge 3 ] || fail_run "$folder" "the saved level has too few bodies"
[ "$(count 'da_ball')" -eq 1 ] || fail_run "$folder" "the saved level has not one ball"
[ "$(count '<Collectable[ >]')" -eq 1 ] || fail_run "$folder" "the saved level has not one star"
[ "$(count '<WallPin[ >]')" -eq 2 ] || fail_run "$folder" "the saved level has not two wall pins"
[ "$(count 'da_rope')" -ge 1 ] || fail_run "$folder" "the saved level has no rope"
[ "$(count '<Density>[[:space:]]*0(\.0*)?[[:space:]]*</Density>')" -ge 1 ] || fail_run "$folder" "the saved level has no static body"
echo "saved: $size"
# Escape closes it: the level as before.
xdotool key Escape
rest
grab_until saved 30 same stopped @ 0 0 1024 768 1
settle saved 20 0 0 1024 768

# Quit to the main menu: the level is saved, nothing is asked.
asked="$(asked_lines)"
editor_menu_by_escape quitmenu
click 511 544 quitmenu
grab_until menu 30 differs saved @ 0 0 1024 768 20
main_menu_shown menu
[ "$(asked_lines)" -eq "$asked" ] || fail_run "$folder" "QUIT TO MENU asked about a saved level"
stop_pindle "$folder"
no_error_lines "$folder"

# Run 2 --------------------------------------------------------------------------------------
saved_grab="$work/run1/saved.xwd"
fresh_run run2
start_game "$folder"
menu_to_editor
xdotool key Escape
editor_menu_shown loadmenu
documents="$(log_count "$folder" "my documents: ")"
click 511 294 loadmenu
more_log "my documents: " "$documents"
grab_until openbox 20 differs loadmenu @ 357 536 321 26 20
settle openbox 20 274 170 477 487
type_name openbox kettle_hill.png
n="$(log_count "$folder" "(d) UndoQueue size: 0")"
xdotool key Return
more_log "(d) UndoQueue size: 0" "$n"
rest
until=$((SECONDS + PINDLE_WAIT))
while :; do
  grab loaded
  "$reader" same "$saved_grab" "$folder/loaded.xwd" 0 0 1024 768 2 >"$folder/loaded.txt" 2>&1 && break
  [ "$SECONDS" -lt "$until" ] || { cat "$folder/loaded.txt" >&2; fail_run "$folder" "the loaded level differs from the saved one"; }
  sleep 0.1
done
cat "$folder/loaded.txt"
stop_pindle "$folder"
no_error_lines "$folder"
echo "ok: $work in $((SECONDS - start)) s (grabs in $grabs)"
