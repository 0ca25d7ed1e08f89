#pragma once
// Avahi's client library on the program's own event loop: the AvahiPoll interface carried
// out with a QSocketNotifier per watched descriptor and a one-shot QTimer per timeout, so
// every callback of the library runs on the GUI thread, between other events, and nothing
// wakes while Avahi waits for nothing (a timeout runs once, when Avahi asks for it).
// (Avahi's own avahi-qt adapter is built for Qt 5 only.)
//
// Watches and timeouts may be freed from inside their own callbacks, as the interface
// allows; what remains of them goes once the callback has returned. The library must have
// freed all of them (by freeing its client) before the poll object goes.

#include <avahi-common/watch.h>

namespace pellamy::discovery {

class AvahiQtPoll {
public:
    AvahiQtPoll();
    ~AvahiQtPoll();
    AvahiQtPoll(const AvahiQtPoll&) = delete;
    AvahiQtPoll& operator=(const AvahiQtPoll&) = delete;

    const AvahiPoll* api() const { return &api_; }

    // What the library holds now: watches, and timeouts that are armed (for tests and the
    // idle check).
    int watches() const { return watches_; }
    int timeouts() const { return timeouts_; }
    int armedTimeouts() const { return armed_; }

private:
    friend struct AvahiQtPollBooks; // the adapter's callbacks keep the counts

    AvahiPoll api_{};
    int watches_ = 0;
    int timeouts_ = 0;
    int armed_ = 0;
};

} // namespace pellamy::discovery
