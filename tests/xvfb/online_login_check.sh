#!/usr/bin/env bash
# Logging in to the level-sharing service from the title screen, in a real X window (under
# scripts/xvfb_check.sh with a 1024 x 768 screen). The loopback service (pindle_test_service)
# runs on a data folder holding one account; the game's executable runs in a fresh copy of
# game/ on its shipped start-up script, with "updates/server.xml" (crypted "0") naming the
# service and per-user options that do not play offline and skip the welcome screen.
# The title screen opens the login box by itself. Its REGISTER opens the register box in its
# place (grab), whose SKIP brings the login box back. The e-mail, Tab and a wrong password, then
# LOGIN: "(d) Login failed :(" and the message box (its text, "Sorry, email address
# or password was incorrect.", is in the grab); its CLOSE brings the login box back
# with the address filled in and the focus in the password input. The right password and
# Return: "(d) Login successful!", the login box goes and the menu shows the user name (grab).
# Then SIGTERM: the program ends by itself with status 0. The service logged exactly one login
# request per attempt; log.txt holds neither password, nor the digest, nor a session or a
# download address, and no "<!> " line. The grabs are kept as PNGs in the grabs folder.
# Arguments: <work folder> <pindle executable> <game folder> <grab_reader> <pindle_test_service>
#            <grabs folder>
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE game reader service grabs -- "$@"

email='tarn@example.org'
wrong='hollow reed'
password='stone path'
digest="$(printf '%s' "$password" | md5sum | cut -d' ' -f1)"

private_home "$work/home"
player_game_options fullscreen= automaticUpdates= playOffline=0

rm -rf "$work/service"
mkdir -p "$work/service"
printf '1\tTarn\t%s\t%s\n' "$email" "$digest" >"$work/service/accounts.txt"
port="$(start_test_service "$service" "$work/service")"
service_pid="$(cat "$work/service.pid")"
folder="$work/run"
keep_grabs() {
  kill -TERM "$service_pid" 2>/dev/null || true
  for name in login register back message again menu; do
    [ -f "$folder/$name.xwd" ] && "$reader" png "$folder/$name.xwd" "$grabs/$name.png" >/dev/null 2>&1
  done
  [ -f "$folder/log.txt" ] && cp "$folder/log.txt" "$grabs/log.txt"
  return 0
}
trap keep_grabs EXIT

game_copy "$game" "$folder"
server_config "$folder" "$port"
logins() { grep -c 'sublogin' "$work/service/requests.log" 2>/dev/null || true; }

start_game "$folder"
window="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
wait_for_geometry "$folder" "$window" "1024x768+0+0"
# The grabs are of the whole screen, which the window fills.
id=root
# The logo passes by itself (4.5 s), then the title screen opens the login box. The logo
# screen is paper too: first the title scene's sky, left of where the boxes show (shaded once
# the login box is there).
sky=(30 250 180 150 e0eae8 12)
title_after_logo "${sky[@]}"
grab_until login 0 near @ "${account_paper[@]}" 90 >/dev/null
# A box that shows may still be sliding, and takes its clicks only once it stands.
settle login 0 "${account_box[@]}"
# REGISTER: the register box in the login box's place, its paper also below where the login
# box ends (above QUIT); its SKIP brings the login box back, the focus in its e-mail input.
below_login=($(account_at 6 266 8 24) f6f0e2 4)
xdotool mousemove --sync --window "$window" $(account_button register) click 1
grab_until register 0 near @ "${below_login[@]}" 90 >/dev/null
settle register 0 "${register_box[@]}"
xdotool mousemove --sync --window "$window" $(account_button register_skip) click 1
grab_until back 0 notnear @ "${below_login[@]}" 10 >/dev/null
grab_until back 0 near @ "${account_paper[@]}" 90 >/dev/null
settle back 0 "${account_box[@]}"
xdotool type --delay 40 "$email"
xdotool key Tab
xdotool type --delay 40 "$wrong"
xdotool mousemove --sync --window "$window" $(account_button login) click 1
wait_for_log "$folder" "(d) Login failed :("
grab_until message 0 near @ "${message_edge[@]}" 90 >/dev/null
settle message 0 "${message_box[@]}"
[ "$(logins)" -eq 1 ] || fail_run "$folder" "one login request expected, the service logged $(logins)"
# CLOSE reopens the login box with the address; the focus waits in the password input. The
# login box is back once its paper shows again (pindle_run.sh's "account_paper").
xdotool mousemove --sync --window "$window" $(message_button close) click 1
grab_until again 0 near @ "${account_paper[@]}" 90 >/dev/null
settle again 0 "${account_box[@]}"
xdotool type --delay 40 "$password"
xdotool key Return
wait_for_log "$folder" "(d) Login successful!"
grab_until menu 0 notnear @ "${account_paper[@]}" 10 >/dev/null
stop_pindle "$folder"

[ "$(logins)" -eq 2 ] || fail_run "$folder" "two login requests expected, the service logged $(logins)"
[ "$(log_count "$folder" "(d) Login failed :(")" -eq 1 ] || fail_run "$folder" "one failed login expected"
[ "$(log_count "$folder" "(d) Login successful!")" -eq 1 ] || fail_run "$folder" "one login expected"
for secret in "$password" "$wrong" "$digest" "session" "api_download"; do
  if grep -qF -- "$secret" "$folder/log.txt"; then fail_run "$folder" "log.txt holds \"$secret\""; fi
done
no_error_lines "$folder"
echo "ok: $work"
