# Shell helpers of the program checks under Xvfb (sourced; scripts/xvfb_check.sh has set
# DISPLAY). A run is the game's executable in its own folder on a start-up script whose
# last line, "stoptask(script_done)", leaves a marker line in log.txt once every line
# before it has run.

# start_pindle <folder> <script line>...: starts the run; its process id in PINDLE_PID.
start_pindle() {
  local folder="$1"
  shift
  mkdir -p "$folder"
  rm -f "$folder/log.txt"
  printf '%s\n' "$@" "stoptask(script_done)" >"$folder/start.txt"
  (cd "$folder" && exec "$PINDLE" start.txt) >"$folder/output.txt" 2>&1 &
  PINDLE_PID=$!
  wait_for_log "$folder" "Trying to stop a task script_done that doesn't exist."
}

# start_game <folder> [script]: the run as ./run.sh starts it, in <folder> (a copy of game/)
# on the game's own start-up script, "autoexec.txt", or on the named script of the folder
# (as ./run.sh <script> starts it); its process id in PINDLE_PID.
start_game() {
  rm -f "$1/log.txt"
  (cd "$1" && exec "$PINDLE" ${2:+"$2"}) >"$1/output.txt" 2>&1 &
  PINDLE_PID=$!
}

# log_count <folder> <text>: how many lines of log.txt contain the text.
log_count() {
  if [ -f "$1/log.txt" ]; then
    grep -cF -- "$2" "$1/log.txt" || true
  else
    echo 0
  fi
}

# wait_for_log <folder> <text> [seconds]: waits up to 20 s (or the seconds given) for a log
# line containing the text.
wait_for_log() {
  for _ in $(seq $((${3:-20} * 20))); do
    [ "$(log_count "$1" "$2")" -gt 0 ] && return 0
    kill -0 "$PINDLE_PID" 2>/dev/null || { fail_run "$1" "the program ended before logging: $2"; }
    sleep 0.05
  done
  fail_run "$1" "no log line: $2"
}

# window_id: the top-level window titled "SDL Window".
window_id() {
  local id=""
  for _ in $(seq 100); do
    id="$(xdotool search --name '^SDL Window$' 2>/dev/null | head -n1 || true)"
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}

# geometry <window>: "WIDTHxHEIGHT+X+Y" of a mapped window, as xwininfo reports it.
geometry() {
  xwininfo -id "$1" | awk '
    /Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} /Map State:/ {m=$3}
    END {print w "x" h "+" x "+" y (m == "IsViewable" ? "" : " " m)}'
}

# wait_for_geometry <folder> <window> <expected>: up to 5 s for the window to take it.
wait_for_geometry() {
  local got=""
  for _ in $(seq 100); do
    got="$(geometry "$2")"
    [ "$got" = "$3" ] && return 0
    sleep 0.05
  done
  fail_run "$1" "window is $got, expected $3"
}

# stop_pindle <folder>: SIGTERM, then the run must end by itself with status 0.
stop_pindle() {
  kill -TERM "$PINDLE_PID"
  wait_for_end "$1" "SIGTERM"
}

# wait_for_end <folder> <what ended it>: up to 20 s for the run to end; status 0.
wait_for_end() {
  local status=0
  for _ in $(seq 400); do
    kill -0 "$PINDLE_PID" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$PINDLE_PID" 2>/dev/null; then
    kill -KILL "$PINDLE_PID"
    fail_run "$1" "the program did not end after $2"
  fi
  wait "$PINDLE_PID" || status=$?
  PINDLE_PID=""
  [ "$status" -eq 0 ] || fail_run "$1" "exit status $status after $2"
}

# fail_run <folder> <reason>: shows what the run left and fails the check.
fail_run() {
  echo "FAIL ($1): $2" >&2
  [ -f "$1/log.txt" ] && grep -v "Registered test:" "$1/log.txt" | tail -n 40 >&2
  [ -f "$1/output.txt" ] && tail -n 40 "$1/output.txt" >&2
  [ -n "${PINDLE_PID:-}" ] && kill -KILL "$PINDLE_PID" 2>/dev/null
  exit 1
}

# Helpers of the journeys through the shipped start-up script: a private HOME, the player's
# options, a fresh copy of game/, and grabs of the window "$id" into "$folder" read by the
# grab reader "$reader" (levelplay_grab).

