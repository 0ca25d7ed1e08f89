# LZRW1/KH (and LZH) speed against LZ4 from the system on the same data.
find_library(PELLAMY_LZ4_LIBRARY NAMES lz4 REQUIRED)
find_path(PELLAMY_LZ4_INCLUDE lz4.h REQUIRED)

add_executable(bench_tally bench_tally.cpp)
target_include_directories(bench_tally PRIVATE ${PELLAMY_LZ4_INCLUDE})
target_link_libraries(bench_tally PRIVATE tally_core ${PELLAMY_LZ4_LIBRARY}
    benchmark::benchmark benchmark::benchmark_main)
