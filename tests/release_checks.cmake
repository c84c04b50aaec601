# The release program checks: the game's release executable as ./run.sh builds it, checked in
# the release tree (-DPINDLE_PROGRAM_CHECKS=ON; ./test.sh runs them with ctest, side by side).
# A new check: one RELEASE row in program_checks.cmake.
set(PINDLE_CHECK_TREE RELEASE)
include(${CMAKE_CURRENT_LIST_DIR}/program_checks.cmake)

# The game's own replay tests (ShippedLevelsTest) built with the release flags, for the check
# that replays every shipped level's stored solution. Only that test source and its
# header-only support are compiled here, with GoogleTest found as the test tree finds it.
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

# What the checks above run, built apart from the benchmarks (./test.sh builds this first and
# starts the checks while the rest is built).
add_custom_target(pindle_check_programs)
add_dependencies(pindle_check_programs pindle pindle_fonts pindle_thumbnails pindle_frame_clock
                 xvfb_grab_reader pindle_test_service pindle_release_solutions)

# Hostile level files (100,000 bodies, a million vertices in either layout, 100 MB, each also
# written small enough to pass the byte cap) refused by the release build, every load in a
# process of its own: the hostile level benchmark, which prints its verdicts (500 ms of
# processor time, 100 MB of peak memory) and fails the check on a file not refused or loaded
# as it should be, on a load past the memory goal, or on one that runs away (ten times the
# time goal; the check runs beside other work, which stretches processor time).
if(PINDLE_BENCH)
  add_test(NAME release_hostile_levels COMMAND hostile_level_bench --repetitions 3 --check)
  set_tests_properties(release_hostile_levels PROPERTIES TIMEOUT 300)
  add_dependencies(pindle_check_programs hostile_level_bench)
endif()
