#pragma once
// Where a table is: the address a player types ("192.168.1.20", "gamebox.lan:7790") and
// the invitation link a host hands out ("pellamy://192.168.1.20", "pellamy://box:7790").
// The port is written only when the table is not on the game's own port 7772. Tables are
// reached by IPv4 address, by IPv6 address (always in brackets when written with a port
// or in a link: "[2001:db8::1]:7790", "pellamy://[2001:db8::1]") or by host name.
//
// Also the entries the "Host or Join a Table" window keeps in the settings file: the
// player's name (`Playername`), the last five addresses joined (`Lastaddresses`) and
// whether a hosted table asks the router to forward its port (`OpenRouterPort`).

#include "platform/profile_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellamy::client {

inline constexpr std::uint16_t kGamePort = 7772;
inline constexpr const char* kInvitationScheme = "pellamy";
// Longer than any address with a port; a longer text is refused before it is looked at.
inline constexpr std::size_t kAddressTextBytes = 300;
inline constexpr std::size_t kRememberedAddresses = 5;

struct TableAddress {
    // A dotted IPv4 address, an IPv6 address in its short form without brackets, or a
    // host name as typed.
    std::string host;
    std::uint16_t port = kGamePort;
    friend bool operator==(const TableAddress&, const TableAddress&) = default;
};

// The outcome of reading an address or a link: the address, or why there is none, in
// words a player can act on.
struct AddressReading {
    std::optional<TableAddress> address;
    std::string problem;
};

// "HOST" or "HOST:PORT" ("[IPV6]:PORT"), with blanks around it ignored. A pasted
// invitation link is read as one.
AddressReading readTableAddress(std::string_view text);

// "pellamy://HOST[:PORT]" (an IPv6 HOST in brackets), the scheme in any letter case, with at most a
// "/" after it.
AddressReading readInvitation(std::string_view link);

// Whether a text (a command-line argument, a chat link) is meant as an invitation: it
// starts with "pellamy:" in any letter case.
bool isInvitation(std::string_view text);

// The link to a table, and the address as the launch's ADDRESS argument takes it.
std::string invitationLink(const TableAddress& address);
std::string addressText(const TableAddress& address);

// A name as the table will show it: 0xFF goes, whatever would start a line or turn text
// round becomes a space (chat/shown_text.h), blanks around it go, and it is cut to the
// length the host keeps.
std::string playerNameFrom(std::string_view typed);

// The remembered choices of the "Host or Join a Table" window.
struct TableChoice {
    std::string playername;                 // empty: none remembered yet
    std::vector<std::string> lastaddresses; // newest first, at most five, each valid
    bool openrouterport = false;            // off unless the player chose it
};

// Reads the entries from section "Pellamy"; entries that are not valid addresses and
// repeats are left out.
TableChoice loadTableChoice(const platform::ProfileStore& store);
void saveTableChoice(platform::ProfileStore& store, const TableChoice& choice);
// The list with `address` put first (an equal one, in any letter case, moved there),
// cut to five.
std::vector<std::string> withAddressFirst(std::vector<std::string> list,
                                          const std::string& address);

} // namespace pellamy::client
