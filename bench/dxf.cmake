# Reading a large exchange file, against the floor of reading its lines and nothing else, and the
# embedded CAD's loader beside the exchange reader on the same file.
add_executable(bench_dxf ${CMAKE_CURRENT_LIST_DIR}/dxf_bench.cpp)
target_link_libraries(bench_dxf PRIVATE velsorn_dxf velsorn_cad benchmark::benchmark)
set_target_properties(bench_dxf PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
