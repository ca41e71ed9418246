# Tests of the receiver-link driving, satellite mode and position trailer.
rivadur_add_test(reception_position_trailer_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/PositionTrailerTest.cpp
  LAYER reception)
rivadur_add_test(reception_satellite_mode_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/SatelliteModeTest.cpp
  LAYER reception LIBS recording_engine_access)
rivadur_add_test(reception_link_driver_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReceiverLinkDriverTest.cpp
  LAYER reception LIBS recording_engine_access LOCK udp_ports)
# The sockets the links and the real engine open with Loopback ticked.
rivadur_add_test(reception_loopback_sockets_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/LoopbackSocketsTest.cpp
  LAYER reception)
target_compile_definitions(reception_loopback_sockets_test PRIVATE REAL_ENGINE_PATH="$<TARGET_FILE:divedovodorodo>")
add_dependencies(reception_loopback_sockets_test divedovodorodo)
