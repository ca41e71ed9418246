# rivadur_add_test(<name> SOURCES <files...> [LAYER <folder>] [MAIN qt|app|gtest|own]
#                  [LIBS <targets...>] [LOCK <resource>] [TIMEOUT <seconds>]
#                  [SCREEN <width>x<height>])
# One GoogleTest executable; each of its tests becomes a CTest test. Widget
# tests run on the offscreen platform, on one screen of SCREEN (1920x1200
# unless given).
# LAYER: the program folder under test; the test is built against that
# folder's include directory (the folder and those below it) and links its
# library, nothing above it.
# MAIN: qt (the default with a LAYER) makes only a QApplication; app makes the
# program's application object (tests of app/ alone); gtest (the default
# without a LAYER) is GoogleTest's own; own: the test brings its main.
include(GoogleTest)
find_package(GTest REQUIRED)

# The offscreen platform's settings for one screen of `size` ("<width>x<height>").
function(rivadur_offscreen_screen out size)
  string(REPLACE "x" ";" sides ${size})
  list(GET sides 0 width)
  list(GET sides 1 height)
  set(file ${CMAKE_BINARY_DIR}/tests/offscreen-${size}.json)
  file(CONFIGURE OUTPUT ${file} @ONLY CONTENT
    "{\"screens\": [{\"name\": \"Screen\", \"x\": 0, \"y\": 0, \"width\": @width@, \"height\": @height@, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n")
  set(${out} ${file} PARENT_SCOPE)
endfunction()

function(rivadur_add_test name)
  cmake_parse_arguments(T "" "LAYER;MAIN;LOCK;TIMEOUT;SCREEN" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock ${T_LIBS})
  if(T_LAYER)
    rivadur_use_folder(${name} ${T_LAYER})
  endif()
  if(NOT T_MAIN)
    set(T_MAIN gtest)
    if(T_LAYER)
      set(T_MAIN qt)
    endif()
  endif()
  if(T_MAIN STREQUAL "qt")
    target_link_libraries(${name} PRIVATE qt_test_main)
  elseif(T_MAIN STREQUAL "app")
    target_link_libraries(${name} PRIVATE app_test_main)
  elseif(T_MAIN STREQUAL "gtest")
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  elseif(NOT T_MAIN STREQUAL "own")
    message(FATAL_ERROR "rivadur_add_test(${name}): MAIN ${T_MAIN} is none of qt, app, gtest, own")
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(NOT T_SCREEN)
    set(T_SCREEN 1920x1200)
  endif()
  rivadur_offscreen_screen(screen ${T_SCREEN})
  # One variable per property: test discovery flattens a list inside a property.
  set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${screen}"
    ENVIRONMENT_MODIFICATION "RIVADUR_BUILD_DIR=set:${CMAKE_BINARY_DIR}"
    TIMEOUT ${T_TIMEOUT})
  if(T_LOCK)
    list(APPEND props RESOURCE_LOCK ${T_LOCK})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()

# rivadur_test_programs([REQUIRED <program>...] [OPTIONAL <program>...])
# Names the programs that tests run. REQUIRED: a test fails without it;
# OPTIONAL: the tests that run it skip, saying why, where it is missing.
# tests/programs-run.txt in the build tree lists them, and
# scripts/check-build-deps checks that debian/control's Build-Depends brings
# in the required ones, as a clean build chroot holds nothing else.
function(rivadur_test_programs)
  cmake_parse_arguments(P "" "" "REQUIRED;OPTIONAL" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY RIVADUR_REQUIRED_TEST_PROGRAMS ${P_REQUIRED})
  set_property(GLOBAL APPEND PROPERTY RIVADUR_OPTIONAL_TEST_PROGRAMS ${P_OPTIONAL})
endfunction()

# Writes tests/programs-run.txt, a program and "required" or "optional" a
# line (after every folder has named its programs).
function(rivadur_write_test_programs)
  set(text "")
  foreach(need required optional)
    string(TOUPPER ${need} kind)
    get_property(programs GLOBAL PROPERTY RIVADUR_${kind}_TEST_PROGRAMS)
    list(REMOVE_DUPLICATES programs)
    list(SORT programs)
    foreach(program IN LISTS programs)
      string(APPEND text "${program} ${need}\n")
    endforeach()
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/tests/programs-run.txt "${text}")
endfunction()
