# The program checks: the game's executable (or a program of the checks' own) run as a player
# runs it, each registered by one row of the table below. A row names the tree it belongs to:
# TESTS rows are registered by tests/CMakeLists.txt (the sanitizer tree), RELEASE rows by
# tests/release_checks.cmake (the release tree, -DPINDLE_PROGRAM_CHECKS=ON), each of which sets
# PINDLE_CHECK_TREE before including this file.
#
# One function per kind of check:
#   pindle_program_check(<tree> <name> [WILL_FAIL] [TIMEOUT s] ARGS ...)
#       scripts/check_program.sh on the game's executable, headless
#   pindle_headless_check(<tree> <name> <script of tests/support> [TIMEOUT s] ARGS ...)
#       a headless check script on the game's executable
#   pindle_xvfb_check(<tree> <name> <script of tests/xvfb> [TIMEOUT s] [SCREEN WxH] [SERIAL] ARGS ...)
#       a check script in a private Xvfb (scripts/xvfb_check.sh) on the game's executable
#   pindle_xvfb_program(<tree> <name> <target> [TIMEOUT s] [ARGS ...])
#       a program of the checks' own in a private Xvfb
#   pindle_gtest_check(<tree> <name> <target> [WILL_FAIL] [TIMEOUT s] [SLICES n]
#                      [ENVIRONMENT <name=value>...] TESTS <suite.test>...)
#       the named tests of a test executable, headless (with the environment given); the
#       check fails unless every name among them ran (a renamed test fails it), every pattern
#       ("Suite.*") matched a test that ran, and none of them reported itself skipped
#       (tests/support/test_main.cpp); with SLICES (patterns only), n checks
#       "<name>_<i>of<n>" share the tests out, each running some of every pattern
#   pindle_script_check(<tree> <name> <script of tests/support> [TIMEOUT s] [HOME] DEFINES <name=value>...)
#       a CMake script of the checks' own (cmake -P), given -D<name>=<value> for each define and
#       -DWORKDIR=<work>, headless
#   pindle_command_check(<tree> <name> [TIMEOUT s] [HOME] [OWN_AUDIO] [WORKING_DIRECTORY dir] COMMAND ...)
#       any other command, headless (OWN_AUDIO: the command picks SDL's audio driver itself)
# HOME gives a run a player's folder of its own, empty at first: XDG_DATA_HOME and
# XDG_DOCUMENTS_DIR in the build tree's <name>_home.
# In ARGS, DEFINES' values and COMMAND, <pindle> stands for the game's executable, <game> for
# the game's folder game/, <data> for tests/data, <source> for the repository, <reader> for
# the grab reader, <work> for the check's own folder in the build tree (<name>) and <grabs>
# for its folder of kept grabs there (<name>_grabs). A check whose screen is not given runs
# on Xvfb's 1280 x 1024; one whose time-out is not given has 120 s (a program check) or
# 300 s (a script or command).
#
# The timeouts of the checks under Xvfb leave room for the server's start (up to a minute on a
# busy machine) and for the checks' own waits, each of which ends after a minute or more with a
# message naming what it waited for (tests/xvfb/check_core.sh), so that a check on a loaded
# machine fails by its own words rather than by the timeout. A check that measures time runs
# SERIAL (alone).
set(PINDLE_CHECKS_DIR ${CMAKE_CURRENT_LIST_DIR})

# --- The programs the checks run beside the game -------------------------------------------

# The grab reader: what an XWD grab of the window shows (tests/xvfb/grab_reader.cpp).
# Optimised and without sanitizers in every configuration: grabs are read while the game
# plays on.
if(NOT TARGET xvfb_grab_reader)
  add_executable(xvfb_grab_reader ${PINDLE_CHECKS_DIR}/xvfb/grab_reader.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/png/png_codec.cpp ${PROJECT_SOURCE_DIR}/src/platform/png/png_io.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/atomic_file.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/file_system.cpp)
  target_include_directories(xvfb_grab_reader PRIVATE ${PROJECT_SOURCE_DIR}/src ${PINDLE_CHECKS_DIR})
  target_link_libraries(xvfb_grab_reader PRIVATE PkgConfig::PNG Threads::Threads)
  target_compile_options(xvfb_grab_reader PRIVATE -O2 -fno-sanitize=all)
  target_link_options(xvfb_grab_reader PRIVATE -fno-sanitize=all)
endif()
# The loopback level-sharing and update service as a program (prints "port N", ends on
# SIGTERM).
include(${PINDLE_CHECKS_DIR}/support/http_service.cmake)
if(NOT TARGET pindle_test_service)
  add_executable(pindle_test_service ${PINDLE_CHECKS_DIR}/support/test_service_main.cpp)
  pindle_link_all(pindle_test_service)
  target_link_libraries(pindle_test_service PRIVATE pindle_http_service)
endif()
# A preloaded library that notes the frames' times, for the checks that measure them (the
# release tree's: a sanitizer's runtime cannot be preloaded beside it).
if(PINDLE_CHECK_TREE STREQUAL "RELEASE" AND NOT TARGET pindle_frame_clock)
  add_library(pindle_frame_clock MODULE ${PINDLE_CHECKS_DIR}/xvfb/frame_clock.c)
  target_link_libraries(pindle_frame_clock PRIVATE PkgConfig::SDL ${CMAKE_DL_LIBS})
endif()

