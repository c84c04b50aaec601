# The core of every program check (sourced): the checks under Xvfb (tests/xvfb/pindle_run.sh),
# the headless ones (tests/support/headless_run.sh) and scripts/check_program.sh take their
# arguments, start the game's executable, wait on what it shows and fail through the helpers
# here. A run is the executable "$PINDLE" in a folder of its own ("$folder"), its output in
# <folder>/output.txt and its process id in PINDLE_PID.
#
# Every wait is for something the check can see (a log line, a file, a window, a grab) and
# ends at a ceiling meant for a machine loaded several times over (PINDLE_WAIT seconds, 60
# unless set); its failure names what it waited for.
PINDLE_WAIT="${PINDLE_WAIT:-60}"
PINDLE_PID=""

# check_arguments <name>[=default]... -- <argument>...: the check's arguments in order into
# the variables named (a default for one that may be left out); "PINDLE" is the game's
# executable, made absolute and required to be one; "grabs" is the folder where the check
# keeps its grabs as PNGs, made when missing and emptied of earlier ones. Too few or too many
# arguments fail.
check_arguments() {
  local names=() name value
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    names+=("$1")
    shift
  done
  [ $# -gt 0 ] && shift
  for name in "${names[@]}"; do
    if [ $# -gt 0 ]; then
      value="$1"
      shift
    elif [ "${name#*=}" != "$name" ]; then
      value="${name#*=}"
    else
      echo "$(basename "$0"): missing argument <${name%%=*}> (arguments: ${names[*]})" >&2
      exit 2
    fi
    name="${name%%=*}"
    if [ "$name" = PINDLE ]; then
      value="$(cd "$(dirname "$value")" && pwd)/$(basename "$value")"
      [ -x "$value" ] || { echo "$(basename "$0"): no executable $value" >&2; exit 2; }
    fi
    if [ "$name" = grabs ]; then
      mkdir -p "$value"
      rm -f "$value"/*.png
    fi
    printf -v "$name" '%s' "$value"
  done
  [ $# -eq 0 ] || { echo "$(basename "$0"): unexpected arguments: $*" >&2; exit 2; }
}

# platform_lines [--window-default] [--sprite-device] <task>...: the platform lines of the
# game's start-up script into the array "platform": the task libraries, the window at
# 1024 x 768 (at its default size with --window-default) and events, then the tasks named, in
# the order named, among gfx (graphics, with the shipped "d3d_use_sprite_device = 0" unless
# --sprite-device keeps the graphics task's default sprite device: the shipped setting makes a
# headless run under the sanitizers about a quarter slower), audio, keyboard, mouse, debug and
# ui; "shipped" names those of the game's own script in its order (gfx audio keyboard mouse
# ui). The order is the caller's: the tasks' order of start decides which of them sees a frame's
# input and drawing first.
platform_lines() {
  local window="starttask(window, Window, 1000, 1024, 768)" sprites=0 tasks=() task lines=()
  for task in "$@"; do
    case "$task" in
      --window-default) window="starttask(window, Window)" ;;
      --sprite-device) sprites=1 ;;
      shipped) tasks+=(gfx audio keyboard mouse ui) ;;
      *) tasks+=("$task") ;;
    esac
  done
  platform=("taskload(d3d)")
  for task in "${tasks[@]}"; do
    case "$task" in
      gfx)
        lines+=("starttask(gfx, Gfx, 900)")
        [ "$sprites" -eq 1 ] || lines+=("d3d_use_sprite_device = 0")
        ;;
      audio)
        platform+=("taskload(sdl_mixer)")
        lines+=("starttask(audio, Audio)")
        ;;
      keyboard | mouse) lines+=("starttask($task)") ;;
      debug | ui) lines+=("starttask($task, $task)") ;;
      *) echo "platform_lines: no task $task" >&2; exit 2 ;;
    esac
  done
  platform+=("$window" "starttask(event, Event)" "${lines[@]}")
}

# fail_run <folder> <reason>: the check fails, naming the reason (after CHECK_NAME when set),
# with the last lines of the run's log.txt and output; a run still going is killed.
fail_run() {
  echo "${CHECK_NAME:+$CHECK_NAME }FAILED ($1): $2" >&2
  if [ -f "$1/log.txt" ]; then
    echo "--- last lines of log.txt:" >&2
    grep -v "Registered test:" "$1/log.txt" | tail -n 40 >&2
  fi
  if [ -s "$1/output.txt" ]; then
    echo "--- last lines of its output:" >&2
    tail -n 40 "$1/output.txt" >&2
  fi
  [ -z "${PINDLE_PID:-}" ] || kill -KILL "$PINDLE_PID" 2>/dev/null || true
  exit 1
}

# fail <reason>: fail_run on the current run's folder.
fail() { fail_run "${folder:-.}" "$1"; }

# running: whether the run is still going.
running() { [ -n "${PINDLE_PID:-}" ] && kill -0 "$PINDLE_PID" 2>/dev/null; }

# start_run <folder> [argument...]: the executable in the folder with the arguments (a
# start-up script of the folder, or none for "autoexec.txt"), log.txt removed first; sets
# "folder" and PINDLE_PID.
start_run() {
  folder="$1"
  shift
  mkdir -p "$folder"
  rm -f "$folder/log.txt"
  (cd "$folder" && exec "$PINDLE" "$@") >"$folder/output.txt" 2>&1 &
  PINDLE_PID=$!
}

# start_pindle <folder> <script line>...: starts the run on a start-up script of the lines
# whose last line, "stoptask(script_done)", leaves a marker line in log.txt once every line
# before it has run, and waits for that line.
start_pindle() {
  mkdir -p "$1"
  printf '%s\n' "${@:2}" "stoptask(script_done)" >"$1/start.txt"
  start_run "$1" start.txt
  wait_for_log "$1" "Trying to stop a task script_done that doesn't exist."
}

# start_game <folder> [script]: the run as ./run.sh starts it, in <folder> (a copy of game/)
# on the game's own start-up script, "autoexec.txt", or on the named script of the folder
# (as ./run.sh <script> starts it).
start_game() {
  start_run "$1" ${2:+"$2"}
}

# within <seconds> <command...>: runs the command every 50 ms until it succeeds (true) or the
# seconds have passed (false).
within() {
  local until=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$until" ] || return 1
    sleep 0.05
  done
}

# wait_for <seconds> <what> <command...>: runs the command every 50 ms until it succeeds, for
# the seconds given (at least PINDLE_WAIT); the check fails naming what it waited for when the
# time passes or the run ends first.
wait_for() {
  local seconds="$1" what="$2"
  shift 2
  [ "$seconds" -ge "$PINDLE_WAIT" ] || seconds="$PINDLE_WAIT"
  local until=$((SECONDS + seconds))
  until "$@"; do
    [ -z "${PINDLE_PID:-}" ] || running || fail "the program ended before $what"
    [ "$SECONDS" -lt "$until" ] || fail "no $what within $seconds s"
    sleep 0.05
  done
}

# log_count <folder> <text>: how many lines of log.txt contain the text.
log_count() {
  if [ -f "$1/log.txt" ]; then
    grep -cF -- "$2" "$1/log.txt" || true
  else
    echo 0
  fi
}
log_has() { [ "$(log_count "$1" "$2")" -gt 0 ]; }
log_more() { [ "$(log_count "$1" "$2")" -gt "$3" ]; }

# wait_for_log <folder> <text> [seconds]: waits up to PINDLE_WAIT s (or the seconds given,
# when more) for a log line containing the text.
wait_for_log() {
  folder="$1" wait_for "${3:-0}" "log line: $2" log_has "$1" "$2"
}

# more_log <text> <count before> [seconds]: waits (as wait_for_log) for one more log line of
# the current run containing the text.
more_log() {
  wait_for "${3:-0}" "new log line: $1" log_more "$folder" "$1" "$2"
}

# wait_for_file <folder> <file> [seconds]: waits (as wait_for_log) for a file that is not
# empty.
wait_for_file() {
  folder="$1" wait_for "${3:-0}" "file $2" test -s "$2"
}

# wait_for_end <folder> <what ended it>: up to PINDLE_WAIT s for the run to end; status 0.
wait_for_end() {
  local status=0
  if ! within "$PINDLE_WAIT" eval '! running'; then
    kill -KILL "$PINDLE_PID"
    fail_run "$1" "the program did not end within $PINDLE_WAIT s after $2"
  fi
  wait "$PINDLE_PID" || status=$?
  PINDLE_PID=""
  [ "$status" -eq 0 ] || fail_run "$1" "exit status $status after $2"
}

# stop_pindle <folder>: SIGTERM (as closing the window would), then the run must end by itself
# with status 0.
stop_pindle() {
  kill -TERM "$PINDLE_PID"
  wait_for_end "$1" "SIGTERM"
}

# lines_but <pattern> <folder> [allowed line...]: the lines of the run's log.txt that match the
# pattern (grep -E) but the allowed ones (whole lines, with or without their "<!> ").
lines_but() {
  local lines line
  lines="$(grep -E -- "$1" "$2/log.txt" || true)"
  shift 2
  for line in "$@"; do
    lines="$(grep -vxF -e "<!> $line" -e "$line" <<<"$lines" || true)"
  done
  printf '%s' "$lines"
}

# error_lines_but <folder> [allowed line...]: the run's error lines, "<!>" and "[ERROR]" lines,
# but the allowed ones.
error_lines_but() { lines_but '^<!>|\[ERROR\]' "$@"; }

# no_error_lines <folder> [allowed line...]: the run's log.txt holds no "<!> " line but the
# allowed ones; fails the check naming the others. ("[ERROR]" lines are left alone: the marker
# of start_pindle's last line is one.)
no_error_lines() {
  local others
  others="$(lines_but '^<!> ' "$@")"
  [ -z "$others" ] || fail_run "$1" "error lines: $others"
}

# --- Grabs of a window under Xvfb: of the window "$id" (or the screen, when it is "root") into
# "$folder", read by the grab reader "$reader".

# grab_window <window|root> <file>: the window (or the whole screen) now, into the file; a
# failed xwd (a busy server, a window being remapped) is tried again for up to PINDLE_WAIT s.
# False when every try failed.
grab_window() {
  local until=$((SECONDS + PINDLE_WAIT)) which=(-id "$1")
  [ "$1" != root ] || which=(-root)
  until xwd -silent "${which[@]}" -out "$2" 2>"$2.err" && [ -s "$2" ]; do
    [ "$SECONDS" -lt "$until" ] || { cat "$2.err" >&2; rm -f "$2.err"; return 1; }
    sleep 0.2
  done
  rm -f "$2.err"
}

# grab <name>: the window now, as <name>.xwd.
grab() {
  grab_window "$id" "$folder/$1.xwd" || fail "xwd could not grab the window for $1 within $PINDLE_WAIT s"
}

# grab_try <name> <seconds> <reader arguments>: grabs until the reader agrees, for the seconds
# given; true when it did. "@" stands for the new grab and a bare name after the first argument
# (the reader's test) for an earlier grab of that name (so a grab is never named as one of the
# reader's words). A lone "+" parts several tests of the one grab, each of which must agree.
# The reader's words are kept in <name>.txt. The window is "$id" ("root": the whole screen)
# and the reader "$reader", unless the call sets either for itself (id=root grab_try ...).
grab_try() {
  local name="$1" until=$((SECONDS + $2)) args a agreed
  shift 2
  while :; do
    grab "$name"
    args=()
    agreed=1
    : >"$folder/$name.txt"
    for a in "$@" +; do
      if [ "$a" = + ]; then
        "$reader" "${args[@]}" >>"$folder/$name.txt" 2>&1 || { agreed=0; break; }
        args=()
      elif [ "$a" = "@" ]; then args+=("$folder/$name.xwd")
      elif [ "${#args[@]}" -gt 0 ] && [ -f "$folder/$a.xwd" ]; then args+=("$folder/$a.xwd")
      else args+=("$a"); fi
    done
    [ "$agreed" -eq 0 ] || return 0
    [ "$SECONDS" -lt "$until" ] || return 1
    [ -z "${PINDLE_PID:-}" ] || running || fail "the program ended before the grab $name"
    sleep 0.1
  done
}

# grab_until <name> <seconds> <reader arguments>: as grab_try for the seconds given (at least
# PINDLE_WAIT), then prints the reader's words; the check fails when the grab never shows it.
grab_until() {
  local name="$1" seconds="$2"
  [ "$seconds" -ge "$PINDLE_WAIT" ] || seconds="$PINDLE_WAIT"
  shift 2
  grab_try "$name" "$seconds" "$@" || {
    cat "$folder/$name.txt" >&2
    fail "the grab $name does not show it within $seconds s: $*"
  }
  cat "$folder/$name.txt"
}

# shows <name> <reader arguments after the grab>: grabs as <name> until the reader finds what
# is asked of the new grab (up to PINDLE_WAIT s); the check fails when it does not show.
shows() {
  local name="$1"
  shift
  grab_until "$name" 0 @ "$@" >/dev/null
}

# settle_by <name> <seconds> <reader arguments>: grabs until the reader agrees on three grabs
# in a row that each stands as the one before (for the seconds given, at least PINDLE_WAIT):
# "@" stands for the new grab and "@before" for the one before. The last grab stays as <name>.
# The grabs are $settle_gap s apart (0.2 when unset): a longer gap sees a slow change (a stroke
# drawn in bit by bit) that moves too little between close grabs.
settle_by() {
  local name="$1" seconds="$2" agreed=0 args a status
  [ "$seconds" -ge "$PINDLE_WAIT" ] || seconds="$PINDLE_WAIT"
  local until=$((SECONDS + seconds))
  shift 2
  grab "$name"
  while [ "$agreed" -lt 2 ]; do
    [ "$SECONDS" -lt "$until" ] || fail "the window does not settle within $seconds s ($name: $*)"
    sleep "${settle_gap:-0.2}"
    mv "$folder/$name.xwd" "$folder/$name.before.xwd"
    grab "$name"
    args=()
    for a in "$@"; do
      case "$a" in
        @) args+=("$folder/$name.xwd") ;;
        @before) args+=("$folder/$name.before.xwd") ;;
        *) args+=("$a") ;;
      esac
    done
    status=0
    "$reader" "${args[@]}" >/dev/null 2>&1 || status=$?
    case "$status" in
      0) agreed=$((agreed + 1)) ;;
      1) agreed=0 ;;
      *) fail "the grab $name could not be read" ;;
    esac
  done
  rm -f "$folder/$name.before.xwd"
}

# settle <name> <seconds> <x> <y> <w> <h>: settle_by with the grab reader's "same" in the box.
settle() {
  local name="$1" seconds="$2"
  shift 2
  settle_by "$name" "$seconds" same @before @ "$@" 0.1
}

# window_still: waits (up to PINDLE_WAIT s) until three grabs of the window a quarter of a
# second apart are the same (a box that shows may still be sliding the last pixels into place,
# and a box takes its clicks only once it stands). For a reader without "same".
window_still() {
  local previous="" same=0 sum until=$((SECONDS + PINDLE_WAIT))
  while [ "$same" -lt 2 ]; do
    [ "$SECONDS" -lt "$until" ] || fail "the window does not stand still within $PINDLE_WAIT s"
    grab_window "$id" "$folder/still.xwd" || fail "xwd could not grab the window"
    sum="$(md5sum <"$folder/still.xwd")"
    if [ "$sum" = "$previous" ]; then
      same=$((same + 1))
    else
      same=0
    fi
    previous="$sum"
    sleep 0.25
  done
  rm -f "$folder/still.xwd"
}
