# Tests of the receiver-link driving, satellite mode and position trailer.
rivadur_add_test(reception_position_trailer_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/PositionTrailerTest.cpp
  LIBS qt_gtest_main)
rivadur_add_test(reception_satellite_mode_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/SatelliteModeTest.cpp
  LIBS qt_gtest_main)
rivadur_add_test(reception_link_driver_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReceiverLinkDriverTest.cpp
  LIBS qt_gtest_main LOCK udp_ports)
target_include_directories(reception_link_driver_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/receivers)
rivadur_add_test(reception_virtual_receiver_rows_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/VirtualReceiverRowsTest.cpp
  LIBS qt_gtest_main)
rivadur_add_test(reception_window_links_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/Window1ReceiverLinksTest.cpp
  LIBS qt_gtest_main LOCK udp_ports)
target_include_directories(reception_window_links_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/receivers)
