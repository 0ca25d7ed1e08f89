/*
 * Converts colour values to and from their written form. colourToText tries the standard names
 * first, then the system names by index, then "$" hex. textToColour matches the same names in any
 * case, in the same order, and otherwise reads "$" hex or a signed decimal. Because names come
 * first, a value with a name is never written in hex; for example, 0x0000FF writes as "clRed".
 */
#include "chat/colour_text.h"

#include <array>
#include <cstdio>
#include <utility>

namespace pellamy::chat {

namespace {

struct NamedColour {
    const char* name;
    Colour value;
};

// Values are in 0x00BBGGRR order, so clRed is 0x0000FF and clBlue is 0xFF0000. The first match
// wins in both directions.
constexpr std::array<NamedColour, 17> kStandard{{
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clNone", kNone},
}};

// A name's position in this table is its index, standing for kSystemBase plus that index.
constexpr std::array<const char*, kSystemColourCount> kSystem{
    "clScrollBar",    "clBackground",  "clActiveCaption", "clInactiveCaption",
    "clMenu",         "clWindow",      "clWindowFrame",   "clMenuText",
    "clWindowText",   "clCaptionText", "clActiveBorder",  "clInactiveBorder",
    "clAppWorkSpace", "clHighlight",   "clHighlightText", "clBtnFace",
    "clBtnShadow",    "clGrayText",    "clBtnText",       "clInactiveCaptionText",
    "clBtnHighlight", "cl3DDkShadow",  "cl3DLight",       "clInfoText",
    "clInfoBk"};

// Only ASCII letters are folded, so any other bytes must match exactly.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y)
            return false;
    }
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// At most eight digits keeps the value within 32 bits. "FF" gives 0xFF, while an empty string or
// nine digits gives nullopt.
std::optional<Colour> parseHex(std::string_view digits) {
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    Colour value = 0;
    for (char c : digits) {
        int d = hexDigit(c);
        if (d < 0)
            return std::nullopt;
        value = (value << 4) | static_cast<Colour>(d);
    }
    return value;
}

std::optional<Colour> parseDecimal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Ten digits at most keeps the 64-bit sum from overflowing before the 32-bit range check. "-1"
    // gives 0xFFFFFFFF, while "4294967295" is above INT32_MAX and gives nullopt.
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (negative)
        value = -value;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    // Negative values are the same 32 bits read as a signed number.
    return static_cast<Colour>(static_cast<std::int32_t>(value));
}

} // namespace

std::string colourToText(Colour value) {
    for (const auto& c : kStandard)
        if (c.value == value)
            return c.name;
    if (isSystemColour(value))
        return kSystem[static_cast<std::size_t>(systemIndex(value))];
    // Ten chars fit "$", eight hex digits and the terminator.
    char buffer[10];
    std::snprintf(buffer, sizeof buffer, "$%08X", static_cast<unsigned>(value));
    return buffer;
}

std::optional<Colour> textToColour(std::string_view text) {
    for (const auto& c : kStandard)
        if (equalsIgnoringCase(text, c.name))
            return c.value;
    for (std::size_t i = 0; i < kSystem.size(); ++i)
        if (equalsIgnoringCase(text, kSystem[i]))
            return kSystemBase + static_cast<Colour>(i);
    // A "$" with bad digits gives nullopt without falling back to decimal.
    if (!text.empty() && text.front() == '$')
        return parseHex(text.substr(1));
    return parseDecimal(text);
}

} // namespace pellamy::chat
