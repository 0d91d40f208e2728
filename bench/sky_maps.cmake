# bench_sky_maps: 50 sky maps of the terraces sample with their tables, the whole command to DXF and
# to DXF with a PDF picture.
if(TARGET velsorn_app AND TARGET velsorn_picture)
  add_executable(bench_sky_maps ${CMAKE_CURRENT_LIST_DIR}/bench_sky_maps.cpp)
  target_link_libraries(bench_sky_maps PRIVATE velsorn_app velsorn_picture benchmark::benchmark)
  target_compile_definitions(bench_sky_maps PRIVATE VELSORN_SAMPLES_DIR="${VELSORN_SAMPLES}")
  set_target_properties(bench_sky_maps PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
