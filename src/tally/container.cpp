/*
 * Writes and reads a packed container: four identifier bytes, the original size in four bytes (low
 * byte first), then a body. For LZRW1 the body is a run of blocks, each carrying a two-byte
 * length; for LZH it is one encoded stream. Reading checks the stated size against a limit before
 * allocating anything, and checks that exactly that many bytes came out. Every failure is thrown
 * as ELzrw1Exception, with its text built by the lzrw1_text functions. The in-memory helpers wrap
 * the same writers and reader around MemorySource and MemorySink.
 */
#include "tally/container.h"

#include "tally/lzh.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace pellamy::tally {

namespace lzrw1_text {

std::string noMemory() {
    return "Lzrw1 (de)compression : Failed to get memory for I/O buffers !";
}

// When names.stream is set, the wording speaks of a stream; otherwise the file name is appended.
std::string noSize(const Lzrw1Names& names) {
    if (names.stream)
        return "Lzrw1 compression : Failed to obtain the size of the input stream !";
    return "Lzrw1 compression : Failed to obtain the size of : " + names.input;
}

std::string tooLarge(const Lzrw1Names& names) {
    if (names.stream)
        return "Lzrw1 compression : the input stream is 4 GB or larger !";
    return "Lzrw1 compression : the file is 4 GB or larger : " + names.input;
}

std::string tooLargeForLzh(const Lzrw1Names& names) {
    if (names.stream)
        return "Lzrw1 compression : the input stream is too large for GOOD compression !";
    return "Lzrw1 compression : the file is too large for GOOD compression : " + names.input;
}

// For example, size 5000 with maxSize 4096 reads "… would unpack to 5000 bytes, more than the 4096
// allowed !".
std::string tooLargeToUnpack(const Lzrw1Names& names, std::uint64_t size, std::uint64_t maxSize) {
    const std::string what = " would unpack to " + std::to_string(size) + " bytes, more than the " +
                             std::to_string(maxSize) + " allowed !";
    if (names.stream)
        return "Lzrw1 decompression : the input stream" + what;
    return names.input + " : Lzrw1 decompression : this file" + what;
}

std::string openInput(const Lzrw1Names& names) {
    if (names.stream)
        return "Lzrw1 (de)compression : Failed to initialize input stream !";
    return "Lzrw1 (de)compression : Failed to open input file : " + names.input;
}

std::string openOutput(const Lzrw1Names& names) {
    if (names.stream)
        return "Lzrw1 (de)compression : Failed to initialize output stream !";
    return "Lzrw1 (de)compression : Failed to open output file : " + names.output;
}

// The "(LZRW1/KH)" tag appears only in the file wording, and only when the LZRW1 writer hits a
// short read.
std::string readInput(const Lzrw1Names& names, bool lzrw1Writer) {
    if (names.stream)
        return "Lzrw1 : Error reading from input stream !";
    return "Lzrw1 : Error reading from input file : " + names.input +
           (lzrw1Writer ? " (LZRW1/KH)" : "");
}

std::string writeOutput(const Lzrw1Names& names) {
    if (names.stream)
        return "Lzrw1 : Error writing to output stream !";
    return "Lzrw1 : Error writing to output file : " + names.output;
}

std::string noValidHeader(const Lzrw1Names& names) {
    if (names.stream)
        return "Lzrw1 decompression : input stream contains no valid header !";
    return names.input + " : Lzrw1 decompression : this file has no valid header !";
}

std::string sizeMismatchLzrw1() {
    return "Lzrw1 (decompression LZRW1/KH) : Original and compressed sizes do not match !";
}

std::string sizeMismatchLzh() {
    return "Lzrw1 (LZH decompression) : Original and compressed sizes do not match !";
}

std::string damaged(const Lzrw1Names& names, const std::string& what) {
    if (names.stream)
        return "Lzrw1 decompression : input stream is damaged (" + what + ") !";
    return names.input + " : Lzrw1 decompression : this file is damaged (" + what + ") !";
}

} // namespace lzrw1_text

