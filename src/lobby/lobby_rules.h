#pragma once
// The Orbeck Lobby's rules: the tables the player added by address (kept in the settings
// file, section "OrbeckLobby"), their rows in the list as the probes find them, the
// launch arguments that take the player to a table, and the lobby's texts. Standard C++
// only.

#include "client/invitation.h"
#include "discovery/status_query.h"
#include "discovery/table_list.h"
#include "platform/profile_text.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace pellamy::lobby {

inline constexpr const char* kLobbyCaption = "The Orbeck Lobby";
inline constexpr const char* kLobbySection = "OrbeckLobby";
inline constexpr const char* kTablesKey = "Tables";
// Tables added by address that the lobby keeps.
inline constexpr std::size_t kAddedTables = 20;
// How often a table added by address is asked how it stands, and how long its answer may
// take (the question is sent again within that time, in case a datagram is lost).
inline constexpr int kProbeIntervalMs = 30'000;
inline constexpr int kAnswerWaitMs = 3'000;
inline constexpr int kQuestionRepeatMs = 1'000;
// The local port the game connects back to while it runs (its lobby link).
inline constexpr std::uint16_t kLobbyLinkPort = 9001;
// The address the game's own client uses when it hosts: any will do, it is not used.
inline constexpr const char* kHostAddress = "127.0.0.1";

inline constexpr const char* kLookingText = "Looking for tables on your network...";
inline constexpr const char* kHowToText =
    "Double-click a table to sit down at it. Tables appear here as they open on your network.";
inline constexpr const char* kNoTablesText =
    "No table is open on your network yet. Host one, or add a table on another network "
    "with \"Add a Table...\".";

// A table added by address, and what its probes found out.
struct AddedTable {
    client::TableAddress address;
    discovery::TableRow::Reach reach = discovery::TableRow::Reach::Unknown;
    std::optional<discovery::StatusAnswer> answer; // the last answer
    friend bool operator==(const AddedTable&, const AddedTable&) = default;
};

// The added tables the settings keep: valid addresses, no repeats, at most kAddedTables.
std::vector<client::TableAddress> loadAddedTables(const platform::ProfileStore& store);
void saveAddedTables(platform::ProfileStore& store,
                     const std::vector<client::TableAddress>& tables);
// The list with `table` added (at the end), unless it is there already or the list is
// full; `added` tells which.
std::vector<client::TableAddress> withTable(std::vector<client::TableAddress> tables,
                                            const client::TableAddress& table, bool* added);
// Whether two addresses name the same table (host names in any letter case).
bool sameTable(const client::TableAddress& a, const client::TableAddress& b);

// The row of an added table: its own name once it has answered, else its address.
discovery::TableRow addedRow(const AddedTable& table);
// Every row the lobby lists: the tables found on the network and the added ones.
std::vector<discovery::TableRow> lobbyRows(std::vector<discovery::TableRow> found,
                                           const std::vector<AddedTable>& added);

// The launch arguments of the game: joining the table (also to watch it) and hosting one.
std::vector<std::string> joinArguments(const std::string& name, const client::TableAddress& at);
std::vector<std::string> hostArguments(const std::string& name);

// The line that says why tables on the network cannot be seen, from the browser's reason.
std::string unseenTablesText(const std::string& reason);

} // namespace pellamy::lobby
