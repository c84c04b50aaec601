# Every folder of engine, game and platform code is one CMake OBJECT library (an "area").
# Executables link the objects of every area directly, so units that only register
# themselves from static initializers are never dropped by the linker.

set_property(GLOBAL PROPERTY PINDLE_AREAS "")

# pindle_add_area(<target> <folder> [FLAT])
# Sources: every .cpp/.c under <folder> (only its top level with FLAT).
function(pindle_add_area target folder)
  cmake_parse_arguments(A "FLAT" "" "" ${ARGN})
  if(A_FLAT)
    file(GLOB srcs CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.c)
  else()
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.c)
  endif()
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(NOT srcs)
    return()
  endif()
  add_library(${target} OBJECT ${srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC pindle_thirdparty)
  set_property(GLOBAL APPEND PROPERTY PINDLE_AREAS ${target})
endfunction()

# Links the objects of every area into an executable.
function(pindle_link_all target)
  get_property(areas GLOBAL PROPERTY PINDLE_AREAS)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PRIVATE ${areas} pindle_thirdparty)
endfunction()
