/*
 * Runs the requests of router_client.h on detached threads and brings their answers back to the
 * object's own thread as queued calls to answered(). Each request shares a Job with its thread.
 * Under the Job's mutex the thread reads the owner, which close(), the destructor or a new request
 * clears or replaces, so a thread whose owner gave up removes its own forwarding. attempt_ grows
 * with every request and every close, so an answer already queued for an earlier request is
 * dropped.
 */
#include "platform/router_port.h"

#include <QMetaObject>

#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

namespace pellamy::platform {

// What a request's thread shares with the port: the port, until it gives the request up.
// A thread that finds it given up removes what it opened itself.
struct RouterPort::Job {
    std::mutex mutex;
    RouterPort* owner;
};

RouterPort::RouterPort(QObject* parent) : QObject(parent) {
    deadline_.setSingleShot(true);
    deadline_.setInterval(kRouterAnswerMs);
    // The deadline only changes what is shown. job_ stays set, so answered() still takes a late
    // answer.
    connect(&deadline_, &QTimer::timeout, this, [this] {
        if (status_.state == RouterState::Asking)
            setStatus({RouterState::NoRouter, {}, {}, 0, 0});
    });
    renewTimer_.setSingleShot(true);
    renewTimer_.setInterval(std::chrono::seconds(kRouterRenewSeconds));
    connect(&renewTimer_, &QTimer::timeout, this, &RouterPort::renew);
}

RouterPort::~RouterPort() {
    // Cleared under the mutex, so a thread still asking has either posted its answer already or
    // will find no owner and remove its mapping.
    if (job_) {
        const std::lock_guard<std::mutex> hold(job_->mutex);
        job_->owner = nullptr;
    }
    if (mapping_.held()) {
        auto done = removeLater(mapping_);
        // Waits up to 200 turns of 10 ms, two seconds in all, for the removal; a removal started
        // by close() is waited for the same way.
        for (int i = 0; i < 200 && !done->load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } else if (removing_) {
        for (int i = 0; i < 200 && !removing_->load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void RouterPort::setRenewInterval(std::chrono::milliseconds interval) {
    renewTimer_.setInterval(interval);
}

void RouterPort::setStatus(const RouterStatus& status) {
    status_ = status;
    emit statusChanged();
}

std::shared_ptr<std::atomic<bool>> RouterPort::removeLater(const RouterMapping& mapping) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    try {
        // The mapping is copied into the thread, which may outlive the object.
        std::thread([mapping, done] {
            removeRouterPort(mapping);
            done->store(true);
        }).detach();
    } catch (const std::system_error&) {
        removeRouterPort(mapping); // no thread to be had: here, then
        done->store(true);
    }
    return done;
}

void RouterPort::open(std::uint16_t port) {
    close();
    port_ = port;
    auto job = std::make_shared<Job>();
    job->owner = this;
    job_ = job;
    const unsigned attempt = ++attempt_;
    setStatus({RouterState::Asking, {}, {}, 0, 0});
    deadline_.start();
    try {
        std::thread([job, port, attempt, discovery = discovery_] {
            RouterMapping mapping = openRouterPort(port, discovery);
            const std::lock_guard<std::mutex> hold(job->mutex);
            RouterPort* owner = job->owner;
            if (!owner) {
                removeRouterPort(mapping); // nobody wants it any more
                return;
            }
            // Posted while the mutex is held, so the owner cannot be destroyed between the check
            // and the post.
            QMetaObject::invokeMethod(
                owner, [owner, attempt, mapping] { owner->answered(attempt, mapping); },
                Qt::QueuedConnection);
        }).detach();
    } catch (const std::system_error&) {
        deadline_.stop();
        setStatus({RouterState::NoRouter, {}, {}, 0, 0});
    }
}

void RouterPort::answered(unsigned attempt, const RouterMapping& mapping) {
    if (attempt != attempt_ || !job_)
        return;
    job_.reset();
    deadline_.stop();
    mapping_ = mapping;
    // Renewals are scheduled only for a forwarding with a lease; a permanent one, with lease 0,
    // needs none.
    if (mapping_.held() && mapping_.leaseSeconds > 0)
        renewTimer_.start();
    setStatus(mapping.status);
}

void RouterPort::renew() {
    if (!mapping_.held())
        return;
    auto job = std::make_shared<Job>();
    job->owner = this;
    job_ = job;
    const unsigned attempt = ++attempt_;
    try {
        std::thread([job, attempt, mapping = mapping_]() mutable {
            RouterMapping next = mapping;
            // If the router turns the renewal down, this falls back to a fresh openRouterPort with
            // the default discovery time, which may bring another port or protocol.
            if (!renewRouterPort(next))
                next = openRouterPort(mapping.internalPort);
            const std::lock_guard<std::mutex> hold(job->mutex);
            RouterPort* owner = job->owner;
            if (!owner) {
                removeRouterPort(next);
                return;
            }
            QMetaObject::invokeMethod(
                owner, [owner, attempt, next] { owner->answered(attempt, next); },
                Qt::QueuedConnection);
        }).detach();
    } catch (const std::system_error&) {
        // Without a thread the renewal is skipped and tried again one interval later.
        renewTimer_.start(); // try again at the next turn
    }
}

void RouterPort::close() {
    deadline_.stop();
    renewTimer_.stop();
    if (job_) {
        const std::lock_guard<std::mutex> hold(job_->mutex);
        job_->owner = nullptr;
        job_.reset();
    }
    ++attempt_;
    if (mapping_.held())
        removing_ = removeLater(mapping_);
    mapping_ = {};
    if (status_.state != RouterState::Off)
        setStatus({});
}

} // namespace pellamy::platform
