// Property: compressing with LZH and reading the file back gives the input.

#include "fuzz_check.h"
#include "tally/container.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace pellamy::tally;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view plain(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(unpack(packLzh(plain)) == plain, "LZH packing then unpacking gives the input back");
    return 0;
}
