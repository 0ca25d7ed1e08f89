#include "discovery/table_record.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace pellamy::discovery {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// One character of UTF-8 from the front of text: the code point (U+FFFD for a broken
// sequence) and how many bytes it took (at least one, so a caller always moves on).
std::pair<char32_t, std::size_t> decodeOne(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
        least = 0x10000;
    } else {
        return {kReplacement, 1};
    }
    if (text.size() < length)
        return {kReplacement, 1};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return {kReplacement, 1};
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not characters.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {kReplacement, 1};
    return {code, length};
}

void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool hidesOrMovesText(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0x061C ||
           c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A decimal number of at most three digits within [low, high].
std::optional<int> smallNumber(std::string_view text, int low, int high) {
    if (text.empty() || text.size() > 3 || !std::all_of(text.begin(), text.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        }))
        return std::nullopt;
    int value = 0;
    for (char c : text)
        value = value * 10 + (c - '0');
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<bool> word(std::string_view text, std::string_view yes, std::string_view no) {
    const std::string w = lower(text);
    if (w == yes)
        return true;
    if (w == no)
        return false;
    return std::nullopt;
}

// A version text: printable ASCII without blanks, short.
std::string versionText(std::string_view text) {
    if (text.empty() || text.size() > kVersionBytes)
        return {};
    for (char c : text)
        if (c <= ' ' || c > '~')
            return {};
    return std::string(text);
}

} // namespace

std::vector<std::string> txtStrings(const TableStatus& status) {
    std::vector<std::string> out{"txtvers=1", "version=" + status.version,
                                 "seated=" + std::to_string(status.seated),
                                 "spectators=" + std::to_string(status.spectators),
                                 std::string("game=") + (status.gameOn ? "on" : "waiting")};
    if (status.marks >= kMarksMin && status.marks <= kMarksMax)
        out.push_back("marks=" + std::to_string(status.marks));
    out.push_back(std::string("full=") + (status.full ? "yes" : "no"));
    return out;
}

AnnouncedStatus readTxtStrings(const std::vector<std::string>& strings) {
    AnnouncedStatus status;
    std::vector<std::string> seen;
    const std::size_t count = std::min(strings.size(), kTxtStrings);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& entry = strings[i];
        if (entry.size() > kTxtStringBytes)
            continue;
        const std::size_t equals = entry.find('=');
        if (equals == std::string::npos || equals == 0)
            continue;
        const std::string key = lower(std::string_view(entry).substr(0, equals));
        // Only the first of a repeated key counts, spoiled or not.
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            continue;
        seen.push_back(key);
        const std::string_view value = std::string_view(entry).substr(equals + 1);
        if (key == "version")
            status.version = versionText(value);
        else if (key == "seated")
            status.seated = smallNumber(value, 0, kSeats);
        else if (key == "spectators")
            status.spectators = smallNumber(value, 0, kSpectatorPlaces);
        else if (key == "game")
            status.gameOn = word(value, "on", "waiting");
        else if (key == "marks")
            status.marks = smallNumber(value, kMarksMin, kMarksMax);
        else if (key == "full")
            status.full = word(value, "yes", "no");
    }
    if (status.seated == kSeats && status.spectators == kSpectatorPlaces)
        status.full = true;
    return status;
}

AnnouncedStatus announced(const TableStatus& status) {
    return readTxtStrings(txtStrings(status));
}

std::string instanceName(std::string_view player, std::string_view machine) {
    const std::size_t dot = machine.find('.');
    const std::string host = shownText(machine.substr(0, dot), kInstanceNameBytes);
    const std::string name = shownText(player, kInstanceNameBytes);
    const auto blank = [](const std::string& s) {
        return s.find_first_not_of(' ') == std::string::npos;
    };
    if (blank(name))
        return host;
    if (blank(host))
        return name;
    const std::string tail = " at " + host;
    // The machine's name stays whole where it can: the player's is cut first.
    if (tail.size() < kInstanceNameBytes / 2)
        return shownText(name, kInstanceNameBytes - tail.size()) + tail;
    return shownText(name + tail, kInstanceNameBytes);
}

std::string shownText(std::string_view raw, std::size_t maxBytes) {
    std::string out;
    out.reserve(std::min(raw.size(), maxBytes));
    std::size_t at = 0;
    while (at < raw.size()) {
        auto [code, length] = decodeOne(raw.substr(at));
        at += length;
        if (hidesOrMovesText(code))
            code = ' ';
        std::string one;
        appendUtf8(one, code);
        if (out.size() + one.size() > maxBytes)
            break;
        out += one;
    }
    return out;
}

} // namespace pellamy::discovery
