#!/usr/bin/env bash
# A stored solution replayed by the game's executable, headless, on SDL's dummy drivers:
#  1. in a copy of game/ with the per-user debug option automaticRecording 1 (and
#     showMapAfterLevelFinish 0), the tutorial is solved by "Game::DebugLoadShape" of its
#     stored stroke; once the next level has loaded, the recorder has saved one solution
#     under "My Solutions";
#  2. in a fresh copy of game/ with fresh user folders (showMapAfterLevelFinish 0 only), that
#     solution, as sol.xml, is played on the tutorial by "Game::RecordingPlay("sol.xml")"
#     with no input at all: log.txt holds "(d) Star collected: 0" and, in time,
#     "(d) Loaded level: data/levels/down_the_ramp.xml", and no "Solution, checksum mismatch".
# Each run is ended by SIGTERM (as closing the window would) and must exit with status 0.
#
#   replay_check.sh <executable> <game folder> <stroke file>
set -euo pipefail

source "$(dirname "$0")/headless_run.sh"
check_arguments PINDLE game stroke -- "$@"
CHECK_NAME=pindle_replay
temp="$(mktemp -d)"
trap 'rm -rf "$temp"' EXIT
tutorial="data/levels/tutorial_draw_a_box.xml"
next_level="(d) Loaded level: data/levels/down_the_ramp.xml"

# Run 1: the solution is recorded.
user "$temp/user1" '  <automaticRecording>
    1
  </automaticRecording>'
first="$temp/first"
cp -R "$game" "$first"
cp "$stroke" "$first/stroke1.xml"
run "$first" "$next_level" "${platform[@]}" "starttask(game, Game, \"$tutorial\")" "Game::DebugLoadShape(stroke1.xml)"
mapfile -t saved < <(find "$XDG_DOCUMENTS_DIR/Pindle/My Solutions" -maxdepth 1 -type f -name '*.xml' 2>/dev/null)
[ "${#saved[@]}" -eq 1 ] || fail "not one saved solution: ${saved[*]:-none}"
grep -qF 'action="2"' "${saved[0]}" || fail "the saved solution holds no stroke"

# Run 2: the solution replays in a fresh copy, without input.
user "$temp/user2"
second="$temp/second"
cp -R "$game" "$second"
cp "${saved[0]}" "$second/sol.xml"
run "$second" "$next_level" "${platform[@]}" "starttask(game, Game, \"$tutorial\")" 'Game::RecordingPlay("sol.xml")'
grep -qxF "(d) Star collected: 0" "$folder/log.txt" || fail "log.txt lacks \"(d) Star collected: 0\""
if grep -qF "Solution, checksum mismatch" "$folder/log.txt"; then
  fail "the solution's checksum did not match"
fi
echo "pindle_replay: the recorded solution replays to the next level; both runs exit 0"
