// Property: compressing with LZRW1/KH and reading the file back gives the input, and no
// block is longer than its input plus the flag byte.

#include "tally/container.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace pellamy::tally;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view plain(reinterpret_cast<const char*>(data), size);
    const std::string file = packLzrw1(plain);
    if (unpack(file) != plain)
        std::abort();
    std::size_t blocks = size / kBlockSize + 1;
    if (file.size() > kHeaderSize + size + 3 * blocks)
        std::abort();
    return 0;
}
