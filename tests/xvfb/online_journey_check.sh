#!/usr/bin/env bash
# A level shared end to end against the loopback service, in a real X window (under
# scripts/xvfb_check.sh with a 1024 x 768 screen), the way a player shares one. The service
# (pindle_test_service) holds one account and offers the data update 1.0.0 to 1.0.1; the game
# runs in a fresh copy of game/ on its shipped start-up script with F9 bound at its end to
# "Game::DownloadAndPlayLevel(L1)", "updates/server.xml" (crypted "0") naming the service and
# its update query, per-user options that play windowed, not offline, skip the welcome screen and
# keep automatic updates on, and TMPDIR in the work folder.
#   - The logo (it ends by itself), then the login box: the address, Tab, the password, Return:
#     "(d) Login successful!", the box goes and the menu shows the user name (grab "menu").
#   - LEVEL EDITOR opens the editor on the empty level; F2 (static drawing) and a stroke make
#     the ground, the ball is dragged from its button (grab "level").
#   - Escape, UPLOAD LEVEL (511, 394): the menu starts sliding out, the level as drawn is
#     written to TMPDIR as "pindle-<process id>-<8 characters>qzl.png" and the upload box opens (grab "upload"); a
#     name and Return: "(d) Upload successful!" and the "Level shared!" box (grab "shared").
#     The service holds level "L1" carrying "WebId" L1, the name, the ground and the ball.
#   - The box's CLOSE; F9: the level arrives in the web cache as "cache/temp….png" and opens in
#     the editor ("Drag-n-dropped: …, 1"), showing the level as drawn (grab "downloaded"); F9
#     again opens it from the cache: the service saw one download.
#   - The login started the update downloader: "updates/update_info.xml" names the file in
#     TMPDIR whose checksum "updates/checksum.txt" holds; the service saw one update query.
#   - SIGTERM: exit status 0, "qz://L1" in the saved cache index, no "<!> " line, neither the
#     password nor its digest in log.txt, and TMPDIR as it was before the game started but for
#     the update file that "updates/update_info.xml" names (kept for the update's install): the
#     level's copy for the upload went once the upload was done.
# The grabs of the steps are kept as PNGs in the grabs folder.
# Arguments: <work folder> <pindle executable> <game folder> <grab_reader> <pindle_test_service>
#            <level_file_tool> <grabs folder>
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE game reader service tool grabs -- "$@"
source "$(dirname "$0")/editor_input.sh"

email='oda@example.org'
password='moss lantern'
digest="$(printf '%s' "$password" | md5sum | cut -d' ' -f1)"
level_name='Kettle Hill'

rm -rf "$work/tmp"
mkdir -p "$work/tmp"
private_home "$work/home"
export TMPDIR="$work/tmp"
echo "a file that was there before" >"$TMPDIR/before.txt"
tmp_before="$(ls -A "$TMPDIR")"
player_game_options playOffline=0 automaticUpdates=1
user="$XDG_DATA_HOME/Pindle"

rm -rf "$work/service"
mkdir -p "$work/service"
printf '1\tOda\t%s\t%s\n' "$email" "$digest" >"$work/service/accounts.txt"
port="$(start_test_service "$service" "$work/service" --update 1.0.0:1.0.1)"
service_pid="$(cat "$work/service.pid")"
folder="$work/run"
id=""
# The grabs that show the journey's steps (the helpers' own in-between grabs are left out:
# each conversion takes a while on a loaded machine).
kept=(title login menu empty level uploadmenu upload typed shared closed downloaded)
keep_grabs() {
  kill -TERM "$service_pid" 2>/dev/null || true
  local name
  for name in "${kept[@]}"; do
    [ -f "$folder/$name.xwd" ] && "$reader" png "$folder/$name.xwd" "$grabs/$name.png" >/dev/null 2>&1
  done
  [ -f "$folder/log.txt" ] && cp "$folder/log.txt" "$grabs/log.txt"
  return 0
}
trap keep_grabs EXIT

game_copy "$game" "$folder"
server_config "$folder" "$port" update.php
cat >>"$folder/autoexec.txt" <<'EOF'
keyboard::Bind(f9, "Game::DownloadAndPlayLevel(L1)")
EOF

paper=f6f0e2
# The title scene's sky, left of where the boxes show.
sky=(30 250 180 150 e0eae8 12)
# The letters of the game's text (buttons, titles, names) are green.
text_green=(146923 40)
requests() { grep -c -- "$1" "$work/service/requests.log" 2>/dev/null || true; }

start_game "$folder"
id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
wait_for_geometry "$folder" "$id" "1024x768+0+0"
# The logo ends by itself; the title screen then opens the login box, which slides in.
title_after_logo "${sky[@]}"
# The login box has opened once its shade is over the sky.
grab_until title 30 near @ 30 250 180 150 "$shaded_sky" 12 85
grab_until login 30 near @ "${account_paper[@]}" 90
settle login 30 "${account_box[@]}"
xdotool type --delay 30 "$email"
grab_until address 20 differs login @ $(account_at 99 115 148 26) 2
xdotool key Tab
xdotool type --delay 30 "$password"
grab_until password 20 differs address @ $(account_at 276 115 148 26) 2
xdotool key Return
wait_for_log "$folder" "(d) Login successful!" 30
# The box slides out; the menu, its LEVEL EDITOR in place, names the user at the top right.
grab_until menu 30 notnear @ "${account_paper[@]}" 10
main_menu_shown menu
grab_until menu 30 near @ 790 14 210 30 "${text_green[@]}" 1

