// Property: compressing with LZH and reading the file back gives the input.

#include "tally/container.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace pellamy::tally;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view plain(reinterpret_cast<const char*>(data), size);
    if (unpack(packLzh(plain)) != plain)
        std::abort();
    return 0;
}
