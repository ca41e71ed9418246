# Tests of the reception core.
rivadur_add_test(reception_core_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/EngineHandoverTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FaxSettingsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PhasingTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StatusTitleTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReceptionPollingTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OpenStepTest.cpp
  LIBS qt_gtest_main)

# The reception wired into the receive window, against the recording engine.
rivadur_add_test(reception_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReceptionWindowTest.cpp
  LIBS qt_gtest_main)
target_include_directories(reception_window_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/receive)
