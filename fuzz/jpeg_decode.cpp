// Property: any bytes either decode to a whole picture of the size its header states, or
// raise JpegError; libjpeg never exits, reads out of bounds or hands back a partial picture.

#include "platform/jpeg_decode.h"
#include "fuzz_check.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto picture = pellamy::platform::decodeJpeg({data, size});
        const std::size_t expected = std::size_t(picture.width) * std::size_t(picture.height) * 3;
        FUZZ_CHECK(picture.width > 0 && picture.height > 0 && picture.rgb.size() == expected,
                   "a decoded picture is whole: the size its header states, three bytes a pixel");
    } catch (const pellamy::platform::JpegError&) {
    }
    return 0;
}
