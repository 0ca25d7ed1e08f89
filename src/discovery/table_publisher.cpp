/*
 * Announces the hosting table as a DNS-SD service through an Avahi entry group, driven by the
 * state of an AvahiSession. start() keeps the status and starts the session, and onSessionState()
 * then registers the service once the daemon runs, empties the group while the host name is being
 * re-established, and reports a missing daemon once per absence. register_() creates the group if
 * needed, adds the service through addService(), renaming on local name conflicts, and commits.
 * Group callbacks then either mark the announcement as established or rename and register again
 * after a conflict on the network. setStatus() paces TXT updates with UpdatePacer and a one-shot
 * timer, and sent_ makes sure only a changed status goes out.
 */
#include "discovery/table_publisher.h"

#include <QSysInfo>

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>

namespace pellamy::discovery {

namespace {

// Local conflicts (another program of this machine with the name) are solved by asking
// again under Avahi's next proposal, a bounded number of times.
constexpr int kLocalRenames = 20;

// The caller owns the returned list and frees it with avahi_string_list_free right after the Avahi
// call that uses it.
AvahiStringList* txtList(const TableStatus& status) {
    AvahiStringList* list = nullptr;
    for (const std::string& entry : txtStrings(status))
        list = avahi_string_list_add(list, entry.c_str());
    return list;
}

// Without a client there is no errno to read, so the error is reported as a disconnection.
QString avahiError(AvahiClient* client) {
    return QString::fromUtf8(
        avahi_strerror(client ? avahi_client_errno(client) : AVAHI_ERR_DISCONNECTED));
}

} // namespace

TablePublisher::TablePublisher(const QString& player, std::uint16_t port, QObject* parent,
                               int updateIntervalMs)
    : QObject(parent),
      wanted_(instanceName(player.toStdString(), QSysInfo::machineHostName().toStdString())),
      name_(wanted_), port_(port), pacer_(updateIntervalMs) {
    // instanceName gives an empty string when both the player's and the machine's names are blank,
    // and this fixed name then keeps the service from having no name at all.
    if (wanted_.empty())
        name_ = wanted_ = "Pellamy";
    updateTimer_.setSingleShot(true);
    connect(&updateTimer_, &QTimer::timeout, this, &TablePublisher::sendUpdate);
    connect(&session_, &AvahiSession::stateChanged, this, &TablePublisher::onSessionState);
    // Once the session's client is lost, its group is freed and forgotten, so the next Running
    // state creates a new group on the new client.
    connect(&session_, &AvahiSession::lost, this, [this] { freeGroup(); });
    clock_.start();
}

TablePublisher::~TablePublisher() {
    stop();
}

void TablePublisher::start(const TableStatus& status) {
    // The status is kept even when already started, but nothing is sent for it in that case; only
    // setStatus schedules updates.
    status_ = status;
    if (started_)
        return;
    started_ = true;
    session_.start();
    // Acts on the session's current state at once instead of waiting for its next stateChanged.
    onSessionState();
}

void TablePublisher::stop() {
    if (!started_)
        return;
    started_ = false;
    updateTimer_.stop();
    // Freeing the group withdraws the service: the daemon sends its goodbye at once.
    freeGroup();
    session_.stop();
    wasUsable_ = false;
    // Cleared so that, after a later start(), a missing daemon is reported afresh.
    missingNoticed_ = false;
}

void TablePublisher::onSessionState() {
    if (!started_)
        return;
    switch (session_.state()) {
    case AvahiSession::State::Running:
        // The daemon's return is reported only when its absence was reported before.
        if (!wasUsable_ && missingNoticed_)
            emit notice("the Avahi daemon is back: announcing the table again");
        wasUsable_ = true;
        missingNoticed_ = false;
        // An already added service is left as it is; registration happens only when there is no
        // group or the group was emptied.
        if (!group_ || !added_)
            register_();
        break;
    case AvahiSession::State::Registering:
        // The machine's own host name is being (re)established: services wait for it.
        wasUsable_ = true;
        if (group_ && added_) {
            avahi_entry_group_reset(group_);
            // With added_ false, the next Running state adds the service again.
            added_ = false;
            announced_ = false;
        }
        break;
    case AvahiSession::State::NoBus:
    case AvahiSession::State::NoDaemon:
        // missingNoticed_ keeps this to one notice per absence; wasUsable_ picks the wording for a
        // daemon that went away versus one that was never there.
        if (!missingNoticed_) {
            missingNoticed_ = true;
            emit notice(session_.problem() +
                        (wasUsable_ ? "; the table is no longer announced on the network until "
                                      "it comes back"
                                    : "; the table is not announced on the network (players "
                                      "can still join it by its address)"));
        }
        wasUsable_ = false;
        // announcedName() is empty from here until the group is established again.
        announced_ = false;
        break;
    case AvahiSession::State::Off:
        break;
    }
}

// Avahi's C callback brings the publisher back through the user pointer passed in register_().
void TablePublisher::groupCallback(AvahiEntryGroup* group, int state, void* self) {
    static_cast<TablePublisher*>(self)->onGroupState(group, state);
}

void TablePublisher::register_() {
    AvahiClient* client = session_.client();
    if (!client)
        return;
    if (!group_) {
        group_ = avahi_entry_group_new(
            client,
            [](AvahiEntryGroup* g, AvahiEntryGroupState s, void* self) {
                groupCallback(g, s, self);
            },
            this);
        if (!group_) {
            emit notice("the table cannot be announced: " + avahiError(client));
            return;
        }
    }
    // A group that already holds the service is emptied first, so it carries only the current name
    // and status.
    if (added_)
        avahi_entry_group_reset(group_);
    added_ = false;
    announced_ = false;
    if (!addService())
        return;
    // The commit's outcome arrives later, through onGroupState.
    if (const int error = avahi_entry_group_commit(group_); error < 0)
        emit notice("the table cannot be announced: " + QString::fromUtf8(avahi_strerror(error)));
}

bool TablePublisher::addService() {
    // One try under the current name plus up to kLocalRenames renames: 21 tries in all, and when
    // all 21 collide the result is "no free name".
    for (int attempt = 0; attempt <= kLocalRenames; ++attempt) {
        AvahiStringList* txt = txtList(status_);
        const int error = avahi_entry_group_add_service_strlst(
            group_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, static_cast<AvahiPublishFlags>(0),
            name_.c_str(), kServiceType, nullptr, nullptr, port_, txt);
        avahi_string_list_free(txt);
        if (error == AVAHI_OK) {
            // The announcement itself does not count against the pace of updates: the
            // first change (the host's own player sitting down) goes out at once.
            added_ = true;
            // The added service already carries status_, so a later setStatus with the same status
            // sends nothing.
            sent_ = status_;
            pacer_.reset();
            updateTimer_.stop();
            return true;
        }
        if (error != AVAHI_ERR_COLLISION) {
            emit notice("the table cannot be announced: " +
                        QString::fromUtf8(avahi_strerror(error)));
            return false;
        }
        // A local conflict renames the service and retries in this same loop.
        takeAlternativeName();
    }
    emit notice("the table cannot be announced: no free name");
    return false;
}

void TablePublisher::takeAlternativeName() {
    char* next = avahi_alternative_service_name(name_.c_str());
    const std::string before = name_;
    // The proposal is a string Avahi allocated and is freed just below; when none is given, " #2"
    // is appended instead.
    name_ = next ? next : name_ + " #2";
    avahi_free(next);
    emit notice(QString("another table is called \"%1\" on this network; this one is "
                        "announced as \"%2\"")
                    .arg(QString::fromStdString(before), QString::fromStdString(name_)));
}

void TablePublisher::onGroupState(AvahiEntryGroup* group, int state) {
    // Callbacks from any other group are ignored; while group_ is still null, a callback from any
    // group is accepted.
    if (group_ != nullptr && group != group_)
        return;
    switch (state) {
    case AVAHI_ENTRY_GROUP_ESTABLISHED:
        announced_ = true;
        emit announced();
        break;
    case AVAHI_ENTRY_GROUP_COLLISION:
        // Another machine has the name: the entries are already withdrawn; the same
        // group announces again under the next name.
        announced_ = false;
        added_ = false;
        takeAlternativeName();
        // Reuses the same group and adds the service again under the new name.
        register_();
        break;
    case AVAHI_ENTRY_GROUP_FAILURE:
        announced_ = false;
        emit notice("the table's announcement failed: " +
                    avahiError(avahi_entry_group_get_client(group)));
        break;
    default:
        break;
    }
}

void TablePublisher::setStatus(const TableStatus& status) {
    status_ = status;
    // Before the service is added, the next registration takes the status as it is.
    if (!group_ || !added_)
        return;
    // A status that returns to what was sent cancels any waiting update.
    if (status_ == sent_) {
        updateTimer_.stop();
        return;
    }
    // Example with a 1000 ms interval: last sent at 5000 and now 5300 gives a wait of 700; further
    // changes leave the running timer alone, and the latest status goes out at 6000.
    const std::int64_t wait = pacer_.delay(clock_.elapsed());
    if (wait == 0)
        sendUpdate();
    else if (!updateTimer_.isActive())
        updateTimer_.start(static_cast<int>(wait));
}

void TablePublisher::sendUpdate() {
    if (!group_ || !added_ || status_ == sent_)
        return;
    AvahiStringList* txt = txtList(status_);
    const int error = avahi_entry_group_update_service_txt_strlst(
        group_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, static_cast<AvahiPublishFlags>(0),
        name_.c_str(), kServiceType, nullptr, txt);
    avahi_string_list_free(txt);
    // The pacer counts the attempt even when it fails, so a retry also waits out the interval.
    pacer_.sent(clock_.elapsed());
    if (error < 0) {
        emit notice("the table's announcement cannot be updated: " +
                    QString::fromUtf8(avahi_strerror(error)));
        return;
    }
    // sent_ moves only on success, so a later setStatus or timer tries the failed status again.
    sent_ = status_;
}

void TablePublisher::freeGroup() {
    updateTimer_.stop();
    if (group_)
        avahi_entry_group_free(group_);
    group_ = nullptr;
    added_ = false;
    announced_ = false;
}

} // namespace pellamy::discovery
