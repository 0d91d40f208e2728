# bench_outline: indexed outline operations against their plain quadratic forms.
add_executable(bench_outline ${CMAKE_CURRENT_LIST_DIR}/bench_outline.cpp)
target_link_libraries(bench_outline PRIVATE velsorn_core benchmark::benchmark)
set_target_properties(bench_outline PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
