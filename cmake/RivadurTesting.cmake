# rivadur_add_test(<name> SOURCES <files...> [LIBS <targets...>] [LOCK <resource>])
# One GoogleTest executable; each of its tests becomes a CTest test. Widget
# tests run on the offscreen platform.
include(GoogleTest)
find_package(GTest REQUIRED)

function(rivadur_add_test name)
  cmake_parse_arguments(T "" "LOCK;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock ${T_LIBS})
  if(NOT T_LIBS MATCHES "Qt6::|rivadur_")
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # One variable per property: test discovery flattens a list inside a property.
  set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    ENVIRONMENT_MODIFICATION "RIVADUR_BUILD_DIR=set:${CMAKE_BINARY_DIR}"
    TIMEOUT ${T_TIMEOUT})
  if(T_LOCK)
    list(APPEND props RESOURCE_LOCK ${T_LOCK})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()
