# bench_drawing_tools: the line conversion of many thick curves and the outline tool, each the
# whole way through the embedded CAD's command line.
if(TARGET velsorn_app)
  add_executable(bench_drawing_tools ${CMAKE_CURRENT_LIST_DIR}/bench_drawing_tools.cpp)
  target_link_libraries(bench_drawing_tools PRIVATE velsorn_app velsorn_cad velsorn_dxf benchmark::benchmark)
  target_compile_definitions(bench_drawing_tools PRIVATE VELSORN_SAMPLES_DIR="${VELSORN_SAMPLES}")
  set_target_properties(bench_drawing_tools PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
