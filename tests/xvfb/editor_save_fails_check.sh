#!/usr/bin/env bash
# SAVE LEVEL into a read-only "My Levels" folder, in a real X window (under scripts/xvfb_check.sh
# with a 1024 x 768 screen): the game's executable in a fresh copy of game/ on its shipped
# start-up script, in an empty HOME whose per-user game options play windowed, offline and
# without the welcome screen.
#   - Escape skips the logo; LEVEL EDITOR opens the editor on the empty level;
#   - Escape, SAVE LEVEL, the name "lost" and Return: the save fails. A message box stands over
#     the editor (its CLOSE's blue band), the log holds one more line naming lost.png, and the
#     folder holds no file at all (no level, no temporary file);
#   - Escape closes the box: the editor as before the menu, the menu gone.
# As root the folder is made read-only by a read-only bind mount in a mount name space of the
# check's own (root writes through a folder's mode); otherwise by its mode. SIGTERM: status 0.
# Every grab is kept as a PNG in the grabs folder, to look at.
# Arguments: <work folder> <pindle executable> <game folder> <grab_reader> <grabs folder>
set -euo pipefail
if [ "$(id -u)" = 0 ] && [ -z "${PINDLE_OWN_MOUNTS:-}" ]; then
  exec env PINDLE_OWN_MOUNTS=1 unshare --mount --propagation private bash "$0" "$@"
fi
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE game reader grabs -- "$@"
source "$(dirname "$0")/editor_input.sh"

private_home "$work/home"
player_game_options automaticUpdates=
levels="$XDG_DOCUMENTS_DIR/Pindle/My Levels"
mkdir -p "$levels"
if [ -n "${PINDLE_OWN_MOUNTS:-}" ]; then
  mount --bind "$levels" "$levels"
  mount -o remount,bind,ro "$levels"
else
  chmod 0555 "$levels"
fi
touch "$levels/probe" 2>/dev/null && fail "the folder $levels takes new files"

folder="$work/run"
game_copy "$game" "$folder"
finish() {
  keep_grabs "$grabs"
  if [ -n "${PINDLE_OWN_MOUNTS:-}" ]; then umount "$levels" 2>/dev/null || true; else chmod 0755 "$levels"; fi
}
trap finish EXIT
start_game "$folder"
menu_to_editor
start=$SECONDS

# SAVE LEVEL through the file box into the read-only folder.
named="$(log_count "$folder" "lost.png")"
xdotool key Escape
editor_menu_shown menu
click 511 344 menu
grab_until file_box 20 differs menu @ 357 536 321 26 20 >/dev/null
type_name file_box lost
xdotool key Return
grab_until box 20 near @ $(message_at 213 130 8 26) 3778c8 24 80 >/dev/null
settle box 20 "${message_box[@]}"
kill -0 "$PINDLE_PID" 2>/dev/null || fail_run "$folder" "the program ended on the failed save"
[ "$(log_count "$folder" "lost.png")" -eq $((named + 1)) ] ||
  fail_run "$folder" "$(($(log_count "$folder" "lost.png") - named)) log lines name lost.png, not one"
[ -z "$(ls -A "$levels")" ] || fail_run "$folder" "the read-only folder holds: $(ls -A "$levels")"

# The box closed: the editor shows its level as before, the menu gone.
xdotool key Escape
rest
grab_until after 20 same empty @ 0 0 1024 768 0.5 >/dev/null

stop_pindle "$folder"
echo "ok: $work in $((SECONDS - start)) s (grabs in $grabs)"
