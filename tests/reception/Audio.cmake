# Tests of the audio inputs: sound devices, streaming inputs and WAV files.
find_package(Qt6 REQUIRED COMPONENTS Test)
rivadur_add_test(reception_wav_file_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/WavFileTest.cpp LIBS qt_gtest_main)
rivadur_add_test(reception_audio_file_decoding_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/AudioFileDecodingTest.cpp
  LIBS qt_gtest_main Qt6::Test)
rivadur_add_test(reception_sound_inputs_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/SoundInputsTest.cpp LIBS qt_gtest_main)
# The program decodes a synthesised recording through the real engine. The
# engine is one per process, so each test decodes in a process of its own (as
# CTest runs them).
rivadur_add_test(reception_audio_file_end_to_end_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/AudioFileEndToEndTest.cpp
  LIBS qt_gtest_main faxsession Qt6::Sql Qt6::Test TIMEOUT 120)
target_compile_definitions(reception_audio_file_end_to_end_test PRIVATE
  DVD_LIBRARY_PATH="$<TARGET_FILE:divedovodorodo>")
