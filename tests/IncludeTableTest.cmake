# The include check of cmake/CheckIncludes.cmake on small trees of its own:
# each include the table forbids makes it fail with the edge named, and the
# allowed includes of the same files pass.
#
#   cmake -DSOURCE_DIR=<repository> -DWORK_DIR=<scratch folder> -P tests/IncludeTableTest.cmake

cmake_minimum_required(VERSION 3.25)

# case name; file with the include; the include line; expected text ("" passes)
set(cases
    "framework_to_ephemeris|web/framework/IWControls.cpp|#include \"ephemeris/Sun.h\"|web/framework may not include ephemeris"
    "host_to_chart|server/ModuleHost.cpp|#include \"chart/ChartDriver.h\"|server may not include chart"
    "angle_brackets|chart/ChartDriver.cpp|#include <foundation/Angles.h>|a project header: include it with"
    "angle_brackets_sideways|server/HttpFront.cpp|#include <chart/ChartDriver.h>|server may not include chart"
    "module_to_ephemeris|web/module/Module.cpp|#include \"ephemeris/Sun.h\"|web may not include ephemeris"
    "test_to_higher|tests/chart/ChartDriverTest.cpp|#include \"web/FormMain.h\"|tests/chart may not include web"
    "new_folder|tools/extra/Thing.cpp|#include \"foundation/Angles.h\"|its folder has no row"
    "allowed_down|web/framework/IWControls.cpp|#include \"foundation/Angles.h\"|"
    "allowed_host|server/ModuleHost.cpp|#include \"web/framework/IsapiInterface.h\"|"
    "allowed_own_folder|chart/ChartDriver.cpp|#include \"ChartPoints.h\"|"
    "system_header|server/HttpFront.cpp|#include <microhttpd.h>|")
# The headers every tree holds.
set(headers ephemeris/Sun.h chart/ChartDriver.h chart/ChartPoints.h foundation/Angles.h
            web/FormMain.h web/framework/IsapiInterface.h)

set(wrong "")
foreach(case ${cases})
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 file)
  list(GET parts 2 line)
  list(LENGTH parts count)
  set(expected "")
  if(count GREATER 3)
    list(GET parts 3 expected)
  endif()
  set(tree ${WORK_DIR}/${name})
  file(REMOVE_RECURSE ${tree})
  foreach(header ${headers})
    file(WRITE ${tree}/${header} "#pragma once\n")
  endforeach()
  file(WRITE ${tree}/${file} "#include <string>\n${line}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree}
                          -P ${SOURCE_DIR}/cmake/CheckIncludes.cmake
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expected STREQUAL "")
    if(NOT status EQUAL 0)
      string(APPEND wrong "  ${name}: ${file} with ${line} should pass:\n${out}\n")
    endif()
  elseif(status EQUAL 0)
    string(APPEND wrong "  ${name}: ${file} with ${line} passed\n")
  else()
    string(FIND "${out}" "${expected}" at)
    if(at LESS 0)
      string(APPEND wrong "  ${name}: the message does not say \"${expected}\":\n${out}\n")
    endif()
  endif()
endforeach()
if(wrong)
  message(FATAL_ERROR "The include check judged wrongly:\n${wrong}")
endif()
