# Tests of the receive window's adjustment and switch controls, its menu
# states and its help texts.
rivadur_add_test(receive_controls_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FaxControlsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReceiveMenuStatesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HelpTextsTest.cpp
  LAYER receive LIBS recording_engine_access Qt6::Test)