namespace {

// Reads until size bytes arrived or the data ended; -1 when the medium failed.
std::int64_t readFull(ByteSource& input, std::uint8_t* into, std::size_t size) {
    // A source may hand over fewer bytes than asked, so reading repeats until the buffer is full.
    // A return below size means the data ended, and callers compare it with size.
    std::size_t got = 0;
    while (got < size) {
        std::int64_t n = input.read(into + got, size - got);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(got);
}

// A short read and a failed medium both end in the same readInput message.
void readExactly(ByteSource& input, std::uint8_t* into, std::size_t size, const Lzrw1Names& names) {
    if (readFull(input, into, size) != static_cast<std::int64_t>(size))
        throw ELzrw1Exception(lzrw1_text::readInput(names));
}

void writeAll(ByteSink& output, const std::uint8_t* from, std::size_t size,
              const Lzrw1Names& names) {
    // A zero-length piece never reaches the sink, so a sink is never asked to write nothing.
    if (size > 0 && !output.write(from, size))
        throw ELzrw1Exception(lzrw1_text::writeOutput(names));
}

// bad_alloc becomes ELzrw1Exception, so callers only ever see one exception type.
std::vector<std::uint8_t> buffer(std::size_t size) {
    try {
        return std::vector<std::uint8_t>(size);
    } catch (const std::bad_alloc&) {
        throw ELzrw1Exception(lzrw1_text::noMemory());
    }
}

void writeHeader(ByteSink& output, const char* identifier, std::uint64_t size,
                 const Lzrw1Names& names) {
    // The size field holds 32 bits: 4294967296 bytes or more is refused before anything is
    // written.
    if (size > 0xFFFFFFFFu)
        throw ELzrw1Exception(lzrw1_text::tooLarge(names));
    std::uint8_t header[kHeaderSize];
    std::memcpy(header, identifier, 4);
    // Low byte first; for example, 0x00012345 is stored as 45 23 01 00.
    for (int i = 0; i < 4; ++i)
        header[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    writeAll(output, header, kHeaderSize, names);
}

} // namespace

// The header goes out first, then blocks of at most kBlockSize input bytes, each preceded by its
// packed length. The loop stops after the first block shorter than kBlockSize. When size is a
// multiple of kBlockSize, a final empty block is written (2 × kBlockSize gives three blocks; 0
// gives one), and readContainer depends on it to stop. Returns the bytes written.
std::uint64_t writeLzrw1Container(ByteSource& input, std::uint64_t size, ByteSink& output,
                                  TLZR& codec, const Lzrw1Names& names,
                                  const AfterBlock& afterBlock) {
    std::vector<std::uint8_t> plain = buffer(kBlockBufferSize);
    std::vector<std::uint8_t> packed = buffer(kBlockBufferSize);
    writeHeader(output, kLzrw1Identifier, size, names);
    std::uint64_t written = kHeaderSize;
    std::uint64_t remaining = size;
    for (;;) {
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, remaining));
        std::int64_t got = readFull(input, plain.data(), want);
        // A file that shrinks while it is read would leave a header that lies.
        if (got != static_cast<std::int64_t>(want))
            throw ELzrw1Exception(lzrw1_text::readInput(names, true));
        remaining -= want;
        std::size_t length = codec.compressBlock(plain.data(), want, packed.data());
        // The packed length is stored in two bytes, low byte first.
        std::uint8_t prefix[2] = {static_cast<std::uint8_t>(length & 0xFF),
                                  static_cast<std::uint8_t>(length >> 8)};
        writeAll(output, prefix, 2, names);
        writeAll(output, packed.data(), length, names);
        written += 2 + length;
        if (afterBlock)
            afterBlock();
        if (want < kBlockSize)
            return written;
    }
}

