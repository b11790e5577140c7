# One static library per area folder, made of every source in that folder.
# An area whose folder holds only headers becomes an interface library.
function(pl_area_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
  endif()
endfunction()

# One GoogleTest program per area, made of every source in tests/<area>/ and
# named after the area's folder ("web/framework" gives web_framework_tests).
# A suite whose name ends in "Child" holds tests that another test of the
# program runs as a child process of its own; CTest does not list them.
set(PL_CHILD_TESTS_FILTER "-*Child.*")
function(pl_area_tests area)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp)
  string(REPLACE "/" "_" name ${area})
  if(sources)
    add_executable(${name}_tests ${sources})
    target_link_libraries(${name}_tests PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gmock Threads::Threads)
    gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60
                         TEST_FILTER "${PL_CHILD_TESTS_FILTER}"
                         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
endfunction()
