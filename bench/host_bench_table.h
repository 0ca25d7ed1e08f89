#pragma once
// What the host benchmarks share: a real TServer whose dice make one turn of eight covers
// (1+2, then 3 to 9, seat 1 first in every game), and a player in seat 1 who waits for the
// host's answers.

#include "host/tserver.h"
#include "support/loopback_peer.h"

#include <QCoreApplication>

#include <array>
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
        std::vector<std::string>& received = peer_.messages;
        for (;;) {
            const bool found =
                std::any_of(received.begin(), received.end(),
                            [&](const std::string& m) { return m.rfind(prefix, 0) == 0; });
            received.clear();
            peer_.raw.clear();
            if (found)
                return;
            if (meanwhile)
                meanwhile();
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
    }
    // Logs in to seat 1 (the first connection gets it).
    void login(const std::string& name) {
        waitFor("CMD_sendlogininfo+1");
        send("CMD_logininfo+1+1.0.2+" + name);
        waitFor("CMD_newplayerinfo+1+");
    }

private:
    test::LoopbackPeer peer_;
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
