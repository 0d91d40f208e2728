# bench_hourly: the whole "velsorn hourly" command on the terraces sample, and the shadow pipeline
# of its seventeen moments phase by phase.
if(TARGET velsorn_app)
  add_executable(bench_hourly ${CMAKE_CURRENT_LIST_DIR}/bench_hourly.cpp)
  target_link_libraries(bench_hourly PRIVATE velsorn_app benchmark::benchmark)
  target_compile_definitions(bench_hourly PRIVATE VELSORN_SAMPLES_DIR="${VELSORN_SAMPLES}")
  set_target_properties(bench_hourly PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
