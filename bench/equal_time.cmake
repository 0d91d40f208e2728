add_executable(bench_equal_time ${CMAKE_CURRENT_LIST_DIR}/bench_equal_time.cpp)
target_link_libraries(bench_equal_time PRIVATE velsorn_sun benchmark::benchmark)
target_compile_definitions(bench_equal_time PRIVATE
  VELSORN_SAMPLES_DIR="${VELSORN_SAMPLES}")
set_target_properties(bench_equal_time PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
