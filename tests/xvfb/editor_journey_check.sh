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

grab() {
  xwd -silent -id "$id" -out "$folder/$1.xwd" || fail_run "$folder" "xwd could not grab the window"
}
# compare <differs|same> <name> <against> <x> <y> <w> <h> <percent>
compare() {
  "$reader" "$1" "$folder/$3.xwd" "$folder/$2.xwd" "${@:4}" >"$folder/$2.txt" 2>&1 || {
    cat "$folder/$2.txt" >&2
    fail_run "$folder" "the grab $2 is not as asked ($1) against $3 in (${*:4:4})"
  }
  cat "$folder/$2.txt"
}
# grab_until <name> <seconds> <differs|same> <against> <x> <y> <w> <h> <percent>
grab_until() {
  local name="$1" seconds="$2"
  shift 2
  for _ in $(seq $((seconds * 4))); do
    grab "$name"
    "$reader" "$1" "$folder/$2.xwd" "$folder/$name.xwd" "${@:3}" >"$folder/$name.txt" 2>&1 && {
      cat "$folder/$name.txt"
      return 0
    }
    sleep 0.25
  done
  compare "$1" "$name" "${@:2}"
}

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
click() {
  move "$1" "$2"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.2
  xdotool mouseup 1
  sleep 0.2
}
# stroke <x y>...: a stroke through the window points.
stroke() {
  local moves=()
  read -r x y <<<"$1"
  move "$x" "$y"
  xdotool mousedown 1
  shift
  for p in "$@"; do
    read -r x y <<<"$p"
    moves+=(mousemove --sync --window "$id" "$x" "$y")
  done
  xdotool "${moves[@]}"
  sleep 0.1
  xdotool mouseup 1
  sleep 0.3
}
# drag <from x y> <to x y>: press, a small move, a few steps, release.
drag() {
  read -r fx fy <<<"$1"
  read -r tx ty <<<"$2"
  move "$fx" "$fy"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.3
  # A toolbar button hands its object over on a move that stays on the button.
  move $((fx + 4)) $((fy + 3))
  sleep 0.2
  for k in 1 2 3 4 5 6; do
    move $((fx + (tx - fx) * k / 6)) $((fy + (ty - fy) * k / 6))
    sleep 0.1
  done
  sleep 0.2
  xdotool mouseup 1
  sleep 0.3
}
rest() { move 40 40; sleep 0.5; }
type_name() {
  xdotool type --delay 60 "$1"
  sleep 0.3
}
editor_open() {
  local n="$1"
  for _ in $(seq 400); do
    [ "$(log_count "$folder" "(d) UndoQueue size: 0")" -ge "$n" ] && return 0
    sleep 0.05
  done
  fail_run "$folder" "the editor did not open"
}
menu_to_editor() {
  id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
  wait_for_geometry "$folder" "$id" "1024x768+0+0"
  sleep 2
  xdotool key Escape
  sleep 1.5
  click 522 503
  editor_open 1
  sleep 2.5
  rest
}

# Run 1 --------------------------------------------------------------------------------------
fresh_run run1
start_game "$folder"
menu_to_editor
start=$SECONDS
grab empty

# The ground (static), then a box.
xdotool key F2
stroke "$(at 120 690)" "$(at 400 690)" "$(at 700 690)" "$(at 900 690)" "$(at 900 730)" "$(at 120 730)" "$(at 120 692)"
xdotool key F2
stroke "$(at 600 420)" "$(at 680 420)" "$(at 680 500)" "$(at 600 500)" "$(at 600 422)"
rest
grab_until shapes 20 differs empty 0 0 1024 700 1

# The ball and a star from their buttons.
drag "$(sprite_middle editor_ball_button)" "$(at 250 400)"
drag "$(sprite_middle editor_star_button)" "$(at 820 300)"
rest
grab_until things 20 differs shapes 150 250 650 200 0.3

