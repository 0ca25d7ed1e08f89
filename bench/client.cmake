add_executable(bench_table bench_table.cpp qt_bench_main.cpp)
target_link_libraries(bench_table PRIVATE client benchmark::benchmark)
