/*
 * Feeds socket bytes through the frame reader into a queue, closing the socket on overflow, and
 * paces a timer that drains the queue.
 */
#include "net/socket_pump.h"

#include "net/frame_reader.h"
#include "net/receive_queue.h"
#include "net/tsock.h"
#include "platform/error_report.h"

#include <algorithm>

namespace pellamy::net {

bool pumpSocket(TSock& sock, FrameReader& reader, ReceiveQueue& queue) {
    if (reader.feed(sock.Receive(), queue))
        return true;
    sock.Close();
    return false;
}

DrainTimer::DrainTimer(int intervalMs, std::function<void()> tick, std::function<bool()> hasWork,
                       QObject* parent)
    : QObject(parent), interval_(intervalMs), tick_(std::move(tick)), hasWork_(std::move(hasWork)) {
    connect(&timer_, &QTimer::timeout, this, &DrainTimer::onTimeout);
}

void DrainTimer::wake() {
    if (timer_.isActive())
        return;
    qint64 wait = 0;
    // The first wait covers the rest of the interval since the last tick: with 100 ms set and 30
    // ms passed, the timer starts at 70 ms. Before any tick it fires at once.
    if (sinceTick_.isValid())
        wait = std::max<qint64>(0, interval_ - sinceTick_.elapsed());
    timer_.start(static_cast<int>(wait));
}

void DrainTimer::onTimeout() {
    sinceTick_.start();
    // wake() may have started the timer with a shorter wait, so the full interval is restored for
    // the ticks that follow.
    if (timer_.interval() != interval_)
        timer_.setInterval(interval_);
    platform::guarded(tick_);
    if (!hasWork_())
        timer_.stop();
}

} // namespace pellamy::net
