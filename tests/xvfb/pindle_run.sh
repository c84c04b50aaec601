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

# pindle_home <work folder>: a fresh HOME with its XDG folders in <work folder>/home for the
# run, SDL's dummy audio unless a driver was chosen; the per-user data folder in PINDLE_USER.
pindle_home() {
  rm -rf "$1/home"
  mkdir -p "$1/home"
  export HOME="$1/home" XDG_DATA_HOME="$1/home/data" XDG_DOCUMENTS_DIR="$1/home/docs"
  export XDG_CONFIG_HOME="$1/home/config" XDG_CACHE_HOME="$1/home/cache"
  export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
  PINDLE_USER="$XDG_DATA_HOME/Pindle"
}

# game_copy <game folder> <folder>: <folder> as a fresh copy of the game's folder, without the
# log of an earlier run or its temp/ folder.
game_copy() {
  rm -rf "$2"
  cp -R "$1" "$2"
  rm -rf "$2/log.txt" "$2/temp"
}

# Grabs of the window: the caller sets id (the window), shots (a folder for the XWD files),
# reader (the levelplay_grab tool) and folder (the run's folder, for fail_run).
# grab <name>: the window now, as <shots>/<name>.xwd.
grab() {
  xwd -silent -id "$id" -out "$shots/$1.xwd" || fail_run "$folder" "xwd could not grab the window"
}

# grab_until <name> <seconds> <test> [arguments...]: grabs again and again until
# "<test> <grab file> [arguments...]" succeeds, at most for the seconds given; what the test
# printed is kept as <shots>/<name>.txt and shown.
grab_until() {
  local name="$1" until=$((SECONDS + $2)) test="$3"
  shift 3
  while :; do
    grab "$name"
    if "$test" "$shots/$name.xwd" "$@" >"$shots/$name.txt" 2>&1; then
      cat "$shots/$name.txt"
      return 0
    fi
    kill -0 "$PINDLE_PID" 2>/dev/null || fail_run "$folder" "the program ended while waiting for the grab $name"
    [ "$SECONDS" -lt "$until" ] || { cat "$shots/$name.txt" >&2; fail_run "$folder" "the grab $name does not show it ($test $*)"; }
    sleep 0.25
  done
}

# keep_grabs <grabs folder>: every grab of <shots> as a PNG in the grabs folder, with the run's
# log (for an EXIT trap: the grabs are kept whether the check passed or not).
keep_grabs() {
  local xwd
  for xwd in "$shots"/*.xwd; do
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
