#!/usr/bin/env bash
# A broken level-sharing server costs a message box, never the game, in a real X window (under
# scripts/xvfb_check.sh with a 1024 x 768 screen). The game runs in fresh copies of game/ on
# its shipped start-up script with per-user options that do not play offline and skip the
# welcome screen. The player logs in through the login box that the title screen opens.
# Run 1: the loopback service (pindle_test_service) answers the first login by dropping the
#   connection, the second with bytes that are not HTTP, the third with an endless body and
#   every later one by hanging (a byte now and then; the login gives up after 15 s, see the
#   transfer limits). Each of the first three ends in "(d) Login failed :(" and the message
#   box within 5 s, whose CLOSE (513, 395) brings the login box back. The fourth hangs: Escape
#   closes the connecting box, NEW GAME lights under the pointer, and QUIT (522, 686), while
#   the login still hangs, ends the program with status 0 without waiting the login out (no
#   transfer of the run reaches its time limit).
# Run 2: "updates/server.xml" names a closed port: the message box within 5 s.
# Run 3: no "updates/server.xml": the title screen opens no login box; the login area
#   (top right) opens it, and the login ends at once in the message box, nothing sent.
# Every run ends with status 0; its error lines are only the transfers' "Error: [" lines. The
# grabs are kept as PNGs in the grabs folder.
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
password='stone path'
digest="$(printf '%s' "$password" | md5sum | cut -d' ' -f1)"

mkdir -p "$work/home" "$grabs"
rm -f "$grabs"/*.png
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_DOCUMENTS_DIR="$work/home/docs"
export XDG_CONFIG_HOME="$work/home/config" XDG_CACHE_HOME="$work/home/cache"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
user="$XDG_DATA_HOME/Pindle"
mkdir -p "$user/data/dev"
cat >"$user/data/dev/gameoptions.xml" <<'EOF'
<GameOptions>
  <playOffline>0</playOffline>
  <showWelcomeMessage>0</showWelcomeMessage>
  <automaticUpdates>0</automaticUpdates>
</GameOptions>
EOF

folder=""
keep_grabs() {
  local pid xwd
  for pid in "$work"/*.pid; do [ -f "$pid" ] && kill -TERM "$(cat "$pid")" 2>/dev/null || true; done
  for xwd in "$work"/run*/*.xwd; do
    [ -f "$xwd" ] || continue
    "$reader" png "$xwd" "$grabs/$(basename "$(dirname "$xwd")")_$(basename "${xwd%.xwd}").png" >/dev/null 2>&1
  done
  return 0
}
trap keep_grabs EXIT

# start_service <data folder> [--fault ...]: prints the port it listens on.
start_service() {
  local data="$1" port=""
  shift
  mkdir -p "$data"
  printf '1\tTarn\t%s\t%s\n' "$email" "$digest" >"$data/accounts.txt"
  "$service" --data "$data" "$@" >"$data.out" 2>&1 &
  echo $! >"$data.pid"
  for _ in $(seq 100); do
    port="$(sed -n 's/^port \([0-9]*\)$/\1/p' "$data.out")"
    [ -n "$port" ] && break
    sleep 0.05
  done
  [ -n "$port" ] || { echo "the service printed no port" >&2; exit 1; }
  echo "$port"
}

# fresh_run <name> [port]: a fresh copy of game/ in $folder, naming the port's service.
fresh_run() {
  folder="$work/$1"
  rm -rf "$folder"
  cp -R "$game" "$folder"
  rm -rf "$folder/log.txt" "$folder/temp"
  if [ -n "${2:-}" ]; then
    mkdir -p "$folder/updates"
    printf '<Server crypted="0">\n  <ServerAddress>http://127.0.0.1:%s/</ServerAddress>\n</Server>\n' "$2" \
      >"$folder/updates/server.xml"
  fi
}

