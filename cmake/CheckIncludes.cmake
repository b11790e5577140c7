# Fails when a floor includes a header of a floor above it. The floors from
# the ground up: foundation, ephemeris, chart, web, server; each library
# folder and its tests (tests/<floor>/) may include its own floor and those
# below it (and the tests' own helpers).
#
#   cmake -DSOURCE_DIR=<repository> -P cmake/CheckIncludes.cmake

set(floors foundation ephemeris chart web server)
set(faults "")
list(LENGTH floors count)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET floors ${i} floor)
  set(above "")
  math(EXPR next "${i} + 1")
  if(next LESS_EQUAL last)
    foreach(j RANGE ${next} ${last})
      list(GET floors ${j} higher)
      list(APPEND above ${higher})
    endforeach()
  endif()
  if(NOT above)
    continue()
  endif()
  list(JOIN above "|" pattern)
  file(GLOB_RECURSE files
       ${SOURCE_DIR}/${floor}/*.h ${SOURCE_DIR}/${floor}/*.cpp
       ${SOURCE_DIR}/tests/${floor}/*.h ${SOURCE_DIR}/tests/${floor}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} lines REGEX "^#include \"(${pattern})/")
    foreach(line ${lines})
      file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
      string(APPEND faults "  ${name}: ${line}\n")
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Includes of a higher floor:\n${faults}")
endif()
