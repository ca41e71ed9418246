# Tests of the reception core.
rivadur_add_test(reception_core_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FaxSettingsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PhasingTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StatusTitleTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReceptionPollingTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OpenStepTest.cpp
  LAYER reception LIBS recording_engine_access)

# The reception session without a window, against the recording engine.
rivadur_add_test(reception_session_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReceptionSessionTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SessionSavingTest.cpp
  LAYER reception LIBS recording_engine_access)

# The reception session with the real engine, on synthesised recordings.
if(TARGET faxsynth)
  rivadur_add_test(reception_session_e2e_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/SessionEndToEndTest.cpp
    LAYER reception LIBS faxsynth)
  target_compile_definitions(reception_session_e2e_test PRIVATE
    REAL_ENGINE_PATH="$<TARGET_FILE:divedovodorodo>")
  add_dependencies(reception_session_e2e_test divedovodorodo)
endif()
