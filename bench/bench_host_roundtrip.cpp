// Round trip of a move through the real TServer on loopback: the client sends
// "CMD_closethem" and waits for "CMD_closeit". Each iteration is one round trip, timed by
// hand; the median and the 99th percentile are reported as counters (microseconds).
//
// The dice are scripted so that one turn is eight covers (1+2, then 3 to 9); a new game
// from slot 1 then starts the next turn, outside the timed part.
//
// The table is quiet between moves, as it is with people playing: the host's queue takes
// a line at once after a quiet spell but no faster than one per queue tick, so each move
// waits out a tick's length after the last before it is sent.

#include "host/tserver.h"
#include "support/loopback_peer.h"

#include <QCoreApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <vector>

using namespace pellamy;

namespace {

constexpr std::array<int, 16> kFaces{1, 2, 1, 2, 1, 3, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5};
constexpr std::array<const char*, 8> kCovers{"1+2", "3", "4", "5", "6", "7", "8", "9"};

class Client {
public:
    explicit Client(std::uint16_t port) : peer_(port) {}
    void send(const std::string& text) { peer_.sock.Send(text + '\xFF'); }
    // Runs the event loop until a message beginning with `prefix` arrives; drops what came
    // before it.
    void waitFor(const std::string& prefix) {
        std::vector<std::string>& received = peer_.messages;
        for (;;) {
            for (std::size_t i = 0; i < received.size(); ++i) {
                if (received[i].rfind(prefix, 0) == 0) {
                    received.erase(received.begin(), received.begin() + static_cast<long>(i) + 1);
                    peer_.raw.clear();
                    return;
                }
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    void clear() {
        peer_.messages.clear();
        peer_.raw.clear();
    }

private:
    test::LoopbackPeer peer_;
};

void BM_CloseThemRoundTrip(benchmark::State& state) {
    host::TServer server("0"); // the program's own intervals: 10 ms queue, 1000 ms pause
    std::size_t face = 0;
    server.setRandomSource([&face](int n) {
        if (n != 6)
            return 0; // the first turn of every game is seat 1's
        return kFaces[face++ % kFaces.size()] - 1;
    });
    server.listen();
    Client client(server.listeningPort());
    client.waitFor("CMD_sendlogininfo+1");
    client.send("CMD_logininfo+1+1.0.2+Bench");
    client.waitFor("CMD_newplayerinfo+1+");

    std::vector<double> samples;
    std::size_t cover = 0;
    for (auto _ : state) {
        if (cover == 0) {
            client.send("CMD_startgame+Bench+5+");
            client.waitFor("CMD_placedice+");
        }
        QTimer quiet;
        quiet.setSingleShot(true);
        quiet.start(12);
        while (quiet.isActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        client.clear();
        const std::string request = std::string("CMD_closethem+1+") + kCovers[cover];
        const auto start = std::chrono::steady_clock::now();
        client.send(request);
        client.waitFor("CMD_closeit+");
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        samples.push_back(took.count() * 1e6);
        cover = (cover + 1) % kCovers.size();
    }
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        state.counters["median_us"] = samples[samples.size() / 2];
        state.counters["p99_us"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
        state.counters["max_us"] = samples.back();
    }
}
BENCHMARK(BM_CloseThemRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1000);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
