# APT (satellite) decoding blocks: demodulator, Sync A correlator, range
# correction and the line decoder. Linked into the engine and its tests.
find_library(LIQUID_LIBRARY NAMES liquid REQUIRED)

add_library(dvd_apt STATIC
  ${CMAKE_CURRENT_LIST_DIR}/AptDecoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AptDemodulator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AptLevels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AptNoiseFilter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AptRangeCorrection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AptSatelliteDecoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AptSyncCorrelator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AptWedges.cpp
)
target_include_directories(dvd_apt PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(dvd_apt PRIVATE ${LIQUID_LIBRARY} PkgConfig::FFTW3F)
set_target_properties(dvd_apt PROPERTIES
  POSITION_INDEPENDENT_CODE ON
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
