#!/usr/bin/env bash
# A hostile level-sharing server against the real game in a real X window (under
# scripts/xvfb_check.sh with a 1024 x 768 screen): the game keeps drawing, stays small and says
# one clear thing for each trick. The loopback service (pindle_test_service) answers the
# requests in turn with the table below; the game runs in a fresh copy of game/ on its shipped
# start-up script with F9 bound at its end to "Game::DownloadAndPlayLevel(L1)", per-user options
# that play windowed, not offline, skip the welcome screen and take no automatic updates, and a
# preloaded library (frame_clock.c) that notes when each frame is presented.
#   Logins from the login box (the address the first time, the password, Return), each ending
#   in "(d) Login failed :(" and the message box, whose CLOSE brings the login box
#   back:
#     hang       the request is read and never answered: the login gives up after 15 s
#     trickle    one byte a second: the same 15 s
#     biglength  a body of 2 GiB claimed: refused before it comes
#     huge       an endless chunked body: stopped at the 1 MiB reply cap
#     lines      100,000 reply lines: read, and no login in them
#     badutf8    a whole login whose user name is not UTF-8: refused, "Unknown error happened"
#     gzipbomb   a gzip bomb (100 MB of zeros in 650 KB, sent as "Content-Encoding: gzip"):
#                never inflated, and blamed on the server's reply, not on the password
#     tofile_login  a redirect to file:///etc/passwd: a form is never sent on; the same
#   Then a login whose reply trickles in, one byte a second: Escape on the connecting box ends
#   the request ("(d) Request cancelled") and its transfer at once (the service sees the
#   connection closed, and no time-out is logged for it); for 20 s after Return no box opens
#   and no login fails. The login box again (F8), a proper login
#   ("(d) Login successful!"), and downloads with F9, each ending in "(d) Download failed :("
#   and its message box (CLOSE):
#     tofile     a redirect to file:///etc/passwd: refused
#     loop       a redirect to itself: refused after 5 (the service's last fault, which every
#                redirect meets again)
# For each case the log gains exactly its one line (the transfer's error, the refusal's
# warning, or nothing for the lines that hold no login), and nothing else of level error or
# warning. While each case runs, the frames come every 16-17 ms (the median interval; on a
# busy machine no slower than half again the frames between the cases) and no gap between
# two frames reaches 1 s; the game's peak memory (VmHWM) stays below 300 MB; no
# file appears outside the game's own folders and the work folder's temporary folder stays
# empty. SIGTERM then ends the program with status 0. Prints each case's frame times and the
# peak memory; the grabs (each message box) are kept as PNGs in the grabs folder.
# Arguments: <work folder> <pindle executable> <game folder> <grab_reader>
#            <pindle_test_service> <frame clock library> <grabs folder>
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE game reader service frame_clock grabs -- "$@"

email='tarn@example.org'
password='stone path'
digest="$(printf '%s' "$password" | md5sum | cut -d' ' -f1)"
peak_limit_kb=$((300 * 1024))

rm -rf "$work/home" "$work/service" "$work/tmp"
mkdir -p "$work/service" "$work/tmp"
private_home "$work/home"
export TMPDIR="$work/tmp"
player_game_options playOffline=0

login_cases=(hang trickle biglength huge lines badutf8 gzipbomb tofile_login)
download_cases=(tofile loop)
printf '1\tTarn\t%s\t%s\n' "$email" "$digest" >"$work/service/accounts.txt"
# The service's fault for each request in turn: a case's own name, but for the cases that
# play one fault a second time.
fault_of() {
  case "$1" in
  tofile_login) echo tofile ;;
  escape) echo trickle ;;
  *) echo "$1" ;;
  esac
}
faults="$(for name in "${login_cases[@]}" escape none "${download_cases[@]}"; do fault_of "$name"; done | paste -sd,)"
port="$(start_test_service "$service" "$work/service" --fault "$faults")"
service_pid="$(cat "$work/service.pid")"
folder="$work/run"
finish() {
  kill -TERM "$service_pid" 2>/dev/null || true
  keep_grabs "$grabs"
}
trap finish EXIT

game_copy "$game" "$folder"
server_config "$folder" "$port"
cat >>"$folder/autoexec.txt" <<'EOF'
keyboard::Bind(f9, "Game::DownloadAndPlayLevel(L1)")
keyboard::Bind(f8, "Game::OpenPopUp(popup_login)")
EOF
find "$work/home" -type f | sort >"$work/home_before.txt"

# A standing login box shows by its paper ("account_paper"), the message box and the
# connecting box by their edge ("message_edge").
sky=(30 250 180 150 e0eae8 12)

export PINDLE_FRAME_TIMES="$work/frames.txt"
rm -f "$PINDLE_FRAME_TIMES"
LD_PRELOAD="$frame_clock" start_game "$folder"
id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
wait_for_geometry "$folder" "$id" "1024x768+0+0"
title_after_logo "${sky[@]}"

