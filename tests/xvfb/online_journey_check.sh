#!/usr/bin/env bash
# A level shared end to end against the loopback service, in a real X window (under
# scripts/xvfb_check.sh with a 1024 x 768 screen). The service (pindle_test_service) holds one
# account and offers the data update 1.0.0 to 1.0.1; the game runs in a fresh copy of game/ on
# its shipped start-up script with keys bound at its end, "updates/server.xml" (crypted "0")
# naming the service and its update query, per-user options that do not play offline, skip the
# welcome screen, keep automatic updates on and keep the editor's camera still, and TMPDIR in
# the work folder.
#   - The logo (Escape), then the login box: the address, Tab, the password, Return:
#     "(d) Login successful!" and the menu shows the user name (grab "menu").
#   - F5 opens the level editor on the player's level file "mine/mine.png" (the editor's own
#     menu, with its UPLOAD LEVEL, is not there yet: the level is saved with
#     SaveToFileWithoutDialog and the upload box opened with "Game::OpenPopUp(popup_upload,
#     ...)"); F4 draws static, a stroke makes the ground, F6 adds the ball; F7 saves.
#   - F8: the upload box; a name and Return: "(d) Upload successful!" and the "Level shared!"
#     box (grab "shared"). The service holds level "L1" carrying "WebId" L1 and the name.
#   - Escape closes the box; F9 (Game::DownloadAndPlayLevel(L1)): the level arrives in the web
#     cache as "cache/temp….png" and opens in the editor ("Drag-n-dropped: …, 1", grab
#     "downloaded"); F9 again opens it from the cache: the service saw one download.
#   - The login started the update downloader: "updates/update_info.xml" names the file in
#     TMPDIR whose checksum "updates/checksum.txt" holds; the service saw one update query.
#   - SIGTERM: exit status 0, "qz://L1" in the saved cache index, no "<!> " line.
# The grabs are kept as PNGs in the grabs folder.
# Arguments: <work folder> <pindle executable> <game folder> <levelplay_grab> <pindle_test_service>
#            <level_file_tool> <grabs folder>
set -euo pipefail
work="$1"
PINDLE="$2"
game="$3"
reader="$4"
service="$5"
tool="$6"
grabs="$7"
source "$(dirname "$0")/pindle_run.sh"

email='oda@example.org'
password='moss lantern'
digest="$(printf '%s' "$password" | md5sum | cut -d' ' -f1)"
level_name='Kettle Hill'