# A rope, then a wall pin on each end.
click $(sprite_middle editor_rope_icon)
stroke "$(at 300 200)" "$(at 360 230)" "$(at 420 240)" "$(at 480 230)" "$(at 540 200)"
click $(sprite_middle editor_draw_icon)
rest
grab_until roped 20 differs things 250 150 300 120 0.3
pins="$(sprite_middle editor_pins_button)"
drag "$pins" "$(at 300 200)"
drag "$pins" "$(at 540 200)"
rest
grab_until pinned 20 differs roped 250 150 330 80 0.05

# Undo takes the last pin away, redo brings it back.
xdotool key ctrl+z
grab_until undone 20 differs pinned 470 160 100 60 0.05
xdotool key ctrl+y
grab_until redone 20 same pinned 0 0 1024 768 0.5

# Play: the level moves and the stop window peeks; along the edge it rises; stop.
click $(sprite_middle editor_play_button)
rest
grab_until playing 20 differs redone 0 0 1024 700 1
grab_until peeking 20 differs redone 760 720 150 48 10
move 800 750
sleep 1
grab raised
compare differs raised peeking 760 670 150 50 10
click 828 718
rest
grab_until stopped 20 same redone 0 0 1024 768 1

# The save through the menu's file box.
xdotool key Escape
sleep 1.5
click 511 344
sleep 1
grab savebox
type_name kettle_hill
xdotool key Return
for _ in $(seq 200); do
  [ -f "$saved" ] && break
  sleep 0.05
done
[ -f "$saved" ] || fail_run "$folder" "no file $saved"
read -r w1 w2 w3 w4 h1 h2 h3 h4 <<<"$(od -An -tu1 -j16 -N8 "$saved")"
size="$(((w1 << 24) | (w2 << 16) | (w3 << 8) | w4)) x $(((h1 << 24) | (h2 << 16) | (h3 << 8) | h4))"
[ "$size" = "256 x 192" ] || fail_run "$folder" "the saved picture is $size"
level="$(strings -n 3 "$saved" | tr -d '\n')"
cp "$saved" "$folder/saved_level.png"
count() { grep -oE "$1" <<<"$level" | wc -l; }
[ "$(count '<Body[ >]')" -ge 3 ] || fail_run "$folder" "the saved level has too few bodies"
[ "$(count 'da_ball')" -eq 1 ] || fail_run "$folder" "the saved level has not one ball"
[ "$(count '<Collectable[ >]')" -eq 1 ] || fail_run "$folder" "the saved level has not one star"
[ "$(count '<WallPin[ >]')" -eq 2 ] || fail_run "$folder" "the saved level has not two wall pins"
[ "$(count 'da_rope')" -ge 1 ] || fail_run "$folder" "the saved level has no rope"
echo "saved: $size"
sleep 2
rest
grab saved

# Quit to the main menu.
xdotool key Escape
sleep 1.5
click 511 544
for _ in $(seq 200); do
  [ "$(log_count "$folder" "StartSubTask( Menu )")" -gt 0 ] && break
  [ "$(log_count "$folder" "CPindleMainMenuTask")" -gt 0 ] && break
  sleep 0.05
done
sleep 3
grab menu
compare differs menu saved 0 0 1024 768 20
stop_pindle "$folder"
complaints="$(grep -E '^<!> ' "$folder/log.txt" || true)"
[ -z "$complaints" ] || fail_run "$folder" "error lines: $complaints"

# Run 2 --------------------------------------------------------------------------------------
saved_grab="$work/run1/saved.xwd"
fresh_run run2
start_game "$folder"
menu_to_editor
xdotool key Escape
sleep 1.5
click 511 294
sleep 1
grab openbox
grep -qF "my documents: " "$folder/log.txt" || fail_run "$folder" "no my documents line"
type_name kettle_hill.png
xdotool key Return
sleep 3
rest
grab loaded
"$reader" same "$saved_grab" "$folder/loaded.xwd" 0 0 1024 768 2 || fail_run "$folder" "the loaded level differs from the saved one"
stop_pindle "$folder"
complaints="$(grep -E '^<!> ' "$folder/log.txt" || true)"
[ -z "$complaints" ] || fail_run "$folder" "error lines: $complaints"
echo "ok: $work in $((SECONDS - start)) s (grabs in $grabs)"
