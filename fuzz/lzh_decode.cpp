// Property: no bit stream makes the LZH decoder read or write outside its buffers; it
// either produces at least the size asked for or refuses a stream that is cut short, and
// the container reader never returns a size other than its header's.

#include "fuzz_check.h"
#include "tally/container.h"
#include "tally/lzh.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace pellamy::tally;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    // Two bytes of size keep each run short; the rest is the stream, copied to a buffer
    // of its exact size.
    const std::uint64_t want = static_cast<std::uint64_t>(data[0] | data[1] << 8);
    const std::vector<char> body(data + 2, data + size);
    std::uint64_t seen = 0;
    try {
        std::uint64_t produced = lzhDecode(std::string_view(body.data(), body.size()), want,
                                           [&](const std::uint8_t*, std::size_t n) { seen += n; });
        FUZZ_CHECK(produced == seen, "the LZH decoder hands on every byte it says it produced");
        FUZZ_CHECK(produced >= want && produced <= want + 59,
                   "the LZH decoder produces the size asked for and 59 bytes more at most");
    } catch (const LzhCutShort&) {
    }

    std::string file = "!HZL";
    file.push_back(static_cast<char>(data[0]));
    file.push_back(static_cast<char>(data[1]));
    file.append(2, '\0');
    file.append(body.data(), body.size());
    try {
        FUZZ_CHECK(unpack(file).size() == want,
                   "an unpacked LZH file has the size its header gives");
    } catch (const ELzrw1Exception&) {
    }
    return 0;
}
