#!/usr/bin/env bash
# Logging in to the level-sharing service from the title screen, in a real X window (under
# scripts/xvfb_check.sh with a 1024 x 768 screen). The loopback service (pindle_test_service)
# runs on a data folder holding one account; the game's executable runs in a fresh copy of
# game/ on its shipped start-up script, with "updates/server.xml" (crypted "0") naming the
# service and per-user options that do not play offline and skip the welcome screen.
# The title screen opens the login box by itself. The e-mail, Tab and a wrong password, then
# LOGIN (654, 489): "(d) Login failed :(" and the message box (its text, "Sorry, email address
# or password was incorrect.", is in the grab); its CLOSE (513, 395) brings the login box back
# with the address filled in and the focus in the password input. The right password and
# Return: "(d) Login successful!", the login box goes and the menu shows the user name (grab).
# Then SIGTERM: the program ends by itself with status 0. The service logged exactly one login
# request per attempt; log.txt holds neither password, nor the digest, nor a session or a
# download address, and no "<!> " line. The grabs are kept as PNGs in the grabs folder.
# Arguments: <work folder> <pindle executable> <game folder> <levelplay_grab> <pindle_test_service>
#            <grabs folder>
set -euo pipefail
work="$1"
PINDLE="$2"
game="$3"
reader="$4"
service="$5"
grabs="$6"
source "$(dirname "$0")/pindle_run.sh"

email='tarn@example.org'
wrong='hollow reed'
password='stone path'
digest="$(printf '%s' "$password" | md5sum | cut -d' ' -f1)"

