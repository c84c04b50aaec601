# The release program checks: the game's release executable as ./run.sh builds it, checked in
# the release tree (-DPINDLE_PROGRAM_CHECKS=ON; ./test.sh runs them with ctest, side by side).
# A new check: one add_test here; a check that measures time sets RUN_SERIAL.

# On its start-up script (the title screen with its intro, for a new player, until SIGTERM
# ends it after 5 s, as closing the window would: status 0 and no error line), on the graphics
# demo's script, and on the built-in self-tests.
add_test(NAME release_start_up_script
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/check_program.sh $<TARGET_FILE:pindle> --wait 5
          --expect "Mixer API initialized succesfully" --expect "GfxShutDown complete"
          --absent "couldnt create new task")
add_test(NAME release_gfx_demo_script
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/check_program.sh $<TARGET_FILE:pindle> --wait 3 --script gfxtest.txt
          --expect "GfxShutDown complete" --expect-error "CPixelScreenD3D::PutPixel() : not implemented!")
add_test(NAME release_built_in_self_tests
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/check_program.sh $<TARGET_FILE:pindle>
          --expect "All tests OK" -- "starttask(unittest)" "quit")
set_tests_properties(release_start_up_script release_gfx_demo_script release_built_in_self_tests PROPERTIES
  ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy" TIMEOUT 120)

# Still screens left alone in a real X window: each below its share of one core, frames every
# 16-17 ms, the CPU share and frame times printed. A preloaded library notes the frames' times.
# Alone, so that the frame times are their own. The main menu, whose clouds and branches move on
# for ever, runs apart from the other screens: it is the one that never rests; it is measured
# in a 1024 x 768 window and in full screen on the whole 1280 x 1024 screen.
add_library(pindle_frame_clock MODULE ${CMAKE_CURRENT_LIST_DIR}/xvfb/frame_clock.c)
target_link_libraries(pindle_frame_clock PRIVATE PkgConfig::SDL ${CMAKE_DL_LIBS})
function(pindle_idle_check name screens)
  add_test(NAME ${name}
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/xvfb_check.sh ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/xvfb/idle_check.sh
                   $<TARGET_FILE:pindle> ${PROJECT_SOURCE_DIR}/game $<TARGET_FILE:pindle_frame_clock>
                   $<TARGET_FILE:xvfb_levelplay_grab> ${CMAKE_BINARY_DIR}/${name}_grabs 10 ${screens})
  set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE TIMEOUT 480)
endfunction()
pindle_idle_check(pindle_idle_xvfb demo,level,editor,map)
pindle_idle_check(pindle_idle_menu_xvfb menu,menu_full)

# A hostile level-sharing server (the loopback test service's hostile faults: no answer, a
# trickle, a 2 GiB length, an endless body, 100,000 lines, a user name that is not UTF-8,
# redirects to file:// and in a loop) against the game in a real X window: one clear message
# for each, frames every 16-17 ms while each runs, peak memory below 300 MB. Alone, so that the
# frame times are its own.
include(${CMAKE_CURRENT_LIST_DIR}/support/http_service.cmake)
if(NOT TARGET pindle_test_service)
  add_executable(pindle_test_service ${CMAKE_CURRENT_LIST_DIR}/support/test_service_main.cpp)
  pindle_link_all(pindle_test_service)
  target_link_libraries(pindle_test_service PRIVATE pindle_http_service)