std::uint64_t writeLzhContainer(ByteSource& input, std::uint64_t size, ByteSink& output,
                                const Lzrw1Names& names, const AfterBlock& afterBlock) {
    // The whole input is held in memory for one encoding pass, hence the cap. The header follows
    // the encoding, and afterBlock runs twice: once after reading and once after writing.
    if (size > kLzhMaxInput)
        throw ELzrw1Exception(lzrw1_text::tooLargeForLzh(names));
    std::string plain;
    try {
        plain.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        throw ELzrw1Exception(lzrw1_text::noMemory());
    }
    if (readFull(input, reinterpret_cast<std::uint8_t*>(plain.data()), plain.size()) !=
        static_cast<std::int64_t>(plain.size()))
        throw ELzrw1Exception(lzrw1_text::readInput(names));
    if (afterBlock)
        afterBlock();
    std::string body = lzhEncode(plain);
    writeHeader(output, kLzhIdentifier, size, names);
    writeAll(output, reinterpret_cast<const std::uint8_t*>(body.data()), body.size(), names);
    if (afterBlock)
        afterBlock();
    return kHeaderSize + body.size();
}

std::uint64_t readContainer(ByteSource& input, ByteSink& output, const Lzrw1Names& names,
                            const AfterBlock& afterBlock, std::uint64_t maxSize) {
    std::uint8_t header[kHeaderSize];
    // Failure (-1) is told apart from a file shorter than four bytes; the short file matches
    // neither identifier and counts as having no valid header.
    std::int64_t got = readFull(input, header, 4);
    if (got < 0)
        throw ELzrw1Exception(lzrw1_text::readInput(names));
    bool lzrw1 = got == 4 && std::memcmp(header, kLzrw1Identifier, 4) == 0;
    bool lzh = got == 4 && std::memcmp(header, kLzhIdentifier, 4) == 0;
    if (!lzrw1 && !lzh)
        throw ELzrw1Exception(lzrw1_text::noValidHeader(names));
    readExactly(input, header + 4, 4, names);
    std::uint64_t size = 0;
    for (int i = 0; i < 4; ++i)
        size |= static_cast<std::uint64_t>(header[4 + i]) << (8 * i);
    // A few bytes may state gigabytes: the size is judged before any of it is made.
    if (size > maxSize)
        throw ELzrw1Exception(lzrw1_text::tooLargeToUnpack(names, size, maxSize));

    if (lzh) {
        // Bounds how much body is read: no more than a stream for size bytes could need. Trailing
        // data or a huge input therefore cannot grow body without limit, and reading still stops
        // early at end of data.
        const std::uint64_t useful = size * kLzhMaxStreamPerByte + kLzhStreamSlack;
        std::string body;
        std::vector<std::uint8_t> chunk = buffer(kBlockSize);
        while (body.size() < useful) {
            const std::size_t want = static_cast<std::size_t>(
                std::min<std::uint64_t>(chunk.size(), useful - body.size()));
            std::int64_t n = input.read(chunk.data(), want);
            if (n < 0)
                throw ELzrw1Exception(lzrw1_text::readInput(names));
            if (n == 0)
                break;
            body.append(reinterpret_cast<const char*>(chunk.data()), static_cast<std::size_t>(n));
        }
        std::uint64_t written = 0;
        std::uint64_t produced = 0;
        try {
            // lzhDecode hands its output over in pieces. LzhCutShort, raised when the body ends
            // too early, is reported as a read error.
            produced = lzhDecode(body, size, [&](const std::uint8_t* from, std::size_t n) {
                // The last match of a damaged stream may run past the stated size.
                if (n > size - written)
                    throw ELzrw1Exception(lzrw1_text::sizeMismatchLzh());
                writeAll(output, from, n, names);
                written += n;
                if (afterBlock)
                    afterBlock();
            });
        } catch (const LzhCutShort&) {
            throw ELzrw1Exception(lzrw1_text::readInput(names));
        }
        // Short output is an error too, not just output that runs over.
        if (produced != size)
            throw ELzrw1Exception(lzrw1_text::sizeMismatchLzh());
        return produced;
    }

    std::vector<std::uint8_t> packed = buffer(kBlockBufferSize);
    std::vector<std::uint8_t> plain = buffer(kBlockBufferSize);
    std::uint64_t produced = 0;
    // index counts blocks from 1, for the damage messages only.
    for (std::uint64_t index = 1;; ++index) {
        std::uint8_t prefix[2];
        readExactly(input, prefix, 2, names);
        // Low byte first; for example, the bytes 0x10 0x02 give 528.
        std::size_t length = static_cast<std::size_t>(prefix[0] | prefix[1] << 8);
        // An oversized length is refused before any of its bytes are read into packed.
        if (length > kMaxBlockLength)
            throw ELzrw1Exception(lzrw1_text::damaged(names, "block " + std::to_string(index) +
                                                                 " is longer than 32769 bytes"));
        readExactly(input, packed.data(), length, names);
        std::size_t n = 0;
        try {
            n = TLZR::decompressBlock(packed.data(), length, plain.data());
        } catch (const DamagedBlock& e) {
            throw ELzrw1Exception(
                lzrw1_text::damaged(names, "block " + std::to_string(index) + ": " + e.what()));
        }
        // Stop before writing more than the header announced.
        if (produced + n > size)
            throw ELzrw1Exception(lzrw1_text::sizeMismatchLzrw1());
        writeAll(output, plain.data(), n, names);
        produced += n;
        if (afterBlock)
            afterBlock();
        // A block that unpacks to fewer than kBlockSize bytes is the last one, as the writer
        // arranges; a full block means more follow.
        if (n != kBlockSize)
            break;
    }
    if (produced != size)
        throw ELzrw1Exception(lzrw1_text::sizeMismatchLzrw1());
    return produced;
}

