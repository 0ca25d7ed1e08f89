/*
 * Keeps the services a browser reports, in the order they were reported, and turns them into rows.
 * A service is tracked from appeared(), but shows a row only after resolved() gives it a nonzero
 * port. Its status comes from the resolver's TXT strings until txt() delivers them on their own.
 * rows() merges one name seen on several interfaces. The free functions make the column texts,
 * decide Join and Watch, and sort rows by group, open seats and name.
 */
#include "discovery/table_list.h"

#include <algorithm>
#include <tuple>

namespace pellamy::discovery {

namespace {

// No valid DNS name is longer; anything longer is not tracked at all.
constexpr std::size_t kKeyBytes = 255;

// An unknown count gives "?"; a count of 2 gives "2 of " followed by the bound.
std::string ofCount(const std::optional<int>& count, int of) {
    if (!count)
        return "?";
    return std::to_string(*count) + " of " + std::to_string(of);
}

// Sort groups: tables with known open seats, then unknown counts, then unreachable.
int group(const TableRow& row) {
    if (row.reach == TableRow::Reach::Unreachable)
        return 2;
    // A known count, even zero open seats, puts a row in group 0; only unknown counts fall to
    // group 1.
    return row.openSeats() ? 0 : 1;
}

} // namespace

std::optional<int> TableRow::openSeats() const {
    // A table announced full has no open seats, whatever its seated count says.
    if (status.full == true)
        return 0;
    if (!status.seated)
        return std::nullopt;
    return kSeats - *status.seated;
}

std::string addressColumn(const TableRow& row) {
    return row.host + ":" + std::to_string(row.port);
}

std::string seatedColumn(const TableRow& row) {
    return ofCount(row.status.seated, kSeats);
}

std::string spectatorsColumn(const TableRow& row) {
    return ofCount(row.status.spectators, kSpectatorPlaces);
}

std::string gameColumn(const TableRow& row) {
    if (row.reach == TableRow::Reach::Unreachable)
        return "unreachable";
    if (row.reach == TableRow::Reach::Unknown)
        return "checking...";
    // An unknown game state shows "?"; the full flag is appended, as in "game on, full".
    std::string text = !row.status.gameOn ? "?" : *row.status.gameOn ? "game on" : "waiting";
    if (row.status.full == true)
        text += ", full";
    return text;
}

std::string marksColumn(const TableRow& row) {
    return row.status.marks ? std::to_string(*row.status.marks) : std::string();
}

bool canJoin(const TableRow& row) {
    const std::optional<int> open = row.openSeats();
    // Unknown counts allow Join, so a table that has not answered yet can still be tried.
    return !open || *open > 0;
}

bool canWatch(const TableRow& row) {
    // A table flagged full cannot be watched; every seat must be taken by the seated count, and a
    // known spectator count must be below the places.
    return row.status.full != true && row.openSeats() == 0 && row.status.spectators &&
           *row.status.spectators < kSpectatorPlaces;
}

void sortRows(std::vector<TableRow>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const TableRow& a, const TableRow& b) {
        const int ga = group(a);
        const int gb = group(b);
        if (ga != gb)
            return ga < gb;
        // Unknown counts compare as zero, so in groups 1 and 2 rows without counts tie and are
        // ordered by name, host and port.
        const int oa = a.openSeats().value_or(0);
        const int ob = b.openSeats().value_or(0);
        if (oa != ob)
            return oa > ob;
        return std::tie(a.name, a.host, a.port) < std::tie(b.name, b.host, b.port);
    });
}

TableList::Service* TableList::find(const ServiceKey& key) {
    auto it = std::find_if(services_.begin(), services_.end(),
                           [&](const Service& s) { return s.key == key; });
    return it == services_.end() ? nullptr : &*it;
}

bool TableList::appeared(const ServiceKey& key) {
    // Overlong names are refused without being counted as ignored.
    if (key.name.size() > kKeyBytes || key.domain.size() > kKeyBytes)
        return false;
    // A key already tracked is reported as accepted and takes no second slot.
    if (find(key))
        return true;
    // At capacity, new services are refused and counted until vanished() frees a slot; clear()
    // resets the count.
    if (services_.size() >= capacity_) {
        ++ignored_;
        return false;
    }
    Service service;
    service.key = key;
    service.row.name = shownText(key.name, kInstanceNameBytes);
    services_.push_back(std::move(service));
    return true;
}

bool TableList::resolved(const ServiceKey& key, const std::string& host, std::uint16_t port,
                         const std::vector<std::string>& txt) {
    Service* service = find(key);
    // Port 0 is no table's: such an announcement stays unlisted.
    if (!service || port == 0)
        return false;
    // The new row is built on a copy and compared with the stored one, so a repeated resolution
    // with the same address, port and status reports no change.
    TableRow row = service->row;
    row.host = shownText(host, kHostTextBytes);
    row.port = port;
    if (!service->ownTxt)
        row.status = readTxtStrings(txt);
    if (service->resolved && row == service->row)
        return false;
    service->resolved = true;
    service->row = std::move(row);
    return true;
}

bool TableList::txt(const ServiceKey& key, const std::vector<std::string>& strings) {
    Service* service = find(key);
    if (!service)
        return false;
    // ownTxt is set even when the status turns out unchanged.
    service->ownTxt = true;
    const AnnouncedStatus status = readTxtStrings(strings);
    if (status == service->row.status)
        return false;
    service->row.status = status;
    // An unresolved service has no row yet, so its new status is kept but reported as no change.
    return service->resolved;
}

bool TableList::vanished(const ServiceKey& key) {
    auto it = std::find_if(services_.begin(), services_.end(),
                           [&](const Service& s) { return s.key == key; });
    if (it == services_.end())
        return false;
    services_.erase(it);
    return true;
}

void TableList::clear() {
    services_.clear();
    ignored_ = 0;
}

std::vector<TableRow> TableList::rows() const {
    std::vector<TableRow> out;
    std::vector<const ServiceKey*> shown;
    // Services are walked in the order they were reported, so the first resolved interface's row
    // wins; a later one shows only after the earlier key vanishes.
    for (const Service& service : services_) {
        if (!service.resolved)
            continue;
        // The same table seen on two interfaces is one row.
        const bool twice = std::any_of(shown.begin(), shown.end(), [&](const ServiceKey* k) {
            return k->name == service.key.name && k->domain == service.key.domain;
        });
        if (twice)
            continue;
        shown.push_back(&service.key);
        out.push_back(service.row);
    }
    return out;
}

} // namespace pellamy::discovery
