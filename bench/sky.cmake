# bench_sky: 再計算 of 100 measurement points around the terraces sample, whole, and the same
# measurement on one and two threads; checked against the exact figure before timing.
if(TARGET velsorn_app AND TARGET velsorn_sky_reference)
  add_executable(bench_sky ${CMAKE_CURRENT_LIST_DIR}/bench_sky.cpp)
  target_link_libraries(bench_sky PRIVATE velsorn_app velsorn_sky_reference benchmark::benchmark)
  target_include_directories(bench_sky PRIVATE ${CMAKE_SOURCE_DIR}/tests/sky)
  target_compile_definitions(bench_sky PRIVATE VELSORN_SAMPLES_DIR="${VELSORN_SAMPLES}")
  set_target_properties(bench_sky PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
