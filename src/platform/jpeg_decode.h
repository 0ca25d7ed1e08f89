#pragma once
// Decoding of JPEG pictures (the board art) through libjpeg, without Qt.
//
// Hostile input is expected: any byte sequence either decodes to a whole picture or
// raises JpegError with libjpeg's own description. The decoder never exits the program,
// never returns a partly decoded picture (a truncated file is an error, not a grey tail),
// and refuses pictures larger than kMaxJpegPixels before allocating them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace pellamy::platform {

class JpegError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Width times height above this is refused; the board art is 702 by 502.
inline constexpr std::size_t kMaxJpegPixels = std::size_t{1} << 25;

struct DecodedJpeg {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // width * height * 3 bytes, rows from the top
};

DecodedJpeg decodeJpeg(std::span<const std::uint8_t> data);

} // namespace pellamy::platform
