#!/usr/bin/env bash
# The start-up scan of the player's solutions in a real X window (under scripts/xvfb_check.sh):
# the game's executable in a copy of game/ with an empty HOME, per-user game options offline,
# without the welcome screen or automatic updates, and five solution files in
# "$HOME/Documents/Pindle/My Solutions/": versions 1.2.0 and 1.10.0 are taken, 1.0.9, "1.2.0a"
# and a file without a version are refused with one "too old verion" line each. The run
# starts the platform tasks and the manager task, then gets SIGTERM once the three refusals
# are logged: status 0, the two taken solutions in "Pindle/data/solution_manager.xml" under
# the lower-cased level name, and no "<!> " line but the manager's for its missing sub-task (no sub-task is built yet).
# Arguments: <work folder> <pindle executable> <game folder>
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE game -- "$@"

private_home "$work/home"
# The solutions go to the documents folder's default, under HOME.
unset XDG_DOCUMENTS_DIR
player_game_options

solutions="$HOME/Documents/Pindle/My Solutions"
mkdir -p "$solutions"
solution() { # <file> <playback attributes>
  printf '<Playback%s>\n  <Level>\n    data/levels/Mind_The_Gap.xml\n  </Level>\n  <LevelStats drawn_objects="1" time="2500" >\n  </LevelStats>\n  <Recording>\n  </Recording>\n</Playback>\n' \
    "$2" >"$solutions/$1"
}
solution "a_new.xml" ' version="1.2.0"'
solution "b_newer.xml" ' version="1.10.0"'
solution "c_old.xml" ' version="1.0.9"'
solution "d_suffix.xml" ' version="1.2.0a"'
solution "e_none.xml" ''

folder="$work/run"
game_copy "$game" "$folder"
platform_lines gfx
start_pindle "$folder" "${platform[@]}" "starttask(pindle, Game)"
for refused in c_old.xml d_suffix.xml e_none.xml; do
  wait_for_log "$folder" "Can't load solution: $solutions/$refused, because it's of too old verion"
done
stop_pindle "$folder"

for refused in c_old.xml d_suffix.xml e_none.xml; do
  [ "$(log_count "$folder" "Can't load solution: $solutions/$refused, because it's of too old verion")" -eq 1 ] ||
    fail_run "$folder" "no single refusal line for $refused"
done
[ "$(log_count "$folder" "because it's of too old verion")" -eq 3 ] || fail_run "$folder" "refusal lines other than the three"
no_error_lines "$folder" "<!> CPindleTaskManager - couldnt create new task called: "

saved="$XDG_DATA_HOME/Pindle/data/solution_manager.xml"
[ -f "$saved" ] || fail_run "$folder" "no $saved"
[ "$(grep -c '<Solution ' "$saved")" -eq 2 ] || fail_run "$folder" "not two solutions in $saved: $(cat "$saved")"
for taken in a_new.xml b_newer.xml; do
  grep -qF "$solutions/$taken" "$saved" || fail_run "$folder" "$taken not saved"
done
[ "$(grep -cF 'data/levels/mind_the_gap.xml' "$saved")" -eq 2 ] || fail_run "$folder" "level not lower-cased in $saved"
echo "ok: $work"
