# bench_picture: painting model space into an image, against walking it for its extents only.
add_executable(bench_picture ${CMAKE_CURRENT_LIST_DIR}/bench_picture.cpp)
target_link_libraries(bench_picture PRIVATE velsorn_picture benchmark::benchmark)
set_target_properties(bench_picture PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
