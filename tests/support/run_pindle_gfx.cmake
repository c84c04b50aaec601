# Runs the game's executable in a fresh folder on a start-up script that loads the task
# library "d3d", starts the graphics task as a start-up script does and quits; checks the
# exit code (a sanitizer report fails it) and that "log.txt" shows the device made and shut
# down without an error or warning line. Arguments: -DPINDLE=<executable> -DWORKDIR=<folder>.
file(REMOVE_RECURSE "${WORKDIR}")
file(MAKE_DIRECTORY "${WORKDIR}")
file(WRITE "${WORKDIR}/gfx.txt" "taskload(d3d)\nstarttask(gfx, Gfx, 900)\nd3d_use_sprite_device = 0\nquit\n")
execute_process(COMMAND "${PINDLE}" gfx.txt WORKING_DIRECTORY "${WORKDIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "pindle exited with ${result}")
endif()
file(READ "${WORKDIR}/log.txt" log)
foreach(expected "( ) Creating Direct3D device [OK]\n" "( ) GfxShutDown complete\n")
  string(FIND "${log}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "log.txt lacks \"${expected}\":\n${log}")
  endif()
endforeach()
foreach(unexpected "<!> " "(!) " "[ERROR]" "garbage")
  string(FIND "${log}" "${unexpected}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "log.txt reports a problem (\"${unexpected}\"):\n${log}")
  endif()
endforeach()
