#pragma once
// Everything a hosting program does so that players find its table: the announcement on
// the local network (TablePublisher) and the answer to lobbies on other networks
// (StatusAnswerer), fed with one status. Made when the table listens, gone when it closes.

#include "discovery/status_answerer.h"
#include "discovery/table_publisher.h"

#include <QObject>
#include <QString>

#include <cstdint>

namespace pellamy::discovery {

class TableAnnouncement : public QObject {
    Q_OBJECT
public:
    // Starts announcing the table on `port` at once. Problems are reported through
    // notice(), connected before start() is called.
    TableAnnouncement(const QString& player, std::uint16_t port, QObject* parent = nullptr,
                      int updateIntervalMs = 1000);
    void start(const TableStatus& status);
    void setStatus(const TableStatus& status);

    TablePublisher& publisher() { return publisher_; }
    StatusAnswerer& answerer() { return answerer_; }

signals:
    void notice(const QString& line);

private:
    std::uint16_t port_;
    TablePublisher publisher_;
    StatusAnswerer answerer_;
};

} // namespace pellamy::discovery