# The editor from the menu: the static ground, then the ball from its button.
open_editor menu
xdotool key F2
n="$(undo_lines)"
stroke empty "$(at 150 640)" "$(at 400 640)" "$(at 650 640)" "$(at 870 640)" "$(at 870 690)" \
  "$(at 650 690)" "$(at 400 690)" "$(at 150 690)" "$(at 150 642)"
more_log "(d) UndoQueue size: " "$n"
xdotool key F2
rest
grab_until ground 20 differs empty @ $(at 150 640) $((720 * 86 / 100)) $((50 * 86 / 100)) 5
drag on-move "$(sprite_middle editor_ball_button)" "$(at 500 400)"
rest
grab_until ball 20 differs ground @ $(at 470 370) 52 52 10
settle level 20 0 0 1024 768

# Shared through the editor's menu: UPLOAD LEVEL, then the upload box.
xdotool key Escape
editor_menu_shown uploadmenu
uploads="$(find "$TMPDIR" -maxdepth 1 -name '*qzl.png' | wc -l)"
click 511 394 uploadmenu
until=$((SECONDS + PINDLE_WAIT))
until [ "$(find "$TMPDIR" -maxdepth 1 -name '*qzl.png' | wc -l)" -gt "$uploads" ]; do
  [ "$SECONDS" -lt "$until" ] || fail_run "$folder" "UPLOAD LEVEL wrote no level to $TMPDIR"
  sleep 0.05
done
upload_file="$(find "$TMPDIR" -maxdepth 1 -name '*qzl.png' | head -n1)"
echo "upload file: $upload_file"
case "$(basename "$upload_file")" in
  pindle-[0-9]*-[A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9]qzl.png) ;;
  *) fail_run "$folder" "not a temporary upload name: $upload_file" ;;
esac
# The menu has gone and the upload box stands at (274, 170), its name field at (357, 323).
grab_until upload 30 differs level @ 274 170 313 59 20
settle upload 30 274 170 477 487
"$reader" near "$folder/upload.xwd" 280 334 8 20 f4c840 30 80 >/dev/null 2>&1 && fail_run "$folder" "the editor menu is still there"
type_name upload "$level_name" 357 323 321 26
xdotool key Return
wait_for_log "$folder" "(d) Upload successful!" 30
# "Level shared!": the message box at its place, its title in green letters.
grab_until shared 30 near @ $(message_at 48 26 424 30) "${text_green[@]}" 2
settle shared 20 "${message_box[@]}"
[ -f "$work/service/levels/L1.png" ] || fail_run "$folder" "the service holds no level L1"
chunks="$("$tool" chunks "$work/service/levels/L1.png")"
echo "$chunks"
grep -qx 'WebId=L1' <<<"$chunks" || fail_run "$folder" "L1 carries no WebId L1"
grep -qx "LevelName=$level_name" <<<"$chunks" || fail_run "$folder" "L1 carries no LevelName $level_name"
shared_level="$(strings -n 3 "$work/service/levels/L1.png" | tr -d '\n')"
grep -q 'da_ball' <<<"$shared_level" || fail_run "$folder" "the shared level holds no ball"
grep -qE '<Density>[[:space:]]*0(\.0*)?[[:space:]]*</Density>' <<<"$shared_level" ||
  fail_run "$folder" "the shared level holds no static ground"

# Fetched back: the box's CLOSE; the download opens in the editor, the second time from the
# cache.
click $(message_button close) shared
rest
grab_until closed 30 same level @ "${message_box[@]}" 1
drops="$(log_count "$folder" "Drag-n-dropped: ")"
opened="$(log_count "$folder" "(d) UndoQueue size: 0")"
xdotool key F9
more_log "Drag-n-dropped: " "$drops" 30
dropped="$(grep -F "Drag-n-dropped: " "$folder/log.txt" | tail -n1)"
echo "$dropped"
case "$dropped" in
  *"Drag-n-dropped: $user/cache/temp"*".png, 1") ;;
  *) fail_run "$folder" "not a level from the web cache: $dropped" ;;
esac
more_log "(d) UndoQueue size: 0" "$opened" 30
rest
grab_until downloaded 30 same level @ 0 0 1024 768 1
[ "$(requests "api_download.php 200")" -eq 1 ] || fail_run "$folder" "one download expected"
xdotool key F9
more_log "Drag-n-dropped: " "$((drops + 1))" 30
[ "$(requests "api_download.php")" -eq 1 ] || fail_run "$folder" "the second F9 downloaded again"

# The update the login asked for.
until=$((SECONDS + PINDLE_WAIT))
until [ -f "$user/updates/update_info.xml" ]; do
  [ "$SECONDS" -lt "$until" ] || fail_run "$folder" "no updates/update_info.xml"
  sleep 0.1
done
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
tmp_after="$(ls -A "$TMPDIR" | grep -vxF "$(basename "$update_file")" || true)"
[ "$tmp_after" = "$tmp_before" ] || fail_run "$folder" "TMPDIR holds $(echo $tmp_after), not $(echo $tmp_before)"
no_error_lines "$folder"
for secret in "$password" "$digest"; do
  if grep -qF -- "$secret" "$folder/log.txt"; then fail_run "$folder" "log.txt holds \"$secret\""; fi
done
echo "ok: $work"
