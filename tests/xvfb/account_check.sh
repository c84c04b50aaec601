#!/usr/bin/env bash
# The login box in a real X window (under scripts/xvfb_check.sh): the game's executable in a
# copy of game/ runs the platform tasks (window 1024 x 768), "starttask(pindle, Game)", Return
# bound to "Game::EnterPressed()" and Escape to "Game::EscPressed()", and opens
# "Game::OpenPopUp(popup_login)".
# First run: the address typed into the e-mail input and a click on LOGIN without a
# password log "(d) Login failed :(" and show the message box ("Please enter your password");
# its CLOSE brings the login box back with the address; "Remember me" is
# ticked, Escape closes the box, SIGTERM ends the run with status 0. Then
# "Pindle/updates/userinfo.xml" under XDG_DATA_HOME has the root "UserInfo", remember_me 1, an
# "EmailAddress" that deciphers to the address, no "Password", and mode 0600.
# Second run: the box opens with the address and the focus in the password input: "pw" and
# Return log in without a failure line and show the connecting box.
# Arguments: <work folder> <pindle executable> <game folder> <popup_grab> <userinfo_read>
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE game reader account -- "$@"

private_home "$work/home"
userinfo="$XDG_DATA_HOME/Pindle/updates/userinfo.xml"

platform_lines gfx ui keyboard
script=("${platform[@]}" "starttask(pindle, Game)" 'keyboard::Bind(return, "Game::EnterPressed()")'
  'keyboard::Bind(escape, "Game::EscPressed()")' "Game::OpenPopUp(popup_login)")

# Each box that shows is waited for until it stands (window_still): it takes its clicks only
# then.
folder="$work/first"
game_copy "$game" "$folder"
start_pindle "$folder" "${script[@]}"
id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
wait_for_geometry "$folder" "$id" "1024x768+0+0"
shows login shown "${account_box[@]}"
window_still
xdotool type --delay 40 'tarn@example.org'
xdotool mousemove --sync --window "$id" $(account_button login) click 1
wait_for_log "$folder" "(d) Login failed :("
shows message shown "${message_box[@]}"
window_still
# CLOSE opens the login box again in place of the message box, which leaves at the next slide
# step. The click is given once more only when it was clearly not taken: the message box still
# stands in its place (no box crosses its border) 15 s after it. Given again while the login box
# slides in, a click there would land on its "Remember me".
xdotool mousemove --sync --window "$id" $(message_button close) click 1
clicked=$SECONDS
until=$((SECONDS + PINDLE_WAIT))
while :; do
  grab again
  "$reader" "$folder/again.xwd" shown "${account_box[@]}" >"$folder/again.txt" 2>&1 && break
  [ "$SECONDS" -lt "$until" ] || {
    cat "$folder/again.txt" >&2
    fail_run "$folder" "CLOSE does not bring the login box back within $PINDLE_WAIT s"
  }
  kill -0 "$PINDLE_PID" 2>/dev/null || fail_run "$folder" "the program ended before the login box came back"
  if [ $((SECONDS - clicked)) -ge 15 ] && "$reader" "$folder/again.xwd" shown "${message_box[@]}" >/dev/null 2>&1; then
    xdotool mousemove --sync --window "$id" $(message_button close) click 1
    clicked=$SECONDS
  fi
  sleep 0.1
done
window_still
# The tick is read from its green (the box has only the two looks, with and without it), in a
# rectangle that holds the checkbox's square a few pixels either way: the box may stand a
# pixel short of its place while its slide ends. Off when the box comes back, on after the
# click.
tick=($(account_at 96 148 36 34))
grab_try again 10 @ unticked "${tick[@]}" || {
  cat "$folder/again.txt" >&2
  fail_run "$folder" "Remember me is not off when the login box comes back"
}
echo "off: $(cat "$folder/again.txt")"
xdotool mousemove --sync --window "$id" $(account_button remember_me) click 1
grab_try tick_on "$PINDLE_WAIT" @ ticked "${tick[@]}" || {
  cat "$folder/tick_on.txt" >&2
  fail_run "$folder" "Remember me shows no tick within $PINDLE_WAIT s"
}
echo "on: $(cat "$folder/tick_on.txt")"
xdotool key Escape
shows closed gone "${account_box[@]}"
stop_pindle "$folder"
[ "$(log_count "$folder" "(d) Login failed :(")" -eq 1 ] || fail_run "$folder" "one failed login expected"
[ -f "$userinfo" ] || fail_run "$folder" "no $userinfo"
stored="$("$account" "$userinfo")" || fail_run "$folder" "$userinfo: $stored"
[ "$stored" = "root=UserInfo remember_me=1 email=tarn@example.org password=0" ] ||
  fail_run "$folder" "userinfo.xml holds: $stored"
[ "$(stat -c %a "$userinfo")" = "600" ] || fail_run "$folder" "userinfo.xml has mode $(stat -c %a "$userinfo")"
if grep -q 'tarn@example.org' "$userinfo"; then fail_run "$folder" "the address is stored in the clear"; fi

folder="$work/second"
game_copy "$game" "$folder"
start_pindle "$folder" "${script[@]}"
id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
wait_for_geometry "$folder" "$id" "1024x768+0+0"
shows login shown "${account_box[@]}"
window_still
xdotool type --delay 40 'pw'
xdotool key Return
shows connecting shown "${message_box[@]}"
window_still
stop_pindle "$folder"
# With no level-sharing server set, the login may already have failed for that reason (its
# "Request not sent" line) before the run ended; any other failure means the password was not
# taken (an empty password fails before any request).
[ "$(log_count "$folder" "Login failed")" -eq "$(log_count "$folder" "Request not sent: ")" ] ||
  fail_run "$folder" "the password went elsewhere"
stored="$("$account" "$userinfo")" || fail_run "$folder" "$userinfo: $stored"
[ "$stored" = "root=UserInfo remember_me=1 email=tarn@example.org password=0" ] ||
  fail_run "$folder" "userinfo.xml holds after the second run: $stored"
echo "ok: $work"
