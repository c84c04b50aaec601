#!/usr/bin/env bash
# Two copies of the game on one player's folder, in real X windows (under
# scripts/xvfb_check.sh with a 1280 x 1024 screen): each in a fresh copy of game/ on its shipped
# start-up script, both with the same HOME, whose per-user options play windowed and offline
# without the welcome screen.
#   - The first copy comes to its title screen, no box over it; the player's folder is noted
#     (every file with its checksum).
#   - The second copy starts: its log says once "Another copy of the game is using the player's
#     folder: this copy saves nothing", and its title screen shows the message box saying so
#     (grab "second_message"). SIGTERM ends it with status 0, and the player's folder is as the
#     first copy left it, file for file.
#   - SIGTERM ends the first copy with status 0, without an error line; every XML file of the
#     player's folder then ends with its root element's end tag (nothing was cut short).
# The grabs are kept as PNGs in the grabs folder.
# Arguments: <work folder> <pindle executable> <game folder> <grab_reader> <grabs folder>
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE game reader grabs -- "$@"

private_home "$work/home"
player_game_options
user="$XDG_DATA_HOME/Pindle"
trap keep_run_grabs EXIT

# The title scene's sky (a standing login box shows by "account_paper").
sky=(30 250 180 150 e0eae8 12)
# folder_state: every file of the player's folder with its checksum.
folder_state() { (cd "$user" && find . -type f ! -name pindle.lock -print0 | sort -z | xargs -0 md5sum); }

folder="$work/run1"
game_copy "$game" "$folder"
start_game "$folder"
first_pid="$PINDLE_PID"
id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
wait_for_geometry "$folder" "$id" "1024x768+0+0"
title_after_logo "${sky[@]}"
grab_until first_title 0 notnear @ "${message_edge[@]}" 10 >/dev/null
"$reader" notnear "$folder/first_title.xwd" "${account_paper[@]}" 10 >/dev/null ||
  fail_run "$folder" "the first copy's title screen shows the login box"
first_id="$id"
before="$(folder_state)"
[ -n "$before" ] || fail_run "$folder" "the first copy wrote nothing to the player's folder"

folder="$work/run2"
game_copy "$game" "$folder"
start_game "$folder"
second_pid="$PINDLE_PID"
until=$((SECONDS + PINDLE_WAIT))
id=""
while [ -z "$id" ]; do
  [ "$SECONDS" -lt "$until" ] || fail_run "$folder" "the second copy shows no window"
  id="$(xdotool search --name '^SDL Window$' 2>/dev/null | grep -vx "$first_id" | head -n1 || true)"
  sleep 0.05
done
wait_for_log "$folder" "Another copy of the game is using the player's folder: this copy saves nothing"
grab_until second_message 0 near @ "${message_edge[@]}" 90 >/dev/null
settle second_message 0 "${message_box[@]}"
stop_pindle "$folder"
[ "$(log_count "$folder" "Another copy of the game is using the player's folder")" -eq 1 ] ||
  fail_run "$folder" "the second copy said it more than once"
after="$(folder_state)"
[ "$after" = "$before" ] || fail_run "$folder" "the second copy changed the player's folder: $(diff <(echo "$before") <(echo "$after") || true)"

folder="$work/run1"
PINDLE_PID="$first_pid"
id="$first_id"
stop_pindle "$folder"
no_error_lines "$folder"
saved=0
while IFS= read -r file; do
  root="$(grep -o -m1 '^[[:space:]]*<[A-Za-z_][A-Za-z0-9_]*' "$file" | tr -d '[:space:]<' || true)"
  [ -n "$root" ] && grep -v '^[[:space:]]*$' "$file" | tail -n1 | grep -qF "</$root>" ||
    fail_run "$folder" "not whole: $file"
  saved=$((saved + 1))
done < <(find "$user" -type f -name '*.xml')
[ "$saved" -gt 0 ] || fail_run "$folder" "no XML file in the player's folder"
echo "$saved XML files of the player's folder whole"
echo "ok: $work"
