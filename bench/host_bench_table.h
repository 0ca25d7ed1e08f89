#pragma once
// What the host benchmarks share: a real TServer whose dice make one turn of eight covers
// (1+2, then 3 to 9, seat 1 first in every game), and a player in seat 1 who waits for the
// host's answers.

#include "host/tserver.h"
#include "support/loopback_peer.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pellamy::bench {

inline constexpr std::array<int, 16> kFaces{1, 2, 1, 2, 1, 3, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5};
inline constexpr std::array<const char*, 8> kCovers{"1+2", "3", "4", "5", "6", "7", "8", "9"};

// The host on a free port at the program's own intervals (10 ms queue, 1000 ms pause).
inline std::unique_ptr<host::TServer> scriptedServer() {
    auto server = std::make_unique<host::TServer>("0");
    auto face = std::make_shared<std::size_t>(0);
    server->setRandomSource([face](int n) {
        if (n != 6)
            return 0; // the first turn of every game is seat 1's
        return kFaces[(*face)++ % kFaces.size()] - 1;
    });
    server->listen();
    return server;
}

class Player {
public:
    explicit Player(std::uint16_t port) : peer_(port) {}
    void send(const std::string& text) { peer_.sock.Send(text + '\xFF'); }
    // Runs the event loop until a message beginning with `prefix` arrives, dropping what
    // came before it; `meanwhile` runs between turns of the loop.
    void waitFor(const std::string& prefix, const std::function<void()>& meanwhile = {}) {
        waitForAny({prefix}, meanwhile);
    }
    // The same for the first of several prefixes; returns the one that came, or nothing
    // when none came within `patienceMs` (if given).
    std::string waitForAny(const std::vector<std::string>& prefixes,
                           const std::function<void()>& meanwhile = {}, int patienceMs = 0) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMs);
        for (;;) {
            if (patienceMs > 0 && std::chrono::steady_clock::now() > deadline)
                return {};
            for (const std::string& m : peer_.messages)
                for (const std::string& prefix : prefixes)
                    if (m.rfind(prefix, 0) == 0) {
                        take();
                        return prefix;
                    }
            take();
            if (meanwhile)
                meanwhile();
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
    }
    // Runs the event loop for a moment, dropping what arrives.
    void pump() {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        take();
    }
    // Chat lines received so far (those dropped by waitFor and pump included).
    std::size_t chatsSeen() const { return chats_; }
    // Whether seat 1 has the turn, as far as the messages taken so far tell.
    bool myTurn() const { return myTurn_; }
    // Logs in to seat 1 (the first connection gets it).
    void login(const std::string& name) {
        waitFor("CMD_sendlogininfo+1");
        send("CMD_logininfo+1+1.0.2+" + name);
        waitFor("CMD_newplayerinfo+1+");
    }

private:
    void take() {
        for (const std::string& m : peer_.messages) {
            if (m.rfind("CMD_chat+", 0) == 0)
                ++chats_;
            else if (m.rfind("CMD_nextplayer+", 0) == 0)
                myTurn_ = m == "CMD_nextplayer+1";
            else if (m.rfind("CMD_scores+1+", 0) == 0 || m.rfind("CMD_winner+", 0) == 0)
                myTurn_ = false;
        }
        peer_.messages.clear();
        peer_.raw.clear();
    }

    test::LoopbackPeer peer_;
    std::size_t chats_ = 0;
    bool myTurn_ = false;
};

// Median and 99th percentile of round trips in microseconds, as benchmark counters.
template <class State> void reportRoundTrips(State& state, std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    if (samples.empty())
        return;
    state.counters["median_us"] = samples[samples.size() / 2];
    state.counters["p99_us"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    state.counters["max_us"] = samples.back();
}

} // namespace pellamy::bench
