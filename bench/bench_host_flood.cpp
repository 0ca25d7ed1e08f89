// A table under attack, measured through the real TServer on loopback while a player in
// seat 1 plays. Reported: the player's "CMD_closethem" to "CMD_closeit" round trip (median
// and 99th percentile, microseconds), how far the process's resident memory rose above
// where it stood before the flood (its peak growth, and the peak itself), how often the
// flooders came back, how many of their chat lines reached the player and how many bytes
// the host wrote to its log, both per 10 s.
//
//   build/bench/bench_host_flood
//   build/bench/bench_host_flood --benchmark_filter=EightAddresses
//
// The floods:
// - ThreePeers: from 127.0.0.1, one peer chats 4000-byte lines, another sends 60 KB lines
//   and a third 60 KB lines whose slot field is not a number, each as fast as its socket
//   takes them, and all come back each time they are closed.
// - EightAddresses: eight peers from 127.0.0.2 to 127.0.0.9 that keep 480 chat lines each
//   waiting in the host's queue (they top it up by the count the host keeps, which the
//   benchmark hands them: a peer elsewhere would learn it from the pace of the replies).
// - OneAddressEightConnections: eight peers from 127.0.0.2, each chatting 20 lines a
//   second.
// Every address of 127.0.0.0/8 is this machine on Linux: a flooder binds its socket to
// its address before connecting.
//
// The flooders run on a thread of their own, as they would on another machine, and read
// and discard what the host relays to them, so their work is not counted as the host's.

#include "host/addressed_peer.h"
#include "host_bench_table.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace pellamy;

namespace {

using Clock = std::chrono::steady_clock;

long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct FlooderPlan {
    std::string address;
    std::string name;
    std::size_t textBytes;
    int initial;            // lines sent at once after the login
    int perSecond;          // then this many a second; 0: as fast as the socket takes them
    int hold = 0;           // instead: keep this many lines waiting in the host's queue
    bool malformed = false; // the text stands where the slot number belongs
};

// Lines waiting in the host's queue, by slot, as the host's thread last saw them.
using QueueCounts = std::array<std::atomic<int>, host::kSlotTableSize + 1>;

// One connection that logs in and replies to nothing else.
class FloodPeer : public host::test::AddressedPeer {
public:
    FloodPeer(const std::string& address, std::uint16_t port, std::string name)
        : AddressedPeer(address, port), name_(std::move(name)) {
        keep = false;
    }
    std::string slot;

private:
    void arrived(const std::string& message) override {
        const std::string head = "CMD_sendlogininfo+";
        if (!slot.empty() || message.rfind(head, 0) != 0)
            return;
        slot = message.substr(head.size());
        sendBytes("CMD_logininfo+" + slot + "+1.0.2+" + name_ + "\xFF\xFF");
    }
    std::string name_;
};

// A flooder following its plan, coming back 50 ms after each close (refused attempts are
// simply tried again).
class Flooder {
public:
    Flooder(std::uint16_t port, FlooderPlan plan, const QueueCounts& queued)
        : port_(port), plan_(std::move(plan)), queued_(queued) {}
    int reconnects = 0;

    void pump(Clock::time_point now) {
        if (!peer_ || peer_->closed) {
            if (peer_ && retryAt_ == Clock::time_point{})
                retryAt_ = now + std::chrono::milliseconds(50);
            if (peer_ && now < retryAt_)
                return;
            if (peer_)
                ++reconnects;
            retryAt_ = {};
            peer_ = std::make_unique<FloodPeer>(plan_.address, port_, plan_.name);
            sent_ = 0;
            loggedInAt_ = {};
            return;
        }
        if (peer_->slot.empty())
            return;
        if (loggedInAt_ == Clock::time_point{}) {
            loggedInAt_ = now;
            line_ = "CMD_chat+" + (plan_.malformed ? std::string() : peer_->slot + "+") +
                    std::string(plan_.textBytes, 'c') + "+hi|clRed\xFF";
        }
        if (plan_.hold > 0) {
            // One top-up at a time, once the host has read the last and counted it.
            if (now - lastTopUp_ < std::chrono::milliseconds(20))
                return;
            lastTopUp_ = now;
            const auto slot = static_cast<std::size_t>(std::stoi(peer_->slot));
            for (int waiting = slot < queued_.size() ? queued_[slot].load() : plan_.hold;
                 waiting < plan_.hold; ++waiting)
                peer_->sendBytes(line_);
            return;
        }
        long due = plan_.initial;
        if (plan_.perSecond > 0)
            due += static_cast<long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(now - loggedInAt_).count() *
                plan_.perSecond / 1000);
        else
            due = sent_ + 64;
        // A connection the host has given up takes no more, so each turn sends a bounded
        // amount and lets the close arrive.
        while (sent_ < due && peer_->pendingSend() < 256 * 1024) {
            peer_->sendBytes(line_);
            ++sent_;
        }
    }

private:
    std::uint16_t port_;
    FlooderPlan plan_;
    const QueueCounts& queued_;
    std::string line_;
    std::unique_ptr<FloodPeer> peer_;
    Clock::time_point lastTopUp_{};
    long sent_ = 0;
    Clock::time_point loggedInAt_{};
    Clock::time_point retryAt_{};
};