mkdir -p "$work/home" "$work/service" "$work/tmp" "$grabs"
rm -f "$grabs"/*.png
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_DOCUMENTS_DIR="$work/home/docs"
export XDG_CONFIG_HOME="$work/home/config" XDG_CACHE_HOME="$work/home/cache" TMPDIR="$work/tmp"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
user="$XDG_DATA_HOME/Pindle"

printf '1\tOda\t%s\t%s\n' "$email" "$digest" >"$work/service/accounts.txt"
"$service" --data "$work/service" --update 1.0.0:1.0.1 >"$work/service.out" 2>&1 &
service_pid=$!
folder="$work/run"
keep_grabs() {
  kill -TERM "$service_pid" 2>/dev/null || true
  local xwd
  for xwd in "$folder"/*.xwd; do
    [ -f "$xwd" ] && "$reader" png "$xwd" "$grabs/$(basename "${xwd%.xwd}").png" >/dev/null 2>&1
  done
  [ -f "$folder/log.txt" ] && cp "$folder/log.txt" "$grabs/log.txt"
  return 0
}
trap keep_grabs EXIT
port=""
for _ in $(seq 100); do
  port="$(sed -n 's/^port \([0-9]*\)$/\1/p' "$work/service.out")"
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || { echo "the service printed no port" >&2; exit 1; }

cp -R "$game" "$folder"
rm -rf "$folder/log.txt" "$folder/temp"
mkdir -p "$folder/updates" "$folder/mine" "$user/data/dev"
cat >"$folder/updates/server.xml" <<EOF
<Server crypted="0">
  <ServerAddress>http://127.0.0.1:$port/</ServerAddress>
  <UpdateServer>http://127.0.0.1:$port/update.php</UpdateServer>
</Server>
EOF
cat >"$user/data/dev/gameoptions.xml" <<'EOF'
<GameOptions>
  <playOffline>0</playOffline>
  <showWelcomeMessage>0</showWelcomeMessage>
  <automaticUpdates>1</automaticUpdates>
</GameOptions>
EOF
cat >"$user/data/dev/gameplayoptions.xml" <<'EOF'
<GameplayOptions>
  <editorZoomCamera>0</editorZoomCamera>
</GameplayOptions>
EOF
"$tool" make "$folder/mine/mine.png" || { echo "cannot write the player's level file" >&2; exit 1; }
cat >>"$folder/autoexec.txt" <<'EOF'
keyboard::Bind(f4, "Game::ToggleDrawingStatic()")
keyboard::Bind(f5, "Game::StartSubTask( Editor, mine/mine.png )")
keyboard::Bind(f6, "Game::AddTheBall()")
keyboard::Bind(f7, "Game::SaveToFileWithoutDialog()")
keyboard::Bind(f8, "Game::OpenPopUp(popup_upload, mine/mine.png)")
keyboard::Bind(f9, "Game::DownloadAndPlayLevel(L1)")
EOF

paper=f6f0e2
login_box=(410 285 320 14 "$paper" 4)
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
# more_log <text> <count before> [seconds]: waits for one more line containing the text.
more_log() {
  local until=$((SECONDS + ${3:-20}))
  until [ "$(log_count "$folder" "$1")" -gt "$2" ]; do
    [ "$SECONDS" -lt "$until" ] || fail_run "$folder" "no new log line: $1"
    kill -0 "$PINDLE_PID" 2>/dev/null || fail_run "$folder" "the program ended before logging: $1"
    sleep 0.1
  done
}
requests() { grep -c -- "$1" "$work/service/requests.log" 2>/dev/null || true; }
key() { xdotool key "$1"; }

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
start_game "$folder"
id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
wait_for_geometry "$folder" "$id" "1024x768+0+0"
# The logo is paper all over; Escape ends it and the title screen opens the login box.
past_logo
grab_until login 20 near "${login_box[@]}" 90
sleep 1
xdotool type --delay 15 "$email"
xdotool key Tab
xdotool type --delay 15 "$password"
xdotool key Return
wait_for_log "$folder" "(d) Login successful!"
grab_until menu 10 notnear "${login_box[@]}" 10
# The boxes slide out (the scene behind them never stands still).
sleep 1.5
xwd -silent -root -out "$folder/menu.xwd"

# The editor on the player's file: static ground and the ball.
undo_lines="$(log_count "$folder" "(d) UndoQueue size: 0")"
key F5
more_log "(d) UndoQueue size: 0" "$undo_lines"
xdotool mousemove --sync --window "$id" 900 60
sleep 1
xwd -silent -root -out "$folder/empty.xwd"
key F4
xdotool mousemove --sync --window "$id" 150 600 mousedown 1
moves=()
for p in "300 600" "450 600" "600 600" "750 600" "870 600" "870 620" "870 640" "750 640" "600 640" \
  "450 640" "300 640" "150 640" "150 620" "150 602"; do
  read -r x y <<<"$p"
  moves+=(mousemove --sync --window "$id" "$x" "$y")
done
xdotool "${moves[@]}"
xdotool mouseup 1
xdotool mousemove --sync --window "$id" 500 300
# The ball comes held under the pointer; a click lets it go there.
key F6
xdotool click 1
xdotool mousemove --sync --window "$id" 900 60
grab_until ground 20 differs "$folder/empty.xwd" 140 590 740 60 5
grab_until ball 20 differs "$folder/empty.xwd" 460 260 80 80 10
before="$(stat -c %Y.%s "$folder/mine/mine.png")"
key F7
for _ in $(seq 100); do
  grep -qa 'da_ball' "$folder/mine/mine.png" && break
  sleep 0.1
done
grep -qa 'da_ball' "$folder/mine/mine.png" || fail_run "$folder" "the saved level holds no ball ($before)"

# Shared: the upload box, a name, Return.
key F8
grab_until upload 10 near 360 180 300 30 "$paper" 6 80
sleep 1
xdotool type --delay 15 "$level_name"
xdotool key Return
wait_for_log "$folder" "(d) Upload successful!"
grab_until shared 10 near 300 290 420 30 "$paper" 6 60
sleep 1
xwd -silent -root -out "$folder/shared.xwd"
[ -f "$work/service/levels/L1.png" ] || fail_run "$folder" "the service holds no level L1"
chunks="$("$tool" chunks "$work/service/levels/L1.png")"
echo "$chunks"
grep -qx 'WebId=L1' <<<"$chunks" || fail_run "$folder" "L1 carries no WebId L1"
grep -qx "LevelName=$level_name" <<<"$chunks" || fail_run "$folder" "L1 carries no LevelName $level_name"

# Fetched back: the download opens in the editor, the second time from the cache.
xdotool key Escape
sleep 1
drops="$(log_count "$folder" "Drag-n-dropped: ")"
undo_lines="$(log_count "$folder" "(d) UndoQueue size: 0")"
key F9
more_log "Drag-n-dropped: " "$drops"
dropped="$(grep -F "Drag-n-dropped: " "$folder/log.txt" | tail -n1)"
echo "$dropped"
case "$dropped" in
  *"Drag-n-dropped: $user/cache/temp"*".png, 1") ;;
  *) fail_run "$folder" "not a level from the web cache: $dropped" ;;
esac
more_log "(d) UndoQueue size: 0" "$undo_lines"
sleep 1.5
grab_until downloaded 10 differs "$folder/empty.xwd" 140 590 740 60 5
[ "$(requests "api_download.php 200")" -eq 1 ] || fail_run "$folder" "one download expected"
key F9
more_log "Drag-n-dropped: " "$((drops + 1))"
sleep 0.5
[ "$(requests "api_download.php")" -eq 1 ] || fail_run "$folder" "the second F9 downloaded again"

# The update the login asked for.
for _ in $(seq 100); do
  [ -f "$user/updates/update_info.xml" ] && break
  sleep 0.1
done
[ -f "$user/updates/update_info.xml" ] || fail_run "$folder" "no updates/update_info.xml"
cat "$user/updates/update_info.xml"
update_file="$(sed -n 's/.* filename="\([^"]*\)".*/\1/p' "$user/updates/update_info.xml")"
case "$update_file" in
  "$TMPDIR"/*u1.0.0u1.0.1.tmp) ;;
  *) fail_run "$folder" "the update file is not in TMPDIR: $update_file" ;;
esac
[ "$("$tool" checksum "$update_file")" = "$(head -n1 "$user/updates/checksum.txt")" ] ||
  fail_run "$folder" "the update file does not have the recorded checksum"
[ "$(requests "POST /update.php 200")" -eq 1 ] || fail_run "$folder" "one update query expected"

stop_pindle "$folder"
grep -qF 'qz://L1' "$user/cache/cache_manager.xml" || fail_run "$folder" "qz://L1 is not in the cache index"
complaints="$(grep -E '^<!> ' "$folder/log.txt" || true)"
[ -z "$complaints" ] || fail_run "$folder" "error lines: $complaints"
for secret in "$password" "$digest"; do
  if grep -qF -- "$secret" "$folder/log.txt"; then fail_run "$folder" "log.txt holds \"$secret\""; fi
done
echo "ok: $work"
