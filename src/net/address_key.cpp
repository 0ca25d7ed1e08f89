/*
 * Parses IPv6 text into eight 16-bit groups, turns sixteen bytes back into short-form text, and
 * builds the key under which a host's limits are kept. split cuts text at separators, readGroups
 * reads the hex groups on either side of an optional "::", and readIpv6 places them at the two
 * ends of eight zeroed groups. Both ipv6Address and addressKey parse through readIpv6.
 */
#include "net/address_key.h"

#include "net/tsock_address.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

namespace pellamy::net {

namespace {

// Empty pieces are kept, so "1:2:" gives "1", "2" and "". Empty text gives no pieces at all, which
// lets an empty side of "::" add no groups.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    if (text.empty())
        return parts;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string_view::npos;
         at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// Groups of an IPv6 address written in a part of the text ("1:2:3" or "1:2:192.0.2.7"),
// appended to `groups`; false if the part is not written as IPv6 allows.
bool readGroups(std::string_view part, std::vector<std::uint16_t>& groups) {
    const std::vector<std::string_view> pieces = split(part, ':');
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        std::string_view piece = pieces[i];
        // Only the last piece may be a dotted IPv4 address, and it yields two groups, the high 16
        // bits first.
        if (i + 1 == pieces.size() && piece.find('.') != std::string_view::npos) {
            const std::optional<std::uint32_t> ipv4 = dottedQuad(piece);
            if (!ipv4)
                return false;
            groups.push_back(static_cast<std::uint16_t>(*ipv4 >> 16));
            groups.push_back(static_cast<std::uint16_t>(*ipv4 & 0xFFFF));
            continue;
        }
        unsigned value = 0;
        auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value, 16);
        // One to four hex digits of either case and nothing else; at most four digits keep the
        // value within 16 bits.
        if (piece.empty() || piece.size() > 4 || ec != std::errc() ||
            end != piece.data() + piece.size())
            return false;
        groups.push_back(static_cast<std::uint16_t>(value));
    }
    return true;
}

std::optional<std::array<std::uint16_t, 8>> readIpv6(std::string_view text) {
    std::vector<std::uint16_t> head;
    std::vector<std::uint16_t> tail;
    const std::size_t gap = text.find("::");
    if (gap == std::string_view::npos) {
        if (!readGroups(text, head) || head.size() != 8)
            return std::nullopt;
    } else {
        // A second "::" is refused, ":::" included since it is found one place on. The sides
        // together may hold at most seven groups, because "::" stands for at least one zero group.
        if (text.find("::", gap + 1) != std::string_view::npos ||
            !readGroups(text.substr(0, gap), head) || !readGroups(text.substr(gap + 2), tail) ||
            head.size() + tail.size() > 7)
            return std::nullopt;
    }
    // Head groups fill from the left and tail groups from the right, and the zeros between them
    // are what "::" stood for: "1::2" becomes 1,0,0,0,0,0,0,2.
    std::array<std::uint16_t, 8> address{};
    for (std::size_t i = 0; i < head.size(); ++i)
        address[i] = head[i];
    for (std::size_t i = 0; i < tail.size(); ++i)
        address[8 - tail.size() + i] = tail[i];
    return address;
}

} // namespace

std::optional<std::array<std::uint8_t, 16>> ipv6Address(std::string_view text) {
    // Only text with a colon is tried, so dotted IPv4 text never parses here.
    if (text.find(':') == std::string_view::npos || text.size() > 45)
        return std::nullopt;
    const auto groups = readIpv6(text);
    if (!groups)
        return std::nullopt;
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < 8; ++i) {
        bytes[2 * i] = static_cast<std::uint8_t>((*groups)[i] >> 8);
        bytes[2 * i + 1] = static_cast<std::uint8_t>((*groups)[i] & 0xFF);
    }
    return bytes;
}

std::string ipv6Text(const std::array<std::uint8_t, 16>& bytes) {
    std::array<unsigned, 8> g{};
    for (std::size_t i = 0; i < 8; ++i)
        g[i] = static_cast<unsigned>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    // Zero groups 0 to 4 with group 5 equal to 0xFFFF mark an IPv4-mapped address, which is
    // printed as its last four bytes in decimal.
    if (g[0] == 0 && g[1] == 0 && g[2] == 0 && g[3] == 0 && g[4] == 0 && g[5] == 0xFFFF)
        return "::ffff:" + std::to_string(bytes[12]) + '.' + std::to_string(bytes[13]) + '.' +
               std::to_string(bytes[14]) + '.' + std::to_string(bytes[15]);
    // The longest run of zero groups, the first of equal ones, if it has two or more.
    std::size_t bestStart = 8, bestLength = 0;
    for (std::size_t i = 0; i < 8;) {
        if (g[i] != 0) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < 8 && g[j] == 0)
            ++j;
        if (j - i > bestLength) {
            bestStart = i;
            bestLength = j - i;
        }
        i = j;
    }
    // A lone zero group is written as "0". bestStart 8 matches no index, so no run is folded.
    if (bestLength < 2)
        bestStart = 8;
    std::string text;
    for (std::size_t i = 0; i < 8; ++i) {
        // The loop's own increment steps past the run's last group. The next group adds no colon
        // because the text already ends with one, so 2001:db8:0:0:0:0:0:1 gives "2001:db8::1".
        if (i == bestStart) {
            text += "::";
            i += bestLength - 1;
            continue;
        }
        if (!text.empty() && text.back() != ':')
            text += ':';
        char digits[4];
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, g[i], 16);
        text.append(digits, end);
    }
    return text;
}

std::string addressKey(std::string_view host) {
    std::string_view text = host;
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
        text = text.substr(1, text.size() - 2);
    // Brackets and zone are stripped only for parsing; text that does not parse is returned as
    // given, brackets included.
    text = text.substr(0, text.find('%')); // a link-local address's zone
    if (text.find(':') == std::string_view::npos)
        return std::string(host);
    const auto address = readIpv6(text);
    if (!address)
        return std::string(host);
    const auto& g = *address;
    if (g[0] == 0 && g[1] == 0 && g[2] == 0 && g[3] == 0 && g[4] == 0 && g[5] == 0xFFFF)
        return std::to_string(g[6] >> 8) + '.' + std::to_string(g[6] & 0xFF) + '.' +
               std::to_string(g[7] >> 8) + '.' + std::to_string(g[7] & 0xFF);
    std::string key;
    // Each of the four groups is written in lower-case hex and followed by a colon, so the ":/64"
    // added after them completes "::/64".
    for (std::size_t i = 0; i < 4; ++i) {
        char digits[4];
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, g[i], 16);
        key.append(digits, end);
        key += ':';
    }
    return key + ":/64";
}

} // namespace pellamy::net