# Lines that a case may add: error and warning lines.
noted() { grep -E '^(<!>|\(!\)) ' "$folder/log.txt" 2>/dev/null || true; }
# box_stands <name> <login|message>: the boxes have stopped moving, and that box stands.
box_stands() {
  if [ "$2" = login ]; then
    settle "$1" 20 "${account_box[@]}"
    grab_until "$1" 10 near @ "${account_paper[@]}" 90 >/dev/null
  else
    settle "$1" 20 "${message_box[@]}"
    grab_until "$1" 10 near @ "${message_edge[@]}" 90 >/dev/null
  fi
}
# close_box: the message box's CLOSE; the box goes (the login box may follow).
close_box() {
  xdotool mousemove --sync --window "$id" $(message_button close) click 1
}
# run_case <name> <done line> <seconds> <expected new line, empty for none> <keys...>
run_case() {
  local name="$1" done_line="$2" seconds="$3" expected="$4" before lines_before start added
  shift 4
  before="$(log_count "$folder" "$done_line")"
  lines_before="$(noted | wc -l)"
  start="$EPOCHREALTIME"
  "$@"
  more_log "$done_line" "$before" "$seconds"
  box_stands "message_$name" message
  echo "$name ${start/./} ${EPOCHREALTIME/./}" >>"$work/cases.txt"
  added="$(noted | tail -n +$((lines_before + 1)))"
  if [ -z "$expected" ]; then
    [ -z "$added" ] || fail_run "$folder" "$name: unexpected lines: $added"
  else
    [ "$(printf '%s\n' "$added" | grep -c .)" -eq 1 ] && grep -qF -- "$expected" <<<"$added" ||
      fail_run "$folder" "$name: expected one line with \"$expected\", got: $added"
  fi
  echo "$name: ${added:-(no line)}"
}
type_login() {
  if [ "$1" = first ]; then
    xdotool type --delay 20 "$email"
    xdotool key Tab
  fi
  xdotool type --delay 20 "$password"
  xdotool key Return
}

rm -f "$work/cases.txt"
declare -A expected_line=(
  [hang]="Error: [28] - Operation timed out"
  [trickle]="Error: [28] - Operation timed out"
  [biglength]="Error: [63] - Maximum file size exceeded"
  [huge]="Error: [63] - Maximum file size exceeded"
  [lines]=""
  [badutf8]="Login answer refused: its username breaks the reply's bounds"
  [gzipbomb]="Login answer refused: it holds no line of a login reply"
  [tofile_login]="Login answer refused: it holds no line of a login reply"
  [tofile]="Error: [1] - Redirect refused: only http and https addresses are followed"
  [loop]="Error: [47] - Maximum (5) redirects followed"
)
# The title screen opens the login box by itself.
box_stands login_first login
first=first
for name in "${login_cases[@]}"; do
  limit=10
  case "$name" in hang | trickle) limit=25 ;; esac
  run_case "$name" "Login failed :(" "$limit" "${expected_line[$name]}" type_login "$first"
  first=again
  close_box
  box_stands "login_after_$name" login
done
rm -f "$folder"/login_after_*.xwd

