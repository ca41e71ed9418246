# Tests of the live-audio and APT blocks of the engine.
add_library(apt_signal_synth STATIC ${CMAKE_CURRENT_LIST_DIR}/support/AptSignalSynth.cpp)
target_include_directories(apt_signal_synth PUBLIC ${CMAKE_CURRENT_LIST_DIR}/support)
target_link_libraries(apt_signal_synth PUBLIC dvd_apt)

rivadur_add_test(AptDecoderTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AptDecoderTest.cpp ${CMAKE_CURRENT_LIST_DIR}/AptBlocksTest.cpp
  LIBS apt_signal_synth dvd_apt faxsynth)

rivadur_add_test(UdpStreamClockTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/UdpStreamClockTest.cpp
  LIBS dvd_audio)

rivadur_add_test(UdpAudioListenerTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/UdpAudioListenerTest.cpp
  LIBS dvd_audio)
target_include_directories(UdpAudioListenerTest PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support)

rivadur_add_test(SoundDevicesTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SoundDevicesTest.cpp
  LIBS dvd_audio
  LOCK sound_devices)
target_include_directories(SoundDevicesTest PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support)

rivadur_add_test(LiveAudioSourcesTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LiveAudioSourcesTest.cpp
  LIBS dvd_audio)
target_include_directories(LiveAudioSourcesTest PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support)

# Live capture through a real PulseAudio server (skipped, with the reason, where it cannot run).
rivadur_test_programs(REQUIRED bash OPTIONAL pulseaudio pactl paplay)
add_executable(live_capture_probe ${CMAKE_CURRENT_LIST_DIR}/live/live_capture_probe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LiquidLeakSuppression.cpp)
target_link_libraries(live_capture_probe PRIVATE apt_signal_synth faxsynth divedovodorodo)
set_target_properties(live_capture_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
add_test(NAME LiveCaptureThroughSoundServer
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/live/live_capture_test.sh $<TARGET_FILE:live_capture_probe>)
set_tests_properties(LiveCaptureThroughSoundServer PROPERTIES
  SKIP_RETURN_CODE 77 TIMEOUT 300 RESOURCE_LOCK sound_devices)
# The same through the engine's own client of the sound server: a sink's
# monitor chosen by its description, not the server's default source.
add_test(NAME LiveCaptureFromASoundServerSource
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/live/live_capture_test.sh $<TARGET_FILE:live_capture_probe>
          "Monitor of FaxSink" faxsink.monitor)
set_tests_properties(LiveCaptureFromASoundServerSource PROPERTIES
  SKIP_RETURN_CODE 77 TIMEOUT 300 RESOURCE_LOCK sound_devices)

rivadur_add_test(LiveAudioApiTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LiveAudioApiTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LiquidLeakSuppression.cpp
  LIBS apt_signal_synth faxsession divedovodorodo)

# The UDP stream into the decoder over a simulated network.
rivadur_add_test(UdpStreamDecodingTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/UdpStreamDecodingTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LiquidLeakSuppression.cpp
  LIBS dvd_audio divedovodorodo_core faxsynth)
target_include_directories(UdpStreamDecodingTest PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support)

# Capture from a real sound server that stops answering or restarts
# (skipped, with the reason, where no PulseAudio server can run).
rivadur_add_test(LiveSoundServerTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LiveSoundServerTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LiquidLeakSuppression.cpp
  LIBS divedovodorodo)
target_include_directories(LiveSoundServerTest PRIVATE ${CMAKE_CURRENT_LIST_DIR}/support)
