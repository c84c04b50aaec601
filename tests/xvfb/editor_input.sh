# Shell helpers that drive the game's window as a player does: grabs that wait for what the last
# input should show, the pointer on menu and toolbar buttons, strokes, drags out of the editor's
# toolbars, names typed into a box's field (sourced after pindle_run.sh; the grab, settle and
# more_log they use). They use the caller's globals: folder (the run's folder, where the grabs go
# as <name>.xwd), id (the game's window), reader (the grab_reader executable) and PINDLE_PID.
#
# Toolbar points are the sprite files' level points seen through the editor camera
# ("data/editor/camera_editor.xml": scale 0.86 about the level's middle, which comes to
# (512, 326)).
#
# Every wait below is a poll with a generous limit: frames come slowly in a sanitizer build on a
# busy machine, and a key's command may run in the frame that also reads later mouse moves, so
# the next input goes only once the window shows what the last one did. The waits for a grab
# are check_core.sh's grab_until: "differs <earlier> @ <box> <percent>", "near @ <box> <RRGGBB>
# <tolerance> <percent>" and the other tests of the grab reader.

# tool_until <name> <x> <y> <test...>: a click on a toolbar button, the mouse at rest, and grabs
# until they show what the click does.
tool_until() {
  local name="$1" x="$2" y="$3"
  shift 3
  tool_click "$x" "$y"
  rest
  grab_until "$name" 20 "$@"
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
  grab_until "$1" 20 differs "$4" @ "$x" "$y" 80 80 3 >/dev/null
}
# click <x> <y> <against>: a click on a button of the menus or the stop window; the press goes
# once the pointer shows there.
click() {
  local x=$(($1 - 40)) y=$(($2 - 40)) until=$((SECONDS + PINDLE_WAIT))
  [ "$x" -ge 0 ] || x=0
  [ "$y" -ge 0 ] || y=0
  move "$1" "$2"
  # A move that came while a leaving box still held the mouse is not heard again: when the
  # window has not shown the pointer there within ten seconds, the pointer steps aside and
  # comes back, each step once the window shows it. It stays inside the area it clicks in: a
  # step out of it may let go of what the pointer there holds up (the stop window's raise
  # area), and the click would land on what lies there once that has gone.
  until grab_try pointer 10 differs "$3" @ "$x" "$y" 80 80 3; do
    [ "$SECONDS" -lt "$until" ] || fail "the pointer does not show at $1, $2 within $PINDLE_WAIT s"
    move $(($1 - 4)) $(($2 - 4))
    grab_try aside 10 differs pointer @ "$x" "$y" 80 80 0.05 || true
    move "$1" "$2"
  done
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
  grab_until near_button 20 differs unlit @ $(($1 - 40)) $(($2 - 40)) 80 80 2 >/dev/null
  move "$1" "$2"
  grab_until hovered 20 differs near_button @ $(($1 - 40)) $(($2 - 40)) 80 80 2 >/dev/null
}
# tool_click <x> <y>: a click on a toolbar button: the release once it shows pressed, and the
# pointer stays until it no longer does (a frame that reads the release and a later move
# together moves first, and the button, left, drops the click).
tool_click() {
  hover "$1" "$2"
  xdotool mousedown 1
  grab_until pressed 20 differs hovered @ $(($1 - 20)) $(($2 + 6)) 40 12 20 >/dev/null
  xdotool mouseup 1
  grab_until released 20 differs pressed @ $(($1 - 20)) $(($2 + 6)) 40 12 20 >/dev/null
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
# star's buttons hand their object over on the first move once it shows pressed (on the button
# or off it), the pins button on the press itself. Then steps to the point, and the release
# once the object shows there (below and left of the pointer's tip, where the pencil does not
# reach); the undo queue records the placed object at the release.
drag() {
  local kind="$1" fx fy tx ty n
  read -r fx fy <<<"$2"
  read -r tx ty <<<"$3"
  grab before_drag
  hover "$fx" "$fy"
  n="$(undo_lines)"
  xdotool mousedown 1
  if [ "$kind" = on-move ]; then
    grab_until pressed 20 differs hovered @ $((fx - 20)) $((fy + 6)) 40 12 20 >/dev/null
  fi
  local moves=()
  for k in 1 2 3 4 5 6; do
    moves+=(mousemove --sync --window "$id" $((fx + (tx - fx) * k / 6)) $((fy + (ty - fy) * k / 6)))
  done
  xdotool "${moves[@]}"
  grab_until dragged 20 differs before_drag @ $((tx - 26)) $((ty - 6)) 22 28 5 >/dev/null
  xdotool mouseup 1
  more_log "(d) UndoQueue size: " "$n"
}
# type_name <before> <text> [<x> <y> <w> <h>]: types into the focused field of a box; the text
# shows in the field (by default the level file box's, at (357, 536)) before the next input.
type_name() {
  local before="$1"
  xdotool type --delay 30 "$2"
  grab_until typed 20 differs "$before" @ "${3:-357}" "${4:-536}" "${5:-321}" "${6:-26}" 2
}

# The editor menu's yellow SAVE LEVEL stripe at its place: the menu has slid in.
editor_menu_shown() { grab_until "$1" 30 near @ 280 334 8 20 f4c840 30 80; }
# editor_menu_by_escape <name>: one Escape shows the editor menu (grab <name>), also while an
# earlier menu still slides away.
editor_menu_by_escape() {
  xdotool key Escape
  editor_menu_shown "$1"
}
# unsaved_question_shown <name> <count>: the question about a level's unsaved changes, once
# the log holds more than <count> of its lines: the message box standing still over the
# editor's menu (its paper, bright over the dimmed menu, and its bottom edge); grab <name>.
unsaved_question_shown() {
  more_log "(d) The level has unsaved changes: asked before " "$2"
  grab_until "$1" 20 near @ $(message_at 20 8 480 14) f6f0e2 6 90 + near @ "${message_edge[@]}" 80
  settle "$1" 20 "${message_box[@]}"
}
asked_lines() { log_count "$folder" "(d) The level has unsaved changes: asked before "; }
# The main menu's yellow LEVEL EDITOR stripe at its place.
main_menu_shown() { grab_until "$1" 30 near @ 266 485 9 30 f4c840 30 80; }

# The main menu's LEVEL EDITOR (522, 503), from the main menu shown in the grab <against>: the
# editor on the empty level, its toolbars in place and the mouse at rest; grab "empty".
open_editor() {
  local opened
  opened="$(log_count "$folder" "(d) UndoQueue size: 0")"
  click 522 503 "$1"
  more_log "(d) UndoQueue size: 0" "$opened" 30
  rest
  settle empty 30 0 0 1024 768
}

# From the logo of a game just started to the editor, its toolbars in place and the mouse at
# rest: the window found ("id"), the logo ended with Escape, LEVEL EDITOR; grab "empty".
menu_to_editor() {
  id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
  wait_for_geometry "$folder" "$id" "1024x768+0+0"
  # The logo is paper all over; Escape ends it.
  grab_until logo 30 near @ 40 40 944 240 f6f0e2 4 95
  xdotool key Escape
  main_menu_shown title
  open_editor title
}
