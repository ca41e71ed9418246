# Checks that every C and C++ source of the tree keeps to .clang-format, as
# clang-format 14 (Debian 12's) lays it out:
#   cmake -DSOURCE_DIR=<repo> -P cmake/CheckFormat.cmake
# It names each file that clang-format would change; `clang-format-14 -i <file>` mends it.
cmake_minimum_required(VERSION 3.25)

find_program(CLANG_FORMAT NAMES clang-format-14)
if(NOT CLANG_FORMAT)
  # The test's skip condition (tests/CMakeLists.txt).
  message(STATUS "Not checked: clang-format-14 is not installed (scripts/setup installs it)")
  return()
endif()

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.hpp ${SOURCE_DIR}/*.c ${SOURCE_DIR}/*.cpp)
list(FILTER sources EXCLUDE REGEX "^(build[^/]*|debian|obj-[^/]*)/")
execute_process(COMMAND ${CLANG_FORMAT} --dry-run ${sources}
  WORKING_DIRECTORY ${SOURCE_DIR}
  RESULT_VARIABLE result ERROR_VARIABLE complaints)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "clang-format failed: ${complaints}")
endif()
string(REGEX MATCHALL "[^\n:]+:[0-9]+:[0-9]+: (warning|error): code should be clang-formatted" lines "${complaints}")
set(offending "")
foreach(line ${lines})
  string(REGEX REPLACE ":[0-9]+:[0-9]+: .*" "" file "${line}")
  list(APPEND offending ${file})
endforeach()
list(REMOVE_DUPLICATES offending)
if(offending)
  string(REPLACE ";" "\n  " named "${offending}")
  message(SEND_ERROR "Not laid out as .clang-format says (clang-format-14 -i mends them):\n  ${named}")
endif()
list(LENGTH sources count)
message(STATUS "${count} sources checked")
