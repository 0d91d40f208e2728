# bench_window: one diagram run clicked in the window on the offscreen platform, a whole command
# for farm-bench to pair with the same run of "velsorn equal-time" or "velsorn wall".
if(TARGET velsorn_gui)
  add_executable(bench_window ${CMAKE_CURRENT_LIST_DIR}/bench_window.cpp)
  target_link_libraries(bench_window PRIVATE velsorn_gui)
  target_compile_definitions(bench_window PRIVATE VELSORN_SAMPLES_DIR="${VELSORN_SAMPLES}")
  set_target_properties(bench_window PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