paper=f6f0e2
box=(410 285 320 14 "$paper" 4)
# grab_until <name> <seconds> <reader test...>: grabs until the reader agrees.
grab_until() {
  local name="$1" until=$((SECONDS + $2))
  shift 2
  while :; do
    xwd -silent -root -out "$folder/$name.xwd"
    "$reader" "$1" "$folder/$name.xwd" "${@:2}" >"$folder/$name.txt" 2>&1 && return 0
    [ "$SECONDS" -lt "$until" ] || { cat "$folder/$name.txt" >&2; fail_run "$folder" "grab $name: $*"; }
    sleep 0.2
  done
}
failures() { log_count "$folder" "(d) Login failed :("; }
# failed_within <count before> <seconds> <what>: the next failure's message box in time.
failed_within() {
  local until=$((SECONDS + $2))
  until [ "$(failures)" -gt "$1" ]; do
    [ "$SECONDS" -lt "$until" ] || fail_run "$folder" "$3: no message within $2 s"
    kill -0 "$PINDLE_PID" 2>/dev/null || fail_run "$folder" "$3: the program ended"
    sleep 0.1
  done
}
# past_logo: the logo is paper all over and Escape ends it; when a grab finds the title
# scene's sky (left of where the boxes show) first, the logo has passed by itself.
past_logo() {
  local until=$((SECONDS + 60))
  while :; do
    xwd -silent -root -out "$folder/logo.xwd"
    if "$reader" near "$folder/logo.xwd" 40 40 944 240 "$paper" 4 95 >/dev/null 2>&1; then
      xdotool key Escape
      return 0
    fi
    "$reader" near "$folder/logo.xwd" 30 250 180 150 e0eae8 12 85 >/dev/null 2>&1 && return 0
    [ "$SECONDS" -lt "$until" ] || fail_run "$folder" "neither the logo nor the title screen"
    sleep 0.2
  done
}
# The title screen: the logo (Escape ends it), then the menu.
to_title() {
  start_game "$folder"
  id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
  wait_for_geometry "$folder" "$id" "1024x768+0+0"
  past_logo
}
# login <name>: types into the standing login box (the address only when it is empty) and
# sends it with Return.
login() {
  grab_until "$1" 10 near "${box[@]}" 90
  # A box takes keys and clicks once it has slid in.
  sleep 1
  [ "$2" = first ] && { xdotool type --delay 20 "$email"; xdotool key Tab; }
  xdotool type --delay 20 "$password"
  xdotool key Return
}
# message_then_close <name>: the message box stands; its CLOSE brings the login box back.
message_then_close() {
  grab_until "$1" 10 near "${box[@]}" 90
  sleep 1
  xwd -silent -root -out "$folder/$1.xwd"
  xdotool mousemove 513 395 click 1
  sleep 0.5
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
  failed_within "$before" 5 "$fault"
  message_then_close "message_$fault"
done
before="$(failures)"
login login_slow again
grab_until connecting 5 near "${box[@]}" 90
sleep 1
xdotool key Escape
grab_until closed 5 notnear "${box[@]}" 10
xdotool mousemove --sync --window "$id" 100 700
sleep 0.5
xwd -silent -root -out "$folder/unlit.xwd"
xdotool mousemove --sync --window "$id" 522 443
grab_until lit 5 differs "$folder/unlit.xwd" 430 428 184 30 5
[ "$(failures)" -eq "$before" ] || fail_run "$folder" "the hanging login ended too soon"
quit_at=$SECONDS
for _ in 1 2 3 4 5 6; do
  xdotool mousemove 522 686 click 1 2>/dev/null || true
  kill -0 "$PINDLE_PID" 2>/dev/null || break
  sleep 0.5
done
wait_for_end "$folder" "QUIT"
# Quitting stops the hanging login (its transfer ends as aborted); a quit that waited the login
# out would log the transfer's time limit, code 28, first. How long the fade out and the
# shut-down take is the machine's affair (under load they have taken 19 s).
[ "$(log_count "$folder" "<!> Error: [28]")" -eq 0 ] ||
  fail_run "$folder" "QUIT waited for the login's time limit (after $((SECONDS - quit_at)) s)"
only_transfer_errors
[ "$(grep -c 'sublogin fault' "$work/faulty/requests.log")" -eq 4 ] || fail_run "$folder" "four logins expected"

# Run 2: a closed port (a service that has ended).
closed="$(start_service "$work/ended")"
ended="$(cat "$work/ended.pid")"
kill -TERM "$ended"
for _ in $(seq 100); do
  kill -0 "$ended" 2>/dev/null || break
  sleep 0.05
done
fresh_run run2 "$closed"
to_title
login login first
failed_within 0 5 "closed port"
message_then_close message
stop_pindle "$folder"
only_transfer_errors

# Run 3: no server set up: no login box by itself; the login area opens it, nothing is sent.
fresh_run run3
to_title
sleep 2.5
grab_until menu 5 notnear "${box[@]}" 10
xdotool mousemove 937 33 click 1
login login first
failed_within 0 5 "no server"
message_then_close message
[ "$(log_count "$folder" "No level-sharing server is set up")" -ge 1 ] || fail_run "$folder" "no word of the missing server"
stop_pindle "$folder"
[ -z "$(grep -E '^<!> ' "$folder/log.txt" || true)" ] || fail_run "$folder" "error lines without a server"
echo "ok: $work"
