# Tests of the audio inputs: sound devices, streaming inputs and WAV files.
find_package(Qt6 REQUIRED COMPONENTS Test)
rivadur_add_test(reception_wav_file_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/WavFileTest.cpp
  LAYER reception LIBS recording_engine_access)
rivadur_add_test(reception_audio_file_decoding_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/AudioFileDecodingTest.cpp
  LAYER reception LIBS recording_engine_access Qt6::Test)
rivadur_add_test(reception_sound_inputs_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SoundInputsTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SoundInputRowsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/SoundInputWatchTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SessionInputTest.cpp
  LAYER reception LIBS recording_engine_access)
rivadur_add_test(reception_sound_device_listing_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/SoundDeviceListingTest.cpp
  LAYER reception LIBS recording_engine_access)
