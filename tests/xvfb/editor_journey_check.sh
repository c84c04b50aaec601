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
#   - Escape, SAVE LEVEL, "kettle_hill", Return: "Pindle/My Levels/kettle_hill.png" in the
#     documents folder, a 256 x 192 picture whose level holds one ball, one star, two wall
#     pins, a rope and a static body;
#   - Escape, QUIT TO MENU: the main menu.
# Run 2: LEVEL EDITOR, Escape, LOAD LEVEL lists "kettle_hill.png"; opening it shows the saved
# level (as the grab before saving). SIGTERM: status 0; no run writes a "<!> " line.
# Every grab is kept as a PNG in the grabs folder, to look at.
# Arguments: <work folder> <pindle executable> <game folder> <levelplay_grab> <grabs folder>
set -euo pipefail
work="$1"
PINDLE="$2"
game="$3"
reader="$4"
grabs="$5"
source "$(dirname "$0")/pindle_run.sh"

mkdir -p "$work/home" "$grabs"
rm -f "$grabs"/*.png
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_DOCUMENTS_DIR="$work/home/docs"
export XDG_CONFIG_HOME="$work/home/config" XDG_CACHE_HOME="$work/home/cache"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
user="$XDG_DATA_HOME/Pindle"
saved="$XDG_DOCUMENTS_DIR/Pindle/My Levels/kettle_hill.png"

mkdir -p "$user/data/dev"
cat >"$user/data/dev/gameoptions.xml" <<'EOF'
<GameOptions>
  <fullscreen>0</fullscreen>
  <playOffline>1</playOffline>
  <showWelcomeMessage>0</showWelcomeMessage>
</GameOptions>
EOF

folder=""
fresh_run() {
  folder="$work/$1"
  rm -rf "$folder"
  cp -R "$game" "$folder"
  rm -rf "$folder/log.txt" "$folder/temp"
}
keep_grabs() {
  local xwd
  for xwd in "$work"/run*/*.xwd; do
    [ -f "$xwd" ] || continue
    "$reader" png "$xwd" "$grabs/$(basename "$(dirname "$xwd")")_$(basename "${xwd%.xwd}").png" >/dev/null
  done
  return 0
}
trap keep_grabs EXIT

# Every wait below is a poll with a generous limit: frames come slowly in a sanitizer build on a
# busy machine, and a key's command may run in the frame that also reads later mouse moves, so
# the next input goes only once the window shows what the last one did.
grab() {
  xwd -silent -id "$id" -out "$folder/$1.xwd" || fail_run "$folder" "xwd could not grab the window"
}
# test_grab <name> <differs|same|near> <against|-> <box and values...>: the reader's verdict.
test_grab() {
  local name="$1" how="$2" against="$3"
  shift 3
  if [ "$how" = near ]; then
    "$reader" near "$folder/$name.xwd" "$@" >"$folder/$name.txt" 2>&1
  else
    "$reader" "$how" "$folder/$against.xwd" "$folder/$name.xwd" "$@" >"$folder/$name.txt" 2>&1
  fi
}
# grab_until <name> <seconds> <differs|same> <against> <x> <y> <w> <h> <percent>
# grab_until <name> <seconds> near - <x> <y> <w> <h> <RRGGBB> <tolerance> <percent>
grab_until() {
  local name="$1" until=$((SECONDS + $2))
  shift 2
  while :; do
    grab "$name"
    if test_grab "$name" "$@"; then
      cat "$folder/$name.txt"
      return 0
    fi
    [ "$SECONDS" -lt "$until" ] || {
      cat "$folder/$name.txt" >&2
      fail_run "$folder" "the grab $name is not as asked: $*"
    }
    sleep 0.1
  done
}
# tool_until <name> <x> <y> <test...>: a click on a toolbar button, the mouse at rest, and grabs
# until they show what the click does.
tool_until() {
  local name="$1" x="$2" y="$3"
  shift 3
  tool_click "$x" "$y"
  rest
  grab_until "$name" 20 "$@"
}
# settle <name> <seconds> <x> <y> <w> <h>: grabs until three grabs in a row agree in the box
# (nothing moves there any more).
settle() {
  local name="$1" until=$((SECONDS + $2)) agreed=0
  shift 2
  grab "$name"
  while [ "$agreed" -lt 2 ]; do
    [ "$SECONDS" -lt "$until" ] || fail_run "$folder" "the window does not settle in ($*)"
    sleep 0.2
    mv "$folder/$name.xwd" "$folder/$name.before.xwd"
    grab "$name"
    if test_grab "$name" same "$name.before" "$@" 0.1; then
      agreed=$((agreed + 1))
    else
      agreed=0
    fi
  done
  rm -f "$folder/$name.before.xwd"
}
# more_log <text> <count before> [seconds]: waits for one more log line containing the text.
more_log() {
  local until=$((SECONDS + ${3:-20}))
  until [ "$(log_count "$folder" "$1")" -gt "$2" ]; do
    [ "$SECONDS" -lt "$until" ] || fail_run "$folder" "no new log line: $1"
    kill -0 "$PINDLE_PID" 2>/dev/null || fail_run "$folder" "the program ended before logging: $1"
    sleep 0.05
  done
}
undo_lines() { log_count "$folder" "(d) UndoQueue size: "; }