// The flooders, pumping on their own thread's event loop until it is stopped. They start
// 20 ms apart, as people arriving would.
class FloodThread : public QThread {
public:
    FloodThread(std::uint16_t port, std::vector<FlooderPlan> plans, const QueueCounts& queued)
        : port_(port), plans_(std::move(plans)), queued_(queued) {}
    std::atomic<int> reconnects{0};

protected:
    void run() override {
        std::vector<std::unique_ptr<Flooder>> flooders;
        const Clock::time_point start = Clock::now();
        QTimer pump;
        QObject::connect(&pump, &QTimer::timeout, [&] {
            const Clock::time_point now = Clock::now();
            const auto due =
                static_cast<std::size_t>((now - start) / std::chrono::milliseconds(20));
            while (flooders.size() < std::min(due + 1, plans_.size()))
                flooders.push_back(
                    std::make_unique<Flooder>(port_, plans_[flooders.size()], queued_));
            int total = 0;
            for (auto& flooder : flooders) {
                flooder->pump(now);
                total += flooder->reconnects;
            }
            reconnects = total;
        });
        pump.start(1);
        exec();
    }

private:
    std::uint16_t port_;
    std::vector<FlooderPlan> plans_;
    const QueueCounts& queued_;
};

void roundTripsUnderFlood(benchmark::State& state, std::vector<FlooderPlan> plans) {
    auto server = bench::scriptedServer();
    host::TServer& host = *server;
    std::size_t logBytes = 0;
    QObject::connect(&host, &host::TServer::logLine, [&](const QString& line) {
        logBytes += static_cast<std::size_t>(line.toUtf8().size());
    });
    bench::Player player(host.listeningPort());
    player.login("Player");
    const long before = residentKiB();

    QueueCounts queued{};
    FloodThread flooders(host.listeningPort(), std::move(plans), queued);
    flooders.start();
    long peak = before;
    std::size_t deepest = 0;
    auto flood = [&] {
        peak = std::max(peak, residentKiB());
        for (int slot = 1; slot <= host::kSlotTableSize; ++slot)
            queued[static_cast<std::size_t>(slot)] =
                static_cast<int>(host.engine().queuedFrom(slot));
        deepest = std::max(deepest, host.engine().queueSize());
    };
    const Clock::time_point floodStart = Clock::now();
    // Let the flood build up before the first measured move.
    const auto warm = floodStart + std::chrono::seconds(2);
    while (Clock::now() < warm) {
        flood();
        player.pump();
    }

    std::vector<double> samples;
    std::size_t cover = 0;
    for (auto _ : state) {
        for (;;) {
            // A new game whenever seat 1 has no turn to play on: its turn ended, or the
            // game began at another seat (the draw of the first seat takes a die face of
            // the script when five seats are taken, which also makes covers miss the dice).
            // A start beyond the player's allowance is dropped: it is sent again.
            while (cover == 0 || !player.myTurn()) {
                player.send("CMD_startgame+Player+5+");
                const bool started = !player.waitForAny({"CMD_placedice+"}, flood, 3000).empty();
                cover = 0;
                if (started && player.myTurn())
                    break;
            }
            const auto start = Clock::now();
            player.send(std::string("CMD_closethem+1+") + bench::kCovers[cover]);
            // A cover sent just after the turn ended unseen gets no answer: start again.
            const std::string answer =
                player.waitForAny({"CMD_closeit+", "CMD_notvalid+1+1+"}, flood, 3000);
            cover = answer == "CMD_closeit+" ? (cover + 1) % bench::kCovers.size() : 0;
            if (answer.empty())
                continue;
            const std::chrono::duration<double> took = Clock::now() - start;
            state.SetIterationTime(took.count());
            samples.push_back(took.count() * 1e6);
            break;
        }
    }
    const std::chrono::duration<double> flooded = Clock::now() - floodStart;
    bench::reportRoundTrips(state, std::move(samples));
    state.counters["rss_growth_MiB"] = static_cast<double>(peak - before) / 1024.0;
    state.counters["rss_peak_MiB"] = static_cast<double>(peak) / 1024.0;
    state.counters["flooder_reconnects"] = flooders.reconnects.load();
    state.counters["queued_lines_max"] = static_cast<double>(deepest);
    state.counters["chat_relays_per_10s"] =
        static_cast<double>(player.chatsSeen()) * 10.0 / flooded.count();
    state.counters["log_bytes_per_10s"] = static_cast<double>(logBytes) * 10.0 / flooded.count();
    flooders.quit();
    flooders.wait();
}

void BM_RoundTripUnderFlood_ThreePeers(benchmark::State& state) {
    roundTripsUnderFlood(state, {{"127.0.0.1", "Chatter", 4000, 0, 0},
                                 {"127.0.0.1", "Heavy", 60 * 1024, 0, 0},
                                 {"127.0.0.1", "Broken", 60 * 1024, 0, 0, 0, true}});
}
BENCHMARK(BM_RoundTripUnderFlood_ThreePeers)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(400);

void BM_RoundTripUnderFlood_EightAddresses(benchmark::State& state) {
    std::vector<FlooderPlan> plans;
    for (int n = 2; n <= 9; ++n)
        plans.push_back(
            {"127.0.0." + std::to_string(n), "Flood" + std::to_string(n), 200, 0, 0, 480});
    roundTripsUnderFlood(state, std::move(plans));
}
BENCHMARK(BM_RoundTripUnderFlood_EightAddresses)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(400);

void BM_RoundTripUnderFlood_OneAddressEightConnections(benchmark::State& state) {
    std::vector<FlooderPlan> plans;
    for (int n = 1; n <= 8; ++n)
        plans.push_back({"127.0.0.2", "Crowd" + std::to_string(n), 200, 10, 20});
    roundTripsUnderFlood(state, std::move(plans));
}
BENCHMARK(BM_RoundTripUnderFlood_OneAddressEightConnections)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1000);

} // namespace
