# Runs the developer-data generator into a fresh folder and compares every file it writes
# with the one committed under game/. Arguments: -DDEVDATA=<generator> -DGAME=<game folder>
# -DWORKDIR=<folder>.
file(REMOVE_RECURSE "${WORKDIR}")
execute_process(COMMAND "${DEVDATA}" --out "${WORKDIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "pindle_devdata exited with ${result}")
endif()
file(GLOB_RECURSE made RELATIVE "${WORKDIR}" "${WORKDIR}/*")
if(NOT made)
  message(FATAL_ERROR "pindle_devdata wrote nothing")
endif()
foreach(file ${made})
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORKDIR}/${file}" "${GAME}/${file}"
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${file} differs from the committed game/${file}: run pindle_devdata --out game")
  endif()
endforeach()
