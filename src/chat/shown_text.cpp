#include "chat/shown_text.h"

#include "net/limits.h"
#include "net/message.h"

namespace pellamy::chat {

namespace {

// The length of the UTF-8 sequence at text[i] that must not be shown, or 0.
std::size_t unsafeAt(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) {
        return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u;
    };
    const unsigned b0 = byte(i);
    if (b0 < 0x20 || b0 == 0x7F)
        return 1;
    const unsigned b1 = byte(i + 1);
    // U+0080 to U+009F: C2 80 to C2 9F.
    if (b0 == 0xC2 && b1 >= 0x80 && b1 <= 0x9F)
        return 2;
    // U+061C: D8 9C.
    if (b0 == 0xD8 && b1 == 0x9C)
        return 2;
    const unsigned b2 = byte(i + 2);
    if (b0 == 0xE2 && b1 == 0x80) {
        // U+200E, U+200F; U+2028, U+2029; U+202A to U+202E.
        if (b2 == 0x8E || b2 == 0x8F || (b2 >= 0xA8 && b2 <= 0xAE))
            return 3;
    }
    // U+2066 to U+2069: E2 81 A6 to E2 81 A9.
    if (b0 == 0xE2 && b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9)
        return 3;
    return 0;
}

} // namespace

std::string shownText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t unsafe = unsafeAt(text, i)) {
            out += ' ';
            i += unsafe;
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::string shownName(std::string_view name) {
    return shownText(net::cutUtf8(name, net::limits::kNameBytes));
}

} // namespace pellamy::chat
