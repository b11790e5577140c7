# Fails when a floor includes a header of a floor above it. The floors from
# the ground up: foundation, ephemeris, chart, web/framework (the page
# framework), web (the calculator), server; each library folder and its
# tests (tests/<floor>/) may include its own floor and those below it (and
# the tests' own helpers). A file or a header belongs to the floor of the
# longest folder that holds it: web/framework/IWServer.h is the framework's,
# web/FormMain.h the calculator's, so the framework never includes the
# calculator.
#
#   cmake -DSOURCE_DIR=<repository> -P cmake/CheckIncludes.cmake

set(floors foundation ephemeris chart web/framework web server)

# Index of the floor of a path relative to the repository (or to tests/),
# -1 when it lies on none.
function(floor_of path result)
  set(found -1)
  set(longest 0)
  set(index 0)
  foreach(floor ${floors})
    string(LENGTH "${floor}/" length)
    string(FIND "${path}" "${floor}/" at)
    if(at EQUAL 0 AND length GREATER longest)
      set(found ${index})
      set(longest ${length})
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

set(faults "")
foreach(floor ${floors})
  file(GLOB_RECURSE files
       ${SOURCE_DIR}/${floor}/*.h ${SOURCE_DIR}/${floor}/*.cpp
       ${SOURCE_DIR}/tests/${floor}/*.h ${SOURCE_DIR}/tests/${floor}/*.cpp)
  list(APPEND all ${files})
endforeach()
list(REMOVE_DUPLICATES all)

foreach(file ${all})
  file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
  string(REGEX REPLACE "^tests/" "" place "${name}")
  floor_of("${place}" own)
  file(STRINGS ${file} lines REGEX "^#include \"[^\"]+\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
    string(REGEX REPLACE "^tests/" "" header "${header}")
    floor_of("${header}" target)
    if(target GREATER own)
      string(APPEND faults "  ${name}: ${line}\n")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Includes of a higher floor:\n${faults}")
endif()
