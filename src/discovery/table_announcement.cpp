/*
 * Runs the local-network announcement and the UDP status answerer side by side and feeds both the
 * same status.
 */
#include "discovery/table_announcement.h"

namespace pellamy::discovery {

// answerer_ is declared after publisher_, so publisher_ is already built when its wanted name is
// read here.
TableAnnouncement::TableAnnouncement(const QString& player, std::uint16_t port, QObject* parent,
                                     int updateIntervalMs)
    : QObject(parent), port_(port), publisher_(player, port, this, updateIntervalMs),
      answerer_(publisher_.wantedName(), this) {
    connect(&publisher_, &TablePublisher::notice, this, &TableAnnouncement::notice);
    // After a conflict of names, lobbies elsewhere are told the name used here.
    connect(&publisher_, &TablePublisher::announced, this,
            [this] { answerer_.setName(publisher_.announcedName()); });
}

void TableAnnouncement::start(const TableStatus& status) {
    answerer_.setStatus(status);
    // A port that cannot be bound is only reported through notice(); the local announcement still
    // starts.
    if (!answerer_.listen(port_))
        emit notice(QString("lobbies on other networks cannot ask this table how it stands "
                            "(UDP port %1: %2)")
                        .arg(port_)
                        .arg(answerer_.problem()));
    publisher_.start(status);
}

void TableAnnouncement::setStatus(const TableStatus& status) {
    answerer_.setStatus(status);
    publisher_.setStatus(status);
}

} // namespace pellamy::discovery
