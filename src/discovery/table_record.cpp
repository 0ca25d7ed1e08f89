/*
 * Turns a TableStatus into the TXT strings a host announces, and reads such strings back into an
 * AnnouncedStatus, checking each field against the header's bounds. It also builds the instance
 * name and cleans network text for the screen. Helpers in the anonymous namespace parse short
 * numbers, two-word choices and version texts. announced() passes a status through both steps,
 * giving it as a lobby would read it.
 */
#include "discovery/table_record.h"

#include "net/message.h"

#include <algorithm>
#include <cctype>

namespace pellamy::discovery {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A decimal number of at most three digits within [low, high].
std::optional<int> smallNumber(std::string_view text, int low, int high) {
    // Signs, blanks and more than three digits are refused, so the value stays at most 999 with no
    // overflow; for marks "007" gives 7, while "1000" and "-1" are unknown.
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
    // The match ignores case, so "ON" counts as on; any other word leaves the field unknown.
    const std::string w = lower(text);
    if (w == yes)
        return true;
    if (w == no)
        return false;
    return std::nullopt;
}

// A version text: printable ASCII without blanks, short.
std::string versionText(std::string_view text) {
    // An empty version, one over 16 bytes, or one holding a blank, a control or a non-ASCII byte
    // all read as unknown.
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
    // Marks outside 1 to 99, such as 0 before anybody has chosen, are left out.
    if (status.marks >= kMarksMin && status.marks <= kMarksMax)
        out.push_back("marks=" + std::to_string(status.marks));
    out.push_back(std::string("full=") + (status.full ? "yes" : "no"));
    return out;
}

AnnouncedStatus readTxtStrings(const std::vector<std::string>& strings) {
    AnnouncedStatus status;
    std::vector<std::string> seen;
    // Only the first 16 strings are read; an entry over 64 bytes is skipped without marking its
    // key as seen.
    const std::size_t count = std::min(strings.size(), kTxtStrings);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& entry = strings[i];
        if (entry.size() > kTxtStringBytes)
            continue;
        const std::size_t equals = entry.find('=');
        // An entry with no '=' or with an empty key is skipped; an empty value is kept and spoils
        // its field.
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
    // Example: seated=6 and spectators=3 make the table full even when it says "full=no".
    if (status.seated == kSeats && status.spectators == kSpectatorPlaces)
        status.full = true;
    return status;
}

AnnouncedStatus announced(const TableStatus& status) {
    return readTxtStrings(txtStrings(status));
}

std::string instanceName(std::string_view player, std::string_view machine) {
    // Without a dot, find returns npos, and substr then keeps the whole machine name.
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
    return net::peerText(raw, maxBytes);
}

} // namespace pellamy::discovery
