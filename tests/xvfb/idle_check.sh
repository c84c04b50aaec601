#!/usr/bin/env bash
# Still screens left alone, in a real X window under scripts/xvfb_check.sh: the game's
# executable as ./run.sh builds it, in fresh copies of game/ on the shipped start-up scripts and
# options, in a private HOME whose per-user options play windowed and offline without the
# welcome screen. On each screen, once its start-up has settled, the program's processor time
# over the measured seconds, read from /proc/<pid>/stat (all its threads), must stay below the
# screen's limit of one core, and its frames must still come every 16-17 ms. A preloaded
# library (frame_clock.c) notes when each frame is presented. Each screen's CPU share and
# frame times are printed; every screen is measured before the check fails.
#   demo    the graphics demo (./run.sh gfxtest.txt), 15 %
#   menu    the main menu, after Escape ends the logo, the pointer at rest, 15 %
#   menu_full  the same in full screen (the options' fullscreen 2: the whole 1280 x 1024
#           screen of scripts/xvfb_check.sh), 15 % (it stretches what changed in every frame
#           by 1.25 and 1.33: 6.6 % measured at a load of 8-11)
#   level   the tutorial after NEW GAME, the pointer at rest, 10 %
#   editor  the level editor on its empty level (pause menu, QUIT TO MENU, LEVEL EDITOR), 15 %
#   map     the world map at the tutorial (a second run whose level list has the tutorial
#           won: CONTINUE), 15 %
# Arguments: <work folder> <pindle executable> <game folder> <frame clock library>
#            <grab_reader> <grabs folder> [seconds] [screens: a comma-separated list of the
#            names above, all of them unless given]
set -euo pipefail
source "$(dirname "$0")/pindle_run.sh"
check_arguments work PINDLE game frame_clock reader grabs seconds=10 screens=demo,menu,menu_full,level,editor,map -- "$@"
screens=",$screens,"
settle_seconds=3
source "$(dirname "$0")/editor_input.sh"

trap keep_run_grabs EXIT
ticks_per_second="$(getconf CLK_TCK)"
failed=()

wanted() { [[ "$screens" == *",$1,"* ]]; }

# cpu_ticks: utime + stime of the whole process, in clock ticks (fields 14 and 15 of its stat
# line; the command name in parentheses may hold spaces, so count from the closing parenthesis).
cpu_ticks() {
  local stat
  stat="$(cat "/proc/$PINDLE_PID/stat" 2>/dev/null)" || fail_run "$folder" "the program ended early"
  stat="${stat##*) }"
  awk '{ print $12 + $13 }' <<<"$stat"
}

# measure <screen> <limit percent>: the program's CPU share over the next seconds, once the
# screen has settled, and the frames presented in them; a screen over its limit, or whose
# frames do not come every 16-17 ms, is noted as failed.
measure() {
  local name="$1" limit="$2" start_time start_ticks end_ticks end_time
  sleep "$settle_seconds"
  kill -0 "$PINDLE_PID" 2>/dev/null || fail_run "$folder" "the program ended on the $name"
  start_time="$EPOCHREALTIME"
  start_ticks="$(cpu_ticks)"
  sleep "$seconds"
  end_ticks="$(cpu_ticks)"
  end_time="$EPOCHREALTIME"
  # What was measured, kept (the grab reader takes the game's screens, not the demo's window).
  [ "$name" = demo ] || grab "$name"
  echo "$name ${start_time/./} ${end_time/./} $((end_ticks - start_ticks)) $limit" >>"$folder/spans.txt"
}

