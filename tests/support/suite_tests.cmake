# Run after a test executable is linked: lists its tests and writes the ctest entries for them,
# one process per test suite rather than one per test. A start of a sanitizer-built test
# executable costs about half a second of processor time (registering its globals,
# relocations, static initialisers), more than most unit tests take to run.
#   - a suite of up to SHARD_SIZE tests: one entry "<executable without test_>.<suite>";
#   - a larger suite: entries "<...>.<suite>:<i>/<n>", the suite cut by the test framework's own
#     sharding, so that a parallel run does not end waiting for one long suite;
#   - a suite named in PER_TEST (tests of it that cannot share a process): an entry per test,
#     "<...>.<suite>.<test>".
# Arguments: -DEXE=<executable> -DOUT=<file to write> -DWORKDIR=<working folder of the tests>
#            -DSHARD_SIZE=<tests per entry> [-DPER_TEST=<suite,suite...>]
cmake_minimum_required(VERSION 3.16)
set(ENV{SDL_VIDEODRIVER} dummy)
set(ENV{SDL_AUDIODRIVER} dummy)
execute_process(COMMAND "${EXE}" --gtest_list_tests
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${result}): ${errors}")
endif()
string(REPLACE "," ";" PER_TEST "${PER_TEST}")
get_filename_component(exe_name "${EXE}" NAME)
string(REGEX REPLACE "^test_" "" prefix "${exe_name}")

# The listing: a suite's line starts in the first column and ends with a dot (a typed or
# parameterised suite's line carries a comment after it); its tests follow, indented.
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    string(MAKE_C_IDENTIFIER "${suite}" key)
    set(tests_${key} "")
  elseif(line MATCHES "^  ([^ #][^ ]*)( .*)?$" AND suites)
    list(APPEND tests_${key} "${CMAKE_MATCH_1}")
  endif()
endforeach()

set(script "")
macro(add_entry name filter)
  string(APPEND script
    "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==]${ARGN})\n")
endmacro()
foreach(suite IN LISTS suites)
  string(MAKE_C_IDENTIFIER "${suite}" key)
  list(LENGTH tests_${key} count)
  if(count EQUAL 0)
    continue()
  endif()
  if(suite IN_LIST PER_TEST)
    foreach(test IN LISTS tests_${key})
      add_entry("${prefix}.${suite}.${test}" "${suite}.${test}")
    endforeach()
  elseif(count GREATER SHARD_SIZE)
    math(EXPR shards "(${count} + ${SHARD_SIZE} - 1) / ${SHARD_SIZE}")
    math(EXPR last "${shards} - 1")
    foreach(i RANGE ${last})
      math(EXPR n "${i} + 1")
      add_entry("${prefix}.${suite}:${n}/${shards}" "${suite}.*"
                " ENVIRONMENT [==[GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}]==]")
    endforeach()
  else()
    add_entry("${prefix}.${suite}" "${suite}.*")
  endif()
endforeach()
file(WRITE "${OUT}" "${script}")
