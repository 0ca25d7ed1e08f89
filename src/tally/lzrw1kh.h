#pragma once
// The LZRW1/KH block codec: one block of at most 32768 bytes in, one block out, no I/O.
//
// Block layout: a flag byte (0x80 = the rest is stored verbatim, anything else =
// compressed; the writer uses 0x40), then groups of a big-endian 16-bit control word and
// up to 16 items (literal byte, 2-byte copy with a 12-bit offset, or 4-byte run). The
// compressor's output is fixed byte for byte, because other programs read and write the
// same tally files.
//
// Hostile input: decompressBlock never reads past the block it is given nor writes past
// kBlockSize bytes of output; a block that would need either throws DamagedBlock.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace pellamy::tally {

inline constexpr std::size_t kBlockSize = 32768;
// The compressor finishes an item before it checks for overflow, so it may run this far
// past the input length before it falls back to a stored block.
inline constexpr std::size_t kBlockSlack = 16;
inline constexpr std::size_t kBlockBufferSize = kBlockSize + kBlockSlack;
// The longest block a writer produces: a stored block of kBlockSize bytes plus its flag.
inline constexpr std::size_t kMaxBlockLength = kBlockSize + 1;

inline constexpr std::uint8_t kStoredFlag = 0x80;
inline constexpr std::uint8_t kCompressedFlag = 0x40;

// Raised when the codec cannot get memory for its hash table.
class ELzrw1KHCompressor : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A block that no writer of the format produces; what() says what is wrong with it.
class DamagedBlock : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The codec object of the compression component; it owns the 4096-entry hash table so
// that compressing many blocks allocates nothing.
class TLZR {
public:
    TLZR();

    // Compresses in[0..n) (n <= kBlockSize) into out, which must hold kBlockBufferSize
    // bytes, and returns the block length (at most n + 1).
    std::size_t compressBlock(const std::uint8_t* in, std::size_t n, std::uint8_t* out);

    // Decodes a block of length bytes into out, which must hold kBlockSize bytes, and
    // returns the number of bytes produced. Blocks shorter than 2 bytes produce nothing.
    static std::size_t decompressBlock(const std::uint8_t* block, std::size_t length,
                                       std::uint8_t* out);

private:
    static constexpr std::uint16_t kEmpty = 0xFFFF;
    std::unique_ptr<std::array<std::uint16_t, 4096>> hash_;
};

} // namespace pellamy::tally
