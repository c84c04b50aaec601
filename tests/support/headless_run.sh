# Shell helpers of the headless program checks (sourced): the game's executable "$PINDLE" on
# SDL's dummy drivers, each run in a folder of its own; the run, its waits and its failure are
# tests/xvfb/check_core.sh's (CHECK_NAME names the check in a failure).
source "$(dirname "${BASH_SOURCE[0]}")/../xvfb/check_core.sh"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
platform_lines --window-default --sprite-device audio keyboard mouse gfx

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
# is in log.txt, then SIGTERM (as closing the window would); exit status 0 required. The run's
# folder stays in "folder".
run() {
  local awaited="$2"
  printf '%s\n' "${@:3}" >"$1/check_script.txt"
  start_run "$1" check_script.txt
  wait_for 0 "\"$awaited\" in log.txt" log_has "$folder" "$awaited"
  stop_pindle "$folder"
}
