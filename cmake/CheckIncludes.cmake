# Fails when a source includes a project header across an edge that the
# table below does not allow, or names a project header in angle brackets.
#
# The table is the picture of the architecture: each row is a folder and the
# folders whose headers its files may include. A file belongs to the longest
# folder of the table that holds it (sub-folders included): web/module/ is
# the calculator's, web/framework/ the page framework's own row. Both forms
# of #include are read; a project header (a path from the repository's root,
# or from the including file's folder) is included with "..." only. A source
# in no row's folder, or an include of a project header in no row's folder,
# fails as well, so that a new folder gets its row.
#
#   cmake -DSOURCE_DIR=<repository> -P cmake/CheckIncludes.cmake

cmake_minimum_required(VERSION 3.25)

set(edges
    # folder               may include the headers of
    "foundation           : foundation"
    "ephemeris            : ephemeris foundation"
    "chart                : chart ephemeris foundation"
    "web/framework        : web/framework foundation"
    "web                  : web web/framework chart foundation"
    "server               : server web/framework foundation"
    # The tests of each folder, and their own helpers.
    "tests/support        : foundation"
    "tests/foundation     : foundation tests/support"
    "tests/ephemeris      : tests/ephemeris ephemeris foundation tests/support"
    "tests/chart          : tests/chart chart ephemeris foundation tests/support"
    "tests/web/framework  : tests/web/framework web/framework foundation"
    "tests/web            : tests/web/framework web web/framework chart foundation tests/support"
    "tests/server         : tests/web/framework server foundation"
    # The programs beside the product: they load the module as the host does.
    "tools/golden         : tools/golden server chart ephemeris foundation"
    "bench                : server chart ephemeris foundation"
    "fuzz                 : fuzz server web web/framework chart foundation")

# Folders scanned for sources; every source in them must lie in a row.
set(scanned foundation ephemeris chart web server tests tools bench fuzz)

set(folders "")
foreach(row ${edges})
  string(REGEX MATCH "^[^ :]+" folder "${row}")
  string(REGEX REPLACE "^[^:]*: *" "" allowed "${row}")
  string(REGEX REPLACE " +" ";" allowed "${allowed}")
  string(REPLACE "/" "_" key "${folder}")
  set(allowed_${key} ${allowed})
  list(APPEND folders ${folder})
endforeach()

# The row of a path relative to the repository, "" when it lies in none.
function(folder_of path result)
  set(found "")
  set(longest 0)
  foreach(folder ${folders})
    string(LENGTH "${folder}/" length)
    string(FIND "${path}" "${folder}/" at)
    if(at EQUAL 0 AND length GREATER longest)
      set(found ${folder})
      set(longest ${length})
    endif()
  endforeach()
  set(${result} "${found}" PARENT_SCOPE)
endfunction()

set(files "")
foreach(folder ${scanned})
  file(GLOB_RECURSE found ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  list(FILTER found EXCLUDE REGEX "/node_modules/")
  list(APPEND files ${found})
endforeach()

set(faults "")
foreach(file ${files})
  file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
  get_filename_component(here "${name}" DIRECTORY)
  folder_of("${name}" own)
  if(own STREQUAL "")
    string(APPEND faults "  ${name}: its folder has no row in the table\n")
    continue()
  endif()
  string(REPLACE "/" "_" key "${own}")
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"].*" "\\1;\\2" parts
                         "${line}")
    list(GET parts 0 form)
    list(GET parts 1 header)
    # A project header, from the root or from the including file's folder.
    if(EXISTS "${SOURCE_DIR}/${header}" AND NOT IS_DIRECTORY "${SOURCE_DIR}/${header}")
      set(target "${header}")
    elseif(EXISTS "${SOURCE_DIR}/${here}/${header}" AND NOT IS_DIRECTORY
                                                        "${SOURCE_DIR}/${here}/${header}")
      set(target "${here}/${header}")
    else()
      continue()  # a header of the system or of a library
    endif()
    if(form STREQUAL "<")
      string(APPEND faults "  ${name}: ${line} (a project header: include it with \"...\")\n")
    endif()
    folder_of("${target}" to)
    if(to STREQUAL "")
      string(APPEND faults "  ${name}: ${line} (the header's folder has no row in the table)\n")
    elseif(NOT to IN_LIST allowed_${key})
      string(APPEND faults "  ${name}: ${line} (${own} may not include ${to})\n")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Includes the table of cmake/CheckIncludes.cmake does not allow:\n${faults}")
endif()
