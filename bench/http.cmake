# A 100 MiB download from the loopback test server through the HTTP client.
add_executable(bench_http_download ${CMAKE_CURRENT_LIST_DIR}/bench_http_download.cpp
               ${CMAKE_CURRENT_LIST_DIR}/qt_bench_main.cpp)
target_link_libraries(bench_http_download PRIVATE platform http_test_server benchmark::benchmark)