# report: every measured span of the run against the frames it presented (written when the
# program ends).
report() {
  [ -s "$PINDLE_FRAME_TIMES" ] || fail_run "$folder" "no frame was presented"
  local name from to ticks limit
  while read -r name from to ticks limit; do
    if ! awk -v name="$name" -v from="$from" -v to="$to" -v ticks="$ticks" -v hz="$ticks_per_second" \
        -v limit="$limit" '
      $1 >= from && $1 <= to { t[n++] = $1 }
      END {
        span = (to - from) / 1e6
        cpu = 100 * ticks / hz / span
        printf "%s: CPU %.1f %% of one core over %.1f s (%d ticks of %d per second; limit %d %%)\n", name, cpu, span, ticks, hz, limit
        if (n < 2) { printf "FAIL: %s: fewer than two frames in the measured span\n", name; exit 1 }
        for (i = 1; i < n; ++i) d[i - 1] = (t[i] - t[i - 1]) / 1000
        m = n - 1
        # insertion sort is fine for a few hundred intervals
        for (i = 1; i < m; ++i) { v = d[i]; for (j = i - 1; j >= 0 && d[j] > v; --j) d[j + 1] = d[j]; d[j + 1] = v }
        median = d[int(m / 2)]
        p95 = d[int(m * 0.95)]
        printf "%s: frames %d in %.1f s (%.1f per second); interval min %.1f ms, median %.1f ms, 95th percentile %.1f ms, max %.1f ms\n",
               name, n, span, (n - 1) / ((t[n - 1] - t[0]) / 1e6), d[0], median, p95, d[m - 1]
        bad = 0
        if (cpu >= limit) { printf "FAIL: the idle %s uses %.1f %% of a core (limit %d %%)\n", name, cpu, limit; bad = 1 }
        if (median < 15.5 || median > 17.5) { printf "FAIL: %s: frames come every %.1f ms, not every 16-17 ms\n", name, median; bad = 1 }
        exit bad
      }' "$PINDLE_FRAME_TIMES"; then
      failed+=("$name")
    fi
  done <"$folder/spans.txt"
}

# run <name> [script]: a fresh copy of game/ as $work/run_<name> in $folder, started on the
# script (the shipped start-up script unless named) with the frame clock preloaded; its window
# in $id.
run() {
  folder="$work/run_$1"
  game_copy "$game" "$folder"
  mkdir "$folder/temp"
  export PINDLE_FRAME_TIMES="$folder/frames.txt"
  LD_PRELOAD="$frame_clock" start_game "$folder" ${2:+"$2"}
  id="$(window_id)" || fail_run "$folder" "no window titled SDL Window"
}

# to_menu: the game's window at its size, the logo (paper all over) ended by Escape, the main
# menu shown.
to_menu() {
  wait_for_geometry "$folder" "$id" "1024x768+0+0"
  grab_until logo 30 near @ 40 40 944 240 f6f0e2 4 95
  xdotool key Escape
  main_menu_shown title
}

finish() {
  stop_pindle "$folder"
  report
}

private_home "$work/home"
player_game_options

if wanted demo; then
  run demo gfxtest.txt
  measure demo 15
  finish
fi

if wanted menu || wanted level || wanted editor; then
  run play
  to_menu
  move 40 740
  ! wanted menu || measure menu 15
  if wanted level || wanted editor; then
    loads="$(log_count "$folder" "(d) Loaded level: ")"
    click 522 443 title
    more_log "(d) Loaded level: " "$loads" 60
    move 40 740
    grab_until level 60 near @ 100 300 800 300 f3eee2 24 80
    ! wanted level || measure level 10
  fi
  if wanted editor; then
    xdotool key Escape
    grab_until pause 60 differs level @ 0 0 1024 768 25
    settle pause_still 60 0 0 1024 768
    click 511 494 pause_still
    main_menu_shown menu_again
    open_editor menu_again
    measure editor 15
  fi
  finish
fi

if wanted menu_full; then
  player_game_options fullscreen=2
  run menu_full
  wait_for_geometry "$folder" "$id" "1280x1024+0+0"
  # The game's 1024 x 768 screen stretched over 1280 x 1024: the logo's paper, then the main
  # menu's yellow LEVEL EDITOR stripe at its place.
  grab_until logo 30 near @ 50 53 1180 320 f6f0e2 4 95
  xdotool key Escape
  grab_until title 30 near @ 333 647 11 40 f4c840 30 80
  move 50 987
  measure menu_full 15
  finish
  player_game_options
fi

if wanted map; then
  tutorial="data/levels/tutorial_draw_a_box.xml"
  sed -e "s#completed=\"0\" filename=\"$tutorial\"#completed=\"1\" filename=\"$tutorial\"#" \
    -e "s#</LevelList>#  <StarManager><StarData id=\"${tutorial}_s0\" value=\"1\" /></StarManager>\n</LevelList>#" \
    "$game/data/level_list.xml" >"$USER_DATA/player_level_list.xml"
  run map
  dump="$folder/temp/map_camerastuff.txt"
  to_menu
  click 522 379 title
  wait_for_file "$folder" "$dump"
  move 880 640
  measure map 15
  finish
fi

if [ "${#failed[@]}" -gt 0 ]; then
  echo "FAIL: over the limit or off the frame rate: ${failed[*]}" >&2
  exit 1
fi
echo "ok: every screen idle for $seconds s"
