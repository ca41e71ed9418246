# Tests of the reception core.
rivadur_add_test(reception_core_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FaxSettingsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PhasingTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StatusTitleTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReceptionPollingTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OpenStepTest.cpp
  LIBS qt_gtest_main)

# The reception session without a window, against the recording engine.
rivadur_add_test(reception_session_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReceptionSessionTest.cpp
  LIBS qt_gtest_main)

# The reception wired into the receive window, against the recording engine.
rivadur_add_test(reception_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReceptionWindowTest.cpp
  LIBS qt_gtest_main)
target_include_directories(reception_window_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/receive)

# The window's phasing against the real engine, on a synthesised fax.
if(TARGET faxsynth)
  rivadur_add_test(reception_phasing_e2e_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PhasingEndToEndTest.cpp
    LIBS qt_gtest_main faxsynth
    TIMEOUT 180)
  target_include_directories(reception_phasing_e2e_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/receive)
  target_compile_definitions(reception_phasing_e2e_test PRIVATE
    REAL_ENGINE_PATH="$<TARGET_FILE:divedovodorodo>")
  add_dependencies(reception_phasing_e2e_test divedovodorodo)
endif()
