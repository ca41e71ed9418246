# Audio inputs of the reception driver: sound devices, streaming inputs and
# recorded WAV files.
target_sources(rivadur_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AudioFileDecoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SoundInputRows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SoundInputs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WavFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Window1Audio.cpp
)
