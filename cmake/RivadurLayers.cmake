# The program's folders, from the bottom layer up, and for each the folders
# below it that it may use. One static library per folder is built against a
# generated include directory that holds links to its own folder and to these
# alone, so an include that points upwards (or sideways) fails to build.
# cmake/CheckLayers.cmake checks the same table against the sources.
set(RIVADUR_FOLDERS
  base
  prefs
  logbook
  receivers
  reception
  schedule/broadcast
  schedule/views
  imaging
  receive
  app)

set(RIVADUR_USES_base "")
set(RIVADUR_USES_prefs base)
set(RIVADUR_USES_logbook base)
set(RIVADUR_USES_receivers base)
set(RIVADUR_USES_reception base logbook receivers)
set(RIVADUR_USES_schedule/broadcast base logbook receivers reception)
set(RIVADUR_USES_schedule/views base logbook receivers reception schedule/broadcast)
set(RIVADUR_USES_imaging base logbook receivers reception)
set(RIVADUR_USES_receive base logbook receivers reception)
set(RIVADUR_USES_app base prefs logbook receivers reception schedule/broadcast schedule/views imaging receive)

# The tests of a program folder live in tests/<folder> and see what the folder
# sees (tests/schedule holds both schedule folders' tests); the test support,
# the benchmarks and the engine's tests are listed with the folders they may use.
set(RIVADUR_TEST_FOLDERS
  tests/base
  tests/prefs
  tests/logbook
  tests/receivers
  tests/reception
  tests/schedule
  tests/imaging
  tests/receive
  tests/app
  tests/engine
  tests/recording_engine
  tests/support
  bench
  fuzz)
set(RIVADUR_TESTS_OF_tests/schedule schedule/views)
set(RIVADUR_TESTS_OF_tests/engine "")
set(RIVADUR_TESTS_OF_tests/recording_engine "")
# Shared by tests of every layer: each test program compiles it against its own folder's view.
set(RIVADUR_TESTS_OF_tests/support app)
set(RIVADUR_TESTS_OF_bench app)
# Each fuzz harness links the one folder whose reader it feeds.
set(RIVADUR_TESTS_OF_fuzz app)

# The program folder whose view a test folder has ("" for none).
function(rivadur_tested_folder testFolder out)
  if(DEFINED RIVADUR_TESTS_OF_${testFolder})
    set(${out} "${RIVADUR_TESTS_OF_${testFolder}}" PARENT_SCOPE)
  else()
    string(REGEX REPLACE "^tests/" "" folder "${testFolder}")
    set(${out} "${folder}" PARENT_SCOPE)
  endif()
endfunction()

# The library target of a folder: rivadur_<folder>, "/" as "_".
function(rivadur_folder_target_name folder out)
  string(REPLACE "/" "_" name "rivadur_${folder}")
  set(${out} ${name} PARENT_SCOPE)
endfunction()

set(RIVADUR_QT_LIBRARIES Qt6::Widgets Qt6::Network Qt6::Sql Qt6::DBus)

# Makes the folder's library with its include directory of links and links
# it to the libraries of the folders it uses. Both stay private: a folder
# above sees only what its own include directory shows. The folder's
# CMakeLists.txt adds the sources.
function(rivadur_add_folder_target folder)
  rivadur_folder_target_name(${folder} name)
  add_library(${name} STATIC)
  set(includeDir ${CMAKE_BINARY_DIR}/layers/${name})
  file(REMOVE_RECURSE ${includeDir})
  foreach(used ${folder} ${RIVADUR_USES_${folder}})
    get_filename_component(parent ${includeDir}/${used} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${used} ${includeDir}/${used} SYMBOLIC)
  endforeach()
  target_include_directories(${name} PRIVATE ${includeDir})
  foreach(used ${RIVADUR_USES_${folder}})
    rivadur_folder_target_name(${used} usedName)
    target_link_libraries(${name} PRIVATE ${usedName})
  endforeach()
  target_link_libraries(${name} PRIVATE ${RIVADUR_QT_LIBRARIES})
endfunction()

# Builds `target` (a test, a benchmark, a test helper) on top of `folder`:
# against the folder's include directory, which shows the folder and those
# below it, and linked to its library.
function(rivadur_use_folder target folder)
  rivadur_folder_target_name(${folder} name)
  target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/layers/${name})
  target_link_libraries(${target} PRIVATE ${name} ${RIVADUR_QT_LIBRARIES})
endfunction()
