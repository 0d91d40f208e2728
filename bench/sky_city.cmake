# bench_sky_city: the whole "velsorn sky" command with 100 points on generated city blocks of
# 1 000 and 5 000 buildings, wall time and peak memory; --write DIR leaves the drawings and the
# point lists for timing the program itself.
if(TARGET velsorn_app)
  add_executable(bench_sky_city ${CMAKE_CURRENT_LIST_DIR}/bench_sky_city.cpp)
  target_link_libraries(bench_sky_city PRIVATE velsorn_app benchmark::benchmark)
  set_target_properties(bench_sky_city PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
