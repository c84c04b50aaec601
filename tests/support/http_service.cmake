# The loopback HTTP service of the online tests and benchmarks (tests/support). Included by
# tests/ and bench/; defined once.
if(NOT TARGET pindle_http_service)
  add_library(pindle_http_service STATIC
    ${CMAKE_CURRENT_LIST_DIR}/http_test_service.cpp
    ${CMAKE_CURRENT_LIST_DIR}/level_service.cpp)
  target_include_directories(pindle_http_service PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(pindle_http_service PUBLIC Threads::Threads)
endif()
