#pragma once
// Announces a hosting table on the local network: the DNS-SD service "_pellamy._tcp" on
// the table's port, named after the hosting player and the machine ("Ann at gamebox"),
// with TXT strings saying how the table stands. A change of the status goes out at once
// after a quiet spell, else together with the others at most once a second. A name that
// another table already uses is replaced by the one Avahi proposes ("Ann at gamebox #2").
//
// Without a daemon (or without a system bus) the table simply is not announced: one
// notice says so, and the announcement is made as soon as a daemon appears. A daemon that
// goes away is noticed once and used again when it comes back. The service is withdrawn
// when the publisher stops or goes.

#include "discovery/avahi_session.h"
#include "discovery/table_record.h"
#include "discovery/update_pacer.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <string>

struct AvahiEntryGroup;

namespace pellamy::discovery {

class TablePublisher : public QObject {
    Q_OBJECT
public:
    // `player` is the hosting player's name (the table's name without a player is the
    // machine's). Updates are paced to one per `updateIntervalMs`.
    TablePublisher(const QString& player, std::uint16_t port, QObject* parent = nullptr,
                   int updateIntervalMs = 1000);
    ~TablePublisher() override;

    // Starts announcing with the status given (now, or once a daemon is there).
    void start(const TableStatus& status);
    // The table changed; the announcement follows, paced.
    void setStatus(const TableStatus& status);
    // Withdraws the announcement.
    void stop();

    // The name the table is announced under once the daemon has established it (after a
    // conflict, the one Avahi proposed); empty while it is not announced.
    QString announcedName() const { return announced_ ? QString::fromStdString(name_) : QString(); }
    // The name it asks for.
    QString wantedName() const { return QString::fromStdString(wanted_); }
    const TableStatus& sentStatus() const { return sent_; }
    AvahiSession::State daemonState() const { return session_.state(); }

signals:
    // One line for the log: no daemon, the daemon gone or back, a conflict of names.
    void notice(const QString& line);
    // The announcement is established under announcedName().
    void announced();

private:
    static void groupCallback(AvahiEntryGroup* group, int state, void* self);
    void onSessionState();
    void onGroupState(AvahiEntryGroup* group, int state);
    void register_();
    bool addService();
    void freeGroup();
    void sendUpdate();
    void takeAlternativeName();

    AvahiSession session_;
    AvahiEntryGroup* group_ = nullptr;
    std::string wanted_;
    std::string name_;
    std::uint16_t port_;
    TableStatus status_;
    TableStatus sent_;
    bool started_ = false;
    bool added_ = false; // the service is in the group (committed or about to be)
    bool announced_ = false;
    bool wasUsable_ = false;
    bool missingNoticed_ = false;
    UpdatePacer pacer_;
    QTimer updateTimer_; // one shot, only while an update waits
    QElapsedTimer clock_;
};

} // namespace pellamy::discovery
