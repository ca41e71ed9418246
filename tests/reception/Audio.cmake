# Tests of the audio inputs: sound devices, streaming inputs and WAV files.
rivadur_add_test(reception_wav_file_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/WavFileTest.cpp LIBS qt_gtest_main)
