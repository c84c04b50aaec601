# Runs the game's executable in a fresh copy of the working folder game/ whose "data/dev/"
# is empty, with HOME and the XDG folders on an empty folder, on the start-up script "quit".
# Checks: exit code 0; the three default option files are made in "data/dev/" and match the
# ones kept in the repository, but for the game's own shipped choices; the three per-user option files are written under
# $XDG_DATA_HOME/Pindle/data/dev/; "log.txt" has no error line.
# Arguments: -DPINDLE=<executable> -DGAME=<the repository's game/> -DWORKDIR=<folder>.
file(REMOVE_RECURSE "${WORKDIR}")
file(MAKE_DIRECTORY "${WORKDIR}/home" "${WORKDIR}/data" "${WORKDIR}/docs")
file(COPY "${GAME}/" DESTINATION "${WORKDIR}/game")
file(GLOB written "${WORKDIR}/game/data/dev/*")
foreach(name log.txt stdout.txt stderr.txt temp)
  list(APPEND written "${WORKDIR}/game/${name}")
endforeach()
file(REMOVE_RECURSE ${written})
file(WRITE "${WORKDIR}/game/quit.txt" "quit\n")

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env
          "HOME=${WORKDIR}/home" "XDG_DATA_HOME=${WORKDIR}/data" "XDG_DOCUMENTS_DIR=${WORKDIR}/docs"
          "${PINDLE}" quit.txt
  WORKING_DIRECTORY "${WORKDIR}/game"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "pindle exited with ${result}")
endif()

foreach(record debugoptions gameplayoptions gameoptions)
  set(made "${WORKDIR}/game/data/dev/default_${record}.xml")
  if(NOT EXISTS "${made}")
    message(FATAL_ERROR "no default file ${made}")
  endif()
  file(READ "${made}" madeText)
  file(READ "${GAME}/data/dev/default_${record}.xml" keptText)
  # The shipped files carry the game's own choices where they differ from the built-in
  # values (solutions recorded as they are played; a pin drawn up to 1.5 units across): put
  # back, every other value is the built-in one.
  if(record STREQUAL "debugoptions")
    string(REPLACE "<automaticRecording>\n    1\n" "<automaticRecording>\n    0\n" keptText "${keptText}")
  elseif(record STREQUAL "gameplayoptions")
    string(REPLACE "<userPinMaxWidths x=\"1.5\" y=\"1.5\" >" "<userPinMaxWidths x=\"1\" y=\"1\" >" keptText "${keptText}")
  endif()
  if(NOT madeText STREQUAL keptText)
    message(FATAL_ERROR "default_${record}.xml differs from the built-in defaults:\n${madeText}")
  endif()
  if(NOT EXISTS "${WORKDIR}/data/Pindle/data/dev/${record}.xml")
    message(FATAL_ERROR "no per-user file ${record}.xml under ${WORKDIR}/data/Pindle/data/dev/")
  endif()
endforeach()

file(READ "${WORKDIR}/game/log.txt" log)
string(FIND "${log}" "<!> " at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "log.txt has an error line:\n${log}")
endif()
