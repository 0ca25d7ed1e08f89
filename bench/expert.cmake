# The expert computer player: working out its values, and how it fares against the table
# player over a million rounds.
add_executable(bench_expert bench_expert.cpp)
target_link_libraries(bench_expert PRIVATE host_core benchmark::benchmark
                                           benchmark::benchmark_main)
