#pragma once
// RouterPort: the hosting player's "Let players from the internet join" choice at work.
// open() asks the router, on a thread of its own, to forward the table's port
// (platform/router_client.h); statusChanged() tells the GUI thread how it went. The
// answer is awaited at most kRouterAnswerMs: past it the status says no router answered
// (a late yes still opens the port and says so). While the port is forwarded the lease is
// renewed every kRouterRenewSeconds (the only timer it runs, once in three quarters of an
// hour); close() and the destructor remove the forwarding, and a program that dies without
// either leaves it for at most the rest of its lease.

#include "platform/router_client.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <memory>

namespace pellamy::platform {

class RouterPort : public QObject {
    Q_OBJECT
public:
    explicit RouterPort(QObject* parent = nullptr);
    // Removes a forwarding it holds, waiting at most two seconds for the router.
    ~RouterPort() override;

    void open(std::uint16_t port);
    // Removes the forwarding in the background; the status goes back to Off.
    void close();
    const RouterStatus& status() const { return status_; }
    std::uint16_t port() const { return port_; }
    // Whether a renewal is due some time (the timer runs only while the port is forwarded).
    bool renewing() const { return renewTimer_.isActive(); }

    // Tests: how long discovery may take, and the renewal's interval.
    void setDiscoveryTime(std::chrono::milliseconds time) { discovery_ = time; }
    void setRenewInterval(std::chrono::milliseconds interval);

signals:
    void statusChanged();

private:
    struct Job;
    void answered(unsigned attempt, const RouterMapping& mapping);
    void renew();
    void setStatus(const RouterStatus& status);
    // Removes `mapping` on a thread; `done` is set once it is gone.
    static std::shared_ptr<std::atomic<bool>> removeLater(const RouterMapping& mapping);

    std::shared_ptr<Job> job_; // the request under way, if any
    unsigned attempt_ = 0;
    std::uint16_t port_ = 0;
    RouterStatus status_;
    RouterMapping mapping_;
    std::chrono::milliseconds discovery_{1000};
    QTimer deadline_;
    QTimer renewTimer_;
    std::shared_ptr<std::atomic<bool>> removing_;
};

} // namespace pellamy::platform
