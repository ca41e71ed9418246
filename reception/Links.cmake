# The receiver-link driving and satellite mode of the reception driver.
target_sources(rivadur_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/PositionTrailer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReceiverLinkDriver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SatelliteMode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VirtualReceiverRows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Window1ReceiverLinks.cpp
)
