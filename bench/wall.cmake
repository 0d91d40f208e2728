# bench_wall: the wall equal-time diagram of the terraces sample on a 30 m wall 15 m north of its
# north face at 10 s: the counting pass in its plain and fast forms, and the whole command.
if(TARGET velsorn_app)
  add_executable(bench_wall ${CMAKE_CURRENT_LIST_DIR}/bench_wall.cpp)
  target_link_libraries(bench_wall PRIVATE velsorn_app benchmark::benchmark)
  target_compile_definitions(bench_wall PRIVATE VELSORN_SAMPLES_DIR="${VELSORN_SAMPLES}")
  set_target_properties(bench_wall PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
