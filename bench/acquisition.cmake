# bench_acquisition: reading a selection of many entities out of the embedded CAD into edges.
add_executable(bench_acquisition ${CMAKE_CURRENT_LIST_DIR}/bench_acquisition.cpp)
target_link_libraries(bench_acquisition PRIVATE velsorn_cad benchmark::benchmark)
set_target_properties(bench_acquisition PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
