/*
 * Screen-free helpers for the options and spy windows: numbers are read with net::toNumber, whose
 * ConversionError becomes an empty optional, and the start request is built by net::compose.
 */
#include "windows/side_window_rules.h"

#include "net/message.h"
#include "net/payload_reader.h"

#include <algorithm>

namespace pellamy::windows {

int clampMarks(int marks) {
    return std::clamp(marks, kFewestMarks, kMostMarks);
}

std::optional<int> playtoscoreFromText(std::string_view text) {
    try {
        return clampMarks(net::toNumber(text));
    } catch (const net::ConversionError&) {
        return std::nullopt;
    }
}

std::string startgameMessage(std::string_view name, int marks) {
    return net::compose("CMD_startgame", {net::cleanText(name), marks, ""});
}

std::optional<int> spyEntrySeat(std::string_view entry) {
    const std::size_t colon = entry.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    try {
        // The seat is returned as converted, without the clamping the marks get above.
        return net::toNumber(entry.substr(0, colon));
    } catch (const net::ConversionError&) {
        return std::nullopt;
    }
}

} // namespace pellamy::windows
