# The receive window's display and phasing: paint, refresh and phasing costs.
add_executable(reception_bench ${CMAKE_CURRENT_LIST_DIR}/reception_bench.cpp)
target_link_libraries(reception_bench PRIVATE rivadur_receive)
