#pragma once
// The hosting table's answer to lobbies on other networks: a UDP socket on the table's
// port number that answers the status question (discovery/status_query.h) with the
// table's name and status. Nothing else is ever sent; answers are paced, and a flood of
// datagrams is read and dropped without costing more than the reading.

#include "discovery/status_query.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

class QSocketNotifier;

namespace pellamy::discovery {

class StatusAnswerer : public QObject {
    Q_OBJECT
public:
    inline static constexpr int kAnswersPerSecond = 20;
    inline static constexpr int kAnswerBurst = 20;

    StatusAnswerer(const QString& name, QObject* parent = nullptr);
    ~StatusAnswerer() override;

    // Binds the port (every address); false, with the reason in problem(), when it cannot.
    bool listen(std::uint16_t port);
    std::uint16_t port() const;
    QString problem() const { return problem_; }

    void setName(const QString& name) { name_ = name.toStdString(); }
    void setStatus(const TableStatus& status) { status_ = status; }
    int answered() const { return answered_; }

private:
    void readPending();
    void close();

    // A plain non-blocking UDP socket, so the game needs no network module for it.
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::string name_;
    TableStatus status_;
    AnswerAllowance allowance_{kAnswersPerSecond, kAnswerBurst};
    QElapsedTimer clock_;
    QString problem_;
    int answered_ = 0;
};

} // namespace pellamy::discovery
