#!/usr/bin/env bash
# The game script commands in the game's executable, headless, in a fresh copy of game/ on a
# private home whose gameplay options go on to the next level without the map:
#  1. level play on tutorial_draw_a_box, then three "Game::" lines: a property of a body that
#     does not exist, a command that does not exist, and the tutorial's stored stroke loaded
#     as a drawn shape, which solves the level: log.txt holds the two answers (and no other
#     error line), the star collected and, within 60 s, the next level loaded;
#  2. level play on the_long_way_down with the debug option showScriptedLinesInLog: its
#     start-up line shows the hint element through the level-script guard, unrefused.
# Each run is ended by SIGTERM (as closing the window would) and must exit with status 0.
#
#   script_commands_check.sh <executable> <game folder> <stroke file>
set -euo pipefail

executable="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
game="$2"
stroke="$3"
[ -x "$executable" ] || { echo "no executable $executable" >&2; exit 2; }
temp="$(mktemp -d)"
trap 'rm -rf "$temp"' EXIT
export HOME="$temp/home" XDG_DATA_HOME="$temp/data" XDG_DOCUMENTS_DIR="$temp/docs"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
mkdir -p "$HOME" "$XDG_DOCUMENTS_DIR" "$XDG_DATA_HOME/Pindle/data/dev"
printf '<GameplayOptions>\n  <showMapAfterLevelFinish>\n    0\n  </showMapAfterLevelFinish>\n</GameplayOptions>\n' \
  >"$XDG_DATA_HOME/Pindle/data/dev/gameplayoptions.xml"
# The platform lines of the game's own start-up script.
platform=("taskload(d3d)" "starttask(window, Window)" "starttask(event, Event)" "taskload(sdl_mixer)"
          "starttask(audio, Audio)" "starttask(keyboard)" "starttask(mouse)" "starttask(gfx, Gfx, 900)")

work=""
fail() {
  echo "pindle_script_commands FAILED: $1" >&2
  if [ -f "$work/log.txt" ]; then
    echo "--- last lines of log.txt:" >&2
    tail -n 40 "$work/log.txt" >&2
  fi
  exit 1
}

# run <folder> <text to wait for> <script line>...: the program on the lines until the text
# is in log.txt (at most 60 s), then SIGTERM; exit status 0 required.
run() {
  work="$1"
  local awaited="$2"
  shift 2
  printf '%s\n' "$@" >"$work/check_script.txt"
  rm -f "$work/log.txt"
  (cd "$work" && exec "$executable" check_script.txt) >"$work/output.txt" 2>&1 &
  local pid=$! found=0
  for _ in $(seq 600); do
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
  [ "$found" -eq 1 ] || fail "no \"$awaited\" within 60 s (or the program ended first)"
  [ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
}

# expect_lines <exact line>...: log.txt holds each line.
expect_lines() {
  for line in "$@"; do
    grep -qxF -- "$line" "$work/log.txt" || fail "log.txt lacks the line \"$line\""
  done
}

# errors_only <exact line>...: log.txt holds no other error line.
errors_only() {
  local errors
  errors="$(grep -E '^<!>|\[ERROR\]' "$work/log.txt" || true)"
  for line in "$@"; do
    errors="$(grep -vxF -- "$line" <<<"$errors" || true)"
  done
  [ -z "$errors" ] || fail "unexpected error lines: $(head -n 3 <<<"$errors" | tr '\n' ' ')"
}

first="$temp/first"
cp -R "$game" "$first"
cp "$stroke" "$first/stroke1.xml"
run "$first" "(d) Loaded level: data/levels/down_the_ramp.xml" "${platform[@]}" \
  'starttask(game, Game, "data/levels/tutorial_draw_a_box.xml")' \
  "Game::PhysicsSetProperty(nosuch, linearDamping, 0.5)" "Game::Frobnicate()" "Game::DebugLoadShape(stroke1.xml)"
expect_lines "<!> Script returned: Error - Couldn't find body with id: nosuch" "<!> Unknown command - Frobnicate()" \
  "(d) Star collected: 0" "(d) Loaded level: data/levels/down_the_ramp.xml"
errors_only "<!> Script returned: Error - Couldn't find body with id: nosuch" "<!> Unknown command - Frobnicate()"

second="$temp/second"
cp -R "$game" "$second"
printf '<DebugOptions>\n  <showScriptedLinesInLog>\n    1\n  </showScriptedLinesInLog>\n</DebugOptions>\n' \
  >"$XDG_DATA_HOME/Pindle/data/dev/debugoptions.xml"
run "$second" "BackgroundShowElement(hint)" "${platform[@]}" 'starttask(game, Game, "data/levels/the_long_way_down.xml")'
expect_lines "(d) BackgroundShowElement(hint)"
if grep -qF "Level script refused" "$work/log.txt"; then
  fail "a level line was refused: $(grep -F "Level script refused" "$work/log.txt" | head -n 1)"
fi
errors_only
echo "pindle_script_commands: both runs exit 0 with the expected log lines"
