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
