#!/usr/bin/env bash
# The game script commands in the game's executable, headless, in a fresh copy of game/ on a
# private home whose gameplay options go on to the next level without the map:
#  1. level play on tutorial_draw_a_box, then three "Game::" lines: a property of a body that
#     does not exist, a command that does not exist, and the tutorial's stored stroke loaded
#     as a drawn shape, which solves the level: log.txt holds the two answers (and no other
#     error line), the star collected and the next level loaded (within the wait's ceiling);
#  2. level play on the_long_way_down with the debug option showScriptedLinesInLog: its
#     start-up line shows the hint element through the level-script guard, unrefused.
# Each run is ended by SIGTERM (as closing the window would) and must exit with status 0.
#
#   script_commands_check.sh <executable> <game folder> <stroke file>
set -euo pipefail

source "$(dirname "$0")/headless_run.sh"
check_arguments PINDLE game stroke -- "$@"
CHECK_NAME=pindle_script_commands
temp="$(mktemp -d)"
trap 'rm -rf "$temp"' EXIT
user "$temp"

# expect_lines <exact line>...: log.txt holds each line.
expect_lines() {
  for line in "$@"; do
    grep -qxF -- "$line" "$folder/log.txt" || fail "log.txt lacks the line \"$line\""
  done
}

# errors_only <exact line>...: log.txt holds no other error line.
errors_only() {
  local errors
  errors="$(error_lines_but "$folder" "$@")"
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
if grep -qF "Level script refused" "$folder/log.txt"; then
  fail "a level line was refused: $(grep -F "Level script refused" "$folder/log.txt" | head -n 1)"
fi
errors_only
echo "pindle_script_commands: both runs exit 0 with the expected log lines"
