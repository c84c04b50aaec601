#!/usr/bin/env bash
# A broken level-sharing server costs a message box, never the game, in a real X window (under
# scripts/xvfb_check.sh with a 1024 x 768 screen). The game runs in fresh copies of game/ on
# its shipped start-up script with per-user options that do not play offline and skip the
# welcome screen. The player logs in through the login box that the title screen opens.
# Run 1: the loopback service (pindle_test_service) answers the first login by dropping the
#   connection, the second with bytes that are not HTTP, the third with an endless body and
#   every later one by hanging (a byte now and then; the login gives up after 15 s, see the
#   transfer limits). Each of the first three ends in "(d) Login failed :(" and the message
#   box, sooner than the hanging login's 15 s, whose CLOSE brings the login box
#   back. The fourth hangs: Escape closes the connecting box and ends the login, NEW GAME
#   lights under the pointer, and QUIT (522, 686) ends the program with status 0 (the time it
#   took is shown; a fixed bound would measure the machine's load). On a busy machine the
#   hanging login may give up by its own 15 s limit before Escape: its message box is closed,
#   then the login box, and QUIT is clicked as before.
# Run 2: "updates/server.xml" names a closed port: the message box.
# Run 3: no "updates/server.xml": the title screen opens no login box; the login area
#   (top right) opens it, and the login ends at once in the message box, nothing sent.
# Every run ends with status 0; its error lines are only the transfers' "Error: [" lines. Every
# wait is on a log line, a file or a grab, with the shared helpers' ceiling
# (tests/xvfb/check_core.sh). The grabs are kept as PNGs in the grabs folder.
# Arguments: <work folder> <pindle executable> <game folder> <grab_reader> <pindle_test_service>
#            <grabs folder>
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE game reader service grabs -- "$@"

email='tarn@example.org'
password='stone path'
digest="$(printf '%s' "$password" | md5sum | cut -d' ' -f1)"

private_home "$work/home"
player_game_options fullscreen= playOffline=0

folder=""
trap end_services EXIT

# start_service <data folder> [--fault ...]: the service with the one account; prints the port
# it listens on.
start_service() { start_account_service "$1" Tarn "${@:2}"; }

# fresh_run <name> [port]: a fresh copy of game/ in $folder, naming the port's service.
fresh_run() {
  folder="$work/$1"
  game_copy "$game" "$folder"
  [ -z "${2:-}" ] || server_config "$folder" "$2"
}

# A standing login box shows by its paper ("account_paper"), the message box and the
# connecting box by their edge ("message_edge").
failures() { log_count "$folder" "(d) Login failed :("; }
# failed <count before> <what> [hang]: the next failure's log line; unless it is the hanging
# login's, it comes sooner than that login's own 15 s limit after the login was sent.
failed() {
  more_log "(d) Login failed :(" "$1"
  [ -n "${3:-}" ] || [ $((SECONDS - sent_at)) -lt 15 ] ||
    fail_run "$folder" "$2: the login failed only after $((SECONDS - sent_at)) s, as late as a hanging one"
}
# The title screen: the logo ends by itself (an Escape meant for it that comes late on a busy
# machine would close the login box the title screen opens as the logo ends), then the menu.
to_title() {
  start_game "$folder"
  window="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
  wait_for_geometry "$folder" "$window" "1024x768+0+0"
  # The grabs are of the whole screen, which the window fills.
  id=root
  title_after_logo 30 250 180 150 e0eae8 12
}
# login <name>: types into the standing login box (the address only when it is empty) and
# sends it with Return; sent_at is when.
login() {
  grab_until "$1" 0 near @ "${account_paper[@]}" 90
  # A box takes keys and clicks once it has slid in.
  window_still
  grab "$1"
  [ "$2" = first ] && { xdotool type --delay 20 "$email"; xdotool key Tab; }
  xdotool type --delay 20 "$password"
  xdotool key Return
  sent_at=$SECONDS
}
# message_then_close <name>: the message box stands; its CLOSE brings the login box back once
# the message box has gone (the window differs from it where the boxes stand).
message_then_close() {
  grab_until "$1" 0 near @ "${message_edge[@]}" 90
  window_still
  grab "$1"
  xdotool mousemove $(message_button close) click 1
  grab_until "$1_closed" 0 differs "$1" @ "${message_box[@]}" 5
}
only_transfer_errors() {
  local other
  other="$(grep -E '^<!> ' "$folder/log.txt" | grep -vF '<!> Error: [' || true)"
  [ -z "$other" ] || fail_run "$folder" "error lines: $other"
}

# Run 1: drop, garbage, an endless body, then hanging.
port="$(start_service "$work/faulty" --fault drop,garbage,huge,slow)"
fresh_run run1 "$port"
to_title
first=first
for fault in drop garbage huge; do
  before="$(failures)"
  login "login_$fault" "$first"
  first=again
  failed "$before" "$fault"
  message_then_close "message_$fault"
