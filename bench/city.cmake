# bench_city: the hourly shadow pipeline on generated city blocks of 50 to 2000 buildings, time
# and peak memory per size with the split by phase.
add_executable(bench_city ${CMAKE_CURRENT_LIST_DIR}/bench_city.cpp)
target_link_libraries(bench_city PRIVATE velsorn_sun velsorn_cad benchmark::benchmark)
set_target_properties(bench_city PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
