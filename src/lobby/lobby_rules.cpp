/*
 * Keeps the tables added by address as one comma-separated settings value, merges their rows with
 * the tables found on the network, and builds the game's launch arguments. withTable is the one
 * place that adds to the list. Loading also goes through it, so repeats (as sameTable compares
 * them) and anything beyond kAddedTables are dropped on the way in. Saving writes each address's
 * text joined by commas, the form loadAddedTables reads back.
 */
#include "lobby/lobby_rules.h"

#include <algorithm>
#include <cctype>

namespace pellamy::lobby {

namespace {

bool sameHost(const std::string& a, const std::string& b) {
    // Letters are compared without regard to case. The size check comes first because std::equal
    // with three iterators reads as many characters from b as a has. The casts keep std::tolower
    // from receiving negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

bool sameTable(const client::TableAddress& a, const client::TableAddress& b) {
    return a.port == b.port && sameHost(a.host, b.host);
}

std::vector<client::TableAddress> loadAddedTables(const platform::ProfileStore& store) {
    const std::string stored = store.readString(kLobbySection, kTablesKey, "");
    std::vector<client::TableAddress> tables;
    std::size_t start = 0;
    // The <= lets the piece after the last comma be read. For "a,b" (size 3) the pieces are [0,1)
    // and [2,3); start then becomes 4 and the loop ends. An empty value still yields one empty
    // piece. Reading stops once kAddedTables tables are kept, so later entries are never looked
    // at.
    while (start <= stored.size() && tables.size() < kAddedTables) {
        std::size_t end = stored.find(',', start);
        if (end == std::string::npos)
            end = stored.size();
        const client::AddressReading reading =
            client::readTableAddress(std::string_view(stored).substr(start, end - start));
        // Entries that do not read as an address are skipped without a word.
        if (reading.address)
            tables = withTable(std::move(tables), *reading.address, nullptr);
        start = end + 1;
    }
    return tables;
}

void saveAddedTables(platform::ProfileStore& store,
                     const std::vector<client::TableAddress>& tables) {
    std::string value;
    for (const client::TableAddress& table : tables) {
        if (!value.empty())
            value += ',';
        value += client::addressText(table);
    }
    store.write(kLobbySection, kTablesKey, value);
}

std::vector<client::TableAddress> withTable(std::vector<client::TableAddress> tables,
                                            const client::TableAddress& table, bool* added) {
    const bool there = std::any_of(tables.begin(), tables.end(),
                                   [&](const auto& t) { return sameTable(t, table); });
    // A table already listed, or a full list, leaves the list unchanged. added may be null when
    // the caller does not need to know which case it was.
    const bool adds = !there && tables.size() < kAddedTables;
    if (adds)
        tables.push_back(table);
    if (added)
        *added = adds;
    return tables;
}

discovery::TableRow addedRow(const AddedTable& table) {
    discovery::TableRow row;
    row.source = discovery::TableRow::Source::Added;
    row.host = table.address.host;
    row.port = table.address.port;
    row.reach = table.reach;
    // Status and name come from the last answer only while the table is reachable now, so an
    // answer kept from before is not shown for a table that cannot be reached.
    if (table.answer && table.reach == discovery::TableRow::Reach::Reachable) {
        row.status = table.answer->status;
        row.name = table.answer->name;
    }
    // A name that is empty or all spaces (find_first_not_of returns npos for both) is replaced by
    // the table's address text.
    if (row.name.find_first_not_of(' ') == std::string::npos)
        row.name = client::addressText(table.address);
    return row;
}

std::vector<discovery::TableRow> lobbyRows(std::vector<discovery::TableRow> found,
                                           const std::vector<AddedTable>& added) {
    for (const AddedTable& table : added)
        found.push_back(addedRow(table));
    discovery::sortRows(found);
    return found;
}

std::vector<std::string> joinArguments(const std::string& name, const client::TableAddress& at) {
    // For host "gamebox.example.org" and port 7790 the second argument is
    // "gamebox.example.org:7790".
    return {name, at.host + ":" + std::to_string(at.port), "join"};
}

std::vector<std::string> hostArguments(const std::string& name) {
    return {name, kHostAddress, "true"};
}

std::string unseenTablesText(const std::string& reason) {
    return "Tables on your network cannot be seen: " + reason +
           ". You can still add a table by its address.";
}

} // namespace pellamy::lobby
