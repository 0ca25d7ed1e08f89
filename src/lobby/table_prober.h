#pragma once
// Asks the tables the player added by address how they stand: the status question by UDP
// (discovery/status_query.h) to each table's port, now and then every 30 seconds, sent
// again within the wait in case a datagram is lost. A table that answers is reachable,
// with its name and counts; one that does not within the wait is unreachable. Host names
// are looked up afresh each round. Nothing runs while there is no table to ask.

#include "lobby/lobby_rules.h"

#include <QHostAddress>
#include <QObject>
#include <QTimer>

#include <vector>

class QHostInfo;
class QUdpSocket;

namespace pellamy::lobby {

class TableProber : public QObject {
    Q_OBJECT
public:
    explicit TableProber(QObject* parent = nullptr, int intervalMs = kProbeIntervalMs,
                         int answerWaitMs = kAnswerWaitMs, int repeatMs = kQuestionRepeatMs);

    // The tables to ask; what is known of those already listed is kept, new ones are
    // asked at once.
    void setTables(const std::vector<client::TableAddress>& tables);
    const std::vector<AddedTable>& tables() const { return tables_; }
    // Asks every table now (the next round follows an interval later).
    void probeNow();
    // Whether a round or the wait for the next one is under way (for the idle check).
    bool busy() const;

signals:
    void changed();

private:
    struct Asking {
        QHostAddress address; // null until looked up
        bool answered = false;
        int lookup = -1; // pending host-name lookup
    };

    void startRound();
    void ask(std::size_t index);
    void askAgain();
    void endRound();
    void readAnswers();
    void lookedUp(const QHostInfo& info);
    void setReach(std::size_t index, discovery::TableRow::Reach reach,
                  std::optional<discovery::StatusAnswer> answer);

    int intervalMs_;
    int answerWaitMs_;
    int repeatMs_;
    QUdpSocket* socket_;
    std::vector<AddedTable> tables_;
    std::vector<Asking> asking_;
    QTimer nextRound_;
    QTimer repeat_;
    QTimer roundEnd_;
};

} // namespace pellamy::lobby
