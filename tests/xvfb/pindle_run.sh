# Shell helpers of the program checks under Xvfb (sourced; scripts/xvfb_check.sh has set
# DISPLAY): the window, a private HOME and the player's options,
# the loopback service, strokes and places on the world map. The run, its waits, its failure
# and the grabs are check_core.sh's.
source "$(dirname "${BASH_SOURCE[0]}")/check_core.sh"

# window_id: the top-level window titled "SDL Window" (waits up to PINDLE_WAIT s for it).
window_id() {
  local id="" until=$((SECONDS + PINDLE_WAIT))
  while [ "$SECONDS" -lt "$until" ]; do
    id="$(xdotool search --name '^SDL Window$' 2>/dev/null | head -n1 || true)"
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  echo "no window titled \"SDL Window\" within $PINDLE_WAIT s" >&2
  return 1
}

# geometry <window>: "WIDTHxHEIGHT+X+Y" of a mapped window, as xwininfo reports it.
geometry() {
  xwininfo -id "$1" | awk '
    /Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} /Map State:/ {m=$3}
    END {print w "x" h "+" x "+" y (m == "IsViewable" ? "" : " " m)}'
}

# wait_for_geometry <folder> <window> <expected>: up to PINDLE_WAIT s for the window to take it.
wait_for_geometry() {
  local got="" until=$((SECONDS + PINDLE_WAIT))
  while :; do
    got="$(geometry "$2")"
    [ "$got" = "$3" ] && return 0
    [ "$SECONDS" -lt "$until" ] || fail_run "$1" "window is $got after $PINDLE_WAIT s, expected $3"
    sleep 0.05
  done
}

# Helpers of the journeys through the shipped start-up script: a private HOME, the player's
# options, a fresh copy of game/, and grabs of the window "$id" into "$folder" read by the
# grab reader "$reader" (grab_reader).

# private_home <folder>: an empty HOME (and XDG folders) in <folder>, sound on SDL's dummy
# driver; USER_DATA is the game's per-user data folder in it.
private_home() {
  rm -rf "$1"
  use_home "$1"
  mkdir -p "$USER_DATA/dev"
}

# use_home <folder>: HOME (and the XDG folders) in <folder> as an earlier run left it, sound on
# SDL's dummy driver; USER_DATA is the game's per-user data folder in it.
use_home() {
  mkdir -p "$1"
  export HOME="$1" XDG_DATA_HOME="$1/data" XDG_DOCUMENTS_DIR="$1/docs"
  export XDG_CONFIG_HOME="$1/config" XDG_CACHE_HOME="$1/cache"
  export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
  USER_DATA="$XDG_DATA_HOME/Pindle/data"
}

# player_game_options [name=value...]: the per-user game options of a player who plays windowed
# and offline, has seen the welcome screen and takes no automatic updates; each name=value given
# sets that option instead, and a bare "name=" leaves it out (the shipped default then holds).
player_game_options() {
  local names=(fullscreen automaticUpdates playOffline showWelcomeMessage) values=(0 0 1 0) pair i found
  for pair in "$@"; do
    found=0
    for i in "${!names[@]}"; do
      if [ "${names[$i]}" = "${pair%%=*}" ]; then
        values[$i]="${pair#*=}"
        found=1
      fi
    done
    [ "$found" -eq 1 ] || { names+=("${pair%%=*}"); values+=("${pair#*=}"); }
  done
  {
    echo "<GameOptions>"
    for i in "${!names[@]}"; do
      [ -z "${values[$i]}" ] || echo "  <${names[$i]}>${values[$i]}</${names[$i]}>"
    done
    echo "</GameOptions>"
  } >"$USER_DATA/dev/gameoptions.xml"
}

