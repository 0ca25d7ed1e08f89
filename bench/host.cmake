# The host: a move's round trip through the real TServer on loopback.
add_executable(bench_host_roundtrip bench_host_roundtrip.cpp core_bench_main.cpp)
target_link_libraries(bench_host_roundtrip PRIVATE host benchmark::benchmark Qt6::Core)
target_include_directories(bench_host_roundtrip PRIVATE ${PROJECT_SOURCE_DIR}/tests)

# The same round trip while two other peers flood the table.
add_executable(bench_host_flood bench_host_flood.cpp core_bench_main.cpp)
target_link_libraries(bench_host_flood PRIVATE host benchmark::benchmark Qt6::Core)
target_include_directories(bench_host_flood PRIVATE ${PROJECT_SOURCE_DIR}/tests)
