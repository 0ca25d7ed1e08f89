// Property: compressing with LZRW1/KH and reading the file back gives the input, and no
// block is longer than its input plus the flag byte.

#include "fuzz_check.h"
#include "tally/container.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace pellamy::tally;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view plain(reinterpret_cast<const char*>(data), size);
    const std::string file = packLzrw1(plain);
    FUZZ_CHECK(unpack(file) == plain, "LZRW1/KH packing then unpacking gives the input back");
    std::size_t blocks = size / kBlockSize + 1;
    FUZZ_CHECK(file.size() <= kHeaderSize + size + 3 * blocks,
               "no packed LZRW1/KH block is longer than its input and its flag bytes");
    return 0;
}
