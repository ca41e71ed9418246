# Checks that every place that names the program's version names the one of
# the top-level project(): the AppStream metainfo's newest release, the top
# entry of debian/changelog and the program's own --version.
#   cmake -DSOURCE_DIR=<repo> -DVERSION=<project version> -DPROGRAM=<bin/rivadur> -P cmake/CheckVersions.cmake
include(${CMAKE_CURRENT_LIST_DIR}/RivadurRelease.cmake)

rivadur_newest_release(${SOURCE_DIR}/desktop/org.rivadur.rivadur.metainfo.xml metainfo_version metainfo_date)
rivadur_debian_version(${SOURCE_DIR}/debian/changelog debian_version)
execute_process(COMMAND ${PROGRAM} --version OUTPUT_VARIABLE program_output RESULT_VARIABLE status
  OUTPUT_STRIP_TRAILING_WHITESPACE)

set(failures)
if(NOT metainfo_version STREQUAL VERSION)
  list(APPEND failures "the metainfo's newest release is '${metainfo_version}'")
endif()
if(NOT metainfo_date MATCHES "^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
  list(APPEND failures "the metainfo's newest release has no date (YYYY-MM-DD): '${metainfo_date}'")
endif()
if(NOT debian_version STREQUAL VERSION)
  list(APPEND failures "debian/changelog's top entry is '${debian_version}'")
endif()
if(NOT status EQUAL 0 OR NOT program_output STREQUAL "rivadur ${VERSION}")
  list(APPEND failures "rivadur --version says '${program_output}' (status ${status})")
endif()
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "The version is ${VERSION} (CMakeLists.txt project()), but\n  ${text}")
endif()
message(STATUS "Version ${VERSION} everywhere")
