#pragma once
// The tables a lobby shows: those found on the network and those the player added by
// address, as rows sorted by open seats, with the texts of each column. Standard C++ only.
//
// A flood of announcements cannot make it grow without bound: it tracks at most a fixed
// number of services and ignores (and counts) the rest until one of them goes.

#include "discovery/table_record.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pellamy::discovery {

inline constexpr std::size_t kTrackedServices = 64;

// One service as the browser reports it: the same name may come on several interfaces.
struct ServiceKey {
    int interface = 0;
    int protocol = 0;
    std::string name;
    std::string domain;
    friend bool operator==(const ServiceKey&, const ServiceKey&) = default;
};

// One line of the list.
struct TableRow {
    enum class Source { Network, Added };
    enum class Reach { Unknown, Reachable, Unreachable };

    std::string name; // fit for the screen
    std::string host; // dotted address or host name
    std::uint16_t port = 0;
    AnnouncedStatus status;
    Source source = Source::Network;
    Reach reach = Reach::Reachable;

    // The seats a newcomer could take; nullopt when unknown.
    std::optional<int> openSeats() const;
    friend bool operator==(const TableRow&, const TableRow&) = default;
};

// Column texts.
std::string addressColumn(const TableRow& row);    // "10.0.0.5:7772"
std::string seatedColumn(const TableRow& row);     // "2 of 6", "?"
std::string spectatorsColumn(const TableRow& row); // "0 of 3", "?"
std::string gameColumn(const TableRow& row);       // "waiting", "game on", "full", ...
std::string marksColumn(const TableRow& row);      // "5", "" when unknown

// Whether "Join" can seat the player (a seat is open), and whether "Watch" can give a
// spectator's place (every seat taken, a place left). A table whose counts are unknown
// (added, not yet answering) may be tried with "Join".
bool canJoin(const TableRow& row);
bool canWatch(const TableRow& row);

// Most open seats first; tables whose counts are unknown, then unreachable ones, last;
// equal ones by name, then address.
void sortRows(std::vector<TableRow>& rows);

// The services found on the network.
class TableList {
public:
    explicit TableList(std::size_t capacity = kTrackedServices) : capacity_(capacity) {}

    // A service appeared; false when the list is full and it is ignored.
    bool appeared(const ServiceKey& key);
    // Its address, port and TXT strings became known (again). True when its row changed
    // (false for a service not tracked). Once TXT strings came on their own (txt()),
    // those of a resolution are older news and left aside.
    bool resolved(const ServiceKey& key, const std::string& host, std::uint16_t port,
                  const std::vector<std::string>& txt);
    // Its TXT strings as they arrive (newest last). True when its row changed.
    bool txt(const ServiceKey& key, const std::vector<std::string>& strings);
    // It went away. False for a service not tracked.
    bool vanished(const ServiceKey& key);
    void clear();

    std::size_t tracked() const { return services_.size(); }
    // Announcements ignored because the list was full.
    std::size_t ignored() const { return ignored_; }

    // One row per resolved table name (the first interface's), unsorted.
    std::vector<TableRow> rows() const;

private:
    struct Service {
        ServiceKey key;
        bool resolved = false;
        bool ownTxt = false; // TXT strings came on their own
        TableRow row;
    };
    Service* find(const ServiceKey& key);

    std::size_t capacity_;
    std::vector<Service> services_;
    std::size_t ignored_ = 0;
};

} // namespace pellamy::discovery
