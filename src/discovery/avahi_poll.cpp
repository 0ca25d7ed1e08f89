/*
 * Carries out Avahi's AvahiPoll interface on Qt's event loop. watchNew and timeoutNew each build a
 * record that holds the library's callback. A watch gets a read and a write QSocketNotifier, and a
 * timeout gets a single-shot QTimer. Their signals go through dispatchWatch and dispatchTimeout
 * into that callback. The constructor fills api_ with these functions and puts its own pointer in
 * userdata, which ownerOf reads back. A free that arrives during a record's own callback only
 * marks it, and the dispatcher deletes the record once the callback returns.
 */
#include "discovery/avahi_poll.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cstdint>
#include <sys/time.h>

using pellamy::discovery::AvahiQtPoll;

// The library's opaque watch and timeout, as this adapter keeps them.
struct AvahiWatch {
    AvahiQtPoll* owner = nullptr;
    int fd = -1;
    AvahiWatchCallback callback = nullptr;
    void* userdata = nullptr;
    QSocketNotifier* readable = nullptr;
    QSocketNotifier* writable = nullptr;
    // The event being delivered, which watchGetEvents returns; it is zero outside a callback.
    int happened = 0; // while its callback runs
    // dispatching marks a callback in progress; freed records a free asked for during it, so the
    // record outlives that callback.
    bool dispatching = false;
    bool freed = false;
};

struct AvahiTimeout {
    AvahiQtPoll* owner = nullptr;
    AvahiTimeoutCallback callback = nullptr;
    void* userdata = nullptr;
    QTimer* timer = nullptr;
    bool dispatching = false;
    bool freed = false;
};

