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

# The graphics demo (gfxtest.txt) left alone in a real X window: below 15 % of one core,
# frames every 16-17 ms. A preloaded library notes the frames' times. Alone, so that the frame times are
# its own.
add_library(pindle_frame_clock MODULE ${CMAKE_CURRENT_LIST_DIR}/xvfb/frame_clock.c)
target_link_libraries(pindle_frame_clock PRIVATE PkgConfig::SDL ${CMAKE_DL_LIBS})
add_test(NAME pindle_idle_xvfb
         COMMAND ${PROJECT_SOURCE_DIR}/scripts/xvfb_check.sh ${CMAKE_CURRENT_LIST_DIR}/xvfb/idle_check.sh
                 $<TARGET_FILE:pindle> ${PROJECT_SOURCE_DIR}/game $<TARGET_FILE:pindle_frame_clock>)
set_tests_properties(pindle_idle_xvfb PROPERTIES RUN_SERIAL TRUE TIMEOUT 240)