endif()
if(NOT TARGET xvfb_levelplay_grab)
  add_executable(xvfb_levelplay_grab ${CMAKE_CURRENT_LIST_DIR}/xvfb/levelplay_grab.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/png/png_codec.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/atomic_file.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/file_system.cpp)
  target_include_directories(xvfb_levelplay_grab PRIVATE ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(xvfb_levelplay_grab PRIVATE PkgConfig::PNG Threads::Threads)
endif()
# Every screen and pop-up a player reaches, in a real X window, on the shipped start-up script
# in a copy of game/ (the windowed game at 1024 x 768, then at 800 x 600, then full screen on
# the whole 1280 x 1024 screen, reached through the options): the welcome screen with the
# account box, the main menu, NEW GAME's question, options and credits, a level with its pause menu, the
# login and offline boxes, the editor with its toolbars, test run, menu, file box and upload,
# then the world map with a won level: a level's name and box, its solutions, the sea view and
# a locked island's message. Each grab waits until the window settles and is kept as a PNG in
# the build tree, to look at.
add_test(NAME pindle_screen_tour_xvfb
         COMMAND ${PROJECT_SOURCE_DIR}/scripts/xvfb_check.sh ${CMAKE_CURRENT_LIST_DIR}/xvfb/screen_tour_check.sh
                 $<TARGET_FILE:pindle> ${PROJECT_SOURCE_DIR}/game $<TARGET_FILE:xvfb_levelplay_grab>
                 ${CMAKE_BINARY_DIR}/pindle_screen_tour_xvfb_grabs)
set_tests_properties(pindle_screen_tour_xvfb PROPERTIES TIMEOUT 2100 ENVIRONMENT "XVFB_SCREEN=1280x1024x24")
add_test(NAME pindle_hostile_server_xvfb
         COMMAND ${PROJECT_SOURCE_DIR}/scripts/xvfb_check.sh ${CMAKE_CURRENT_LIST_DIR}/xvfb/hostile_server_check.sh
                 $<TARGET_FILE:pindle> ${PROJECT_SOURCE_DIR}/game
                 $<TARGET_FILE:xvfb_levelplay_grab> $<TARGET_FILE:pindle_test_service>
                 $<TARGET_FILE:pindle_frame_clock> ${CMAKE_CURRENT_BINARY_DIR}/pindle_hostile_server_xvfb_grabs)
set_tests_properties(pindle_hostile_server_xvfb PROPERTIES RUN_SERIAL TRUE TIMEOUT 480
                     ENVIRONMENT "XVFB_SCREEN=1024x768x24")
# A new player's first minutes on the game as ./run.sh builds it, in a real X window on a
# 1024 x 768 screen, with the shipped start-up script and options in empty HOMEs: NEW GAME
# into the tutorial, its ball not lost after 6 s and its first page shown, the space bar
# restarting it, a box drawn into its pit solving it (one filling the pit, one 15 % taller,
# one 15 % lower); then over the map levels 2 and 3 (their thumbnails on the map, a pin made
# with a small circle, RESTART followed at once by a bridge stroke that solves level 3), the
# map's SOLUTIONS listing the player's solution and VIEW replaying it; and NEW GAME with
# progress asking first (KEEP keeps it, START OVER starts over). The grabs are kept as PNGs
# in the build tree, to look at.
add_test(NAME pindle_first_minutes_xvfb
         COMMAND ${PROJECT_SOURCE_DIR}/scripts/xvfb_check.sh ${CMAKE_CURRENT_LIST_DIR}/xvfb/first_minutes_check.sh
                 $<TARGET_FILE:pindle> ${PROJECT_SOURCE_DIR}/game $<TARGET_FILE:xvfb_levelplay_grab>
                 ${CMAKE_CURRENT_LIST_DIR}/data/solutions
                 ${PROJECT_BINARY_DIR}/pindle_first_minutes_xvfb_grabs)
set_tests_properties(pindle_first_minutes_xvfb PROPERTIES TIMEOUT 900 ENVIRONMENT "XVFB_SCREEN=1024x768x24")
# The first level of each of islands 2, 3 and 4 (by its place in the level list) played from
# the world map as a person plays it, on the game as ./run.sh builds it with the shipped options,
# in a real X window on a 1024 x 768 screen: the player's list has the islands before it won,
# the level's box is clicked on the map, and once the level and its hint are on screen its
# stored solution's strokes and clicks are made with the mouse, the first a second later and
# each next 1.5 s after the one before, until the level is won. The grabs are kept as PNGs in
# the build tree, to look at.
add_test(NAME pindle_island_openers_xvfb
         COMMAND ${PROJECT_SOURCE_DIR}/scripts/xvfb_check.sh ${CMAKE_CURRENT_LIST_DIR}/xvfb/island_openers_check.sh
                 $<TARGET_FILE:pindle> ${PROJECT_SOURCE_DIR}/game $<TARGET_FILE:xvfb_levelplay_grab>
                 ${CMAKE_CURRENT_LIST_DIR}/data/solutions
                 ${PROJECT_BINARY_DIR}/pindle_island_openers_xvfb_grabs)
set_tests_properties(pindle_island_openers_xvfb PROPERTIES TIMEOUT 900 ENVIRONMENT "XVFB_SCREEN=1024x768x24")
# Two copies of the game on one player's folder, in real X windows: the second says so in a
# message box and saves nothing; the player's folder stays as the first copy keeps it.
add_test(NAME pindle_second_copy_xvfb
         COMMAND ${PROJECT_SOURCE_DIR}/scripts/xvfb_check.sh ${CMAKE_CURRENT_LIST_DIR}/xvfb/second_copy_check.sh
                 $<TARGET_FILE:pindle> ${PROJECT_SOURCE_DIR}/game $<TARGET_FILE:xvfb_levelplay_grab>
                 ${CMAKE_CURRENT_BINARY_DIR}/pindle_second_copy_xvfb_grabs)
set_tests_properties(pindle_second_copy_xvfb PROPERTIES TIMEOUT 300 ENVIRONMENT "XVFB_SCREEN=1280x1024x24")
# Every island of the world map on the game as ./run.sh builds it, in a real X window on a
# 1024 x 768 screen, for a player who has won every level and star: island 1, then the sea
# view and islands 2, 3 and 4 in turn, each grab showing every level box of the island on its
# picture. The grabs are kept as PNGs in the build tree, to look at.
add_test(NAME pindle_map_islands_xvfb
         COMMAND ${PROJECT_SOURCE_DIR}/scripts/xvfb_check.sh ${CMAKE_CURRENT_LIST_DIR}/xvfb/map_islands_check.sh
                 $<TARGET_FILE:pindle> ${PROJECT_SOURCE_DIR}/game $<TARGET_FILE:xvfb_levelplay_grab>
                 ${PROJECT_BINARY_DIR}/pindle_map_islands_xvfb_grabs)
set_tests_properties(pindle_map_islands_xvfb PROPERTIES TIMEOUT 600 ENVIRONMENT "XVFB_SCREEN=1024x768x24")

# The level editor on the game as ./run.sh builds it, in a real X window on a 1024 x 768
# screen: the ball and a star dragged quickly from the toolbar are placed, one undo takes back
# one of them (and one redo brings it back), and LOAD LEVEL on garbage XML, a picture without a
# level and a level beyond the world's shape limit shows a message box each time, logs one
# line naming the file and leaves the editor as it was. The grabs are kept as PNGs in the build
# tree, to look at.
add_test(NAME pindle_editor_drags_loads_xvfb
         COMMAND ${PROJECT_SOURCE_DIR}/scripts/xvfb_check.sh ${CMAKE_CURRENT_LIST_DIR}/xvfb/editor_drags_loads_check.sh
                 $<TARGET_FILE:pindle> ${PROJECT_SOURCE_DIR}/game $<TARGET_FILE:xvfb_levelplay_grab>
                 ${PROJECT_BINARY_DIR}/pindle_editor_drags_loads_xvfb_grabs)
set_tests_properties(pindle_editor_drags_loads_xvfb PROPERTIES TIMEOUT 600 ENVIRONMENT "XVFB_SCREEN=1024x768x24")

# Every shipped level's stored solution (tests/data/solutions/<level>/) replayed to the level's
# end with every star it counts, at a person's pace too, and to the same exact state in a second
# process, by the game's own replay tests (ShippedLevelsTest) built with the release flags: what
# players run must solve
# the levels as the sanitizer build does, bit for bit on every run. Only that test source and
# its header-only support are compiled here, with GoogleTest found as the test tree finds it.
find_package(GTest REQUIRED)
if(NOT TARGET pindle_release_solutions)
  add_executable(pindle_release_solutions ${CMAKE_CURRENT_LIST_DIR}/pindle_full/shipped_levels_test.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/support/test_main.cpp)
  pindle_link_all(pindle_release_solutions)
  target_include_directories(pindle_release_solutions PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_compile_definitions(pindle_release_solutions PRIVATE PINDLE_GAME_DIR="${PROJECT_SOURCE_DIR}/game"
                             PINDLE_TEST_DATA_DIR="${CMAKE_CURRENT_LIST_DIR}/data")
  target_link_libraries(pindle_release_solutions PRIVATE GTest::gtest)
  # The tests copy game/data/gfx, with the fonts the build renders there.
  add_dependencies(pindle_release_solutions pindle_fonts)
endif()
add_test(NAME release_stored_solutions_replay
  COMMAND pindle_release_solutions
          --gtest_filter=ShippedLevelsTest.EveryStoredSolutionCollectsEveryStarAndTheLevelLeftAloneDoesNot:ShippedLevelsTest.ASolutionReplaysToTheSameStateInTwoProcesses:ShippedLevelsTest/ShippedLevelPlay.*
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(release_stored_solutions_replay PROPERTIES
  ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy" TIMEOUT 300)

# Hostile level files (100,000 bodies, a million vertices in either layout, 100 MB, each also
# written small enough to pass the byte cap) refused by the release build within 500 ms of
# processor time and under 100 MB of peak memory, every load in a process of its own: the
# hostile level benchmark, which fails the check on any load above its goals.
if(PINDLE_BENCH)
  add_test(NAME release_hostile_levels COMMAND hostile_level_bench --repetitions 3 --check)
  set_tests_properties(release_hostile_levels PROPERTIES TIMEOUT 300)
endif()

# What the checks above run, built apart from the benchmarks (./test.sh builds this first and
# starts the checks while the rest is built).
add_custom_target(pindle_check_programs)
add_dependencies(pindle_check_programs pindle pindle_fonts pindle_thumbnails pindle_frame_clock
                 xvfb_levelplay_grab pindle_test_service pindle_release_solutions)
if(PINDLE_BENCH)
  add_dependencies(pindle_check_programs hostile_level_bench)
endif()
