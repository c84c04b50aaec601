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
  # Functions the benchmarks wrap at link time (--wrap) stay in objects of their own: a call
  # inside one object is bound there and never reaches the wrapper.
  foreach(src IN LISTS srcs)
    if(src MATCHES "/(platform/file_system|platform/gfx/image_file|platform/gfx/device|pindle_full/cpindlelevelmap)\\.cpp$")
      set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  add_library(${target} OBJECT ${srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC pindle_thirdparty)
  pindle_unity(${target})
  set_property(GLOBAL APPEND PROPERTY PINDLE_AREAS ${target})
endfunction()

# With PINDLE_UNITY, compiles a target's sources in batches of PINDLE_UNITY_BATCH (in their
# listed order, so static initialisers keep their order). A source that cannot share a batch
# is marked SKIP_UNITY_BUILD_INCLUSION where it is added.
function(pindle_unity target)
  if(PINDLE_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                          UNITY_BUILD_BATCH_SIZE ${PINDLE_UNITY_BATCH})
  endif()
endfunction()

# Links the objects of every area into an executable.
function(pindle_link_all target)
  get_property(areas GLOBAL PROPERTY PINDLE_AREAS)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PRIVATE ${areas} pindle_thirdparty)
endfunction()
