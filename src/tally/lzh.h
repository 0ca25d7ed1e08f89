#pragma once
// The LZH method: LZHUF, that is LZSS over a 4096-byte ring buffer (first 4036 bytes
// blank, writing from 4036, matches of 3 to 60 bytes) with an adaptive Huffman code for
// bytes and match lengths and a fixed prefix code for the upper 6 bits of a distance.
// Bits run most significant first; the last byte is padded with zeros.
//
// Hostile input: the decoder's tree and ring buffer are indexed only through masks and
// the tree's own links, so no bit stream makes it read or write out of bounds. Bits
// missing at the end read as zero, up to kLzhZeroTail bytes; a stream that needs more is
// cut short and the decoder throws LzhCutShort.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pellamy::tally {

inline constexpr std::size_t kLzhZeroTail = 8;

// No code of the adaptive tree is longer than 22 bits (its frequencies add up to less
// than 0x8000, and a deeper tree would need more), and a match costs less per byte than
// a literal, so a stream uses fewer than this many bytes for each byte it produces, plus
// the slack for its last bits. A reader need not hold more of a stream than that.
inline constexpr std::uint64_t kLzhMaxStreamPerByte = 4;
inline constexpr std::uint64_t kLzhStreamSlack = 1024;

class LzhCutShort : public std::runtime_error {
public:
    LzhCutShort() : std::runtime_error("LZH stream cut short") {}
};

// The largest input the encoder takes: it holds the input and an index of 4 bytes per
// input byte in memory.
inline constexpr std::size_t kLzhMaxInput = std::size_t{256} << 20;

// Encodes the whole input (at most kLzhMaxInput bytes); the result is the body that
// follows a container header.
std::string lzhEncode(std::string_view input);

// Decodes body until at least size bytes came out, handing them to sink in pieces. The
// last match may run past size; the return value is the number of bytes produced, so the
// caller can tell a stream that does not end where its header says.
std::uint64_t lzhDecode(std::string_view body, std::uint64_t size,
                        const std::function<void(const std::uint8_t*, std::size_t)>& sink);

} // namespace pellamy::tally
