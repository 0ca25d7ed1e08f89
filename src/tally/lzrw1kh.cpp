/*
 * Implements TLZR's LZRW1/KH block codec. compressBlock writes a flag byte, then groups made of a
 * 16-bit control word and up to 16 items. An item is a literal byte, a 2-byte copy of 3 to 18
 * bytes from up to 4095 bytes back (found through a table holding the last position for each
 * 3-byte hash), or a 4-byte run of 16 to 4095 equal bytes. If the coded form outgrows the input,
 * the block is stored instead. decompressBlock reverses either form and checks each item against
 * the block's bounds.
 */
#include "tally/lzrw1kh.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace pellamy::tally {

namespace {

constexpr std::size_t kMaxRun = 4095;
constexpr std::size_t kMinRun = 16;
constexpr std::size_t kMinCopy = 3;
constexpr std::size_t kMaxCopy = 18;
constexpr std::size_t kMaxOffset = 4095;

std::uint32_t hashAt(const std::uint8_t* in, std::size_t n, std::size_t p) {
    // Positions past the end hash as zero; a match there is capped below 3 anyway.
    std::uint32_t b0 = in[p];
    std::uint32_t b1 = p + 1 < n ? in[p + 1] : 0;
    std::uint32_t b2 = p + 2 < n ? in[p + 2] : 0;
    return ((((((b0 << 4) ^ b1) << 4) ^ b2) * 40543u) >> 4) & 0x0FFFu;
}

} // namespace

// The table is allocated once per TLZR and refilled for each block, so matches never reach into an
// earlier block.
TLZR::TLZR() {
    try {
        hash_ = std::make_unique<std::array<std::uint16_t, 4096>>();
    } catch (const std::bad_alloc&) {
        throw ELzrw1KHCompressor("LZRW1KH : no memory for HASH table");
    }
}

std::size_t TLZR::compressBlock(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    auto& table = *hash_;
    table.fill(kEmpty);
    out[0] = kCompressedFlag;
    // control marks where the current group's control word goes. Bytes 1 and 2 are reserved for
    // the first word, so items start at 3.
    std::size_t control = 1;
    std::size_t o = 3;
    std::size_t p = 0;
    std::uint16_t acc = 0;
    int items = 0;

    // Coding stops once the output passes the input's length, since the stored form then wins.
    while (p < n && o <= n) {
        // A full group's word goes into its reserved slot, and two bytes are reserved for the next
        // group.
        if (items == 16) {
            out[control] = static_cast<std::uint8_t>(acc >> 8);
            out[control + 1] = static_cast<std::uint8_t>(acc);
            control = o;
            o += 2;
            items = 0;
        }
        std::size_t cap = std::min(kMaxRun, n - p);
        std::size_t run = 1;
        while (run < cap && in[p + run] == in[p])
            ++run;
        // Example: 100 equal bytes store 84 as 00 00 54 followed by the byte. The zero first byte,
        // plus a stored value below 4096, leave the decoder's offset field at zero, which marks a
        // run.
        if (run >= kMinRun) {
            std::size_t stored = run - kMinRun;
            out[o++] = 0;
            out[o++] = static_cast<std::uint8_t>(stored >> 8);
            out[o++] = static_cast<std::uint8_t>(stored & 0xFF);
            out[o++] = in[p];
            p += run;
            acc = static_cast<std::uint16_t>(acc << 1 | 1);
        } else {
            std::uint32_t h = hashAt(in, n, p);
            std::uint16_t candidate = table[h];
            table[h] = static_cast<std::uint16_t>(p);
            std::size_t match = 0;
            // Positions are recorded only as p advances, so a candidate lies earlier in this block
            // and the unsigned difference is its distance.
            if (candidate != kEmpty && p - candidate <= kMaxOffset) {
                std::size_t limit = std::min(kMaxCopy, n - p);
                while (match < limit && in[candidate + match] == in[p + match])
                    ++match;
            }
            if (match >= kMinCopy) {
                // Example: distance 10 and length 5 give 10*16+2 = 162, the bytes 00 A2, which
                // hold a 12-bit offset and a 4-bit length minus 3.
                std::size_t item = (p - candidate) * 16 + (match - kMinCopy);
                out[o++] = static_cast<std::uint8_t>(item >> 8);
                out[o++] = static_cast<std::uint8_t>(item & 0xFF);
                p += match;
                acc = static_cast<std::uint16_t>(acc << 1 | 1);
            } else {
                out[o++] = in[p++];
                acc = static_cast<std::uint16_t>(acc << 1);
            }
        }
        ++items;
    }
    // Moves the used bits of the last control word to the top, where the decoder starts reading.
    acc = static_cast<std::uint16_t>(acc << (16 - items));
    out[control] = static_cast<std::uint8_t>(acc >> 8);
    out[control + 1] = static_cast<std::uint8_t>(acc);

    // Empty input also lands here: o is 3 and n is 0, so the result is the flag byte alone.
    if (o > n) {
        out[0] = kStoredFlag;
        if (n > 0)
            std::memcpy(out + 1, in, n);
        return n + 1;
    }
    return o;
}

