# Shell helpers of the headless program checks (sourced): the game's executable on SDL's dummy
# drivers, each run in a folder of its own. The caller sets `executable` (an absolute path)
# and `check_name` (named in a failure). A wait ends at a ceiling meant for a machine loaded
# several times over (PINDLE_WAIT seconds, 60 unless set).
PINDLE_WAIT="${PINDLE_WAIT:-60}"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# The platform lines of the game's own start-up script.
platform=("taskload(d3d)" "starttask(window, Window)" "starttask(event, Event)" "taskload(sdl_mixer)"
          "starttask(audio, Audio)" "starttask(keyboard)" "starttask(mouse)" "starttask(gfx, Gfx, 900)")

work=""
# fail <what>: the check fails, naming what went wrong, with the last run's log.
fail() {
  echo "$check_name FAILED: $1" >&2
  if [ -f "$work/log.txt" ]; then
    echo "--- last lines of log.txt:" >&2
    tail -n 40 "$work/log.txt" >&2
  fi
  exit 1
}

# user <folder> [debug options]: fresh per-user folders whose gameplay options go on to the
# next level without the map, with the debug options' lines when given.
user() {
  export HOME="$1/home" XDG_DATA_HOME="$1/data" XDG_DOCUMENTS_DIR="$1/docs"
  mkdir -p "$HOME" "$XDG_DOCUMENTS_DIR" "$XDG_DATA_HOME/Pindle/data/dev"
  printf '<GameplayOptions>\n  <showMapAfterLevelFinish>\n    0\n  </showMapAfterLevelFinish>\n</GameplayOptions>\n' \
    >"$XDG_DATA_HOME/Pindle/data/dev/gameplayoptions.xml"
  if [ -n "${2:-}" ]; then
    printf '<DebugOptions>\n%s\n</DebugOptions>\n' "$2" >"$XDG_DATA_HOME/Pindle/data/dev/debugoptions.xml"
  fi
}

# run <folder> <text to wait for> <script line>...: the program on the lines until the text
# is in log.txt, then SIGTERM (as closing the window would); exit status 0 required.
run() {
  work="$1"
  local awaited="$2"
  shift 2
  printf '%s\n' "$@" >"$work/check_script.txt"
  rm -f "$work/log.txt"
  (cd "$work" && exec "$executable" check_script.txt) >"$work/output.txt" 2>&1 &
  local pid=$! found=0 deadline=$((SECONDS + PINDLE_WAIT))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if grep -qF -- "$awaited" "$work/log.txt" 2>/dev/null; then
      found=1
      break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -TERM "$pid" 2>/dev/null || true
  local status=0
  wait "$pid" || status=$?
  [ "$found" -eq 1 ] || fail "no \"$awaited\" in log.txt within $PINDLE_WAIT s (or the program ended first)"
  [ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
}
