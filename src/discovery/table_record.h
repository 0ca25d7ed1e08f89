#pragma once
// A table as the network sees it: the DNS-SD service "_pellamy._tcp" a hosting program
// announces, its instance name ("Ann at gamebox") and the TXT strings that tell a lobby
// how the table stands (seated players, spectators, a game on or not, marks to win, full).
// Standard C++ only.
//
// Hostile input: everything read here comes from any machine on the network. Names and
// values are cut to fixed bounds before they are looked at, numbers outside their ranges
// are dropped (the field is then unknown), only the first of a repeated key counts, and
// text meant for the screen loses every control, line separator and direction override.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellamy::discovery {

inline constexpr const char* kServiceType = "_pellamy._tcp";
inline constexpr int kSeats = 6;           // seats at a table
inline constexpr int kSpectatorPlaces = 3; // places for spectators
// A DNS-SD instance name is one DNS label.
inline constexpr std::size_t kInstanceNameBytes = 63;
// The TXT strings read of one announcement, and the longest one looked at.
inline constexpr std::size_t kTxtStrings = 16;
inline constexpr std::size_t kTxtStringBytes = 64;
// A protocol version as shown.
inline constexpr std::size_t kVersionBytes = 16;
// The marks a game can be played to, as far as anybody announces them.
inline constexpr int kMarksMin = 1;
inline constexpr int kMarksMax = 99;
// A host name or address text of an announcement.
inline constexpr std::size_t kHostTextBytes = 255;

// How the hosting program sees its table; what it announces.
struct TableStatus {
    std::string version; // the wire protocol's version text
    int seated = 0;      // connections holding seats 1 to 6
    int spectators = 0;  // connections holding places 7 to 9
    bool gameOn = false; // a game is being played
    int marks = 0;       // marks to win; 0 when nobody has chosen yet
    bool full = false;   // a newcomer would be turned away
    friend bool operator==(const TableStatus&, const TableStatus&) = default;
};

// What a lobby read of a table; a field the announcement lacked or spoiled is unknown.
struct AnnouncedStatus {
    std::string version; // empty when unknown
    std::optional<int> seated;
    std::optional<int> spectators;
    std::optional<bool> gameOn;
    std::optional<int> marks;
    std::optional<bool> full;
    friend bool operator==(const AnnouncedStatus&, const AnnouncedStatus&) = default;
};

// The TXT strings of a status, "key=value" each: txtvers, version, seated, spectators,
// game ("on" or "waiting"), marks (left out while 0) and full ("yes" or "no").
std::vector<std::string> txtStrings(const TableStatus& status);

// Reads TXT strings as any machine may send them (see the header's note). A table whose
// seats and places are all taken counts as full even when it does not say so.
AnnouncedStatus readTxtStrings(const std::vector<std::string>& strings);

// The status as a lobby reads it back from what was announced.
AnnouncedStatus announced(const TableStatus& status);

// The instance name of a table: the hosting player's name and the machine's, "Ann at
// gamebox", without controls and cut to one DNS label at a UTF-8 boundary. The machine's
// name loses its domain ("gamebox.lan" gives "gamebox"). An empty player gives the
// machine's name alone.
std::string instanceName(std::string_view player, std::string_view machine);

// Text from the network made fit for the screen, cleaned as the game's own messages are
// (net::peerText): invalid UTF-8 becomes U+FFFD; controls
// (C0, DEL, C1), line and paragraph separators and the characters that reorder text
// (bidirectional marks, embeddings, overrides and isolates) become spaces; the result is
// cut to at most maxBytes at a character boundary.
std::string shownText(std::string_view raw, std::size_t maxBytes);

} // namespace pellamy::discovery