# private_home <folder>: an empty HOME (and XDG folders) in <folder>, sound on SDL's dummy
# driver; USER_DATA is the game's per-user data folder in it.
private_home() {
  rm -rf "$1"
  mkdir -p "$1"
  export HOME="$1" XDG_DATA_HOME="$1/data" XDG_DOCUMENTS_DIR="$1/docs"
  export XDG_CONFIG_HOME="$1/config" XDG_CACHE_HOME="$1/cache"
  export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
  USER_DATA="$XDG_DATA_HOME/Pindle/data"
  mkdir -p "$USER_DATA/dev"
}

# player_game_options: the per-user game options of a player who plays windowed and offline,
# has seen the welcome screen and takes no automatic updates.
player_game_options() {
  cat >"$USER_DATA/dev/gameoptions.xml" <<'XML'
<GameOptions>
  <fullscreen>0</fullscreen>
  <automaticUpdates>0</automaticUpdates>
  <playOffline>1</playOffline>
  <showWelcomeMessage>0</showWelcomeMessage>
</GameOptions>
XML
}

# game_copy <game folder> <folder>: a fresh copy of game/ without a log and a temp/ folder.
game_copy() {
  rm -rf "$2"
  cp -R "$1" "$2"
  rm -rf "$2/log.txt" "$2/temp"
}

# grab <name>: the window now, as <name>.xwd.
grab() {
  xwd -silent -id "$id" -out "$folder/$1.xwd" || fail_run "$folder" "xwd could not grab the window"
}

# grab_until <name> <seconds> <reader test> <arguments>: grabs until the reader agrees, where
# "@" in the arguments stands for the new grab and a bare name for an earlier one.
grab_until() {
  local name="$1" until=$((SECONDS + $2)) args a
  shift 2
  while :; do
    grab "$name"
    args=()
    for a in "$@"; do
      if [ "$a" = "@" ]; then args+=("$folder/$name.xwd")
      elif [ -f "$folder/$a.xwd" ]; then args+=("$folder/$a.xwd")
      else args+=("$a"); fi
    done
    if "$reader" "${args[@]}" >"$folder/$name.txt" 2>&1; then
      cat "$folder/$name.txt"
      return 0
    fi
    [ "$SECONDS" -lt "$until" ] || {
      cat "$folder/$name.txt" >&2
      fail_run "$folder" "the grab $name does not show it: $*"
    }
    kill -0 "$PINDLE_PID" 2>/dev/null || fail_run "$folder" "the program ended before the grab $name"
    sleep 0.1
  done
}

# settle <name> <seconds> <x> <y> <w> <h>: grabs until three grabs in a row agree in the box.
settle() {
  local name="$1" until=$((SECONDS + $2)) agreed=0
  shift 2
  grab "$name"
  while [ "$agreed" -lt 2 ]; do
    [ "$SECONDS" -lt "$until" ] || fail_run "$folder" "the window does not settle in ($*)"
    sleep 0.2
    mv "$folder/$name.xwd" "$folder/$name.before.xwd"
    grab "$name"
    if "$reader" same "$folder/$name.before.xwd" "$folder/$name.xwd" "$@" 0.1 >/dev/null 2>&1; then
      agreed=$((agreed + 1))
    else
      agreed=0
    fi
  done
  rm -f "$folder/$name.before.xwd"
}

# more_log <text> <count before> [seconds]: waits (20 s or the seconds given) for one more log
# line containing the text.
more_log() {
  local until=$((SECONDS + ${3:-20}))
  until [ "$(log_count "$folder" "$1")" -gt "$2" ]; do
    [ "$SECONDS" -lt "$until" ] || fail_run "$folder" "no new log line: $1"
    kill -0 "$PINDLE_PID" 2>/dev/null || fail_run "$folder" "the program ended before logging: $1"
    sleep 0.05
  done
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

# stroke_points <mouse path file>: the points of a stored stroke's recorded path, "x y" a
# line, repeats dropped.
stroke_points() {
  sed -n '/<PathPoints>/,/<\/PathPoints>/s/.*<PData>\(.*\)<\/PData>.*/\1/p' "$1" | tr ';' '\n' |
    awk -F, 'NF == 2 && $0 != last { print $1 " " $2; last = $0 }'
}

# draw_points: draws the points read from the input ("x y" a line, window pixels of a window
# at the screen's top-left corner) as a hand draws them, in one xdotool run: the left button
# pressed at the first point, every move synced, released at the last.
draw_points() {
  local x y moves=()
  while read -r x y; do
    if [ "${#moves[@]}" -eq 0 ]; then
      moves=(mousemove --sync "$x" "$y" mousedown 1)
    else
      moves+=(mousemove --sync "$x" "$y")
    fi
  done
  [ "${#moves[@]}" -gt 0 ] || fail_run "$folder" "no points to draw"
  xdotool "${moves[@]}" mouseup 1
}
