// Round trip of a move through the real TServer on loopback: the client sends
// "CMD_closethem" and waits for "CMD_closeit". Each iteration is one round trip, timed by
// hand; the median and the 99th percentile are reported as counters (microseconds).
//
// One turn is eight covers; a new game from slot 1 then starts the next turn, outside the
// timed part. The table is quiet between moves, as it is with people playing: the host's
// queue takes a line at once after a quiet spell but no faster than one per queue tick, so
// each move waits out a tick's length after the last before it is sent.

#include "host_bench_table.h"

#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace pellamy;

namespace {

void BM_CloseThemRoundTrip(benchmark::State& state) {
    auto server = bench::scriptedServer();
    bench::Player player(server->listeningPort());
    player.login("Bench");

    std::vector<double> samples;
    std::size_t cover = 0;
    for (auto _ : state) {
        if (cover == 0) {
            player.send("CMD_startgame+Bench+5+");
            player.waitFor("CMD_placedice+");
        }
        QTimer quiet;
        quiet.setSingleShot(true);
        quiet.start(12);
        while (quiet.isActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const auto start = std::chrono::steady_clock::now();
        player.send(std::string("CMD_closethem+1+") + bench::kCovers[cover]);
        player.waitFor("CMD_closeit+");
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        samples.push_back(took.count() * 1e6);
        cover = (cover + 1) % bench::kCovers.size();
    }
    bench::reportRoundTrips(state, std::move(samples));
}
BENCHMARK(BM_CloseThemRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1000);

} // namespace
