/*
 * Tests the tally container formats, LZRW1/KH ("WRZL") and LZH ("!HZL"). The tests check exact
 * written bytes, round trips around the block size, the error text for damaged, cut or mismatched
 * files, and the limits readContainer puts on what it reads and writes. unpackError turns a
 * refusal into its message, and blocks() splits an LZRW1/KH file into its length-prefixed blocks.
 * CountingSource shows how many bytes a reader took before refusing a file.
 */
#include "tally/container.h"
#include "tally/lzh.h"
#include "tally/lzrw1kh.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace pellamy::tally;
using pellamy::tally::test::bombFile;
using pellamy::tally::test::header;
using pellamy::tally::test::hex;
using pellamy::tally::test::lzhGoldenPlain;
using pellamy::tally::test::mixedText;
using pellamy::tally::test::noise;

namespace {

// The false selects file mode (the stream test below passes true), so refusals name the input path
// given here.
const Lzrw1Names kFile{false, "/home/ann/Quintelltally.tld", "/tmp/out.txt"};

// Only ELzrw1Exception is turned into text; any other exception escapes and fails the test.
std::string unpackError(const std::string& file) {
    try {
        unpack(file, kFile);
    } catch (const ELzrw1Exception& e) {
        return e.what();
    }
    return "accepted";
}

// The blocks of an LZRW1/KH file: each block's bytes, length prefix removed.
std::vector<std::string> blocks(const std::string& file) {
    // Blocks follow the fixed-size header, each behind a two-byte little-endian length: a prefix
    // of 0x05 0x01 means 261 bytes follow.
    std::vector<std::string> out;
    std::size_t at = kHeaderSize;
    while (at + 2 <= file.size()) {
        std::size_t length = static_cast<std::uint8_t>(file[at]) |
                             static_cast<std::size_t>(static_cast<std::uint8_t>(file[at + 1])) << 8;
        out.push_back(file.substr(at + 2, length));
        at += 2 + length;
    }
    // A block that claims more bytes than remain is cut short by substr and pushes `at` past the
    // end, and a single trailing byte leaves it short; both fail this check.
    EXPECT_EQ(at, file.size()) << "the last block runs past the end of the file";
    return out;
}

// Counts what a reader takes from the file.
class CountingSource : public ByteSource {
public:
    explicit CountingSource(std::string_view data) : data_(data) {}
    // The count comes from the wrapped source, so it reports only the bytes actually handed to the
    // reader.
    std::int64_t read(std::uint8_t* into, std::size_t size) override {
        const std::int64_t n = data_.read(into, size);
        consumed_ += static_cast<std::size_t>(n);
        return n;
    }
    std::size_t consumed() const { return consumed_; }

private:
    MemorySource data_;
    std::size_t consumed_ = 0;
};

} // namespace

// Each case is checked both ways: the writer must give exactly these bytes, and the reader must
// give the input back.
TEST(Lzrw1Container, WritesTheKnownBytesAndReadsThemBack) {
    struct Case {
        const char* name;
        std::string plain;
        std::string file;
    };
    const Case cases[] = {
        {"empty input", "", hex("57 52 5A 4C 00 00 00 00 01 00 80")},
        {"abc is stored", "abc", hex("57 52 5A 4C 03 00 00 00 04 00 80 61 62 63")},
        {"20 bytes 41, one run", std::string(20, 'A'),
         hex("57 52 5A 4C 14 00 00 00 07 00 40 80 00 00 00 04 41")},
        {"abcabcabc, literals and one copy", "abcabcabc",
         hex("57 52 5A 4C 09 00 00 00 08 00 40 10 00 61 62 63 00 33")},
        {"5000 bytes 5A, two runs", std::string(5000, 'Z'),
         hex("57 52 5A 4C 88 13 00 00 0B 00 40 C0 00 00 0F EF 5A 00 03 79 5A")},
        // Sixteen literals fill the first group; the second holds a literal and a copy
        // of 17 bytes from 17 back (control bits 01, shifted up to 0x4000).
        {"a second control word", "ABCDEFGHIJKLMNOPQABCDEFGHIJKLMNOPQ",
         hex("57 52 5A 4C 22 00 00 00 18 00 40 00 00"
             "41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50"
             "40 00 51 01 1E")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(packLzrw1(c.plain), c.file);
        EXPECT_EQ(unpack(c.file), c.plain);
    }
}

TEST(Lzrw1Container, ExactlyOneBlockOfDataEndsWithAnEmptyBlock) {
    // Input of exactly kBlockSize fills the first block. The writer then ends the file with an
    // empty stored block that holds only its marker byte.
    const std::string plain = mixedText(kBlockSize, 7);
    const std::string file = packLzrw1(plain);
    std::vector<std::string> parts = blocks(file);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1], "\x80");
    EXPECT_EQ(unpack(file), plain);
    // Reading stops after the empty block: what follows it is never looked at.
    EXPECT_EQ(unpack(file + "trailing bytes"), plain);
}

