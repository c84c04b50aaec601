#!/usr/bin/env bash
# The web file cache's index across one run of the game, in a real X window (under
# scripts/xvfb_check.sh with a 1024 x 768 screen): the game's executable in a fresh copy of
# game/ on its shipped start-up script "autoexec.txt", in an empty HOME whose per-user game
# options play offline without the welcome screen, and whose per-user index
# "cache/cache_manager.xml" names three files:
#   qz://L1  a file that exists in the cache folder       (kept)
#   qz://L2  a file of the cache folder that is missing   (dropped)
#   qz://L3  a file that exists, reached from the cache folder by ".." (outside it: dropped)
# Once the title screen shows (the sky of its scene between the title and the buttons, no
# box over it), SIGTERM: the program ends by itself with status 0; the saved index holds only
# qz://L1 with its path, no temporary file is left beside it, every file is still there, the
# log holds one warning about the dropped entries and no "<!> " line. The grab is kept as a
# PNG in the grabs folder, to look at.
# Arguments: <work folder> <pindle executable> <game folder> <grab_reader> <grabs folder>
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE game reader grabs -- "$@"

private_home "$work/home"
user="$XDG_DATA_HOME/Pindle"
cache="$user/cache"
index="$cache/cache_manager.xml"

folder="$work/run"
game_copy "$game" "$folder"
keep_grab() {
  [ -f "$folder/menu.xwd" ] && "$reader" png "$folder/menu.xwd" "$grabs/menu.png" >/dev/null
  return 0
}
trap keep_grab EXIT

# The player's options: offline for good, the welcome screen already seen.
mkdir -p "$cache"
player_game_options fullscreen= automaticUpdates=

kept="$cache/tempYkept.xml"
missing="$cache/tempYmissing.xml"
outside="$cache/../outside.xml"
printf '<Level/>\n' >"$kept"
printf '<Level/>\n' >"$outside"
cat >"$index" <<EOF
<WebCache>
  <Entry id="qz://L1">
    <Value>$kept</Value>
  </Entry>
  <Entry id="qz://L2">
    <Value>$missing</Value>
  </Entry>
  <Entry id="qz://L3">
    <Value>$outside</Value>
  </Entry>
</WebCache>
EOF

# The title screen: the sky of the menu scene between the title and the buttons, and no login
# box over it (its paper, "account_paper", would show).
sky=e0eae8

start_game "$folder"
id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
wait_for_geometry "$folder" "$id" "1024x768+0+0"
# The logo passes by itself (4.5 s), then the scene fades in from black.
id=root grab_until menu 0 near @ 280 335 460 12 "$sky" 12 85 + notnear @ "${account_paper[@]}" 10
stop_pindle "$folder"

no_error_lines "$folder"
[ "$(log_count "$folder" "(!) Web cache: dropped 1 entries")" -eq 1 ] ||
  fail_run "$folder" "no single warning about the entry outside the cache folder"

# The saved index, blanks removed: one entry, qz://L1 with its path.
[ -f "$index" ] || fail_run "$folder" "no saved index"
saved="$(tr -d ' \t\r\n' <"$index")"
expected="<WebCache><Entryid=\"qz://L1\"><Value>$kept</Value></Entry></WebCache>"
[ "$saved" = "$expected" ] || fail_run "$folder" "the saved index is $saved, expected $expected"
left="$(cd "$cache" && ls -A | sort | tr '\n' ' ')"
[ "$left" = "cache_manager.xml tempYkept.xml " ] || fail_run "$folder" "the cache folder holds: $left"
[ -f "$outside" ] || fail_run "$folder" "the file outside the cache folder is gone"
echo "ok: $work"
