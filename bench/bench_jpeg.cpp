// Time to decode the board art through libjpeg, as the board panel does once at start.

#include "platform/jpeg_decode.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

static void BM_DecodeBoardBackground(benchmark::State& state) {
    // The file is read once, outside the timed loop, so only decoding is measured.
    std::ifstream in(PELLAMY_ASSETS_DIR "/images/board_background.jpg", std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    // A missing or unreadable file leaves the vector empty.
    if (bytes.empty()) {
        state.SkipWithError("board_background.jpg not found");
        return;
    }
    for (auto _ : state) {
        auto picture = pellamy::platform::decodeJpeg(bytes);
        // Passing the pixel data keeps the decode from being dropped as unused.
        benchmark::DoNotOptimize(picture.rgb.data());
    }
    // Throughput counts the compressed file's bytes, not the decoded pixels.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK(BM_DecodeBoardBackground)->Unit(benchmark::kMillisecond);