TEST(Lzrw1Container, IncompressibleBlocksAreStoredVerbatim) {
    // Noise does not compress, so each of the three blocks is its marker byte followed by the
    // plain bytes; the loop checks that the pieces join back into the input in order.
    const std::string plain = noise(2 * kBlockSize + 4464, 11);
    const std::string file = packLzrw1(plain);
    std::vector<std::string> parts = blocks(file);
    ASSERT_EQ(parts.size(), 3u);
    std::size_t at = 0;
    for (const std::string& block : parts) {
        ASSERT_EQ(block[0], '\x80');
        EXPECT_EQ(block.substr(1), plain.substr(at, block.size() - 1));
        at += block.size() - 1;
    }
    EXPECT_EQ(at, plain.size());
    EXPECT_EQ(unpack(file), plain);
}

TEST(Lzrw1Container, RoundTripsEverySizeAroundTheBlockBoundary) {
    // The sizes sit on both sides of the block boundary and include a few bytes too short for any
    // copy; each size is tried with two seeds.
    for (std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{17},
                             kBlockSize - 1, kBlockSize + 1, 3 * kBlockSize, std::size_t{200000}}) {
        for (std::uint32_t seed : {1u, 2u}) {
            SCOPED_TRACE("size " + std::to_string(size) + ", seed " + std::to_string(seed));
            const std::string plain = mixedText(size, seed);
            EXPECT_EQ(unpack(packLzrw1(plain)), plain);
        }
    }
}

TEST(Lzrw1Container, RefusesBadHeaderShortFileAndSizeMismatch) {
    // Byte 4 is the lowest byte of the stated size, which follows the four-byte label, so these
    // copies state one byte more and one byte less than the blocks hold.
    const std::string good = packLzrw1(mixedText(40000, 3));
    std::string longer = good;
    longer[4] = static_cast<char>(longer[4] + 1);
    std::string shorter = good;
    shorter[4] = static_cast<char>(shorter[4] - 1);
    std::string lzhLabel = hex("21 48 5A 4C 00 00 00 00");
    struct Case {
        const char* name;
        std::string file;
        std::string message;
    };
    const std::string readError =
        "Lzrw1 : Error reading from input file : /home/ann/Quintelltally.tld";
    const std::string mismatch =
        "Lzrw1 (decompression LZRW1/KH) : Original and compressed sizes do not match !";
    const Case cases[] = {
        {"plain text", "9\r\n2\r\n0\r\n",
         "/home/ann/Quintelltally.tld : Lzrw1 decompression : this file has no valid header !"},
        {"shorter than an identifier", "WR",
         "/home/ann/Quintelltally.tld : Lzrw1 decompression : this file has no valid header !"},
        {"cut inside the size", good.substr(0, 6), readError},
        {"cut inside a length", good.substr(0, 9), readError},
        {"cut inside a block", good.substr(0, good.size() / 2), readError},
        {"cut before the last block", good.substr(0, good.size() - blocks(good).back().size() - 2),
         readError},
        {"header one byte too long", longer, mismatch},
        {"header one byte too short", shorter, mismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unpackError(c.file), c.message);
    }
    // An LZH header that states zero bytes is read as empty without any body.
    EXPECT_EQ(unpack(lzhLabel), "");
}

