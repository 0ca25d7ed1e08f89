#pragma once
// What TSock, the address field, invitation links and the command line take for a host:
// an IPv4 address written as four decimal numbers, an IPv6 address in its usual text
// ("2001:db8::1"; in a link or with a port it is put in brackets, "[2001:db8::1]:7790"),
// or a host name to look up. Nothing else: the system's own address reader also takes
// older forms ("0x7f.1", "2130706433", "0177.0.0.1" are all 127.0.0.1), and so does its
// name lookup, so a text that merely looks odd could lead a player somewhere he never
// wrote.
//
// Standard C++ only, so the rules of the client's core use it as TSock does.

#include "platform/dotted_quad.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pellamy::net {

// TSock's reports of a host it could not find: no address for the name, or no answer
// from the system's lookup in time.
inline constexpr const char* kHostNotFound = "Host Lookup - Could Not Find Host Entry";
inline constexpr const char* kHostLookupTimedOut = "Host Lookup - Timed Out";

namespace address_detail {

inline bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

inline bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A label the system's address reader takes as a number: decimal or octal digits, or
// "0x" with hexadecimal digits (none at all included).
inline bool isNumberLabel(std::string_view label) {
    if (label.size() >= 2 && label[0] == '0' && (label[1] == 'x' || label[1] == 'X')) {
        for (char c : label.substr(2))
            if (!isHexDigit(c))
                return false;
        return true;
    }
    for (char c : label)
        if (!isDigit(c))
            return false;
    return !label.empty();
}

} // namespace address_detail

// "192.168.1.20": four numbers from 0 to 255 of one to three decimal digits, joined by
// dots; a leading zero is read as decimal, never as octal. The address in host order.
using platform::dottedQuad;

// A host name: labels of letters, digits, "-" and "_" (which some home networks use),
// each 1 to 63 characters and neither starting nor ending with "-", joined by dots, 253
// characters at most. It starts with a letter, or with digits followed by a letter
// ("3com.example"); and it is never a number in the older forms ("0x7f.1").
inline bool isHostName(std::string_view text) {
    using namespace address_detail;
    if (text.empty() || text.size() > 253)
        return false;
    std::size_t lead = 0;
    while (lead < text.size() && isDigit(text[lead]))
        ++lead;
    if (lead == text.size() || !isLetter(text[lead]))
        return false;
    bool allNumbers = true;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('.', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view label = text.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (char c : label)
            if (!isDigit(c) && !isLetter(c) && c != '-' && c != '_')
                return false;
        allNumbers = allNumbers && isNumberLabel(label);
        start = end + 1;
    }
    return !allNumbers;
}

// An IPv6 address written as RFC 4291 allows: eight groups of one to four hexadecimal
// digits, "::" once for a run of zero groups, the last two groups perhaps as a dotted
// IPv4 address. No brackets, no zone ("%eth0"). Its 16 bytes in network order.
std::optional<std::array<std::uint8_t, 16>> ipv6Address(std::string_view text);

// The address in its shortest usual form (RFC 5952: lower case, no leading zeros, the
// longest run of two or more zero groups as "::"); an IPv4-mapped address as
// "::ffff:192.0.2.7".
std::string ipv6Text(const std::array<std::uint8_t, 16>& bytes);

// A host as a link or an address with a port writes it: an IPv6 address in brackets,
// anything else as it is.
inline std::string bracketed(const std::string& host) {
    return host.find(':') == std::string::npos ? host : "[" + host + "]";
}

} // namespace pellamy::net