done
before="$(failures)"
login login_slow again
# hang_ended: the hanging login gave up by its own limit (a busy machine reached this late):
# not before 15 s, and its message box is closed, then the login box it brings back.
hang_ended() {
  [ "$(failures)" -gt "$before" ] || return 1
  [ $((SECONDS - sent_at)) -ge 14 ] || fail_run "$folder" "the hanging login ended after $((SECONDS - sent_at)) s"
  echo "the hanging login gave up by its own limit before QUIT"
  message_then_close message_slow
  grab_until login_again 0 near @ "${account_paper[@]}" 90
  window_still
  xdotool key Escape
  grab_until closed_again 0 notnear @ "${account_paper[@]}" 10
  before="$(failures)"
  return 0
}
grab_until connecting 0 near @ "${message_edge[@]}" 90
window_still
if ! hang_ended; then
  xdotool key Escape
  grab_until closed 0 notnear @ "${message_edge[@]}" 10
fi
xdotool mousemove --sync --window "$window" 100 700
# The title screen moves on (its pictures play): NEW GAME's button stands unlit.
settle unlit 0 430 428 184 30
xdotool mousemove --sync --window "$window" 522 443
# Lit, the button's face turns from the paper (f6f0e2) to a lighter paper (faf7ef) around its
# label; the menu stands still, so the face is read by its colour. The hanging login may give
# up by its own limit meanwhile (a loaded machine takes longer than 15 s to come here): its
# message box then covers the button, and is closed before the pointer comes again.
until=$((SECONDS + PINDLE_WAIT))
until grab lit && "$reader" near "$folder/lit.xwd" 430 428 184 30 faf7ef 4 50 >"$folder/lit.txt" 2>&1; do
  if hang_ended; then
    xdotool mousemove --sync --window "$window" 100 700
    settle unlit 0 430 428 184 30
    xdotool mousemove --sync --window "$window" 522 443
    until=$((SECONDS + PINDLE_WAIT))
  fi
  [ "$SECONDS" -lt "$until" ] || { cat "$folder/lit.txt" >&2; fail_run "$folder" "NEW GAME is not lit under the pointer within $PINDLE_WAIT s"; }
  kill -0 "$PINDLE_PID" 2>/dev/null || fail_run "$folder" "the program ended before NEW GAME was lit"
  sleep 0.1
done
hang_ended || true
quit_at=$SECONDS
xdotool mousemove 522 686 click 1
# Until the program has ended: the login may still give up between the last look and the
# click, and its message box then took the click.
until=$((SECONDS + PINDLE_WAIT))
while kill -0 "$PINDLE_PID" 2>/dev/null && [ "$SECONDS" -lt "$until" ]; do
  if [ "$(failures)" -gt "$before" ] && grab_window "$id" "$folder/after_quit.xwd" &&
    "$reader" near "$folder/after_quit.xwd" "${message_edge[@]}" 90 >/dev/null 2>&1 && hang_ended; then
    quit_at=$SECONDS
    xdotool mousemove 522 686 click 1
  fi
  sleep 0.1
done
wait_for_end "$folder" "QUIT"
echo "QUIT ended the program in $((SECONDS - quit_at)) s"
only_transfer_errors
[ "$(grep -c 'sublogin fault' "$work/faulty/requests.log")" -eq 4 ] || fail_run "$folder" "four logins expected"

# Run 2: a closed port (a service that has ended).
closed="$(start_service "$work/ended")"
ended="$(cat "$work/ended.pid")"
kill -TERM "$ended"
until=$((SECONDS + PINDLE_WAIT))
while kill -0 "$ended" 2>/dev/null; do
  [ "$SECONDS" -lt "$until" ] || { echo "FAIL: the ended service still runs after $PINDLE_WAIT s" >&2; exit 1; }
  sleep 0.05
done
fresh_run run2 "$closed"
to_title
login login first
failed 0 "closed port"
message_then_close message
stop_pindle "$folder"
only_transfer_errors

# Run 3: no server set up: no login box by itself; the login area opens it, nothing is sent.
fresh_run run3
to_title
# The title screen's buttons stand (a login box of its own would have come with them).
settle buttons 0 263 415 517 297
grab_until menu 0 notnear @ "${account_paper[@]}" 10
xdotool mousemove 937 33 click 1
login login first
failed 0 "no server"
message_then_close message
[ "$(log_count "$folder" "No level-sharing server is set up")" -ge 1 ] || fail_run "$folder" "no word of the missing server"
stop_pindle "$folder"
no_error_lines "$folder"
echo "ok: $work"
