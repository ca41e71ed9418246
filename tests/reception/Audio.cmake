# Tests of the audio inputs: sound devices, streaming inputs and WAV files.
rivadur_add_test(reception_wav_file_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/WavFileTest.cpp LIBS qt_gtest_main)
rivadur_add_test(reception_audio_file_decoding_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/AudioFileDecodingTest.cpp
  LIBS qt_gtest_main)
rivadur_add_test(reception_sound_inputs_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/SoundInputsTest.cpp LIBS qt_gtest_main)
