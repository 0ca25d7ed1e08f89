// Property: whatever bytes a peer sends, the text the host passes on is well-formed UTF-8
// within its limit, holds no character that breaks a line or a paragraph or turns text
// round, and cleaning it again changes nothing; the log's quote of it holds no control
// character at all and quoting it again changes nothing. The first byte chooses the limit.

#include "fuzz_check.h"
#include "net/message.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace pellamy::net;

namespace {

// Checks the text against the well-formed byte sequences of UTF-8 (the Unicode
// standard's table of them) and the characters that must not pass.
void checkClean(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto b0 = static_cast<unsigned char>(text[at]);
        auto byte = [&](std::size_t k) {
            FUZZ_CHECK(at + k < text.size(), "the text ends with a whole UTF-8 character");
            return static_cast<unsigned char>(text[at + k]);
        };
        auto in = [](unsigned char b, unsigned lo, unsigned hi) { return b >= lo && b <= hi; };
        char32_t c = 0;
        std::size_t length = 1;
        if (b0 < 0x80) {
            c = b0;
        } else if (in(b0, 0xC2, 0xDF) && in(byte(1), 0x80, 0xBF)) {
            c = (b0 & 0x1Fu) << 6 | (byte(1) & 0x3Fu);
            length = 2;
        } else if (((b0 == 0xE0 && in(byte(1), 0xA0, 0xBF)) ||
                    ((in(b0, 0xE1, 0xEC) || in(b0, 0xEE, 0xEF)) && in(byte(1), 0x80, 0xBF)) ||
                    (b0 == 0xED && in(byte(1), 0x80, 0x9F))) &&
                   in(byte(2), 0x80, 0xBF)) {
            c = (b0 & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
            length = 3;
        } else if (((b0 == 0xF0 && in(byte(1), 0x90, 0xBF)) ||
                    (in(b0, 0xF1, 0xF3) && in(byte(1), 0x80, 0xBF)) ||
                    (b0 == 0xF4 && in(byte(1), 0x80, 0x8F))) &&
                   in(byte(2), 0x80, 0xBF) && in(byte(3), 0x80, 0xBF)) {
            c = (b0 & 0x07u) << 18 | (byte(1) & 0x3Fu) << 12 | (byte(2) & 0x3Fu) << 6 |
                (byte(3) & 0x3Fu);
            length = 4;
        } else {
            FUZZ_CHECK(false, "the text is well-formed UTF-8");
        }
        FUZZ_CHECK(!(c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
                     c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
                     (c >= 0x2066 && c <= 0x2069)),
                   "the text holds no control, line or paragraph separator or direction mark");
        at += length;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t limit = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::string clean = peerText(text, limit);
    FUZZ_CHECK(clean.size() <= limit, "a peer's text passed on stays within its limit");
    checkClean(clean);
    FUZZ_CHECK(peerText(clean, limit) == clean, "cleaning a peer's text again changes nothing");
    // Nothing is lost but what had to go: a text that is already clean passes whole.
    FUZZ_CHECK(!(text.size() <= limit && peerText(text, text.size()) == text) || clean == text,
               "a clean text within its limit passes whole");

    const std::string quoted = logQuote(text, limit);
    checkClean(quoted);
    FUZZ_CHECK(logQuote(quoted, quoted.size()) == quoted,
               "quoting a peer's text for the log again changes nothing");
    return 0;
}
