# bench_flat_drawing: the hourly command on a generated flat drawing of up to 330 882 lines and
# polylines, all selected as the building, and its 12:00 moment up to the first trace phase by phase.
if(TARGET velsorn_app)
  add_executable(bench_flat_drawing ${CMAKE_CURRENT_LIST_DIR}/bench_flat_drawing.cpp)
  target_link_libraries(bench_flat_drawing PRIVATE velsorn_app benchmark::benchmark)
  set_target_properties(bench_flat_drawing PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
