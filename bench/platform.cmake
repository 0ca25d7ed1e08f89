add_executable(bench_jpeg ${CMAKE_CURRENT_LIST_DIR}/bench_jpeg.cpp)
target_compile_definitions(bench_jpeg PRIVATE PELLAMY_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
target_link_libraries(bench_jpeg PRIVATE platform_core benchmark::benchmark benchmark::benchmark_main)