namespace pellamy::discovery {

struct AvahiQtPollBooks {
    // Gives the file's free functions write access to the owner's private counts, through the
    // friend declaration.
    static int& watches(AvahiQtPoll* p) { return p->watches_; }
    static int& timeouts(AvahiQtPoll* p) { return p->timeouts_; }
    static int& armed(AvahiQtPoll* p) { return p->armed_; }
};

namespace {

using Books = AvahiQtPollBooks;

AvahiQtPoll* ownerOf(const AvahiPoll* api) {
    return static_cast<AvahiQtPoll*>(api->userdata);
}

void release(AvahiWatch* w) {
    // The notifiers may be inside their own signal: they go from the event loop.
    for (QSocketNotifier* n : {w->readable, w->writable}) {
        n->setEnabled(false);
        n->deleteLater();
    }
    --Books::watches(w->owner);
    delete w;
}

void dispatchWatch(AvahiWatch* w, AvahiWatchEvent event) {
    // A freed watch, or a second activation while the callback still runs, is dropped, so the
    // callback never re-enters itself.
    if (w->freed || w->dispatching)
        return;
    w->dispatching = true;
    w->happened = event;
    w->callback(w, w->fd, event, w->userdata);
    w->happened = 0;
    w->dispatching = false;
    // The callback freed its own watch, and only now can the record be deleted.
    if (w->freed)
        release(w);
}

void setEvents(AvahiWatch* w, AvahiWatchEvent events) {
    w->readable->setEnabled((events & AVAHI_WATCH_IN) != 0);
    w->writable->setEnabled((events & AVAHI_WATCH_OUT) != 0);
}

AvahiWatch* watchNew(const AvahiPoll* api, int fd, AvahiWatchEvent events,
                     AvahiWatchCallback callback, void* userdata) {
    auto* w = new AvahiWatch;
    w->owner = ownerOf(api);
    w->fd = fd;
    w->callback = callback;
    w->userdata = userdata;
    w->readable = new QSocketNotifier(fd, QSocketNotifier::Read);
    w->writable = new QSocketNotifier(fd, QSocketNotifier::Write);
    // The notifier is the connection's context object, so the connection ends with the notifier.
    QObject::connect(w->readable, &QSocketNotifier::activated, w->readable,
                     [w] { dispatchWatch(w, AVAHI_WATCH_IN); });
    QObject::connect(w->writable, &QSocketNotifier::activated, w->writable,
                     [w] { dispatchWatch(w, AVAHI_WATCH_OUT); });
    setEvents(w, events);
    ++Books::watches(w->owner);
    return w;
}

void watchUpdate(AvahiWatch* w, AvahiWatchEvent events) {
    if (!w->freed)
        setEvents(w, events);
}

AvahiWatchEvent watchGetEvents(AvahiWatch* w) {
    return static_cast<AvahiWatchEvent>(w->happened);
}

void watchFree(AvahiWatch* w) {
    if (w->dispatching) {
        w->freed = true;
        // Disabling both notifiers stops further activations until release runs after the
        // callback.
        setEvents(w, static_cast<AvahiWatchEvent>(0));
        return;
    }
    release(w);
}

// Milliseconds from now to an absolute time of the library's clock (gettimeofday),
// rounded up so a timeout never runs before its time; 0 for a time already past.
int millisecondsUntil(const timeval& when) {
    timeval now{};
    gettimeofday(&now, nullptr);
    const std::int64_t us = (std::int64_t{when.tv_sec} - now.tv_sec) * 1000000 +
                            (std::int64_t{when.tv_usec} - now.tv_usec);
    if (us <= 0)
        return 0;
    // Rounds up to whole milliseconds: 1500 microseconds ahead gives (1500 + 999) / 1000 = 2 ms.
    const std::int64_t ms = (us + 999) / 1000;
    // QTimer takes an int, so a far-off time is clamped.
    return ms > INT32_MAX ? INT32_MAX : static_cast<int>(ms);
}

void arm(AvahiTimeout* t, const timeval* when) {
    const bool wasArmed = t->timer->isActive();
    if (when)
        t->timer->start(millisecondsUntil(*when));
    else
        t->timer->stop();
    // Adds the change in activity: re-arming an active timer leaves the count as it was, and
    // stopping one lowers it by one.
    Books::armed(t->owner) += (t->timer->isActive() ? 1 : 0) - (wasArmed ? 1 : 0);
}

void releaseTimeout(AvahiTimeout* t) {
    t->timer->deleteLater();
    --Books::timeouts(t->owner);
    delete t;
}

void dispatchTimeout(AvahiTimeout* t) {
    // The timer has stopped by itself (single shot).
    --Books::armed(t->owner);
    if (t->freed)
        return;
    t->dispatching = true;
    t->callback(t, t->userdata);
    t->dispatching = false;
    if (t->freed)
        releaseTimeout(t);
}

AvahiTimeout* timeoutNew(const AvahiPoll* api, const timeval* when, AvahiTimeoutCallback callback,
                         void* userdata) {
    auto* t = new AvahiTimeout;
    t->owner = ownerOf(api);
    t->callback = callback;
    t->userdata = userdata;
    t->timer = new QTimer;
    t->timer->setSingleShot(true);
    // The timer has no parent; releaseTimeout removes it through deleteLater.
    QObject::connect(t->timer, &QTimer::timeout, t->timer, [t] { dispatchTimeout(t); });
    ++Books::timeouts(t->owner);
    arm(t, when);
    return t;
}

void timeoutUpdate(AvahiTimeout* t, const timeval* when) {
    if (!t->freed)
        arm(t, when);
}

void timeoutFree(AvahiTimeout* t) {
    // Stopping first keeps the armed count right, whether the record goes now or after its
    // callback.
    arm(t, nullptr);
    if (t->dispatching) {
        t->freed = true;
        return;
    }
    releaseTimeout(t);
}

} // namespace

AvahiQtPoll::AvahiQtPoll() {
    api_.userdata = this;
    api_.watch_new = watchNew;
    api_.watch_update = watchUpdate;
    api_.watch_get_events = watchGetEvents;
    api_.watch_free = watchFree;
    api_.timeout_new = timeoutNew;
    api_.timeout_update = timeoutUpdate;
    api_.timeout_free = timeoutFree;
}

AvahiQtPoll::~AvahiQtPoll() = default;

} // namespace pellamy::discovery