mkdir -p "$work/home" "$work/service" "$grabs"
rm -f "$grabs"/*.png
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_DOCUMENTS_DIR="$work/home/docs"
export XDG_CONFIG_HOME="$work/home/config" XDG_CACHE_HOME="$work/home/cache"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
user="$XDG_DATA_HOME/Pindle"

printf '1\tTarn\t%s\t%s\n' "$email" "$digest" >"$work/service/accounts.txt"
"$service" --data "$work/service" >"$work/service.out" 2>&1 &
service_pid=$!
folder="$work/run"
keep_grabs() {
  kill -TERM "$service_pid" 2>/dev/null || true
  for name in login message again menu; do
    [ -f "$folder/$name.xwd" ] && "$reader" png "$folder/$name.xwd" "$grabs/$name.png" >/dev/null 2>&1
  done
  [ -f "$folder/log.txt" ] && cp "$folder/log.txt" "$grabs/log.txt"
  return 0
}
trap keep_grabs EXIT
port=""
until=$((SECONDS + PINDLE_WAIT))
until [ -n "$port" ]; do
  [ "$SECONDS" -lt "$until" ] || { echo "the service printed no port within $PINDLE_WAIT s" >&2; exit 1; }
  sleep 0.05
  port="$(sed -n 's/^port \([0-9]*\)$/\1/p' "$work/service.out")"
done

cp -R "$game" "$folder"
rm -rf "$folder/log.txt" "$folder/temp"
mkdir -p "$folder/updates" "$user/data/dev"
printf '<Server crypted="0">\n  <ServerAddress>http://127.0.0.1:%s/</ServerAddress>\n</Server>\n' "$port" \
  >"$folder/updates/server.xml"
cat >"$user/data/dev/gameoptions.xml" <<'EOF'
<GameOptions>
  <playOffline>0</playOffline>
  <showWelcomeMessage>0</showWelcomeMessage>
</GameOptions>
EOF
# The login box's paper right of its tab: the sky of the title screen when no box is over it.
paper=f6f0e2
box=(410 285 320 14 "$paper" 4)

login_box=(276 250 472 261)
message_box=(251 250 521 171)

# look <name> <near|notnear> <percent>: grabs the screen until the box's place is (or is not)
# the box's paper, for up to PINDLE_WAIT s; fails the run when it does not come.
look() {
  local name="$1" mode="$2" percent="$3" until=$((SECONDS + PINDLE_WAIT))
  while :; do
    grab_window root "$folder/$name.xwd" || fail_run "$folder" "xwd could not grab the screen for $name"
    "$reader" "$mode" "$folder/$name.xwd" "${box[@]}" "$percent" >"$folder/$name.txt" 2>&1 && break
    [ "$SECONDS" -lt "$until" ] || {
      cat "$folder/$name.txt" >&2
      fail_run "$folder" "grab $name: the box's place is not $mode its paper within $PINDLE_WAIT s"
    }
    sleep 0.2
  done
}

# stands <name> <x y w h>: grabs the screen until three grabs in a row agree inside the box's
# rectangle (up to PINDLE_WAIT s): a box that shows may still be sliding, and takes its clicks
# only once it stands. The title screen around it may move on. The last grab stays as <name>.
stands() {
  local name="$1" agreed=0 until=$((SECONDS + PINDLE_WAIT))
  shift
  grab_window root "$folder/$name.xwd" || fail_run "$folder" "xwd could not grab the screen for $name"
  while [ "$agreed" -lt 2 ]; do
    [ "$SECONDS" -lt "$until" ] || fail_run "$folder" "the box of $name does not stand within $PINDLE_WAIT s in ($*)"
    sleep 0.2
    mv "$folder/$name.xwd" "$folder/$name.before.xwd"
    grab_window root "$folder/$name.xwd" || fail_run "$folder" "xwd could not grab the screen for $name"
    if "$reader" same "$folder/$name.before.xwd" "$folder/$name.xwd" "$@" 0.1 >/dev/null 2>&1; then
      agreed=$((agreed + 1))
    else
      agreed=0
    fi
  done
  rm -f "$folder/$name.before.xwd"
}

logins() { grep -c 'sublogin' "$work/service/requests.log" 2>/dev/null || true; }

start_game "$folder"
id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
wait_for_geometry "$folder" "$id" "1024x768+0+0"
# The logo passes by itself (4.5 s), then the title screen opens the login box. The logo
# screen is paper too: first the title scene's sky, left of where the boxes show (shaded once
# the login box is there).
sky=(30 250 180 150 e0eae8 12)
title_until=$((SECONDS + PINDLE_WAIT))
until grab_window root "$folder/title.xwd" && sky_or_shaded "$folder/title.xwd" "${sky[@]}" 2>"$folder/title.txt"; do
  [ "$SECONDS" -lt "$title_until" ] || { cat "$folder/title.txt" >&2; fail_run "$folder" "no title screen's sky within $PINDLE_WAIT s"; }
  sleep 0.2
done
look login near 90
stands login "${login_box[@]}"
xdotool type --delay 40 "$email"
xdotool key Tab
xdotool type --delay 40 "$wrong"
xdotool mousemove --sync --window "$id" 654 489 click 1
wait_for_log "$folder" "(d) Login failed :("
look message near 90
stands message "${message_box[@]}"
[ "$(logins)" -eq 1 ] || fail_run "$folder" "one login request expected, the service logged $(logins)"
# CLOSE reopens the login box with the address; the focus waits in the password input. The
# login box is back once it covers the menu below the message box's place (a third of it
# differs when the box stands there).
xdotool mousemove --sync --window "$id" 513 395 click 1
until=$((SECONDS + PINDLE_WAIT))
until grab_window root "$folder/again.xwd" &&
  "$reader" differs "$folder/message.xwd" "$folder/again.xwd" 276 430 472 75 25 >"$folder/again.txt" 2>&1; do
  [ "$SECONDS" -lt "$until" ] || { cat "$folder/again.txt" >&2; fail_run "$folder" "CLOSE does not bring the login box back within $PINDLE_WAIT s"; }
  sleep 0.2
done
stands again "${login_box[@]}"
xdotool type --delay 40 "$password"
xdotool key Return
wait_for_log "$folder" "(d) Login successful!"
look menu notnear 10
stop_pindle "$folder"

[ "$(logins)" -eq 2 ] || fail_run "$folder" "two login requests expected, the service logged $(logins)"
[ "$(log_count "$folder" "(d) Login failed :(")" -eq 1 ] || fail_run "$folder" "one failed login expected"
[ "$(log_count "$folder" "(d) Login successful!")" -eq 1 ] || fail_run "$folder" "one login expected"
for secret in "$password" "$wrong" "$digest" "session" "api_download"; do
  if grep -qF -- "$secret" "$folder/log.txt"; then fail_run "$folder" "log.txt holds \"$secret\""; fi
done
complaints="$(grep -E '^<!> ' "$folder/log.txt" || true)"
[ -z "$complaints" ] || fail_run "$folder" "error lines: $complaints"
echo "ok: $work"
