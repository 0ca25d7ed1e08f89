// Avahi's poll interface on Qt's event loop, driven as the library drives it: watches on
// real descriptors (a pipe), timeouts at absolute times, and both freed from inside their
// own callbacks.

#include "discovery/avahi_poll.h"

#include "support/event_wait.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

namespace pellamy::discovery {
namespace {

using test::settle;
using test::waitUntil;

struct Pipe {
    // A nonblocking pipe gives the watches a real descriptor pair: fds[0] is the read end watched
    // for input, fds[1] the write end watched for output. Because the read end does not block,
    // drain can read until read fails instead of hanging once the pipe is empty.
    Pipe() { EXPECT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0); }
    ~Pipe() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    // One byte makes the read end readable, which is what a watch on AVAHI_WATCH_IN waits for.
    void put() { EXPECT_EQ(::write(fds[1], "x", 1), 1); }
    void drain() {
        char buffer[64];
        while (::read(fds[0], buffer, sizeof buffer) > 0) {
        }
    }
    // These stay -1 if pipe2 fails, so the destructor's close calls fail on them instead of
    // closing descriptors 0 and 1.
    int fds[2] = {-1, -1};
};

// The callback receives this through userdata. It records what happened and carries the test's
// settings for how the callback acts, so it must outlive the watch that points to it.
struct Seen {
    int calls = 0;
    int lastEvent = 0;
    // The value of watch_get_events read during the callback. The first test shows that outside
    // the callback the same call gives 0.
    int eventsInside = 0;
    bool freeInside = false;
    // Reading the byte away stops a watch on the read end from reporting the same input again on
    // the next pass of the loop.
    bool drain = true;
    Pipe* pipe = nullptr;
    // Every call dereferences api, so it must be set before the watch is created. pipe must also
    // be set whenever drain is true.
    const AvahiPoll* api = nullptr;
};

// The order matters: the callback records and queries w first and frees it last, so nothing
// touches w after watch_free.
void watchCallback(AvahiWatch* w, int, AvahiWatchEvent event, void* userdata) {
    auto* seen = static_cast<Seen*>(userdata);
    ++seen->calls;
    seen->lastEvent = event;
    seen->eventsInside = seen->api->watch_get_events(w);
    if (seen->drain)
        seen->pipe->drain();
    if (seen->freeInside)
        seen->api->watch_free(w);
}

TEST(AvahiQtPoll, AWatchReportsItsDescriptorAndFollowsTheEventsAsked) {
    AvahiQtPoll poll;
    const AvahiPoll* api = poll.api();
    Pipe pipe;
    Seen seen;
    seen.pipe = &pipe;
    seen.api = api;
    AvahiWatch* w = api->watch_new(api, pipe.fds[0], AVAHI_WATCH_IN, watchCallback, &seen);
    EXPECT_EQ(poll.watches(), 1);
    settle(50);
    EXPECT_EQ(seen.calls, 0) << "nothing to read yet";
    pipe.put();
    ASSERT_TRUE(waitUntil([&] { return seen.calls == 1; }));
    EXPECT_EQ(seen.lastEvent, AVAHI_WATCH_IN);
    EXPECT_EQ(seen.eventsInside, AVAHI_WATCH_IN);
    EXPECT_EQ(api->watch_get_events(w), 0) << "events are only known inside the callback";

    // Asked for nothing, it reports nothing.
    api->watch_update(w, static_cast<AvahiWatchEvent>(0));
    // The first byte was drained in call 1. This second byte stays in the pipe while the watch
    // asks for nothing, and it is what call 2 reports once input is asked for again.
    pipe.put();
    settle(50);
    EXPECT_EQ(seen.calls, 1);
    // Asked again, what waited is reported.
    api->watch_update(w, AVAHI_WATCH_IN);
    ASSERT_TRUE(waitUntil([&] { return seen.calls == 2; }));

    // The write end is always writable: a watch for output fires at once.
    Seen out;
    out.pipe = &pipe;
    out.api = api;
    out.drain = false;
    out.freeInside = true;
    // The returned pointer is not kept, because the callback frees the watch. A watch on an end
    // that is always writable would otherwise fire on every pass.
    api->watch_new(api, pipe.fds[1], AVAHI_WATCH_OUT, watchCallback, &out);
    ASSERT_TRUE(waitUntil([&] { return out.calls == 1; }));
    EXPECT_EQ(out.lastEvent, AVAHI_WATCH_OUT);
    settle(50);
    EXPECT_EQ(out.calls, 1) << "a watch freed in its callback is not called again";
    // The count reaches 0 only now: out was freed in its callback, and w is freed here.
    api->watch_free(w);
    EXPECT_EQ(poll.watches(), 0);
}

TEST(AvahiQtPoll, AWatchFreedInsideItsCallbackWithInputLeftIsNotCalledAgain) {
    AvahiQtPoll poll;
    const AvahiPoll* api = poll.api();
    Pipe pipe;
    Seen seen;
    seen.pipe = &pipe;
    seen.api = api;
    seen.drain = false; // the byte stays: a live watch would fire again and again
    seen.freeInside = true;
    api->watch_new(api, pipe.fds[0], AVAHI_WATCH_IN, watchCallback, &seen);
    pipe.put();
    ASSERT_TRUE(waitUntil([&] { return seen.calls == 1; }));
    // With the byte still unread, 100 ms gives a watch that was still listening ample passes in
    // which to fire again.
    settle(100);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(poll.watches(), 0);
}

// rearmMs of -1 means the callback never rearms. With a value of 0 or more it rearms that far
// ahead, but only while calls is under 3, so a rearming timeout runs three times.
struct Ticks {
    int calls = 0;
    bool freeInside = false;
    int rearmMs = -1;
    const AvahiPoll* api = nullptr;
};

// Avahi timeouts take absolute times, so this converts a delay into the wall-clock time that far
// from now, carrying whole seconds out of the microseconds. For example, 10 s 900000 us plus 250
// ms gives us = 1150000, which becomes 11 s 150000 us.
timeval in(int ms) {
    timeval now{};
    gettimeofday(&now, nullptr);
    long long us = now.tv_usec + ms * 1000LL;
    timeval when{};
    when.tv_sec = now.tv_sec + static_cast<time_t>(us / 1000000);
    when.tv_usec = static_cast<suseconds_t>(us % 1000000);
    return when;
}

// The callback rearms t before it may free it, so the rearm acts on a timeout that is still live.
void tick(AvahiTimeout* t, void* userdata) {
    auto* ticks = static_cast<Ticks*>(userdata);
    ++ticks->calls;
    if (ticks->rearmMs >= 0 && ticks->calls < 3) {
        const timeval when = in(ticks->rearmMs);
        ticks->api->timeout_update(t, &when);
    }
    if (ticks->freeInside)
        ticks->api->timeout_free(t);
}

TEST(AvahiQtPoll, ATimeoutRunsOnceAtItsTimeAndOnlyWhenArmed) {
    AvahiQtPoll poll;
    const AvahiPoll* api = poll.api();
    Ticks ticks;
    ticks.api = api;
    // The deadline is taken before the clock starts, so elapsed time slightly undercounts.
    // Checking for 75 rather than 80 leaves room for that and for timer rounding.
    const timeval when = in(80);
    QElapsedTimer clock;
    clock.start();
    AvahiTimeout* t = api->timeout_new(api, &when, tick, &ticks);
    EXPECT_EQ(poll.armedTimeouts(), 1);
    ASSERT_TRUE(waitUntil([&] { return ticks.calls == 1; }));
    EXPECT_GE(clock.elapsed(), 75) << "never before its time";
    settle(150);
    EXPECT_EQ(ticks.calls, 1) << "it does not repeat";
    // timeouts() counts every timeout not yet freed, and armedTimeouts() only those still waiting
    // to run. After running, t is kept but no longer armed.
    EXPECT_EQ(poll.armedTimeouts(), 0) << "nothing ticks once it has run";

    // Disarmed before its time, it does not run.
    const timeval soon = in(30);
    // Arming and then passing nullptr in the next step disarms it, so the 30 ms time never runs.
    api->timeout_update(t, &soon);
    api->timeout_update(t, nullptr);
    settle(100);
    EXPECT_EQ(ticks.calls, 1);
    // A time already past runs at once.
    const timeval past = in(-5000);
    // Five seconds in the past: the timeout runs on the next pass rather than never.
    api->timeout_update(t, &past);
    ASSERT_TRUE(waitUntil([&] { return ticks.calls == 2; }));
    api->timeout_free(t);
    EXPECT_EQ(poll.timeouts(), 0);

    // None armed from the start: it waits until asked.
    Ticks idle;
    idle.api = api;
    // A null time at creation leaves the timeout unarmed until timeout_update gives it one.
    AvahiTimeout* never = api->timeout_new(api, nullptr, tick, &idle);
    EXPECT_EQ(poll.armedTimeouts(), 0);
    settle(50);
    EXPECT_EQ(idle.calls, 0);
    api->timeout_free(never);
}

TEST(AvahiQtPoll, ATimeoutMayBeArmedAgainOrFreedFromItsOwnCallback) {
    AvahiQtPoll poll;
    const AvahiPoll* api = poll.api();
    Ticks again;
    again.api = api;
    // The first run is at 10 ms. Calls 1 and 2 each rearm it 10 ms ahead, and call 3 does not,
    // because calls is no longer under 3.
    again.rearmMs = 10;
    const timeval when = in(10);
    AvahiTimeout* t = api->timeout_new(api, &when, tick, &again);
    ASSERT_TRUE(waitUntil([&] { return again.calls == 3; }));
    settle(80);
    EXPECT_EQ(again.calls, 3);
    EXPECT_EQ(poll.armedTimeouts(), 0);
    // Having stopped rearming, t is unarmed but still allocated, so the test frees it.
    api->timeout_free(t);

    Ticks gone;
    gone.api = api;
    gone.freeInside = true;
    const timeval now = in(0);
    // A time of now runs on the next pass. The handle is dropped because the callback frees it.
    api->timeout_new(api, &now, tick, &gone);
    ASSERT_TRUE(waitUntil([&] { return gone.calls == 1; }));
    settle(50);
    EXPECT_EQ(gone.calls, 1);
    EXPECT_EQ(poll.timeouts(), 0);
    EXPECT_EQ(poll.armedTimeouts(), 0);
}

} // namespace
} // namespace pellamy::discovery
