# bench_points: shadow times of 100 points along the terraces' site boundary, direct against the
# outline form, at 30 s and at 3 s.
if(TARGET velsorn_app)
  add_executable(bench_points ${CMAKE_CURRENT_LIST_DIR}/bench_points.cpp)
  target_link_libraries(bench_points PRIVATE velsorn_app benchmark::benchmark)
  target_compile_definitions(bench_points PRIVATE VELSORN_SAMPLES_DIR="${VELSORN_SAMPLES}")
  set_target_properties(bench_points PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