# start_test_service <service executable> <data folder> [arguments...]: the loopback level-sharing
# service on the data folder (its output in <data folder>.out, its process id in
# <data folder>.pid); prints the port it listens on once it has said so (up to PINDLE_WAIT s).
start_test_service() {
  local service="$1" data="$2" port="" until=$((SECONDS + PINDLE_WAIT))
  shift 2
  mkdir -p "$data"
  "$service" --data "$data" "$@" >"$data.out" 2>&1 &
  echo $! >"$data.pid"
  until [ -n "$port" ]; do
    kill -0 "$(cat "$data.pid")" 2>/dev/null || { echo "FAIL: the service ended before printing its port" >&2; cat "$data.out" >&2; exit 1; }
    [ "$SECONDS" -lt "$until" ] || { echo "FAIL: the service printed no \"port N\" line within $PINDLE_WAIT s" >&2; exit 1; }
    sleep 0.05
    port="$(sed -n 's/^port \([0-9]*\)$/\1/p' "$data.out")"
  done
  echo "$port"
}

# end_services: ends the services that the check started (their process ids in $work/*.pid)
# and keeps the run's grabs; the online checks' exit trap.
end_services() {
  local pid
  for pid in "$work"/*.pid; do [ -f "$pid" ] && kill -TERM "$(cat "$pid")" 2>/dev/null || true; done
  keep_run_grabs
}

# start_account_service <data folder> <user name> [service arguments...]: the loopback service
# (the check's $service) with one account, the user's, for the check's $email and password
# digest $digest; prints the port it listens on.
start_account_service() {
  mkdir -p "$1"
  printf '1\t%s\t%s\t%s\n' "$2" "$email" "$digest" >"$1/accounts.txt"
  start_test_service "$service" "$1" "${@:3}"
}

# server_config <game folder> <port> [update path]: "updates/server.xml" of the copy names the
# loopback service on the port (crypted "0"), and its update query at the path when given.
server_config() {
  mkdir -p "$1/updates"
  {
    echo '<Server crypted="0">'
    echo "  <ServerAddress>http://127.0.0.1:$2/</ServerAddress>"
    [ -z "${3:-}" ] || echo "  <UpdateServer>http://127.0.0.1:$2/$3</UpdateServer>"
    echo '</Server>'
  } >"$1/updates/server.xml"
}

# game_copy <game folder> <folder>: a fresh copy of game/ without a log and a temp/ folder.
game_copy() {
  rm -rf "$2"
  cp -R "$1" "$2"
  rm -rf "$2/log.txt" "$2/temp"
}

# The message box (a message or a question; the connecting box and the new star stand there
# too) on the game's 1024 x 768 screen: its rectangle x y w h, as the game places it (below the
# title's name, over LEVEL EDITOR and OPTIONS).
message_box=(261 473 524 171)
# message_button <close|keep|choice>: the centre "x y" of one of the box's buttons on that
# screen: a message's CLOSE (or OK), a question's safe answer on the left (KEEP) or its choice
# on the right (START OVER).
message_button() {
  local x="${message_box[0]}" y=$((message_box[1] + 145))
  case "$1" in
    close) echo "$((x + 262)) $y" ;;
    keep) echo "$((x + 167)) $y" ;;
    choice) echo "$((x + 354)) $y" ;;
    *) fail "message_button: no button \"$1\"" ;;
  esac
}
# message_at <dx> <dy> [<w> <h>]: the place dx, dy inside the message box (and the lengths
# after it, as they are), on the game's 1024 x 768 screen.
message_at() {
  echo "$((message_box[0] + $1)) $((message_box[1] + $2))" "${@:3}"
}
# The message box's bottom edge, the boxes' dark ink, and its tolerance: the box stands there
# (reader "near" most of it) or not ("notnear"). The title screen shows no ink there (the sky
# between OPTIONS and QUIT), nor the login box; the box's paper is no sign of it, as the
# title's sky and the menu's buttons there are paper too.
message_edge=($(message_at 40 168 440 2) 2e2a32 16)

# The account boxes' place (the login box and the offline question, one place for both), on
# the game's 1024 x 768 screen: below the title's name, over the menu's buttons from CONTINUE
# to OPTIONS.
account_box=(261 349 524 261)
# account_at <dx> <dy> [<w> <h>]: the place dx, dy inside the account boxes (and the lengths
# after it, as they are).
account_at() {
  echo "$((account_box[0] + $1)) $((account_box[1] + $2))" "${@:3}"
}
# The register box (REGISTER in the login box) stands at the same place, as wide, 307 high.
register_box=($(account_at 0 0 524 307))
# account_button <name>: the centre "x y" of a control of the login box (login, register,
# play_offline, remember_me), of the register box (register_skip) or of the offline question
# (cancel, offline_play: its PLAY OFFLINE, permanently: its check box's label).
account_button() {
  case "$1" in
    login) account_at 404 239 ;;
    register) account_at 291 239 ;;
    register_skip) account_at 313 285 ;;
    play_offline) account_at 156 239 ;;
    remember_me) account_at 200 171 ;;
    cancel) account_at 253 239 ;;
    offline_play) account_at 390 239 ;;
    permanently) account_at 200 210 ;;
    *) fail "account_button: no control \"$1\"" ;;
  esac
}
# A strip of the account boxes' paper at their left edge (f6f0e2, and the tolerance): a
# standing login or offline box shows it ("near" most of it); without one the title screen
# shows NEW GAME's green tab there, plain or shaded (the sky and the buttons' faces round it
# being paper too, no other place of the box tells it apart).
account_paper=($(account_at 6 76 8 40) f6f0e2 4)

# The title scene's sky (e0eae8) under the shade that the login and offline boxes put over the
# screen while they are there (the game's ink at 45 %).
shaded_sky=909396

# sky_or_shaded <grab> <x> <y> <w> <h> <RRGGBB> <tolerance>: the sky in the box, plain or (the
# colour given being the title scene's sky) under a box's shade.
sky_or_shaded() {
  "$reader" near "$1" "$2" "$3" "$4" "$5" "$6" "$7" 85 >/dev/null 2>&1 ||
    "$reader" near "$1" "$2" "$3" "$4" "$5" "$shaded_sky" "$7" 85 >/dev/null 2>&1
}

# title_after_logo <x> <y> <w> <h> <RRGGBB> <tolerance>: waits (PINDLE_WAIT s at most) for the
# title scene's sky in the box, plain or shaded, letting the logo end by itself (4.5 s). No
# Escape: with a server the title screen opens the login box (and its shade) as the logo ends,
# and an Escape meant for the logo that comes late on a busy machine would close that box.
title_after_logo() {
  local until=$((SECONDS + PINDLE_WAIT))
  until { grab logo && sky_or_shaded "$folder/logo.xwd" "$@"; }; do
    [ "$SECONDS" -lt "$until" ] || fail_run "$folder" "the title screen's sky does not show within $PINDLE_WAIT s"
    kill -0 "$PINDLE_PID" 2>/dev/null || fail_run "$folder" "the program ended before the title screen"
    sleep 0.2
  done
  rm -f "$folder/logo.xwd"
}

# keep_grabs <grabs folder>: every grab of "$folder" as a PNG there, with the log.
keep_grabs() {
  local xwd
  for xwd in "$folder"/*.xwd; do
    [ -f "$xwd" ] && "$reader" png "$xwd" "$1/$(basename "${xwd%.xwd}").png" >/dev/null
  done
  cp "$folder/log.txt" "$1/log.txt" 2>/dev/null
  return 0
}

# keep_run_grabs: every grab of every run folder "$work"/run* as a PNG in "$grabs", named
# <run>_<grab>.png (for a check of several runs; set as its EXIT trap).
keep_run_grabs() {
  local xwd
  for xwd in "$work"/run*/*.xwd; do
    [ -f "$xwd" ] || continue
    "$reader" png "$xwd" "$grabs/$(basename "$(dirname "$xwd")")_$(basename "${xwd%.xwd}").png" >/dev/null
  done
  return 0
}

