// Property: no byte string makes the LZRW1/KH reader read or write outside its buffers;
// it either gives back exactly the size its header announces or refuses the file.
// The block decoder also gets the bytes as one block in a buffer of exactly their size,
// so the sanitizer sees any over-read.

#include "fuzz_check.h"
#include "tally/container.h"
#include "tally/lzrw1kh.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace pellamy::tally;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size <= kMaxBlockLength) {
        std::vector<std::uint8_t> block(data, data + size);
        auto out = std::make_unique<std::uint8_t[]>(kBlockSize);
        try {
            std::size_t n = TLZR::decompressBlock(block.data(), block.size(), out.get());
            FUZZ_CHECK(n <= kBlockSize, "an LZRW1/KH block decodes to one block at most");
        } catch (const DamagedBlock&) {
        }
    }
    if (size < 4)
        return 0;
    // The first four bytes are the size; the identifier is added so every input reaches
    // the blocks.
    std::string file = "WRZL";
    file.append(reinterpret_cast<const char*>(data), size);
    try {
        std::string plain = unpack(file);
        std::uint32_t announced = static_cast<std::uint32_t>(
            data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24);
        FUZZ_CHECK(plain.size() == announced,
                   "an unpacked LZRW1/KH file has the size its header announces");
    } catch (const ELzrw1Exception&) {
    }
    return 0;
}