# The programs only the sanitizer tree's checks run.
if(PINDLE_CHECK_TREE STREQUAL "TESTS")
  add_executable(xvfb_present_check ${PINDLE_CHECKS_DIR}/xvfb/present_check.cpp)
  pindle_link_all(xvfb_present_check)
  add_executable(xvfb_file_drop_check ${PINDLE_CHECKS_DIR}/xvfb/file_drop_check.cpp)
  pindle_link_all(xvfb_file_drop_check)
  # An XFixes probe reads the cursor image the X server shows.
  pkg_check_modules(XFIXES REQUIRED IMPORTED_TARGET xfixes)
  add_executable(xvfb_cursor_probe ${PINDLE_CHECKS_DIR}/xvfb/cursor_probe.cpp)
  target_link_libraries(xvfb_cursor_probe PRIVATE PkgConfig::XFIXES PkgConfig::X11)
  add_executable(xvfb_gfx_demo_grab ${PINDLE_CHECKS_DIR}/xvfb/gfx_demo_grab.cpp)
  pindle_link_all(xvfb_gfx_demo_grab)
  target_include_directories(xvfb_gfx_demo_grab PRIVATE ${PINDLE_CHECKS_DIR})
  add_executable(xvfb_window_close ${PINDLE_CHECKS_DIR}/xvfb/window_close.cpp)
  target_link_libraries(xvfb_window_close PRIVATE PkgConfig::X11)
  add_executable(xvfb_paste_check ${PINDLE_CHECKS_DIR}/xvfb/paste_check.cpp)
  pindle_link_all(xvfb_paste_check)
  target_include_directories(xvfb_paste_check PRIVATE ${PINDLE_CHECKS_DIR})
  add_dependencies(xvfb_paste_check pindle_fonts)
  # The developer console's text, read from a grab in the built-in font.
  add_executable(xvfb_devconsole_grab ${PINDLE_CHECKS_DIR}/xvfb/devconsole_grab.cpp)
  pindle_link_all(xvfb_devconsole_grab)
  target_include_directories(xvfb_devconsole_grab PRIVATE ${PINDLE_CHECKS_DIR})
  add_dependencies(xvfb_devconsole_grab pindle_fonts)
  # Where a pop-up stands in a grab.
  add_executable(xvfb_popup_grab ${PINDLE_CHECKS_DIR}/xvfb/popup_grab.cpp)
  pindle_link_all(xvfb_popup_grab)
  target_include_directories(xvfb_popup_grab PRIVATE ${PINDLE_CHECKS_DIR})
  # What the player's "updates/userinfo.xml" holds.
  add_executable(xvfb_userinfo_read ${PINDLE_CHECKS_DIR}/xvfb/userinfo_read.cpp)
  pindle_link_all(xvfb_userinfo_read)
  # What a level file holds.
  add_executable(xvfb_level_file_tool ${PINDLE_CHECKS_DIR}/xvfb/level_file_tool.cpp)
  pindle_link_all(xvfb_level_file_tool)
  target_include_directories(xvfb_level_file_tool PRIVATE ${PROJECT_SOURCE_DIR}/src)
endif()

# --- The kinds of check --------------------------------------------------------------------

# pindle_check_arguments(<name> <out> <argument>...): the row's arguments with their
# placeholders replaced.
function(pindle_check_arguments name out)
  set(args ${ARGN})
  list(TRANSFORM args REPLACE "^<pindle>$" "$<TARGET_FILE:pindle>")
  list(TRANSFORM args REPLACE "^<source>$" "${PROJECT_SOURCE_DIR}")
  list(TRANSFORM args REPLACE "^<work>$" "${CMAKE_CURRENT_BINARY_DIR}/${name}")
  list(TRANSFORM args REPLACE "^<game>" "${PROJECT_SOURCE_DIR}/game")
  list(TRANSFORM args REPLACE "^<data>" "${PINDLE_CHECKS_DIR}/data")
  list(TRANSFORM args REPLACE "^<reader>$" "$<TARGET_FILE:xvfb_grab_reader>")
  list(TRANSFORM args REPLACE "^<grabs>$" "${CMAKE_CURRENT_BINARY_DIR}/${name}_grabs")
  set(${out} ${args} PARENT_SCOPE)
endfunction()

# pindle_check_row(<tree> <default time-out> <options> <one-value keywords> <list keywords>
# <row>...): in a kind's function, ends the function on another tree's row; else parses the row
# into C_<keyword>, C_TIMEOUT given the default when the row names none.
macro(pindle_check_row tree default_timeout options values lists)
  if(NOT "${tree}" STREQUAL "${PINDLE_CHECK_TREE}")
    return()
  endif()
  cmake_parse_arguments(C "${options}" "TIMEOUT;${values}" "${lists}" ${ARGN})
  if(NOT C_TIMEOUT)
    set(C_TIMEOUT ${default_timeout})
  endif()
endmacro()

function(pindle_program_check tree name)
  pindle_check_row(${tree} 120 "WILL_FAIL" "" "ARGS" ${ARGN})
  add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/check_program.sh $<TARGET_FILE:pindle> ${C_ARGS})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy"
                       TIMEOUT ${C_TIMEOUT} WILL_FAIL ${C_WILL_FAIL})
endfunction()

function(pindle_headless_check tree name script)
  pindle_check_row(${tree} "" "" "" "ARGS" ${ARGN})
  pindle_check_arguments(${name} args ${C_ARGS})
  add_test(NAME ${name} COMMAND ${PINDLE_CHECKS_DIR}/support/${script} $<TARGET_FILE:pindle> ${args})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${C_TIMEOUT})
endfunction()

function(pindle_xvfb_check tree name script)
  pindle_check_row(${tree} "" "SERIAL" "SCREEN" "ARGS" ${ARGN})
  pindle_check_arguments(${name} args ${C_ARGS})
  add_test(NAME ${name}
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/xvfb_check.sh ${PINDLE_CHECKS_DIR}/xvfb/${script}
                   $<TARGET_FILE:pindle> ${args})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${C_TIMEOUT} RUN_SERIAL ${C_SERIAL})
  if(C_SCREEN)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "XVFB_SCREEN=${C_SCREEN}x24")
  endif()