# stroke_points <mouse path file>: the points of a stored stroke's recorded path, "x y" a
# line, repeats dropped.
stroke_points() {
  sed -n '/<PathPoints>/,/<\/PathPoints>/s/.*<PData>\(.*\)<\/PData>.*/\1/p' "$1" | tr ';' '\n' |
    awk -F, 'NF == 2 && $0 != last { print $1 " " $2; last = $0 }'
}

# draw_points [command...]: draws the points read from the input ("x y" a line, window pixels
# of a window at the screen's top-left corner) as a hand draws them: the left button pressed at
# the first point, every move synced, released at the last. A command given runs once the
# button is down, before the first move (a wait for the press to be taken, say); without one
# the stroke is one xdotool run.
draw_points() {
  local x y press=() moves=()
  while read -r x y; do
    if [ "${#press[@]}" -eq 0 ]; then
      press=(mousemove --sync "$x" "$y" mousedown 1)
    else
      moves+=(mousemove --sync "$x" "$y")
    fi
  done
  [ "${#press[@]}" -gt 0 ] || fail_run "$folder" "no points to draw"
  if [ "$#" -gt 0 ]; then
    xdotool "${press[@]}"
    "$@"
    xdotool "${moves[@]}" mouseup 1
  else
    xdotool "${press[@]}" "${moves[@]}" mouseup 1
  fi
}

