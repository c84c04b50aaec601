# Starts the game's executable on a FIFO as its start-up script, with no writer on the other
# end: the program must not wait for one, but refuse the script with one error line and end
# with status 1, as for any start-up script it cannot open.
# Arguments: -DPINDLE=<executable> -DWORKDIR=<folder>.
file(REMOVE_RECURSE "${WORKDIR}")
file(MAKE_DIRECTORY "${WORKDIR}")
execute_process(COMMAND mkfifo script.fifo WORKING_DIRECTORY "${WORKDIR}" RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "mkfifo failed: ${made}")
endif()
execute_process(COMMAND "${PINDLE}" script.fifo WORKING_DIRECTORY "${WORKDIR}"
                RESULT_VARIABLE result TIMEOUT 30)
if(NOT result EQUAL 1)
  message(FATAL_ERROR "pindle on a FIFO script should end with status 1, it gave: ${result}")
endif()
file(STRINGS "${WORKDIR}/log.txt" lines)
set(own "")
foreach(line IN LISTS lines)
  # the five header lines and the self-test registrations come before any script runs
  if(line MATCHES "^\\( \\) (---|New log created|Using |Build in |Registered test: )")
    continue()
  endif()
  list(APPEND own "${line}")
endforeach()
if(NOT own STREQUAL "<!> [ERROR] Cannot open the start-up script \"script.fifo\"")
  message(FATAL_ERROR "log.txt should end with the one refusal line, it has:\n${own}")
endif()
