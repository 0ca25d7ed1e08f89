#pragma once
// The compressed-file container: a 4-byte method identifier ("WRZL" for LZRW1/KH, "!HZL"
// for LZH), the uncompressed size as 4 bytes little-endian, then the body. An LZRW1/KH
// body is a run of blocks, each a 2-byte little-endian length and the block; every block
// but the last encodes exactly 32768 bytes, so a body whose data is a multiple of 32768
// ends with an empty block (length 1, byte 0x80).
//
// The functions here move bytes between a ByteSource and a ByteSink and do no I/O of
// their own; the component Tlzrw1 supplies files or streams. Every failure is an
// ELzrw1Exception whose text names the file (or the stream) as the user will read it.
// Damaged input is refused, never trusted: no buffer is over-read or over-written, no
// more bytes are written than the header announces, and a reader given a largest size
// refuses a header that announces more before it decodes anything.

#include "tally/lzrw1kh.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pellamy::tally {

inline constexpr char kLzrw1Identifier[] = "WRZL";
inline constexpr char kLzhIdentifier[] = "!HZL";
inline constexpr std::size_t kHeaderSize = 8;

class ELzrw1Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to size bytes; fewer only at the end of the data. Returns -1 when the
    // medium fails.
    virtual std::int64_t read(std::uint8_t* into, std::size_t size) = 0;
};

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Returns false unless every byte was stored.
    virtual bool write(const std::uint8_t* from, std::size_t size) = 0;
};

// How failures name what was read and written: files by name, or "stream" wordings.
struct Lzrw1Names {
    bool stream = false;
    std::string input;
    std::string output;
};

// The component's failure texts.
namespace lzrw1_text {
std::string noMemory();
std::string noSize(const Lzrw1Names& names);
std::string tooLarge(const Lzrw1Names& names);
std::string tooLargeForLzh(const Lzrw1Names& names);
std::string tooLargeToUnpack(const Lzrw1Names& names, std::uint64_t size, std::uint64_t maxSize);
std::string openInput(const Lzrw1Names& names);
std::string openOutput(const Lzrw1Names& names);
std::string readInput(const Lzrw1Names& names, bool lzrw1Writer = false);
std::string writeOutput(const Lzrw1Names& names);
std::string noValidHeader(const Lzrw1Names& names);
std::string sizeMismatchLzrw1();
std::string sizeMismatchLzh();
std::string damaged(const Lzrw1Names& names, const std::string& what);
} // namespace lzrw1_text

using AfterBlock = std::function<void()>;

// Writes the LZRW1/KH container for the size bytes of input and returns the number of
// bytes written, header included. Input that ends before size bytes is a read failure.
std::uint64_t writeLzrw1Container(ByteSource& input, std::uint64_t size, ByteSink& output,
                                  TLZR& codec, const Lzrw1Names& names,
                                  const AfterBlock& afterBlock = {});

// Writes the LZH container; the encoder needs the whole input at once.
std::uint64_t writeLzhContainer(ByteSource& input, std::uint64_t size, ByteSink& output,
                                const Lzrw1Names& names, const AfterBlock& afterBlock = {});

// The largest size a container header can state.
inline constexpr std::uint64_t kAnySize = 0xFFFFFFFFu;

// Reads either container and writes the plain bytes; returns how many were produced.
// A header that states more than maxSize bytes is refused before anything is decoded.
// LZRW1/KH files are read a block at a time; of an LZH file no more is read than a
// stream producing the stated size can use.
std::uint64_t readContainer(ByteSource& input, ByteSink& output, const Lzrw1Names& names,
                            const AfterBlock& afterBlock = {}, std::uint64_t maxSize = kAnySize);

// In-memory forms, for callers that hold the whole file.
std::string packLzrw1(std::string_view plain);
std::string packLzh(std::string_view plain);
std::string unpack(std::string_view file, const Lzrw1Names& names = {true, {}, {}},
                   std::uint64_t maxSize = kAnySize);

// The advice for Auto mode from the two sample blocks' compressed lengths.
struct Advice {
    bool fast = false;
    int percent = 0;
    std::string text;
};
Advice adviseSmallFile();
Advice adviseFromSamples(std::size_t sampleBytes, std::size_t compressedBytes, int threshold);

// Sources and sinks over memory.
class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string_view data) : data_(data) {}
    std::int64_t read(std::uint8_t* into, std::size_t size) override;

private:
    std::string_view data_;
    std::size_t at_ = 0;
};

class MemorySink : public ByteSink {
public:
    bool write(const std::uint8_t* from, std::size_t size) override;
    std::string& data() { return data_; }

private:
    std::string data_;
};

} // namespace pellamy::tally
