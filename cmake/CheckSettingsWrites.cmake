# Fails when a source writes engine state that the contract of
# foundation/EngineSettings.h says is never written there: the settings read
# outside the engine lock (DateOrder, TwelveHourClock) anywhere in the
# product, the switches of the searches (EclipseShortcuts, NewMoonShortcuts)
# anywhere but in the tests' guard. A write is an assignment, an increment or
# a decrement of the name, or its address taken; comments are not read.
#
#   cmake -DSOURCE_DIR=<repository> -P cmake/CheckSettingsWrites.cmake

cmake_minimum_required(VERSION 3.25)

# name | folders searched | files that may write it
set(rules
    "DateOrder|foundation ephemeris chart web server|foundation/EngineSettings.h"
    "TwelveHourClock|foundation ephemeris chart web server|foundation/EngineSettings.h"
    "EclipseShortcuts|foundation ephemeris chart web server tests tools bench fuzz|foundation/EngineSettings.h tests/support/EngineSettingsGuard.h"
    "NewMoonShortcuts|foundation ephemeris chart web server tests tools bench fuzz|foundation/EngineSettings.h tests/support/EngineSettingsGuard.h")

set(faults "")
foreach(rule ${rules})
  string(REPLACE "|" ";" parts "${rule}")
  list(GET parts 0 name)
  list(GET parts 1 folders)
  list(GET parts 2 writers)
  string(REPLACE " " ";" folders "${folders}")
  string(REPLACE " " ";" writers "${writers}")
  # Not a member (x.name, x->name) nor part of a longer name.
  set(before "(^|[^.>A-Za-z0-9_])(::)?")
  set(write "${before}${name}[ \t]*([-+*/%|&^]?=([^=]|$)|\\+\\+|--)|(\\+\\+|--|(^|[^&])&)[ \t]*(::)?${name}([^A-Za-z0-9_]|$)")
  foreach(folder ${folders})
    file(GLOB_RECURSE files ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
    list(FILTER files EXCLUDE REGEX "/node_modules/")
    foreach(file ${files})
      file(RELATIVE_PATH path ${SOURCE_DIR} ${file})
      if(path IN_LIST writers)
        continue()
      endif()
      file(STRINGS ${file} lines REGEX "${name}")
      foreach(line ${lines})
        string(REGEX REPLACE "//.*$" "" code "${line}")
        if(code MATCHES "${write}")
          string(APPEND faults "  ${path}: ${line}\n")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Writes of engine state that foundation/EngineSettings.h says are never made:\n${faults}")
endif()
