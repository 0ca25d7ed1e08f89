add_executable(bench_chat bench_chat.cpp qt_bench_main.cpp)
target_link_libraries(bench_chat PRIVATE chat benchmark::benchmark)