endfunction()

function(pindle_xvfb_program tree name target)
  pindle_check_row(${tree} "" "" "" "ARGS" ${ARGN})
  pindle_check_arguments(${name} args ${C_ARGS})
  add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/xvfb_check.sh $<TARGET_FILE:${target}> ${args})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${C_TIMEOUT})
endfunction()

# pindle_check_environment(<name> <out> <HOME on> <OWN_AUDIO on>): the headless run's
# environment.
function(pindle_check_environment name out home own_audio)
  set(env "SDL_VIDEODRIVER=dummy")
  if(NOT own_audio)
    list(APPEND env "SDL_AUDIODRIVER=dummy")
  endif()
  if(home)
    list(APPEND env "XDG_DATA_HOME=${CMAKE_CURRENT_BINARY_DIR}/${name}_home/data"
                    "XDG_DOCUMENTS_DIR=${CMAKE_CURRENT_BINARY_DIR}/${name}_home/docs")
  endif()
  set(${out} "${env}" PARENT_SCOPE)
endfunction()

function(pindle_script_check tree name script)
  pindle_check_row(${tree} 300 "HOME" "" "DEFINES" ${ARGN})
  set(defines "")
  foreach(define IN LISTS C_DEFINES)
    string(REGEX MATCH "^([^=]+)=(.*)$" matched "${define}")
    pindle_check_arguments(${name} value "${CMAKE_MATCH_2}")
    list(APPEND defines "-D${CMAKE_MATCH_1}=${value}")
  endforeach()
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} ${defines} -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/${name}
                   -P ${PINDLE_CHECKS_DIR}/support/${script})
  pindle_check_environment(${name} env "${C_HOME}" OFF)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${C_TIMEOUT})
endfunction()

function(pindle_command_check tree name)
  pindle_check_row(${tree} 300 "HOME;OWN_AUDIO" "WORKING_DIRECTORY" "COMMAND" ${ARGN})
  pindle_check_arguments(${name} command ${C_COMMAND})
  pindle_check_arguments(${name} folder "${C_WORKING_DIRECTORY}")
  if(folder)
    add_test(NAME ${name} COMMAND ${command} WORKING_DIRECTORY ${folder})
  else()
    add_test(NAME ${name} COMMAND ${command})
  endif()
  pindle_check_environment(${name} env "${C_HOME}" "${C_OWN_AUDIO}")
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${C_TIMEOUT})
endfunction()

