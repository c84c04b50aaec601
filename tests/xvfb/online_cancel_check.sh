#!/usr/bin/env bash
# An upload that the player gives up on, or that a killed game leaves behind, leaves nothing of
# the game's in the temporary folder, in a real X window (under scripts/xvfb_check.sh with a
# 1024 x 768 screen). The loopback service answers the login and the upload's ticket, and
# trickles its reply to the upload's level (one byte a second), so that the upload runs on.
# Each run puts the title screen's login box away, opens LEVEL EDITOR, and from the editor's
# menu (Escape) takes UPLOAD LEVEL, which asks for the login first; once logged in, a name and
# Return in the upload box start the upload; the check waits until the service has the level
# and trickles its reply.
# Run 1: Escape on the connecting box: the service sees the connection closed within 1 s of
#   the key, and TMPDIR soon holds nothing of the game's ("pindle-*": the level's copy for the
#   box, the copy sent and its thumbnail); SIGTERM ends the run with status 0 and no error
#   line in log.txt.
# Run 2: the game is killed (SIGKILL) while the upload runs: its three upload files stay in
#   TMPDIR; the game started again in the same folder removes them at its start (one debug
#   line), and a file of another program's in TMPDIR stays.
# Every wait is on a log line, a file or a grab (tests/xvfb/check_core.sh). The grabs are kept
# as PNGs in the grabs folder.
# Arguments: <work folder> <pindle executable> <game folder> <grab_reader> <pindle_test_service>
#            <grabs folder>
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE game reader service grabs -- "$@"
source "$(dirname "$0")/editor_input.sh"

email='oda@example.org'
password='moss lantern'
digest="$(printf '%s' "$password" | md5sum | cut -d' ' -f1)"

rm -rf "$work/tmp"
mkdir -p "$work/tmp"
private_home "$work/home"
export TMPDIR="$work/tmp"
echo "another program's file" >"$TMPDIR/pindle-notes.txt"
player_game_options playOffline=0

folder=""
id=""
trap end_services EXIT

# start_service <data folder>: the service with the one account, trickling its third reply
# (the upload's level) and every later one; prints its port.
start_service() { start_account_service "$1" Oda --fault none,none,trickle; }
game_files() { find "$TMPDIR" -maxdepth 1 -name 'pindle-[0-9]*' | sort; }

# uploading <name> <service data folder>: from the title screen to an upload whose level the
# service has and trickles its reply to. The login box that the title screen opens is put
# away (Escape); LEVEL EDITOR (522, 503), Escape and the editor menu's UPLOAD LEVEL (511, 394)
# ask for the login first, whose success opens the upload box; a name and Return start the
# upload.
uploading() {
  start_game "$folder"
  id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
  wait_for_geometry "$folder" "$id" "1024x768+0+0"
  title_after_logo 30 250 180 150 e0eae8 12
  grab_until "$1_title" 30 near @ "${account_paper[@]}" 90
  settle "$1_title" 30 "${account_box[@]}"
  xdotool key Escape
  grab_until "$1_menu" 30 notnear @ "${account_paper[@]}" 10
  main_menu_shown "$1_menu"
  opened="$(log_count "$folder" "(d) UndoQueue size: 0")"
  xdotool mousemove --sync --window "$id" 100 700
  xdotool mousemove --sync --window "$id" 522 503 click 1
  more_log "(d) UndoQueue size: 0" "$opened" 30
  xdotool mousemove --sync --window "$id" 40 40
  xdotool key Escape
  editor_menu_shown "$1_editormenu"
  settle "$1_editormenu" 30 274 0 477 380
  xdotool mousemove --sync --window "$id" 511 394 click 1
  grab_until "$1_login" 30 near @ "${account_paper[@]}" 90
  settle "$1_login" 30 "${account_box[@]}"
  xdotool type --delay 30 "$email"
  grab_until "$1_address" 20 differs "$1_login" @ $(account_at 99 115 148 26) 2
  xdotool key Tab
  xdotool type --delay 30 "$password"
  grab_until "$1_password" 20 differs "$1_address" @ $(account_at 276 115 148 26) 2
  xdotool key Return
  wait_for_log "$folder" "(d) Login successful!" 30
  # The login box leaves and the upload box stands at (274, 170), its title where the login
  # box's was not, its name field at (357, 323).
  grab_until "$1_upload" 30 differs "$1_password" @ 274 170 313 59 20
  settle "$1_upload" 30 274 170 477 487
  type_name "$1_upload" "Kettle Hill" 357 323 321 26
  xdotool key Return
  wait_for 30 "the upload's level at the service" grep -q "subupload_part2 fault" "$2/requests.log"
  grab_until "$1_connecting" 30 near @ "${message_edge[@]}" 90
}

# Run 1: Escape while the level is being sent.
port="$(start_service "$work/service1")"
folder="$work/run1"
game_copy "$game" "$folder"
server_config "$folder" "$port"
uploading run1 "$work/service1"
[ "$(game_files | wc -l)" -eq 3 ] || fail_run "$folder" "not three upload files while uploading: $(game_files)"
closes="$(grep -c '^client closed ' "$work/service1.out" || true)"
pressed="$(date +%s%3N)"
xdotool key Escape
wait_for 10 "the service's word of the closed connection" \
  eval '[ "$(grep -c "^client closed " "$work/service1.out" || true)" -gt "$closes" ]'
closed="$(grep '^client closed ' "$work/service1.out" | tail -n1 | cut -d' ' -f3)"
echo "the service saw the connection closed $((closed - pressed)) ms after Escape"
[ $((closed - pressed)) -le 1000 ] || fail_run "$folder" "the connection closed $((closed - pressed)) ms after Escape"
grab_until run1_closed 10 notnear @ "${message_edge[@]}" 10
wait_for 10 "an empty temporary folder" eval '[ -z "$(game_files)" ]'
stop_pindle "$folder"
no_error_lines "$folder"

# Run 2: killed while the upload runs; the next start sweeps.
port="$(start_service "$work/service2")"
folder="$work/run2"
game_copy "$game" "$folder"
server_config "$folder" "$port"
uploading run2 "$work/service2"
left="$(game_files)"
[ "$(wc -l <<<"$left")" -eq 3 ] || fail_run "$folder" "not three upload files while uploading: $left"
kill -KILL "$PINDLE_PID"
wait "$PINDLE_PID" || true
PINDLE_PID=""
[ "$(game_files)" = "$left" ] || fail_run "$folder" "the killed run's files changed: $(game_files)"
start_game "$folder"
wait_for_log "$folder" "Removed 3 upload files" 30
[ -z "$(game_files)" ] || fail_run "$folder" "left in TMPDIR after the start: $(game_files)"
[ -f "$TMPDIR/pindle-notes.txt" ] || fail_run "$folder" "another program's file was removed"
stop_pindle "$folder"
no_error_lines "$folder"
echo "ok: $work"