# A level point through the editor camera, as "x y" of the window.
at() { awk -v x="$1" -v y="$2" 'BEGIN { printf "%d %d\n", (x - 512) * 0.86 + 512, (y - 384) * 0.86 + 326 }'; }
# The middle of a sprite file's rectangle, through the editor camera.
sprite_middle() {
  local rect
  rect="$(grep -o '<ImageRect [^/]*' "$folder/data/gfx/editor/$1.xml" | head -n1)"
  local x y w h
  x="$(sed -E 's/.* x="([-0-9]+)".*/\1/' <<<"$rect")"
  y="$(sed -E 's/.* y="([-0-9]+)".*/\1/' <<<"$rect")"
  w="$(sed -E 's/.* w="([-0-9]+)".*/\1/' <<<"$rect")"
  h="$(sed -E 's/.* h="([-0-9]+)".*/\1/' <<<"$rect")"
  at $((x + w / 2)) $((y + h / 2))
}
move() { xdotool mousemove --sync --window "$id" "$1" "$2"; }
# rest: the mouse out of the way.
rest() { move 40 40; }
# shows_at <name> <x> <y> <against>: grabs until the window shows a change about the point (the
# pointer or what it holds has arrived there).
shows_at() {
  local x=$(($2 - 40)) y=$(($3 - 40))
  [ "$x" -ge 0 ] || x=0
  [ "$y" -ge 0 ] || y=0
  grab_until "$1" 20 differs "$4" "$x" "$y" 80 80 3 >/dev/null
}
# click <x> <y> <against>: a click on a button of the menus or the stop window; the press goes
# once the pointer shows there.
click() {
  move "$1" "$2"
  shows_at pointer "$1" "$2" "$3"
  xdotool mousedown 1 mouseup 1
}
# The toolbars read the pointer once a frame, their buttons' looks change slowly and faintly,
# and a press read in the frame that first sees the pointer over a button misses it. The
# pointer goes to a button in two moves on it, each once the window shows the last: by the
# time the second shows, a frame has read a point on the button.
# hover <x> <y>: the pointer onto a toolbar button; grab "hovered".
hover() {
  grab unlit
  move $(($1 - 8)) $(($2 - 8))
  grab_until near_button 20 differs unlit $(($1 - 40)) $(($2 - 40)) 80 80 2 >/dev/null
  move "$1" "$2"
  grab_until hovered 20 differs near_button $(($1 - 40)) $(($2 - 40)) 80 80 2 >/dev/null
}
# tool_click <x> <y>: a click on a toolbar button: the release once it shows pressed, and the
# pointer stays until it no longer does (a frame that reads the release and a later move
# together moves first, and the button, left, drops the click).
tool_click() {
  hover "$1" "$2"
  xdotool mousedown 1
  grab_until pressed 20 differs hovered $(($1 - 20)) $(($2 + 6)) 40 12 20 >/dev/null
  xdotool mouseup 1
  grab_until released 20 differs pressed $(($1 - 20)) $(($2 + 6)) 40 12 20 >/dev/null
}
# stroke <against> <x y>...: a stroke through the window points once the pointer shows at the
# first.
stroke() {
  local against="$1" moves=()
  shift
  read -r x y <<<"$1"
  move "$x" "$y"
  shows_at pointer "$x" "$y" "$against"
  xdotool mousedown 1
  shift
  for p in "$@"; do
    read -r x y <<<"$p"
    moves+=(mousemove --sync --window "$id" "$x" "$y")
  done
  xdotool "${moves[@]}"
  xdotool mouseup 1
}
# drag <on-move|on-press> <from x y> <to x y>: a press on a toolbar button; the ball's and the
# star's buttons hand their object over on a small move on the button once it shows pressed,
# the pins button on the press itself; the undo queue records the new object, which stays under
# the toolbar until the pointer leaves it. Then steps to the point, and the release once the
# object shows there (below and left of the pointer's tip, where the pencil does not reach).
drag() {
  local kind="$1" fx fy tx ty n
  read -r fx fy <<<"$2"
  read -r tx ty <<<"$3"
  grab before_drag
  hover "$fx" "$fy"
  n="$(undo_lines)"
  xdotool mousedown 1
  if [ "$kind" = on-move ]; then
    grab_until pressed 20 differs hovered $((fx - 20)) $((fy + 6)) 40 12 20 >/dev/null
    move $((fx + 4)) $((fy + 3))
  fi
  more_log "(d) UndoQueue size: " "$n"
  local moves=()
  for k in 1 2 3 4 5 6; do
    moves+=(mousemove --sync --window "$id" $((fx + (tx - fx) * k / 6)) $((fy + (ty - fy) * k / 6)))
  done
  xdotool "${moves[@]}"
  grab_until dragged 20 differs before_drag $((tx - 26)) $((ty - 6)) 22 28 5 >/dev/null
  xdotool mouseup 1
}
type_name() {
  local before="$1"
  xdotool type --delay 30 "$2"
  # The name shows in the box's field before Return goes.
  grab_until typed 20 differs "$before" 357 536 321 26 2
}