TEST(Lzrw1Container, RefusesDamagedBlocksWithoutOverrunningBuffers) {
    // Builds a minimal LZRW1/KH file: the label, a four-byte little-endian size, and one block
    // behind its two-byte length.
    auto file = [](std::size_t size, const std::string& block) {
        std::string out = "WRZL";
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>(size >> (8 * i)));
        out.push_back(static_cast<char>(block.size() & 0xFF));
        out.push_back(static_cast<char>(block.size() >> 8));
        return out + block;
    };
    struct Case {
        const char* name;
        std::string file;
        const char* says;
    };
    const Case cases[] = {
        {"block longer than any writer makes", file(0, std::string(kMaxBlockLength + 1, 'x')),
         "longer than 32769"},
        {"copy from before the block", file(9, hex("40 40 00 61 00 50")), "before the start"},
        {"runs adding up to more than a block",
         file(40000, hex("40 FF 80 00 0F EF 5A 00 0F EF 5A"
                         "00 0F EF 5A 00 0F EF 5A 00 0F EF 5A"
                         "00 0F EF 5A 00 0F EF 5A 00 0F EF 5A"
                         "00 0F EF 5A")),
         "more than 32768"},
        {"run cut off by the block end", file(20, hex("40 80 00 00 00")), "cut short"},
        {"copy cut off by the block end", file(3, hex("40 80 00 00")), "cut short"},
        {"control word cut in half", file(3, hex("40 00")), "cut short"},
    };
    // Each message must start as a damage report naming the file and contain the phrase for its
    // case; the stated sizes are set so that only the block's own fault is reported.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string message = unpackError(c.file);
        EXPECT_NE(message.find("/home/ann/Quintelltally.tld : Lzrw1 decompression : this file is "
                               "damaged"),
                  std::string::npos)
            << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
}

TEST(Lzrw1Container, StreamModeMessagesNameTheStream) {
    // In stream mode the messages name the stream, and the paths are left empty because they are
    // not used.
    const Lzrw1Names stream{true, {}, {}};
    EXPECT_EQ(lzrw1_text::noValidHeader(stream),
              "Lzrw1 decompression : input stream contains no valid header !");
    EXPECT_EQ(lzrw1_text::readInput(stream), "Lzrw1 : Error reading from input stream !");
    // The second argument adds the format's name after the path.
    EXPECT_EQ(lzrw1_text::readInput(kFile, true),
              "Lzrw1 : Error reading from input file : /home/ann/Quintelltally.tld (LZRW1/KH)");
    EXPECT_EQ(lzrw1_text::writeOutput(stream), "Lzrw1 : Error writing to output stream !");
    EXPECT_EQ(lzrw1_text::openOutput(kFile),
              "Lzrw1 (de)compression : Failed to open output file : /tmp/out.txt");
}

