#!/usr/bin/env bash
# The graphics demo as ./run.sh gfxtest.txt starts it (a fresh copy of game/ on the demo's
# start-up script) in a real X window under scripts/xvfb_check.sh, left alone: once its start-up
# has settled, its processor time over the measured seconds, read from /proc/<pid>/stat (all
# its threads), must stay below 15 % of one core, and its frames must still come every 16-17
# ms. A preloaded library (frame_clock.c) notes when each frame is presented. Prints the CPU
# share and the frame times.
# Arguments: <work folder> <pindle executable> <game folder> <frame clock library> [seconds]
set -euo pipefail
work="$1"
PINDLE="$2"
game="$3"
frame_clock="$4"
seconds="${5:-10}"
settle=3
limit_percent=15
source "$(dirname "$0")/pindle_run.sh"

private_home "$work/home"

folder="$work/idle"
cp -R "$game" "$folder"
rm -rf "$folder/log.txt" "$folder/temp"
export PINDLE_FRAME_TIMES="$work/frames.txt"
LD_PRELOAD="$frame_clock" start_game "$folder" gfxtest.txt

# utime + stime of the whole process, in clock ticks (fields 14 and 15 of its stat line; the
# command name in parentheses may hold spaces, so count from the closing parenthesis).
cpu_ticks() {
  local stat
  stat="$(cat "/proc/$PINDLE_PID/stat" 2>/dev/null)" || fail_run "$folder" "the program ended early"
  stat="${stat##*) }"
  awk '{ print $12 + $13 }' <<<"$stat"
}

sleep "$settle"
kill -0 "$PINDLE_PID" 2>/dev/null || fail_run "$folder" "the program ended during its start-up"
start_time="$EPOCHREALTIME"
start_ticks="$(cpu_ticks)"
sleep "$seconds"
end_ticks="$(cpu_ticks)"
end_time="$EPOCHREALTIME"
stop_pindle "$folder"

[ -s "$PINDLE_FRAME_TIMES" ] || fail_run "$folder" "no frame was presented"
ticks_per_second="$(getconf CLK_TCK)"
# Frames presented within the measured span: their count and the intervals between them.
awk -v from="${start_time/./}" -v to="${end_time/./}" -v ticks="$((end_ticks - start_ticks))" \
    -v hz="$ticks_per_second" -v limit="$limit_percent" '
  $1 >= from && $1 <= to { t[n++] = $1 }
  END {
    span = (to - from) / 1e6
    cpu = 100 * ticks / hz / span
    printf "CPU: %.1f %% of one core over %.1f s (%d ticks of %d per second)\n", cpu, span, ticks, hz
    if (n < 2) { print "FAIL: fewer than two frames in the measured span"; exit 1 }
    for (i = 1; i < n; ++i) d[i - 1] = (t[i] - t[i - 1]) / 1000
    m = n - 1
    # insertion sort is fine for a few hundred intervals
    for (i = 1; i < m; ++i) { v = d[i]; for (j = i - 1; j >= 0 && d[j] > v; --j) d[j + 1] = d[j]; d[j + 1] = v }
    median = d[int(m / 2)]
    p95 = d[int(m * 0.95)]
    printf "Frames: %d in %.1f s (%.1f per second); interval min %.1f ms, median %.1f ms, 95th percentile %.1f ms, max %.1f ms\n",
           n, span, (n - 1) / ((t[n - 1] - t[0]) / 1e6), d[0], median, p95, d[m - 1]
    failed = 0
    if (cpu >= limit) { printf "FAIL: the idle program uses %.1f %% of a core (limit %d %%)\n", cpu, limit; failed = 1 }
    if (median < 15.5 || median > 17.5) { printf "FAIL: frames come every %.1f ms, not every 16-17 ms\n", median; failed = 1 }
    exit failed
  }' "$PINDLE_FRAME_TIMES" || fail_run "$folder" "the idle check failed"
echo "ok: idle for $seconds s"
