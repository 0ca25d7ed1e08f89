/*
 * Writes the manual page's list of settings in roff from kSettingTable. The table is walked in
 * runs: an entry with manual text starts a run, and the entries after it with empty manual text
 * join it. Each run becomes one tagged paragraph with its keys, the lead entry's text and the
 * values of each key. The helpers in the unnamed namespace turn an entry's type, bounds and
 * default into words.
 */
#include "client/setting_table.h"

#include <cstddef>
#include <iterator>

namespace pellamy::client {

namespace {

// A value as roff prints it: a minus sign is not a hyphen.
std::string roffValue(std::string_view text) {
    // Example: "-65536" becomes "\-65536", so the lowest bound of Top prints with a minus sign.
    std::string out;
    for (char c : text)
        out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
}

std::string fallbackText(const SettingEntry& entry) {
    return entry.fallback.empty() ? "empty" : roffValue(entry.fallback);
}

// What values the entry takes and which it has by default, without a capital or a stop.
std::string values(const SettingEntry& entry) {
    switch (entry.type) {
    case SettingType::Number:
        return "from " + roffValue(std::to_string(entry.lowest)) + " to " +
               roffValue(std::to_string(entry.highest)) + ", " + fallbackText(entry) +
               " by default";
    case SettingType::Flag:
        return "true or false, " + fallbackText(entry) + " by default";
    case SettingType::Colour:
    case SettingType::Text:
        // Example: Playername gives "empty by default" and LobbyProgram gives "by default
        // orbecklobby".
        return entry.fallback.empty() ? "empty by default" : "by default " + fallbackText(entry);
    }
    return {};
}

std::string bold(std::string_view key) {
    return "\\fB" + std::string(key) + "\\fR";
}

} // namespace

std::string numberedKey(const SettingEntry& entry, int n) {
    return std::string(entry.key) + std::to_string(n);
}

std::string settingsManual() {
    std::string out;
    const std::size_t size = std::size(kSettingTable);
    // first always moves on to end, which lies past it, so the loop ends. An entry at index 0
    // leads its own run even if its manual text were empty.
    for (std::size_t first = 0; first < size;) {
        std::size_t end = first + 1;
        while (end < size && kSettingTable[end].manual.empty())
            ++end;
        const SettingEntry& lead = kSettingTable[first];
        out += ".TP\n";
        // A lone numbered run is tagged by its first and last key, as Phrase1 " to " and then
        // Phrase followed by its count.
        if (end - first == 1 && lead.count > 0) {
            out +=
                ".BR " + numberedKey(lead, 1) + " \" to \" " + numberedKey(lead, lead.count) + "\n";
        } else if (end - first == 1) {
            out += ".B " + std::string(lead.key) + "\n";
        } else {
            out += ".BR";
            for (std::size_t i = first; i < end; ++i)
                out += (i == first ? " " : " \", \" ") + std::string(kSettingTable[i].key);
            out += "\n";
        }
        out += std::string(lead.manual) + "\n";
        if (end - first == 1) {
            std::string line = values(lead);
            // Every text from values starts with a lower-case letter (from, true, empty, by), so
            // this shift makes it a capital. Example: Textsize gives "From 6 to 72, 8 by default."
            line[0] = static_cast<char>(line[0] - 'a' + 'A');
            out += line + ".\n";
        } else {
            for (std::size_t i = first; i < end; ++i)
                out += bold(kSettingTable[i].key) + ": " + values(kSettingTable[i]) +
                       (i + 1 < end ? ";\n" : ".\n");
        }
        first = end;
    }
    return out;
}

} // namespace pellamy::client
