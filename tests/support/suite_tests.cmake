# Run after a test executable is linked: lists its tests and writes the ctest entries for them,
# a process per group of tests rather than one per test. A start of a sanitizer-built test
# executable costs one to two seconds of processor time (registering its globals, relocations,
# static initialisers, the leak check at its end), more than most unit tests take to run: on
# two processors the starts of one entry per small suite took minutes of the CI.
#   - small suites (up to SHARD_SIZE tests each) that follow each other in the listing share
#     an entry, up to PACK_SIZE tests: "<executable without test_>.<suite>" for one suite,
#     "<...>.<first suite>..<last suite>" for several;
#   - a larger suite: entries "<...>.<suite>:<i>/<n>", the suite cut by the test framework's own
#     sharding, so that a parallel run does not end waiting for one long suite;
#   - a suite named in PER_TEST (tests of it that cannot share a process) or in LONG (tests of
#     it that each run for a long time): an entry per test, "<...>.<suite>.<test>"; a long
#     one is started before the others (COST), so that a parallel run does not end on it;
#   - a suite named in ELSEWHERE: no entry here (another tree runs it).
# Arguments: -DEXE=<executable> -DOUT=<file to write> -DWORKDIR=<working folder of the tests>
#            -DSHARD_SIZE=<tests per slice of a large suite> -DPACK_SIZE=<tests per entry of small
#            suites> [-DPER_TEST=<suite,suite...>] [-DLONG=<suite,suite...>]
#            [-DELSEWHERE=<suite,suite...>]
cmake_minimum_required(VERSION 3.16)
set(ENV{SDL_VIDEODRIVER} dummy)
set(ENV{SDL_AUDIODRIVER} dummy)
execute_process(COMMAND "${EXE}" --gtest_list_tests
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${result}): ${errors}")
endif()
string(REPLACE "," ";" PER_TEST "${PER_TEST}")
string(REPLACE "," ";" LONG "${LONG}")
string(REPLACE "," ";" ELSEWHERE "${ELSEWHERE}")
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
# The small suites gathered so far, waiting for their entry.
set(pack_suites "")
set(pack_count 0)
macro(add_pack)
  if(pack_suites)
    list(GET pack_suites 0 first)
    list(GET pack_suites -1 last)
    set(name "${prefix}.${first}")
    if(NOT first STREQUAL last)
      set(name "${prefix}.${first}..${last}")
    endif()
    list(TRANSFORM pack_suites APPEND ".*" OUTPUT_VARIABLE filters)
    list(JOIN filters ":" filter)
    add_entry("${name}" "${filter}")
    set(pack_suites "")
    set(pack_count 0)
  endif()
endmacro()
foreach(suite IN LISTS suites)
  string(MAKE_C_IDENTIFIER "${suite}" key)
  list(LENGTH tests_${key} count)
  if(count EQUAL 0 OR suite IN_LIST ELSEWHERE)
    continue()
  endif()
  if(suite IN_LIST PER_TEST OR suite IN_LIST LONG)
    add_pack()
    set(cost "")
    if(suite IN_LIST LONG)
      set(cost " COST 1000")
    endif()
    foreach(test IN LISTS tests_${key})
      add_entry("${prefix}.${suite}.${test}" "${suite}.${test}" "${cost}")
    endforeach()
  elseif(count GREATER SHARD_SIZE)
    add_pack()
    math(EXPR shards "(${count} + ${SHARD_SIZE} - 1) / ${SHARD_SIZE}")
    math(EXPR last "${shards} - 1")
    foreach(i RANGE ${last})
      math(EXPR n "${i} + 1")
      add_entry("${prefix}.${suite}:${n}/${shards}" "${suite}.*"
                " ENVIRONMENT [==[GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}]==]")
    endforeach()
  else()
    math(EXPR together "${pack_count} + ${count}")
    if(together GREATER PACK_SIZE)
      add_pack()
    endif()
    list(APPEND pack_suites "${suite}")
    math(EXPR pack_count "${pack_count} + ${count}")
  endif()
endforeach()
add_pack()
file(WRITE "${OUT}" "${script}")