# The editor menu's yellow SAVE LEVEL stripe at its place: the menu has slid in.
editor_menu_shown() { grab_until "$1" 30 near - 280 334 8 20 f4c840 30 80; }
# The main menu's yellow LEVEL EDITOR stripe at its place.
main_menu_shown() { grab_until "$1" 30 near - 266 485 9 30 f4c840 30 80; }

# From the logo to the editor, its toolbars in place and the mouse at rest: grab "empty".
menu_to_editor() {
  id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
  wait_for_geometry "$folder" "$id" "1024x768+0+0"
  # The logo is paper all over; Escape ends it.
  grab_until logo 30 near - 40 40 944 240 f6f0e2 4 95
  xdotool key Escape
  main_menu_shown title
  local opened
  opened="$(log_count "$folder" "(d) UndoQueue size: 0")"
  click 522 503 title
  more_log "(d) UndoQueue size: 0" "$opened" 30
  rest
  settle empty 30 0 0 1024 768
}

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
grab_until shapes 20 differs empty 0 0 1024 700 1
settle shapes 20 0 0 1024 700

# The ball and a star from their buttons.
drag on-move "$(sprite_middle editor_ball_button)" "$(at 250 400)"
drag on-move "$(sprite_middle editor_star_button)" "$(at 820 300)"
rest
grab_until things 20 differs shapes 150 250 650 200 0.3
settle things 20 0 0 1024 700

# A rope, then a wall pin on each end.
tool_until rope_chosen $(sprite_middle editor_rope_icon) near - 857 712 10 6 978477 30 80
n="$(undo_lines)"
stroke things "$(at 300 200)" "$(at 360 230)" "$(at 420 240)" "$(at 480 230)" "$(at 540 200)"
more_log "(d) UndoQueue size: " "$n"
tool_until draw_chosen $(sprite_middle editor_draw_icon) near - 735 712 10 6 97c585 30 80
rest
grab_until roped 20 differs things 250 150 300 120 0.3
settle roped 20 0 0 1024 768
pins="$(sprite_middle editor_pins_button)"
drag on-press "$pins" "$(at 300 200)"
drag on-press "$pins" "$(at 540 200)"
rest
grab_until pinned 20 differs roped 250 150 330 80 0.05
settle pinned 20 0 0 1024 768

# Undo takes the last pin away, redo brings it back.
xdotool key ctrl+z
grab_until undone 20 differs pinned 470 160 100 60 0.05
xdotool key ctrl+y
grab_until redone 20 same pinned 0 0 1024 768 0.5

# Play: the level moves and the stop window peeks; along the edge it rises; stop.
tool_until playing $(sprite_middle editor_play_button) differs redone 0 0 1024 700 1
grab_until peeking 20 differs redone 760 720 150 48 10
move 800 750
grab_until raised 20 differs peeking 760 670 150 50 10
settle raised 20 760 660 264 108
click 828 718 raised
rest
grab_until stopped 20 same redone 0 0 1024 768 1

# The save through the menu's file box.
xdotool key Escape
editor_menu_shown savemenu
click 511 344 savemenu
grab_until savebox 20 differs savemenu 357 536 321 26 20
type_name savebox kettle_hill
xdotool key Return
until=$((SECONDS + 20))
until [ -f "$saved" ]; do
  [ "$SECONDS" -lt "$until" ] || fail_run "$folder" "no file $saved"
  sleep 0.05
done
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
# The menu goes after the save: the level as before.
rest
grab_until saved 30 same stopped 0 0 1024 768 1
settle saved 20 0 0 1024 768

# Quit to the main menu.
xdotool key Escape
editor_menu_shown quitmenu
click 511 544 quitmenu
grab_until menu 30 differs saved 0 0 1024 768 20
main_menu_shown menu
stop_pindle "$folder"
complaints="$(grep -E '^<!> ' "$folder/log.txt" || true)"
[ -z "$complaints" ] || fail_run "$folder" "error lines: $complaints"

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
grab_until openbox 20 differs loadmenu 357 536 321 26 20
settle openbox 20 274 170 477 487
type_name openbox kettle_hill.png
n="$(log_count "$folder" "(d) UndoQueue size: 0")"
xdotool key Return
more_log "(d) UndoQueue size: 0" "$n"
rest
until=$((SECONDS + 30))
while :; do
  grab loaded
  "$reader" same "$saved_grab" "$folder/loaded.xwd" 0 0 1024 768 2 >"$folder/loaded.txt" 2>&1 && break
  [ "$SECONDS" -lt "$until" ] || { cat "$folder/loaded.txt" >&2; fail_run "$folder" "the loaded level differs from the saved one"; }
  sleep 0.1
done
cat "$folder/loaded.txt"
stop_pindle "$folder"
complaints="$(grep -E '^<!> ' "$folder/log.txt" || true)"
[ -z "$complaints" ] || fail_run "$folder" "error lines: $complaints"
echo "ok: $work in $((SECONDS - start)) s (grabs in $grabs)"
