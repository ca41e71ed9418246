# The receive window's display and phasing: paint, refresh and phasing costs.
add_executable(reception_bench ${CMAKE_CURRENT_LIST_DIR}/reception_bench.cpp)
rivadur_use_folder(reception_bench receive)

# Decoding a long recording: time, user-interface stall and memory of reading a WAV file.
add_executable(audio_file_bench ${CMAKE_CURRENT_LIST_DIR}/audio_file_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/BenchProbes.h)
rivadur_use_folder(audio_file_bench reception)
target_link_libraries(audio_file_bench PRIVATE Qt6::Concurrent)
add_dependencies(audio_file_bench divedovodorodo)
# The real engine is opened by its SONAME, found beside the program as in the install tree.
set_target_properties(audio_file_bench PROPERTIES
  INSTALL_RPATH "$ORIGIN/${RIVADUR_ENGINE_FROM_PROGRAM}"
  BUILD_WITH_INSTALL_RPATH ON)
