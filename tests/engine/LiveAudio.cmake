# Tests of the live-audio and APT blocks of the engine.
add_library(apt_signal_synth STATIC ${CMAKE_CURRENT_LIST_DIR}/support/AptSignalSynth.cpp)
target_include_directories(apt_signal_synth PUBLIC ${CMAKE_CURRENT_LIST_DIR}/support)
target_link_libraries(apt_signal_synth PUBLIC dvd_apt)

rivadur_add_test(AptDecoderTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AptDecoderTest.cpp
  LIBS apt_signal_synth dvd_apt)

rivadur_add_test(UdpStreamClockTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/UdpStreamClockTest.cpp
  LIBS dvd_audio)

rivadur_add_test(UdpAudioListenerTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/UdpAudioListenerTest.cpp
  LIBS dvd_audio)

rivadur_add_test(SoundDevicesTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SoundDevicesTest.cpp
  LIBS dvd_audio
  LOCK sound_devices)