std::string packLzrw1(std::string_view plain) {
    MemorySource in(plain);
    MemorySink out;
    TLZR codec;
    // The names mark a stream with no file names, so any error uses the stream wording.
    writeLzrw1Container(in, plain.size(), out, codec, {true, {}, {}});
    return std::move(out.data());
}

std::string packLzh(std::string_view plain) {
    MemorySource in(plain);
    MemorySink out;
    writeLzhContainer(in, plain.size(), out, {true, {}, {}});
    return std::move(out.data());
}

std::string unpack(std::string_view file, const Lzrw1Names& names, std::uint64_t maxSize) {
    MemorySource in(file);
    MemorySink out;
    // No progress callback is passed; maxSize alone bounds how much output is built.
    readContainer(in, out, names, {}, maxSize);
    return std::move(out.data());
}

Advice adviseSmallFile() {
    // A small file is always steered to GOOD compression, with percent left at 0.
    return {false, 0, "Lzrw1 recommends GOOD compression :  small file !!"};
}

Advice adviseFromSamples(std::size_t sampleBytes, std::size_t compressedBytes, int threshold) {
    Advice advice;
    // Integer percentage: 600 compressed bytes from a 1000-byte sample gives 60; an empty sample
    // counts as 100.
    advice.percent = sampleBytes == 0 ? 100 : static_cast<int>(compressedBytes * 100 / sampleBytes);
    // FAST only when the ratio is strictly below threshold percent; a negative threshold acts as
    // 0, so it never picks FAST. With 600 of 1000 and threshold 70: 60000 < 70000 gives "Lzrw1
    // recommends FAST compression : 60%.".
    advice.fast =
        compressedBytes * 100 < sampleBytes * static_cast<std::size_t>(std::max(threshold, 0));
    advice.text = std::string("Lzrw1 recommends ") + (advice.fast ? "FAST" : "GOOD") +
                  " compression : " + std::to_string(advice.percent) + "%.";
    return advice;
}

std::int64_t MemorySource::read(std::uint8_t* into, std::size_t size) {
    // at_ never passes the end. Once there, every read returns 0, which readFull treats as end of
    // data.
    std::size_t n = std::min(size, data_.size() - at_);
    if (n > 0)
        std::memcpy(into, data_.data() + at_, n);
    at_ += n;
    return static_cast<std::int64_t>(n);
}

// Appending to a string cannot report failure, so writing to memory always succeeds.
bool MemorySink::write(const std::uint8_t* from, std::size_t size) {
    data_.append(reinterpret_cast<const char*>(from), size);
    return true;
}

} // namespace pellamy::tally