# The log line of a level that begins to play: it has faded in and drawn itself in (or the
# longest wait for that is over), or a press came first. A press let go before the level's
# first step draws nothing, and on a busy machine a whole stroke drawn at a hand's pace can
# come within that one frame: strokes wait for this line.
level_plays="(d) Level play: appearing -> playing"

# level_playing <count before> [seconds]: waits (as more_log) for one more "$level_plays" line
# than the count taken before the level was asked for.
level_playing() {
  more_log "$level_plays" "$1" "${2:-0}"
}

# Places on the world map, from a game folder's data files.

# map_entries <game folder>: the map's level entries in order, "island type x y file" a line
# ("-" for an entry without a level file).
map_entries() {
  awk '
    function attr(line, name) {
      if (match(line, name "=\"[^\"]*\"")) return substr(line, RSTART + length(name) + 2, RLENGTH - length(name) - 3)
      return ""
    }
    /<LevelEntry/ { island = attr($0, "island_id"); type = attr($0, "type"); file = "-" }
    /<LevelFilename>[^<]/ { file = $0; sub(/.*<LevelFilename>/, "", file); sub(/<\/LevelFilename>.*/, "", file) }
    /<GfxPosition/ { x = attr($0, "x"); y = attr($0, "y") }
    /<\/LevelEntry>/ { print island, type, x, y, file }' "$1/data/map/map_data.xml"
}

# map_camera <game folder> <island>: "low_x low_y high_x high_y scale window_x window_y" of the
# island's camera file (island 0: the sea view).
map_camera() {
  local file
  file="$1/$(sed -n "s/.*camera_filename=\"\([^\"]*\)\" island_id=\"$2\".*/\1/p" "$1/data/map/islands_and_cameras.xml" | head -n1)"
  [ -f "$file" ] || { echo "no camera file for island $2" >&2; return 1; }
  local pair='x="\([-0-9.]*\)" y="\([-0-9.]*\)"'
  echo "$(sed -n "s/.*<CameraRectLow $pair.*/\1 \2/p" "$file" | head -n1)" \
    "$(sed -n "s/.*<CameraRectHigh $pair.*/\1 \2/p" "$file" | head -n1)" \
    "$(sed -n 's/.*<CameraScale>\([-0-9.]*\)<\/CameraScale>.*/\1/p' "$file" | head -n1)" \
    "$(sed -n "s/.*<WindowSize $pair.*/\1 \2/p" "$file" | head -n1)"
}

# map_to_window <entry> <camera> [centred entry]: the window point "x y" of a map entry (a line
# of map_entries) seen through an island's camera (map_camera) that centres the other entry
# (as the map opens at a level: the view offset (window size - place) x scale about the
# rectangle's middle, clamped into the rectangle) or, without one, stands at the middle of its
# rectangle (as the island is entered from the sea). The camera draws a map point p at
# (p - (512, 384)) x scale + offset.
map_to_window() {
  awk -v e="$1" -v cam="$2" -v c="${3:--}" 'BEGIN {
    split(e, p, " "); split(cam, k, " ")
    cx = (k[1] + k[3]) / 2; cy = (k[2] + k[4]) / 2; s = k[5]
    ox = cx; oy = cy
    if (c != "-") {
      split(c, q, " ")
      ox = cx + (k[6] - q[3] - cx) * s; oy = cy + (k[7] - q[4] - cy) * s
      ox = ox < k[1] ? k[1] : (ox > k[3] ? k[3] : ox); oy = oy < k[2] ? k[2] : (oy > k[4] ? k[4] : oy)
    }
    printf "%d %d\n", (p[3] - 512) * s + ox, (p[4] - 384) * s + oy }'
}
