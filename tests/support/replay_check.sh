#!/usr/bin/env bash
# A stored solution replayed by the game's executable, headless, on SDL's dummy drivers:
#  1. in a copy of game/ with the per-user debug option automaticRecording 1 (and
#     showMapAfterLevelFinish 0), the tutorial is solved by "Game::DebugLoadShape" of its
#     stored stroke; once the next level has loaded, the recorder has saved one solution
#     under "My Solutions";
#  2. in a fresh copy of game/ with fresh user folders (showMapAfterLevelFinish 0 only), that
#     solution, as sol.xml, is played on the tutorial by "Game::RecordingPlay("sol.xml")"
#     with no input at all: log.txt holds "(d) Star collected: 0" and, within 60 s,
#     "(d) Loaded level: data/levels/down_the_ramp.xml", and no "Solution, checksum mismatch".
# Each run is ended by SIGTERM (as closing the window would) and must exit with status 0.
#
#   replay_check.sh <executable> <game folder> <stroke file>
set -euo pipefail

executable="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
game="$2"
stroke="$3"
[ -x "$executable" ] || { echo "no executable $executable" >&2; exit 2; }
temp="$(mktemp -d)"
trap 'rm -rf "$temp"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# The platform lines of the game's own start-up script.
platform=("taskload(d3d)" "starttask(window, Window)" "starttask(event, Event)" "taskload(sdl_mixer)"
          "starttask(audio, Audio)" "starttask(keyboard)" "starttask(mouse)" "starttask(gfx, Gfx, 900)")
tutorial="data/levels/tutorial_draw_a_box.xml"
next_level="(d) Loaded level: data/levels/down_the_ramp.xml"

work=""
fail() {
  echo "pindle_replay FAILED: $1" >&2
  if [ -f "$work/log.txt" ]; then
    echo "--- last lines of log.txt:" >&2
    tail -n 40 "$work/log.txt" >&2
  fi
  exit 1
}

# user <folder> [debug options]: fresh per-user folders whose gameplay options go on to the
# next level without the map.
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
grep -qxF "(d) Star collected: 0" "$work/log.txt" || fail "log.txt lacks \"(d) Star collected: 0\""
if grep -qF "Solution, checksum mismatch" "$work/log.txt"; then
  fail "the solution's checksum did not match"
fi
echo "pindle_replay: the recorded solution replays to the next level; both runs exit 0"
