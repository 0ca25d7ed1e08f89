#pragma once
// The one reader of an IPv4 address written as four decimal numbers ("192.168.1.20"), for
// every place the game takes one: what a player types or pastes and TSock opens (net), an
// IPv6 address ending in IPv4 form (net), and what a home router answers (the router
// rules). Nothing else is taken: the system's own reader also takes older forms ("0x7f.1",
// "2130706433", "0177.0.0.1" are all 127.0.0.1), which would lead somewhere nobody wrote.
//
// Standard C++ only, and only this header, so net's core uses it without linking platform.

#include <cstdint>
#include <optional>
#include <string_view>

namespace pellamy::platform {

// Four numbers from 0 to 255 of one to three decimal digits, joined by dots, with nothing
// before, between or after them (no spaces, no sign); a leading zero is read as decimal,
// never as octal ("010" is 10). The address in host order.
inline std::optional<std::uint32_t> dottedQuad(std::string_view text) {
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::uint32_t address = 0;
    std::size_t i = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (i >= text.size() || text[i] != '.')
                return std::nullopt;
            ++i;
        }
        const std::size_t start = i;
        unsigned value = 0;
        while (i < text.size() && isDigit(text[i]) && i - start < 3)
            value = value * 10 + static_cast<unsigned>(text[i++] - '0');
        if (i == start || value > 255 || (i < text.size() && isDigit(text[i])))
            return std::nullopt;
        address = (address << 8) | value;
    }
    if (i != text.size())
        return std::nullopt;
    return address;
}

} // namespace pellamy::platform