function(pindle_gtest_check tree name target)
  pindle_check_row(${tree} "" "WILL_FAIL" "SLICES" "TESTS;ENVIRONMENT" ${ARGN})
  list(JOIN C_TESTS ":" filter)
  # SLICES n: slice i runs every n-th test the filter selects (the test framework's sharding);
  # a slice cannot run every exact name, so only patterns are shared out.
  set(slices 1)
  set(sharding "")
  if(C_SLICES)
    set(slices ${C_SLICES})
    set(exact ${C_TESTS})
    list(FILTER exact EXCLUDE REGEX "[*]")
    if(exact)
      message(FATAL_ERROR "${name}: SLICES share out patterns only, not ${exact}")
    endif()
  endif()
  set(extra "")
  if(C_ENVIRONMENT)
    list(JOIN C_ENVIRONMENT ";" extra)
    set(extra ";${extra}")
  endif()
  math(EXPR last "${slices} - 1")
  foreach(i RANGE ${last})
    set(entry ${name})
    if(C_SLICES)
      math(EXPR number "${i} + 1")
      set(entry ${name}_${number}of${slices})
      set(sharding ";GTEST_TOTAL_SHARDS=${slices};GTEST_SHARD_INDEX=${i}")
    endif()
    add_test(NAME ${entry} COMMAND ${target} --gtest_filter=${filter} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(${entry} PROPERTIES
      ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;PINDLE_TESTS_EXPECTED=${filter}${sharding}${extra}"
      TIMEOUT ${C_TIMEOUT} WILL_FAIL ${C_WILL_FAIL})
  endforeach()
endfunction()

# --- The table ------------------------------------------------------------------------------

# The program as ./run.sh starts it, in a copy of game/: on its start-up script (the title
# screen with its intro, for a new player, until SIGTERM ends it after 5 s, as closing the
# window would: status 0 and no error line), on the graphics demo's script, and on the
# built-in self-tests.
pindle_program_check(TESTS pindle_start_up_script ARGS --wait 5 --ready "Mixer API initialized succesfully"
  --expect "Mixer API initialized succesfully" --expect "GfxShutDown complete" --absent "couldnt create new task")
pindle_program_check(RELEASE release_start_up_script ARGS --wait 5 --ready "Mixer API initialized succesfully"
  --expect "Mixer API initialized succesfully" --expect "GfxShutDown complete" --absent "couldnt create new task")
pindle_program_check(TESTS pindle_gfx_demo_script ARGS --wait 3 --script gfxtest.txt
  --ready "CPixelScreenD3D::PutPixel() : not implemented!"
  --expect "GfxShutDown complete" --expect-error "CPixelScreenD3D::PutPixel() : not implemented!")
pindle_program_check(RELEASE release_gfx_demo_script ARGS --wait 3 --script gfxtest.txt
  --ready "CPixelScreenD3D::PutPixel() : not implemented!"
  --expect "GfxShutDown complete" --expect-error "CPixelScreenD3D::PutPixel() : not implemented!")
pindle_program_check(TESTS pindle_built_in_self_tests ARGS
  --expect "CTextSpriteTest [OK]" --expect "CTextureManagerTest [OK]" --expect "All tests OK" -- "starttask(unittest)" "quit")
pindle_program_check(RELEASE release_built_in_self_tests ARGS --expect "All tests OK" -- "starttask(unittest)" "quit")
# The check itself fails on a script whose task does not exist ("[ERROR]" lines count).
pindle_program_check(TESTS pindle_check_counts_error_lines WILL_FAIL ARGS -- "starttask(no_such_task)" "quit")
# The widget library's built-in test in the game's executable, headless.
pindle_program_check(TESTS pindle_selftest_widgets ARGS
  --expect "CWidgetTest [OK]" --expect "All tests OK" -- "starttask(unittest)" "quit")
# The program in a fresh copy of game/ with the window, event and graphics tasks and the audio
# task, preloading every shipped sound, ended by SIGTERM after 3 s: exit status 0 and neither
# an error nor a warning in "log.txt".
set(preload_lines "taskload(d3d)" "starttask(window, Window)" "starttask(event, Event)"
                  "starttask(gfx, Gfx, 900)" "taskload(sdl_mixer)" "starttask(audio, Audio)")
foreach(sound star_pick menu_click hit_002 hit_003 hit_004 hit_005 hit_006 hit_007)
  list(APPEND preload_lines "Audio::PreloadEffect( \"data/sfx/${sound}.wav\" )")
endforeach()
foreach(track pindle_dreams pindle07)
  list(APPEND preload_lines "Audio::PreloadMusic( \"data/sfx/${track}.ogg\" )")
endforeach()
pindle_program_check(TESTS pindle_preloads_every_sound ARGS --no-warnings --wait 3
  --expect "Initializing mixer API" -- ${preload_lines})

# The game's own executable carries the statically registered units too: it runs a script
# that starts a task registered only by a static initialiser.
pindle_script_check(TESTS pindle_links_registered_units run_pindle_script.cmake HOME DEFINES PINDLE=<pindle>)
# The game in a fresh copy of its working folder, on an empty home: the option files are made
# and written where they belong, and the kept default files match the built-in defaults.
pindle_script_check(TESTS pindle_fresh_game_folder run_pindle_fresh_game.cmake
  DEFINES PINDLE=<pindle> GAME=<game>)
# The graphics task from a start-up script in the game's executable: the task library "d3d"
# is linked in, the device is made and shut down cleanly.
pindle_script_check(TESTS pindle_gfx_task run_pindle_gfx.cmake HOME DEFINES PINDLE=<pindle>)
# A FIFO as the start-up script is refused at once with one line, never waited on.
pindle_script_check(TESTS pindle_refuses_fifo_script run_pindle_fifo.cmake TIMEOUT 60 HOME DEFINES PINDLE=<pindle>)
# The developer pictures and sprite files (the graphics demo's, the animated tester) are made
# by tools/devdata; what is committed under game/data/dev/ must be what it makes.
pindle_script_check(TESTS devdata_matches_committed run_devdata.cmake
  DEFINES DEVDATA=$<TARGET_FILE:pindle_devdata> GAME=<game>)
# The audio task's output through SDL's disk driver, from the game's executable. The window
# and event tasks run on the dummy video driver, and SIGTERM ends each run 1.5 s after its
# start, as a player's system would (SDL turns it into a quit).
pindle_command_check(TESTS pindle_audio_disk TIMEOUT 180 HOME OWN_AUDIO
  COMMAND $<TARGET_FILE:audio_disk_check> <pindle> <work> "taskload(d3d)" "starttask(window, Window)" "starttask(event, Event)")
# The loopback service's check: the program started with each fault, every endpoint reached
# through the game's transfer helpers.
pindle_command_check(TESTS pindle_test_service_selftest TIMEOUT 180 COMMAND $<TARGET_FILE:test_service_selftest>)
# What a run writes into game/ stays out of the repository's status. (The script's lines part
# at line feeds: a row's ";" would part its arguments.)
pindle_command_check(TESTS repository_ignores_what_the_program_writes WORKING_DIRECTORY <source>
  COMMAND sh -c "git rev-parse --git-dir >/dev/null 2>&1 || exit 0
for f in game/temp/translation.txt game/log.txt game/userid.txt
do git check-ignore -q \"$f\" || { echo \"not ignored: $f\"
exit 1
}
done")

# The game script commands in level play, headless: answers of bad lines, the tutorial's
# stored stroke loaded as a drawn shape solving its level, and a shipped level's timed hint.
pindle_headless_check(TESTS pindle_script_commands script_commands_check.sh TIMEOUT 180
  ARGS <game> <data>/solutions/tutorial_draw_a_box/mouse_path_1.xml)
# A solution recorded by the game and replayed in a fresh copy (headless).
pindle_headless_check(TESTS pindle_replay replay_check.sh TIMEOUT 180
  ARGS <game> <data>/solutions/tutorial_draw_a_box/mouse_path_1.xml)

# The device presents into a real X window under a private Xvfb; the grab must match.
pindle_xvfb_program(TESTS platform_xvfb_present xvfb_present_check TIMEOUT 240)
# Files dropped on the window by a drag source of the test's own (XDND).
pindle_xvfb_program(TESTS pindle_file_drop_xvfb xvfb_file_drop_check TIMEOUT 240)
# The X11 clipboard under Xvfb, held and read by xclip, and pasting it into a text field
# of a window widget through the window, event, graphics, keyboard and UI tasks.
pindle_xvfb_program(TESTS pindle_ui_paste_xvfb xvfb_paste_check TIMEOUT 240 ARGS <game>)

# The window and event tasks in a real X window: the game's executable sets its video modes
# from start-up scripts and bound keys, and ends on SIGTERM.
pindle_xvfb_check(TESTS pindle_window_modes_xvfb window_modes_check.sh TIMEOUT 360)
# The player's solutions scanned at the manager's start in a real X window: five files in the
# documents folder, two taken and saved, three refused with their log lines.
pindle_xvfb_check(TESTS pindle_solution_scan_xvfb solution_scan_check.sh TIMEOUT 240 ARGS <game>)
# A solution recorded while the tutorial is played with the real mouse: the solution file in
# the documents folder and the temporary recording of the next level.
pindle_xvfb_check(TESTS pindle_record_xvfb record_check.sh TIMEOUT 480
  ARGS <game> <data>/solutions/tutorial_draw_a_box/mouse_path_1.xml)
# Key bindings from real key presses, and the mouse task's cursor as the X server shows it
# (an XFixes probe reads the cursor image).
pindle_xvfb_check(TESTS pindle_input_keys_xvfb input_keys_check.sh TIMEOUT 240)
pindle_xvfb_check(TESTS pindle_input_cursor_xvfb input_cursor_check.sh TIMEOUT 240
  ARGS $<TARGET_FILE:xvfb_cursor_probe>)
# The game as ./run.sh starts it (a copy of game/, on its start-up script) in a real X window:
# grabs of the demo it shows match the picture the same script gives in-process on the dummy
# driver; closing the window the ways a player, another client or a lost server close it
# ends the program cleanly.
pindle_xvfb_check(TESTS pindle_gfx_demo_xvfb gfx_demo_check.sh TIMEOUT 360
  ARGS <game> $<TARGET_FILE:xvfb_gfx_demo_grab> $<TARGET_FILE:xvfb_window_close>)
# The developer console in a real X window: the game's executable with the debug, UI and
# keyboard tasks; keys and clicks from xdotool open it, type a line into it and close it,
# and grabs read the text it shows in the built-in font.
pindle_xvfb_check(TESTS pindle_devconsole_xvfb devconsole_check.sh TIMEOUT 360
  ARGS <game> $<TARGET_FILE:xvfb_devconsole_grab>)
# Tasks stopped from the developer console under the game, in a real X window on a 1024 x 768
# screen: "stoptask(ui)" over the title screen and over the login box, then SIGTERM ends the
# run with status 0 and the exit-time saves; so after "stoptask(Event)" and "stoptask(Window)";
# without a display the program ends by itself with status 1 and its saves. The grabs are kept
# as PNGs in the build tree, to look at.
pindle_xvfb_check(TESTS pindle_console_stop_xvfb console_stop_check.sh TIMEOUT 600 SCREEN 1024x768
  ARGS <game> <reader> $<TARGET_FILE:xvfb_devconsole_grab> <grabs>)
# The manager task's pop-up layer in a real X window: a dropped file of unknown kind opens the
# message box, Return closes it; a message box's CLOSE ends the program through its line.
pindle_xvfb_check(TESTS pindle_shell_popup_xvfb popup_shell_check.sh TIMEOUT 360
  ARGS <game> $<TARGET_FILE:xvfb_popup_grab>)
# The options pop-up in a real X window on a 1024 x 768 screen: options changed by the mouse
# hold at the next start (window size, effect volume on disk audio); the credits open from the
# box and Escape ends them.
pindle_xvfb_check(TESTS pindle_shell_options_xvfb shell_options_check.sh TIMEOUT 840 SCREEN 1024x768
  ARGS <game> $<TARGET_FILE:xvfb_popup_grab>)
# The level solutions pop-up in a real X window, opened by the manager's line over the menu
# with 20 stored solutions: the thumbnail, the table of 17 rows, sorting, the awesome mark
# (kept in the player's solution file) and a challenge's explanation.
pindle_xvfb_check(TESTS pindle_solutions_popup_xvfb solutions_popup_check.sh TIMEOUT 600
  ARGS <game> $<TARGET_FILE:xvfb_popup_grab>)
# The account pop-ups in a real X window: a login without a password shows the message box,
# CLOSE brings the login box back, the ticked "Remember me" leaves the address (and no password)
# in a private "updates/userinfo.xml", and the next run opens the box on the password.
pindle_xvfb_check(TESTS pindle_shell_account_xvfb account_check.sh TIMEOUT 600
  ARGS <game> $<TARGET_FILE:xvfb_popup_grab> $<TARGET_FILE:xvfb_userinfo_read>)
# A level played from its load to the next level in a real X window: the tutorial's stored
# stroke drawn with xdotool becomes a box in the pit, the ball takes the star, the screen goes
# black and the next level loads; the player's list keeps the tutorial completed. The grabs
# are kept as PNGs in the build tree, to look at.
pindle_xvfb_check(TESTS pindle_levelplay_xvfb levelplay_check.sh TIMEOUT 480
  ARGS <game> <reader> <data>/solutions/tutorial_draw_a_box/mouse_path_1.xml <grabs>)
# The tutorial level's first page and the in-game menu under Xvfb, in one run of the game: the
# page appears within 6 s, Escape opens the level menu, RESTART LEVEL loads the level again
# and the menu goes. The grabs are kept as PNGs in the build tree, to look at.
pindle_xvfb_check(TESTS pindle_menu_tutorial_xvfb menu_tutorial_check.sh TIMEOUT 360 ARGS <game> <reader> <grabs>)
# The game as a new player meets it, on its shipped start-up script in a real X window on a
# 1024 x 768 screen, three runs in one empty HOME: the welcome screen with the account box,
# the logo, the main menu, NEW GAME into the list's first level, its pause menu back to the
# title screen with the run's one login box, QUIT; then the login box over the menu and
# "Permanently Offline"; then the menu without a box. The grabs are kept as PNGs in the build
# tree, to look at.
pindle_xvfb_check(TESTS pindle_shell_newuser_xvfb shell_newuser_check.sh TIMEOUT 600 SCREEN 1024x768
  ARGS <game> <reader> <grabs>)
# The web file cache's index across one run of the game on its shipped start-up script, in a
# real X window on a 1024 x 768 screen, offline and without the welcome screen: of an index
# naming a file of the cache folder, a missing one and one outside the folder, SIGTERM on the
# title screen saves only the first. The grab is kept as a PNG in the build tree, to look at.
pindle_xvfb_check(TESTS pindle_web_cache_xvfb web_cache_check.sh TIMEOUT 360 SCREEN 1024x768
  ARGS <game> <reader> <grabs>)
# The map's developer tools in a real X window: the manager on "Menu", the debug console on
# F12; typed lines make the level thumbnails and rebuild the map data and the level lists.
pindle_xvfb_check(TESTS pindle_map_devtools_xvfb map_devtools_check.sh TIMEOUT 180
  ARGS <game> <grabs> $<TARGET_FILE:xvfb_devconsole_grab>)
# The map task under Xvfb: the arrow keys bound to the camera key commands move the camera,
# "M::DumpCameraData()" on the d key reports it. The grabs are kept as PNGs in the build tree.
pindle_xvfb_check(TESTS pindle_map_task_xvfb map_task_check.sh TIMEOUT 180 ARGS <game> <reader> <grabs>)
# A player's way over the world map in a real X window on a 1024 x 768 screen, on the shipped
# start-up script with a level list that has the tutorial won: CONTINUE opens the map at the
# tutorial, level 2's preview and name under the pointer, the island scrolled at an edge as
# far as its camera file allows, level 2 clicked at its new place and solved with its stored
# stroke, the map back at level 2 with both stars counted and level 3 open, and level 2's
# solutions pop-up with the recorded solution. The grabs are kept as PNGs in the build tree.
pindle_xvfb_check(TESTS pindle_map_journey_xvfb map_journey_check.sh TIMEOUT 960 SCREEN 1024x768
  ARGS <game> <reader> <data>/solutions/down_the_ramp/mouse_path_1.xml <grabs>)
# Level play on the world map under Xvfb: "?open_map?" with the tutorial won, island 1 and its
# hint page, a doodle, the sea view with its locks and the message box of a locked island, the
# boat back to island 1, level 2 from its box played with its stored stroke, the map back with
# the level completed and its stars. The grabs are kept as PNGs in the build tree, to look at.
pindle_xvfb_check(TESTS pindle_map_levelplay_xvfb map_levelplay_check.sh TIMEOUT 600
  ARGS <game> <reader> <data>/solutions/down_the_ramp/mouse_path_1.xml <grabs>)
# The level editor under Xvfb, in one run of the game: a stroke drawn, undone and redone, a
# star added, a test run and back, the level saved with its metadata, the swap to level play,
# and the shipped empty level that a save leaves alone. The grabs are kept as PNGs in the
# build tree, to look at.
pindle_xvfb_check(TESTS pindle_editor_task_xvfb editor_task_check.sh TIMEOUT 240 ARGS <game> <reader> <grabs>)
# A level built from the main menu in a real X window on a 1024 x 768 screen, on the shipped
# start-up script: the editor's toolbars (ground, box, ball, star, rope, wall pins, undo, redo,
# play and stop), QUIT TO MENU over the unsaved level asking first (KEEP keeps it), the menu's
# SAVE LEVEL through the file box into "My Levels", Escape taken while the menu slides away,
# QUIT TO MENU without a question; a second run opens the saved level through LOAD LEVEL. The grabs are kept as PNGs in the
# build tree, to look at.
pindle_xvfb_check(TESTS pindle_editor_journey_xvfb editor_journey_check.sh TIMEOUT 960 SCREEN 1024x768
  ARGS <game> <reader> <grabs>)
# Logging in from the title screen to the loopback level-sharing service, in a real X window:
# a wrong password shows the failure box, the right one logs in and the menu names the user;
# one login request per attempt, and no password, digest or session in the log. The grabs are
# kept as PNGs in the build tree, to look at.
pindle_xvfb_check(TESTS pindle_online_login_xvfb online_login_check.sh TIMEOUT 240 SCREEN 1024x768
  ARGS <game> <reader> $<TARGET_FILE:pindle_test_service> <grabs>)
# A level shared end to end as a player shares one: login through the box (the menu names the
# user), LEVEL EDITOR, the ground and the ball drawn, Escape and the editor menu's UPLOAD LEVEL,
# a name in the upload box ("Level shared!"), the level fetched back into the web cache and
# opened in the editor (the second time from the cache), the update the login asked for
# recorded beside its checksum, and the cache index saved at exit. The grabs are kept as PNGs
# in the build tree.
pindle_xvfb_check(TESTS pindle_online_journey_xvfb online_journey_check.sh TIMEOUT 960 SCREEN 1024x768
  ARGS <game> <reader> $<TARGET_FILE:pindle_test_service> $<TARGET_FILE:xvfb_level_file_tool> <grabs>)
# A broken server costs a message, never the game: the login against a service that drops,
# answers garbage, sends an endless body or hangs, against a closed port and without
# "updates/server.xml" ends in a message box each; while a login hangs, Escape closes the
# connecting box, the menu's buttons light under the pointer and QUIT ends the program at once
# with status 0.
pindle_xvfb_check(TESTS pindle_online_faults_xvfb online_faults_check.sh TIMEOUT 480 SCREEN 1024x768
  ARGS <game> <reader> $<TARGET_FILE:pindle_test_service> <grabs>)
# An upload given up on leaves nothing in the temporary folder: Escape while the service
# trickles its reply closes the connection within a second and removes the upload's files; a
# game killed while uploading leaves them, and the next start removes them (and nothing else).
pindle_xvfb_check(TESTS pindle_online_cancel_xvfb online_cancel_check.sh TIMEOUT 480 SCREEN 1024x768
  ARGS <game> <reader> $<TARGET_FILE:pindle_test_service> <grabs>)

# Still screens left alone in a real X window: each below its share of one core, frames every
# 16-17 ms, the CPU share and frame times printed (the frame clock notes the frames' times).
# Alone, so that the frame times are their own. The main menu, whose clouds and branches move
# on for ever, runs apart from the other screens: it is the one that never rests; it is measured
# in a 1024 x 768 window and in full screen on the whole 1280 x 1024 screen.
pindle_xvfb_check(RELEASE pindle_idle_xvfb idle_check.sh TIMEOUT 480 SERIAL
  ARGS <game> $<TARGET_FILE:pindle_frame_clock> <reader> <grabs> 10 demo,level,editor,map)
pindle_xvfb_check(RELEASE pindle_idle_menu_xvfb idle_check.sh TIMEOUT 480 SERIAL
  ARGS <game> $<TARGET_FILE:pindle_frame_clock> <reader> <grabs> 10 menu,menu_full)
# A hostile level-sharing server (the loopback test service's hostile faults: no answer, a
# trickle, a 2 GiB length, an endless body, 100,000 lines, a user name that is not UTF-8,
# redirects to file:// and in a loop) against the game in a real X window: one clear message
# for each, frames every 16-17 ms while each runs, peak memory below 300 MB. Alone, so that the
# frame times are its own.
pindle_xvfb_check(RELEASE pindle_hostile_server_xvfb hostile_server_check.sh TIMEOUT 480 SERIAL SCREEN 1024x768
  ARGS <game> <reader> $<TARGET_FILE:pindle_test_service> $<TARGET_FILE:pindle_frame_clock> <grabs>)
# Every screen and pop-up a player reaches, in a real X window, on the shipped start-up script
# in a copy of game/ (the windowed game at 1024 x 768, then at 800 x 600, then full screen on
# the whole 1280 x 1024 screen, reached through the options): the welcome screen with the
# account box, the main menu, NEW GAME's question, options and credits, a level with its pause menu, the
# login and offline boxes, the editor with its toolbars, test run, menu, file box and upload,
# then the world map with a won level: a level's name and box, its solutions, the sea view and
# a locked island's message. Each grab waits until the window settles and is kept as a PNG in
# the build tree, to look at.
pindle_xvfb_check(RELEASE pindle_screen_tour_xvfb screen_tour_check.sh TIMEOUT 2100 SCREEN 1280x1024
  ARGS <game> <reader> <grabs>)
# A new player's first minutes on the game as ./run.sh builds it, in a real X window on a
# 1024 x 768 screen, with the shipped start-up script and options in empty HOMEs: NEW GAME
# into the tutorial, its ball not lost after 6 s and its first page shown, the space bar
# restarting it, a box drawn into its pit solving it (one filling the pit, one 15 % taller,
# one 15 % lower); then over the map levels 2 and 3 (their thumbnails on the map, a pin made
# with a small circle, RESTART followed at once by a bridge stroke that solves level 3), the
# map's SOLUTIONS listing the player's solution and VIEW replaying it; and NEW GAME with
# progress asking first (KEEP keeps it, START OVER starts over). The grabs are kept as PNGs
# in the build tree, to look at.
pindle_xvfb_check(RELEASE pindle_first_minutes_xvfb first_minutes_check.sh TIMEOUT 900 SCREEN 1024x768
  ARGS <game> <reader> <data>/solutions <grabs>)
# A new player's first start, five times over on the game as ./run.sh builds it with the
# shipped options, in a real X window on a 1024 x 768 screen: the welcome screen and its
# account box over the title picture, one click on the box's SKIP, the logo, and the main menu
# with no box over it (the click spent on the box). The grabs are kept as PNGs in the build
# tree, to look at.
pindle_xvfb_check(RELEASE pindle_welcome_skip_xvfb welcome_skip_check.sh TIMEOUT 600 SCREEN 1024x768
  ARGS <game> <reader> <grabs>)
# Every island of the world map on the game as ./run.sh builds it, in a real X window on a
# 1024 x 768 screen, for a player who has won every level and star: island 1, then the sea
# view and islands 2, 3 and 4 in turn, each grab showing every level box of the island on its
# picture. The grabs are kept as PNGs in the build tree, to look at.
pindle_xvfb_check(RELEASE pindle_map_islands_xvfb map_islands_check.sh TIMEOUT 600 SCREEN 1024x768
  ARGS <game> <reader> <grabs>)
# Two copies of the game on one player's folder, in real X windows: the second says so in a
# message box and saves nothing; the player's folder stays as the first copy keeps it.
pindle_xvfb_check(RELEASE pindle_second_copy_xvfb second_copy_check.sh TIMEOUT 300 SCREEN 1280x1024
  ARGS <game> <reader> <grabs>)
# The level editor on the game as ./run.sh builds it, in a real X window on a 1024 x 768
# screen: the ball and a star dragged quickly from the toolbar are placed, one undo takes back
# one of them (and one redo brings it back), LOAD LEVEL over the unsaved level asks first
# (KEEP keeps it, and once saved it asks no more), and LOAD LEVEL on garbage XML, a picture without a
# level and a level beyond the world's shape limit shows a message box each time, logs one
# line naming the file and leaves the editor as it was. The grabs are kept as PNGs in the build
# tree, to look at.
pindle_xvfb_check(RELEASE pindle_editor_drags_loads_xvfb editor_drags_loads_check.sh TIMEOUT 600 SCREEN 1024x768
  ARGS <game> <reader> <grabs>)
# A level file refused while a level is played (started as a downloaded or dropped level
# starts, on the game as ./run.sh builds it, in a real X window on a 1024 x 768 screen): a level
# beyond the world's shape limit and a file of 200,000 attributes on one element each show a
# message box, log one line naming the file and none that it loaded, and once the box is
# closed the level played before is on screen as it was. The grabs are kept as PNGs in the
# build tree, to look at.
pindle_xvfb_check(RELEASE pindle_levelplay_refused_xvfb levelplay_refused_check.sh TIMEOUT 300 SCREEN 1024x768
  ARGS <game> <reader> <grabs>)
# SAVE LEVEL from the editor menu into a read-only "My Levels" folder, in a real X window on a
# 1024 x 768 screen: a message box says the level was not saved, one log line names the file,
# nothing is written, and once the box is closed the editor shows its level as before. The
# grabs are kept as PNGs in the build tree, to look at.
pindle_xvfb_check(RELEASE pindle_editor_save_fails_xvfb editor_save_fails_check.sh TIMEOUT 300 SCREEN 1024x768
  ARGS <game> <reader> <grabs>)
# The first level of each of islands 2, 3 and 4 (by its place in the level list) played from
# the world map as a person plays it, on the game as ./run.sh builds it with the shipped options,
# in a real X window on a 1024 x 768 screen: the player's list has the islands before it won,
# the level's box is clicked on the map, and once the level and its hint are on screen its
# stored solution's strokes and clicks are made with the mouse at a reader's pace, the first
# begun 5 s later and each next 5 s after the one before, until the level is won. The grabs are kept as PNGs in
# the build tree, to look at.
pindle_xvfb_check(RELEASE pindle_island_openers_xvfb island_openers_check.sh TIMEOUT 900 SCREEN 1024x768
  ARGS <game> <reader> <data>/solutions <grabs>)
# A level's page waits for a slow reader, on the game as ./run.sh builds it with the shipped
# gameplay options, in a real X window on a 1024 x 768 screen: on Mind the Gap and on Hang a
# Ramp, each started on its own, the page shows, is still there after a minute untouched, and
# goes once the level's stored stroke is drawn with the mouse. The grabs are kept as PNGs in
# the build tree, to look at.
pindle_xvfb_check(RELEASE pindle_page_stays_xvfb page_stays_check.sh TIMEOUT 420 SCREEN 1024x768
  ARGS <game> <reader> <data>/solutions <grabs>)

# Every shipped level's stored solution (tests/data/solutions/<level>/) replayed to the level's
# end with every star it counts, and to the same exact state in a second process, by the
# game's own replay tests (ShippedLevelsTest) built with the release flags
# (release_checks.cmake): what players run must solve the levels as the sanitizer build does,
# bit for bit on every run.
pindle_gtest_check(RELEASE release_stored_solutions_replay pindle_release_solutions TIMEOUT 1200
  TESTS ShippedLevelsTest.EveryStoredSolutionCollectsEveryStarAndTheLevelLeftAloneDoesNot
        ShippedLevelsTest.ASolutionReplaysToTheSameStateInTwoProcesses)
# Every shipped level played as a person plays it (ShippedLevelPlay: both paces, the solution
# moved, left alone, 30 s between shapes and the other order, the shortcut table with strokes
# half in the ground, random strokes), four tests a level, in eight slices side by side; each
# test prints its table of checks ("[ checks ] <level> | ...").
pindle_gtest_check(RELEASE release_shipped_level_play pindle_release_solutions TIMEOUT 900 SLICES 8
  TESTS ShippedLevelsTest/ShippedLevelPlay.*)
# The check itself fails when a test it names does not exist (its filter then runs none), when
# one it names beside a pattern was renamed (though the pattern finds as many tests as the
# filter has entries), and when a pattern finds no test. The two short tests of "*Shipped*"
# stand in for the long ones.
pindle_gtest_check(RELEASE release_check_fails_without_its_tests pindle_release_solutions WILL_FAIL TIMEOUT 60
  TESTS ShippedLevelsTest.NoSuchTest)
pindle_gtest_check(RELEASE release_check_fails_with_a_renamed_test pindle_release_solutions WILL_FAIL TIMEOUT 120
  TESTS ShippedLevelsTest.TheShippedListNamesEveryLevelInPlayingOrderRenamed ShippedLevelsTest.*Shipped*)
pindle_gtest_check(RELEASE release_check_fails_with_a_pattern_that_finds_none pindle_release_solutions WILL_FAIL TIMEOUT 120
  TESTS ShippedLevelsTest.*Shipped* ShippedLevelsTest/NoSuchLevelPlay.*)
# And when a test it names reports itself skipped (it could not do what it checks here): the
# default count of raster threads is not looked at while PINDLE_GFX_THREADS chooses it.
pindle_gtest_check(TESTS gtest_check_fails_with_a_skipped_test test_platform WILL_FAIL TIMEOUT 120
  ENVIRONMENT PINDLE_GFX_THREADS=2 TESTS WorkerPool.DefaultThreadsFollowTheProcessorsAllowed)

# The saves into a folder that fails as a player's disk does (tests/support/failing_folder.h),
# where the tree was configured as root (the CI): there they have the mount name space they
# need, and a test that reports itself skipped fails its check. Elsewhere they run with their
# suites (tests/CMakeLists.txt), reporting a kind of folder that cannot be had as skipped.
if(PINDLE_FAILING_FOLDERS_FOR_REAL)
  pindle_gtest_check(TESTS failing_folder_saves_in_game test_pindle_game TIMEOUT 300
    TESTS Kinds/FailedSavesTest.*)
  pindle_gtest_check(TESTS failing_folder_safe_save test_platform TIMEOUT 120
    TESTS Kinds/FailingFolderSave.*)
endif()
