# The reception core: buffers shared with the engine, settings, polling and phasing.
target_sources(rivadur_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EngineHandover.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FaxSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Phasing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StatusTitle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReceptionPolling.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OpenStep.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Window1Reception.cpp
)
