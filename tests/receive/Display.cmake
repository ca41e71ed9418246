# Tests of the receive window's display logic.
rivadur_add_test(receive_display_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FaxImageViewTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FrequencyPlotTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ControlsLayoutTest.cpp
  LAYER receive)
