#pragma once
// Glue between a TSock and the message layer, shared by the host and the client.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

namespace pellamy::net {

class FrameReader;
class ReceiveQueue;
class TSock;

// Takes everything the socket received, cuts it into messages and queues them. A peer
// that sends more than FrameReader::kMaxPending bytes without a terminator is cut off:
// its socket is closed (reporting "Socket Closed") and false is returned.
bool pumpSocket(TSock& sock, FrameReader& reader, ReceiveQueue& queue);

// A queue timer that sleeps while there is nothing to do. wake() after queueing work: the
// first tick after a quiet spell comes at once, and ticks never come closer together than
// the set pace, however the work arrives (a peer sending a line just after each tick is
// still served one line per interval).
class DrainTimer : public QObject {
    Q_OBJECT
public:
    DrainTimer(int intervalMs, std::function<void()> tick, std::function<bool()> hasWork,
               QObject* parent = nullptr);

    void wake();
    bool active() const { return timer_.isActive(); }
    // Milliseconds to the next tick (-1 while asleep).
    int remainingMs() const { return timer_.remainingTime(); }
    int interval() const { return interval_; }

private:
    void onTimeout();

    int interval_;
    std::function<void()> tick_;
    std::function<bool()> hasWork_;
    QTimer timer_;
    QElapsedTimer sinceTick_;
};

} // namespace pellamy::net