std::size_t TLZR::decompressBlock(const std::uint8_t* block, std::size_t length,
                                  std::uint8_t* out) {
    // A block of 0 or 1 bytes decodes to nothing; the 1-byte form is the empty block that ends a
    // body.
    if (length < 2)
        return 0;
    if (length > kMaxBlockLength)
        throw DamagedBlock("block longer than 32769 bytes");
    if (block[0] == kStoredFlag) {
        std::memcpy(out, block + 1, length - 1);
        return length - 1;
    }
    std::size_t x = 1;
    std::size_t o = 0;
    std::uint16_t control = 0;
    int bits = 0;
    while (x < length) {
        if (bits == 0) {
            if (length - x < 2)
                throw DamagedBlock("control word cut short");
            control = static_cast<std::uint16_t>(block[x] << 8 | block[x + 1]);
            x += 2;
            bits = 16;
            // A control word with no items after it ends the block.
            if (x == length)
                break;
        }
        bool coded = (control & 0x8000) != 0;
        control = static_cast<std::uint16_t>(control << 1);
        --bits;
        if (!coded) {
            if (o == kBlockSize)
                throw DamagedBlock("block decodes to more than 32768 bytes");
            out[o++] = block[x++];
            continue;
        }
        if (length - x < 2)
            throw DamagedBlock("copy item cut short");
        std::size_t offset = static_cast<std::size_t>(block[x]) << 4 | block[x + 1] >> 4;
        // A zero offset marks a run, since every copy's offset is at least 1.
        if (offset == 0) {
            if (length - x < 4)
                throw DamagedBlock("run item cut short");
            std::size_t run = (static_cast<std::size_t>(block[x + 1]) << 8 | block[x + 2]) + 16;
            if (run > kBlockSize - o)
                throw DamagedBlock("block decodes to more than 32768 bytes");
            std::memset(out + o, block[x + 3], run);
            o += run;
            x += 4;
            continue;
        }
        std::size_t count = (block[x + 1] & 0x0Fu) + kMinCopy;
        x += 2;
        // Copies reach back only into this block's own output.
        if (offset > o)
            throw DamagedBlock("copy item reaches before the start of its block");
        if (count > kBlockSize - o)
            throw DamagedBlock("block decodes to more than 32768 bytes");
        // With offset at least count, the source ends at or before o, so the ranges cannot
        // overlap.
        if (offset >= count) {
            std::memcpy(out + o, out + o - offset, count);
            o += count;
        } else {
            // Byte by byte: the source overlaps the bytes being produced.
            for (std::size_t i = 0; i < count; ++i, ++o)
                out[o] = out[o - offset];
        }
    }
    return o;
}

} // namespace pellamy::tally
