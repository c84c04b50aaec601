# Runs the game's executable in a fresh folder on the script "starttask(unittest)", "quit"
# and checks the exit code and that "log.txt" reports every built-in test passed, the
# texture manager's among them. Arguments: -DPINDLE=<executable> -DWORKDIR=<folder>.
file(REMOVE_RECURSE "${WORKDIR}")
file(MAKE_DIRECTORY "${WORKDIR}")
file(WRITE "${WORKDIR}/selftest.txt" "starttask(unittest)\nquit\n")
execute_process(COMMAND "${PINDLE}" selftest.txt WORKING_DIRECTORY "${WORKDIR}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "pindle exited with ${result}")
endif()
file(READ "${WORKDIR}/log.txt" log)
foreach(expected "( )   CTextureManagerTest [OK]\n" "( ) All tests OK\n")
  string(FIND "${log}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "log.txt lacks \"${expected}\":\n${log}")
  endif()
endforeach()
