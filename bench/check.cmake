# bench_check: the shadow regulation check of the terraces with a site (the test fixture), 10 s
# step on two threads: the whole check, and its exact margin search alone.
if(TARGET velsorn_regulation AND TARGET velsorn_app)
  add_executable(bench_check ${CMAKE_CURRENT_LIST_DIR}/bench_check.cpp)
  target_link_libraries(bench_check PRIVATE velsorn_app velsorn_regulation benchmark::benchmark)
  target_compile_definitions(bench_check PRIVATE VELSORN_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/regulation/fixtures")
  set_target_properties(bench_check PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
