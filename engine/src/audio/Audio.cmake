# Live audio blocks: sound devices and capture (PortAudio, and the sound
# server's sources through libpulse), the UDP audio
# stream listener and the UDP command sender. Linked into the engine and its tests.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PORTAUDIO REQUIRED IMPORTED_TARGET portaudio-2.0)
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse libpulse-simple)
find_package(Threads REQUIRED)

add_library(dvd_audio STATIC
  ${CMAKE_CURRENT_LIST_DIR}/LiveAudioSources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PortAudioSystem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SoundCapture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SoundDeviceList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SoundInputs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SoundServerSources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SoundSystems.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UdpAudioListener.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UdpCommandSender.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UdpStreamClock.cpp
)
target_include_directories(dvd_audio PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(dvd_audio PUBLIC PkgConfig::PORTAUDIO PkgConfig::ALSA PkgConfig::PULSE Threads::Threads)
set_target_properties(dvd_audio PROPERTIES
  POSITION_INDEPENDENT_CODE ON
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
