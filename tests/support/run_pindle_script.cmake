# Runs the game's executable in a fresh folder on a start-up script that starts the task
# "unittest", which only a static initialiser registers (as are the self-tests it runs), and
# checks the exit code and "log.txt". Arguments: -DPINDLE=<executable> -DWORKDIR=<folder>.
file(REMOVE_RECURSE "${WORKDIR}")
file(MAKE_DIRECTORY "${WORKDIR}")
file(WRITE "${WORKDIR}/probe.txt" "starttask(unittest)\n")
execute_process(COMMAND "${PINDLE}" probe.txt WORKING_DIRECTORY "${WORKDIR}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "pindle exited with ${result}")
endif()
file(READ "${WORKDIR}/log.txt" log)
foreach(expected "Vosk tester...\n" "[OK]\n" "All tests OK\n")
  string(FIND "${log}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "log.txt lacks \"${expected}\":\n${log}")
  endif()
endforeach()
string(FIND "${log}" "doesn't exist" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "log.txt reports a missing task:\n${log}")
endif()