# Escape on the connecting box while the reply trickles in: no box follows the request.
requests="$work/service/requests.log"
requests_before="$(wc -l <"$requests")"
failed_before="$(log_count "$folder" "Login failed :(")"
timeouts_before="$(log_count "$folder" "Error: [28] - Operation timed out")"
cancelled_before="$(log_count "$folder" "Request cancelled")"
closes_before="$(grep -c '^client closed ' "$work/service.out" || true)"
start=$SECONDS
type_login again
until=$((SECONDS + PINDLE_WAIT))
until [ "$(wc -l <"$requests")" -gt "$requests_before" ]; do
  [ "$SECONDS" -lt "$until" ] || fail_run "$folder" "escape: the login was not sent within $PINDLE_WAIT s"
  sleep 0.05
done
# The connecting box's spiral turns: it stands once its bottom, below its lines, stays put.
grab_until connecting_for_escape 10 near @ "${message_edge[@]}" 90 >/dev/null
settle connecting_for_escape 10 $(message_at 40 120 440 50)
xdotool key Escape
more_log "Request cancelled" "$cancelled_before" 10
wait_for 10 "the service's word of the closed connection" \
  eval '[ "$(grep -c "^client closed " "$work/service.out" || true)" -gt "$closes_before" ]'
grab_until escaped 10 notnear @ "${message_edge[@]}" 10 >/dev/null
while [ $((SECONDS - start)) -le 20 ]; do
  grab after_escape
  "$reader" notnear "$folder/after_escape.xwd" "${message_edge[@]}" 10 >/dev/null 2>&1 ||
    fail_run "$folder" "escape: a box opened $((SECONDS - start)) s after the login that Escape ended"
  sleep 0.5
done
[ "$(log_count "$folder" "Login failed :(")" -eq "$failed_before" ] ||
  fail_run "$folder" "escape: the login that Escape ended failed later"
[ "$(log_count "$folder" "Error: [28] - Operation timed out")" -eq "$timeouts_before" ] ||
  fail_run "$folder" "escape: the login that Escape ended logged a time-out"
echo "escape: the request ended with its box; nothing followed in 20 s"
# The login box again (F8), for the proper login.
xdotool key F8
box_stands login_after_escape login

before="$(log_count "$folder" "Login successful!")"
type_login again
more_log "Login successful!" "$before" 10
grab_until logged_in 10 notnear @ "${account_paper[@]}" 10 >/dev/null
for name in "${download_cases[@]}"; do
  run_case "$name" "Download failed :(" 10 "${expected_line[$name]}" xdotool key F9
  close_box
  grab_until "closed_$name" 10 notnear @ "${message_edge[@]}" 10 >/dev/null
done
rm -f "$folder"/closed_*.xwd "$folder"/logged_in.xwd


peak_kb="$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB$/\1/p' "/proc/$PINDLE_PID/status")"
[ -n "$peak_kb" ] || fail_run "$folder" "no peak memory in /proc/$PINDLE_PID/status"
stop_pindle "$folder"
echo "Peak memory: $((peak_kb / 1024)) MB (limit $((peak_limit_kb / 1024)) MB)"
[ "$peak_kb" -lt "$peak_limit_kb" ] || fail_run "$folder" "peak memory $((peak_kb / 1024)) MB"

# Nothing was written outside the game's folders: the temporary folder is empty and the home
# holds only the player's own folder's new files.
[ -z "$(ls -A "$work/tmp")" ] || fail_run "$folder" "files left in the temporary folder: $(ls -A "$work/tmp")"
outside="$(find "$work/home" -type f | sort | comm -13 "$work/home_before.txt" - |
  grep -v "^$XDG_DATA_HOME/Pindle/" || true)"
[ -z "$outside" ] || fail_run "$folder" "files written outside the game's folders: $outside"

# The frames while each case ran: the median interval and the largest gap. The median must be
# 16-17 ms, or on a machine so busy that the game's frames between the cases come slower, no
# more than half again their median: the server's tricks may not slow the game, the
# machine may.
[ -s "$PINDLE_FRAME_TIMES" ] || fail_run "$folder" "no frame was presented"
awk '
  function sort(a, m,   i, j, v) {
    for (i = 1; i < m; ++i) { v = a[i]; for (j = i - 1; j >= 0 && a[j] > v; --j) a[j + 1] = a[j]; a[j + 1] = v }
  }
  FNR == NR { t[n++] = $1; next }
  { name[c + 0] = $1; from[c + 0] = $2; to[c + 0] = $3; ++c }
  END {
    # The baseline: the intervals outside every case.
    b = 0
    for (i = 1; i < n; ++i) {
      inside = 0
      for (k = 0; k < c; ++k) if (t[i] >= from[k] && t[i - 1] <= to[k]) inside = 1
      if (!inside) base[b++] = (t[i] - t[i - 1]) / 1000
    }
    sort(base, b)
    baseline = b > 10 ? base[int(b / 2)] : 16.7
    limit = 1.5 * baseline > 17.5 ? 1.5 * baseline : 17.5
    printf "between cases: %d frames, interval median %.1f ms (a case may reach %.1f ms)\n", b, baseline, limit
    for (k = 0; k < c; ++k) {
      m = 0; max = 0
      for (i = 1; i < n; ++i) {
        if (t[i - 1] < from[k] || t[i] > to[k]) continue
        d[m++] = (t[i] - t[i - 1]) / 1000
        if (d[m - 1] > max) max = d[m - 1]
      }
      if (m < 10) { printf "FAIL: %s: %d frames in %.1f s\n", name[k], m, (to[k] - from[k]) / 1e6; failed = 1; continue }
      sort(d, m)
      median = d[int(m / 2)]
      printf "%-10s %5.1f s: %5d frames, interval median %.1f ms, 99th percentile %.1f ms, max %.1f ms\n",
             name[k], (to[k] - from[k]) / 1e6, m + 1, median, d[int(m * 0.99)], max
      if (median < 15.5 || median > limit) { printf "FAIL: %s: frames every %.1f ms\n", name[k], median; failed = 1 }
      if (max >= 1000) { printf "FAIL: %s: no frame for %.0f ms\n", name[k], max; failed = 1 }
    }
    exit failed
  }' "$PINDLE_FRAME_TIMES" "$work/cases.txt" || fail_run "$folder" "frames stalled"
echo "ok: $work"
