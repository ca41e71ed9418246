# Live audio blocks: sound devices (PortAudio), the UDP audio stream listener
# and the UDP command sender. Linked into the engine and its tests.
add_library(dvd_audio STATIC
)
target_include_directories(dvd_audio PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
set_target_properties(dvd_audio PROPERTIES
  POSITION_INDEPENDENT_CODE ON
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
