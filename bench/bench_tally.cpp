// Compression and decompression speed of LZRW1/KH on a few MB of mixed text, with LZ4
// (the system's liblz4, default level) on the same data in the same 32768-byte blocks as
// the reference, and LZH over the whole data. The "ratio" counter is compressed size
// divided by plain size.

#include "tally/container.h"
#include "tally/lzh.h"
#include "tally/lzrw1kh.h"

#include <benchmark/benchmark.h>
#include <lz4.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace pellamy::tally;

namespace {

// 4 << 20 is 4,194,304 bytes, so every benchmark handles a few MB of plain data.
constexpr std::size_t kDataSize = 4 << 20;

// Chat lines, tally tables, scores and a sprinkle of binary noise, like the files and
// messages this program handles.
const std::string& mixedData() {
    // Built once, on the first call, and shared by every benchmark, so all codecs compress exactly
    // the same bytes.
    static const std::string data = [] {
        static const char* const words[] = {
            "the",   "dice",  "roll",   "shut",  "box",   "tiles",  "nine",  "Vodu",
            "wins",  "round", "again",  "Ann",   "well",  "played", "lucky", "score",
            "marks", "host",  "join",   "watch", "seven", "eight",  "tally", "game",
            "turn",  "open",  "closed", "good",  "bad",   "luck",   "next",  "time"};
        // A fixed seed gives the same data on every run, so sizes and ratios compare across runs
        // and machines.
        std::mt19937 random(42);
        std::string out;
        while (out.size() < kDataSize) {
            // Of the ten values, 0 to 5 give a chat line (60%), 6 and 7 a tally table (20%), 8 a
            // score command (10%) and 9 a run of 24 random bytes (10%).
            unsigned kind = random() % 10;
            if (kind < 6) {
                out += words[random() % 32];
                out += ": ";
                // Each chat line has 4 to 15 words after the speaker's name.
                for (unsigned i = 0, n = 4 + random() % 12; i < n; ++i) {
                    out += words[random() % 32];
                    out += ' ';
                }
                out += "\r\n";
            } else if (kind < 8) {
                // A table header of "9", then a count of 2 to 6, followed by twenty numbers below
                // 200.
                out += "9\r\n" + std::to_string(2 + random() % 5) + "\r\n";
                for (int i = 0; i < 20; ++i)
                    out += std::to_string(random() % 200) + "\r\n";
            } else if (kind < 9) {
                out += "CMD_scores+" + std::to_string(random() % 7) + "+0+" +
                       std::to_string(random() % 45) + "+\xFF";
            } else {
                for (int i = 0; i < 24; ++i)
                    out.push_back(static_cast<char>(random() & 0xFF));
            }
        }
        // The last piece added can run past kDataSize; trimming makes the data exactly kDataSize
        // bytes, the plain size every ratio divides by.
        out.resize(kDataSize);
        return out;
    }();
    return data;
}

const std::uint8_t* bytes(const std::string& s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

// One packed vector per input block, in input order, with total as the sum of their lengths, which
// is the ratio's numerator.
struct Blocks {
    std::vector<std::vector<std::uint8_t>> packed;
    std::size_t total = 0;
};

// Compresses before any timing, so the decompression benchmark measures only decompression; the
// shared buffer is reused and each block's bytes are copied out.
Blocks lzrw1Blocks() {
    const std::string& data = mixedData();
    TLZR codec;
    Blocks b;
    std::vector<std::uint8_t> out(kBlockBufferSize);
    for (std::size_t at = 0; at < data.size(); at += kBlockSize) {
        // A short last block is possible when the data is not a whole number of blocks; min keeps
        // the read inside the data.
        std::size_t n = std::min(kBlockSize, data.size() - at);
        std::size_t length = codec.compressBlock(bytes(data) + at, n, out.data());
        b.packed.emplace_back(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(length));
        b.total += length;
    }
    return b;
}

Blocks lz4Blocks() {
    const std::string& data = mixedData();
    Blocks b;
    // LZ4_compressBound gives the worst-case size of one compressed block, so the output cannot
    // run out of room; a result of zero or less means failure.
    std::vector<char> out(static_cast<std::size_t>(LZ4_compressBound(kBlockSize)));
    for (std::size_t at = 0; at < data.size(); at += kBlockSize) {
        int n = static_cast<int>(std::min(kBlockSize, data.size() - at));
        int length =
            LZ4_compress_default(data.data() + at, out.data(), n, static_cast<int>(out.size()));
        if (length <= 0)
            throw std::runtime_error("LZ4 compression failed");
        b.packed.emplace_back(out.begin(), out.begin() + length);
        b.total += static_cast<std::size_t>(length);
    }
    return b;
}

// Bytes processed counts plain bytes for compression and decompression alike, so both throughputs
// compare; a packed total of 1,048,576 against 4,194,304 gives a ratio of 0.25.
void finish(benchmark::State& state, std::size_t packed) {
    const double plain = static_cast<double>(mixedData().size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(mixedData().size()));
    state.counters["ratio"] = static_cast<double>(packed) / plain;
}

void BM_Lzrw1Compress(benchmark::State& state) {
    const std::string& data = mixedData();
    TLZR codec;
    std::vector<std::uint8_t> out(kBlockBufferSize);
    std::size_t total = 0;
    for (auto _ : state) {
        // Reset on each pass so that after the loop total holds one pass's compressed size, not a
        // sum over all iterations.
        total = 0;
        for (std::size_t at = 0; at < data.size(); at += kBlockSize)
            total += codec.compressBlock(bytes(data) + at, std::min(kBlockSize, data.size() - at),
                                         out.data());
        // Keeps the compressor's writes into the buffer from being optimised away.
        benchmark::DoNotOptimize(out.data());
    }
    finish(state, total);
}

void BM_Lzrw1Decompress(benchmark::State& state) {
    const Blocks blocks = lzrw1Blocks();
    // Each block unpacks to at most kBlockSize bytes, so one buffer of that size serves every
    // block.
    std::vector<std::uint8_t> out(kBlockSize);
    for (auto _ : state) {
        for (const auto& block : blocks.packed)
            benchmark::DoNotOptimize(TLZR::decompressBlock(block.data(), block.size(), out.data()));
        // Makes the writes into out count as done before the next pass.
        benchmark::ClobberMemory();
    }
    finish(state, blocks.total);
}

void BM_Lz4Compress(benchmark::State& state) {
    const std::string& data = mixedData();
    std::vector<char> out(static_cast<std::size_t>(LZ4_compressBound(kBlockSize)));
    std::size_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (std::size_t at = 0; at < data.size(); at += kBlockSize)
            total += static_cast<std::size_t>(
                LZ4_compress_default(data.data() + at, out.data(),
                                     static_cast<int>(std::min(kBlockSize, data.size() - at)),
                                     static_cast<int>(out.size())));
        benchmark::DoNotOptimize(out.data());
    }
    finish(state, total);
}

void BM_Lz4Decompress(benchmark::State& state) {
    const Blocks blocks = lz4Blocks();
    // The buffer size is given to LZ4_decompress_safe as its output limit.
    std::vector<char> out(kBlockSize);
    for (auto _ : state) {
        for (const auto& block : blocks.packed)
            benchmark::DoNotOptimize(
                LZ4_decompress_safe(reinterpret_cast<const char*>(block.data()), out.data(),
                                    static_cast<int>(block.size()), static_cast<int>(out.size())));
        benchmark::ClobberMemory();
    }
    finish(state, blocks.total);
}

// LZH encodes the whole data in one piece, not in blocks, so total is the size of one encoded
// body.
void BM_LzhCompress(benchmark::State& state) {
    std::size_t total = 0;
    for (auto _ : state) {
        std::string body = lzhEncode(mixedData());
        total = body.size();
        benchmark::DoNotOptimize(body.data());
    }
    finish(state, total);
}

void BM_LzhDecompress(benchmark::State& state) {
    // Encoded once before timing; the decoder gets the plain size and hands over decoded chunks,
    // whose lengths are only summed so nothing is stored.
    const std::string body = lzhEncode(mixedData());
    for (auto _ : state) {
        std::uint64_t seen = 0;
        lzhDecode(body, mixedData().size(), [&](const std::uint8_t*, std::size_t n) { seen += n; });
        benchmark::DoNotOptimize(seen);
    }
    finish(state, body.size());
}

} // namespace

BENCHMARK(BM_Lzrw1Compress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lzrw1Decompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lz4Compress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lz4Decompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzhCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzhDecompress)->Unit(benchmark::kMillisecond);