TEST(Lzh, RoundTripsVariedData) {
    struct Case {
        const char* name;
        std::string plain;
    };
    std::string everyByte;
    for (int i = 0; i < 256; ++i)
        everyByte.push_back(static_cast<char>(i));
    // The cases cover nothing, a single symbol, long runs, all 256 byte values and data long
    // enough to wrap the ring many times.
    const Case cases[] = {
        {"empty", ""},
        {"one byte", "x"},
        {"abc", "abc"},
        {"blanks, matched against the blank start of the ring", std::string(300, ' ')},
        {"a long run", std::string(5000, 'Z')},
        {"every byte value", everyByte + everyByte},
        {"noise, enough symbols to rebuild the tree twice", noise(70000, 5)},
        {"mixed text wrapping the ring many times", mixedText(300000, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = packLzh(c.plain);
        EXPECT_EQ(file.substr(0, 4), "!HZL");
        EXPECT_EQ(unpack(file), c.plain);
    }
}

TEST(Lzh, FirstCodeComesFromTheInitialTree) {
    // Leaves sit at nodes 0..313 and node x hangs under 314 + x / 2, so "A" (node 65)
    // climbs 65, 346, 487, 557, 592, 610, 619, 623, 625 to the root: odd nodes are 1 bits,
    // sent root first as 111001101 and padded with zeros.
    EXPECT_EQ(packLzh("A"), hex("21 48 5A 4C 01 00 00 00 E6 80"));
    EXPECT_EQ(unpack(hex("21 48 5A 4C 01 00 00 00 E6 80")), "A");
}

TEST(Lzh, CompressesRepetitiveText) {
    const std::string plain = mixedText(100000, 8);
    // Repetitive text must pack to less than half its size: 100000 bytes to under 50000.
    EXPECT_LT(packLzh(plain).size(), plain.size() / 2);
}

TEST(Lzh, DecodesTheCheckedInFile) {
    // tally_lzh.tld was written once by packLzh(lzhGoldenPlain()) and checked in: files
    // written earlier must stay readable whatever the encoder's match search becomes.
    std::ifstream in(PELLAMY_GOLDEN_DIR "/tally_lzh.tld", std::ios::binary);
    // The directory comes from a build definition, so the test reads the checked-in file wherever
    // the build runs.
    ASSERT_TRUE(in) << "missing golden file";
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(file.substr(0, 4), "!HZL");
    EXPECT_EQ(unpack(file), lzhGoldenPlain());
}

TEST(Lzh, RefusesCutShortAndMismatchedFiles) {
    const std::string good = packLzh(mixedText(20000, 9));
    std::string larger = good;
    larger[6] = static_cast<char>(larger[6] + 1); // 64 KiB more than the stream holds
    // Half a stream runs out of input, and so does a whole stream under a header stating 64 KiB
    // more; both report a read error, not a size mismatch.
    EXPECT_EQ(unpackError(good.substr(0, good.size() / 2)),
              "Lzrw1 : Error reading from input file : /home/ann/Quintelltally.tld");
    EXPECT_EQ(unpackError(larger),
              "Lzrw1 : Error reading from input file : /home/ann/Quintelltally.tld");
    // A stream that runs past its announced size is refused, whatever the last item.
    std::string matchPastEnd = packLzh(std::string(100, 'a'));
    // Byte 4 is the lowest byte of the stated size, so the header says 50 bytes while the stream
    // decodes to 100.
    matchPastEnd[4] = 50;
    EXPECT_EQ(unpackError(matchPastEnd),
              "Lzrw1 (LZH decompression) : Original and compressed sizes do not match !");
}

// A tally file of a few bytes can state gigabytes; a reader given a largest size refuses
// such a header after reading it, before it decodes or writes anything.
TEST(Container, AReaderGivenALargestSizeRefusesALargerHeaderBeforeDecoding) {
    constexpr std::uint64_t kLargest = 100000;
    auto tooLarge = [](std::uint64_t size) {
        return "/home/ann/Quintelltally.tld : Lzrw1 decompression : this file would unpack to " +
               std::to_string(size) + " bytes, more than the 100000 allowed !";
    };
    struct Case {
        const char* name;
        std::string file;
        std::string refusal; // empty: read whole
    };
    const Case cases[] = {
        {"LZRW1/KH of the largest size", packLzrw1(mixedText(kLargest, 1)), ""},
        {"LZRW1/KH of one byte more", packLzrw1(mixedText(kLargest + 1, 1)),
         tooLarge(kLargest + 1)},
        {"LZH of the largest size", packLzh(mixedText(kLargest, 2)), ""},
        {"LZH of one byte more", packLzh(mixedText(kLargest + 1, 2)), tooLarge(kLargest + 1)},
        {"1 GiB of runs in 1.4 MB", bombFile(1u << 30, 32768), tooLarge(1u << 30)},
        {"4 GiB stated over nothing", header("WRZL", 0xFFFFFFFFu), tooLarge(0xFFFFFFFFu)},
        {"4 GiB of LZH stated over nothing", header("!HZL", 0xFFFFFFFFu), tooLarge(0xFFFFFFFFu)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counting what was read shows that a refused file was judged by its header alone.
        CountingSource in(c.file);
        MemorySink out;
        std::string outcome;
        try {
            // The {} leaves the option after the names at its default, and the last argument is
            // the largest size this reader accepts.
            const std::uint64_t produced = readContainer(in, out, kFile, {}, kLargest);
            EXPECT_EQ(produced, out.data().size());
        } catch (const ELzrw1Exception& e) {
            outcome = e.what();
        }
        EXPECT_EQ(outcome, c.refusal);
        // The limit itself is accepted, so a file of exactly kLargest bytes is read whole and
        // matches a plain unpack.
        if (c.refusal.empty()) {
            EXPECT_EQ(out.data(), unpack(c.file));
        } else {
            // A refusal must come after exactly the header and before anything is written.
            EXPECT_EQ(in.consumed(), kHeaderSize);
            EXPECT_TRUE(out.data().empty());
        }
    }
}

// Whatever the body holds, no more is written than the header states.
TEST(Container, NeverWritesMoreThanTheHeaderStates) {
    std::string lzhPastEnd = packLzh(std::string(100, 'a'));
    lzhPastEnd[4] = 50; // the stream's last match runs on to 100
    struct Case {
        const char* name;
        std::string file;
        std::size_t stated;
    };
    const Case cases[] = {
        {"LZRW1/KH: a full block under a header of 100", bombFile(100, 1), 100},
        {"LZRW1/KH: 1 GiB of runs under a header of 40000", bombFile(40000, 32768), 40000},
        {"LZH: a match past the stated end", lzhPastEnd, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySource in(c.file);
        MemorySink out;
        // With no largest size given, each file is still refused, and the output may not pass the
        // size its header states.
        EXPECT_THROW(readContainer(in, out, kFile), ELzrw1Exception);
        EXPECT_LE(out.data().size(), c.stated);
    }
}

// An LZH body is read whole before decoding; of a file that goes on and on, no more is
// held than a stream of the stated size could use.
TEST(Lzh, TheReaderHoldsNoMoreOfAFileThanItsStreamCanUse) {
    // Ten MiB of noise follow a stream that states 3 bytes; the reader must return those 3 bytes
    // while taking less than 64 KiB of the file.
    const std::string file = packLzh("abc") + noise(10 << 20, 3);
    CountingSource in(file);
    MemorySink out;
    EXPECT_EQ(readContainer(in, out, kFile), 3u);
    EXPECT_EQ(out.data(), "abc");
    EXPECT_LT(in.consumed(), 64u * 1024);
    // The most a writer needs per byte still fits: noise barely compresses.
    const std::string plain = noise(200000, 4);
    // The bound on what is read must still leave room for a stream of noise, which needs close to
    // one byte per byte of input.
    EXPECT_EQ(unpack(packLzh(plain) + noise(1 << 20, 5)), plain);
}

TEST(Advice, FollowsTheThreshold) {
    EXPECT_EQ(adviseSmallFile().text, "Lzrw1 recommends GOOD compression :  small file !!");
    // 19660 of 65536 is 29.998%, shown as 29% and below the threshold of 40, so FAST is advised.
    // 26215 of 65536 is 40.001%, shown as 40% and not below 40, so GOOD is advised.
    Advice fast = adviseFromSamples(65536, 19660, 40);
    EXPECT_TRUE(fast.fast);
    EXPECT_EQ(fast.text, "Lzrw1 recommends FAST compression : 29%.");
    Advice good = adviseFromSamples(65536, 26215, 40);
    EXPECT_FALSE(good.fast);
    EXPECT_EQ(good.text, "Lzrw1 recommends GOOD compression : 40%.");
}
