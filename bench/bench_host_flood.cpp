// A table under attack, measured through the real TServer on loopback: one peer floods
// chat as fast as its socket takes it, another sends 60 KB lines, and both come back each
// time the host closes them; a third, in seat 1, plays. Reported: the player's
// "CMD_closethem" to "CMD_closeit" round trip (median and 99th percentile, microseconds)
// and how far the process's resident memory rose above where it stood before the flood.
//
//   build/bench/bench_host_flood
//
// The flooders run on a thread of their own, as they would on another machine, and read
// and discard what the host relays to them, so neither their work nor their memory is
// counted as the host's.

#include "host_bench_table.h"
#include "net/tsock.h"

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
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace pellamy;

namespace {

long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A peer that logs in and then sends `line` as fast as the host takes it, reconnecting
// whenever it is closed (within the host's limit on new connections; refused attempts are
// simply tried again).
class Flooder {
public:
    Flooder(std::uint16_t port, std::string name, std::string text)
        : port_(port), name_(std::move(name)), text_(std::move(text)) {
        connectAgain();
    }
    int reconnects = 0;

    void pump() {
        if (!sock_ || !sock_->connected() || slot_.empty())
            return;
        // A connection the host has given up takes no more (Send drops it silently), so
        // each turn sends a bounded amount and lets the close arrive.
        for (int i = 0; i < 64 && sock_->connected() && sock_->pendingSend() < 256 * 1024; ++i)
            sock_->Send("CMD_chat+" + slot_ + "+" + text_ + "|clRed\xFF");
    }

private:
    void connectAgain() {
        sock_ = std::make_unique<net::TSock>();
        slot_.clear();
        inbox_.clear();
        sock_->HostName = "127.0.0.1";
        sock_->PortName = std::to_string(port_);
        sock_->OnRead = [this](net::TSock* s, int) {
            const std::string bytes = s->Receive();
            if (!slot_.empty())
                return; // relays are read and dropped
            inbox_ += bytes;
            const std::string head = "CMD_sendlogininfo+";
            const std::size_t at = inbox_.find(head);
            const std::size_t end = inbox_.find('\xFF', at == std::string::npos ? 0 : at);
            if (at == std::string::npos || end == std::string::npos)
                return;
            slot_ = inbox_.substr(at + head.size(), end - at - head.size());
            s->Send("CMD_logininfo+" + slot_ + "+1.0.2+" + name_ + "\xFF\xFF");
        };
        sock_->OnInfo = [this](net::TSock*, net::SocketInfo, const std::string& msg) {
            if (msg == "Socket Closed")
                QTimer::singleShot(50, [this] {
                    ++reconnects;
                    connectAgain();
                });
        };
        sock_->Open();
    }

    std::uint16_t port_;
    std::string name_;
    std::string text_;
    std::unique_ptr<net::TSock> sock_;
    std::string slot_;
    std::string inbox_;
};

// Both flooders, pumping on their own thread's event loop until it is stopped.
class FloodThread : public QThread {
public:
    explicit FloodThread(std::uint16_t port) : port_(port) {}
    std::atomic<int> reconnects{0};

protected:
    void run() override {
        Flooder chatter(port_, "Chatter", std::string(4000, 'c'));
        Flooder heavy(port_, "Heavy", std::string(60 * 1024, 'h'));
        QTimer pump;
        QObject::connect(&pump, &QTimer::timeout, [&] {
            chatter.pump();
            heavy.pump();
            reconnects = chatter.reconnects + heavy.reconnects;
        });
        pump.start(1);
        exec();
    }

private:
    std::uint16_t port_;
};

void BM_RoundTripUnderFlood(benchmark::State& state) {
    auto server = bench::scriptedServer();
    host::TServer& host = *server;
    bench::Player player(host.listeningPort());
    player.login("Player");
    const long before = residentKiB();

    FloodThread flooders(host.listeningPort());
    flooders.start();
    long peak = before;
    auto flood = [&] { peak = std::max(peak, residentKiB()); };
    // Let the flood build up before the first measured move.
    const auto warm = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < warm) {
        flood();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }

    std::vector<double> samples;
    std::size_t cover = 0;
    for (auto _ : state) {
        if (cover == 0) {
            player.send("CMD_startgame+Player+5+");
            player.waitFor("CMD_placedice+", flood);
        }
        const auto start = std::chrono::steady_clock::now();
        player.send(std::string("CMD_closethem+1+") + bench::kCovers[cover]);
        player.waitFor("CMD_closeit+", flood);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        samples.push_back(took.count() * 1e6);
        cover = (cover + 1) % bench::kCovers.size();
    }
    bench::reportRoundTrips(state, std::move(samples));
    state.counters["rss_growth_MiB"] = static_cast<double>(peak - before) / 1024.0;
    state.counters["flooder_reconnects"] = flooders.reconnects.load();
    flooders.quit();
    flooders.wait();
}
BENCHMARK(BM_RoundTripUnderFlood)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(400);

} // namespace
