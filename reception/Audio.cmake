# Audio inputs of the reception driver: sound devices, streaming inputs and
# recorded WAV files.
target_sources(rivadur_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AudioFileDecoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SoundInputRows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SoundInputs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WavFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Window1Audio.cpp
)
# Recorded files are read on a worker thread.
find_package(Qt6 REQUIRED COMPONENTS Concurrent GLOBAL)
target_link_libraries(rivadur_core PUBLIC Qt6::Concurrent)
