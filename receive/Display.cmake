# The receive window's display logic: picture, spectrum and panel layout.
target_sources(rivadur_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FaxImageView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FrequencyPlot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ControlsLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Window1Display.cpp
)
