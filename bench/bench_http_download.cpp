// A 100 MiB download from a server on loopback (its own thread) through the HTTP client,
// the way the lobby download window runs it: a blocking get on the GUI thread.
//
// Reported: real time and throughput; CPU time of the GUI thread (the server's thread is
// not counted); and max_gap_ms, the longest stretch the event loop went without running
// a 1 ms probe timer, which is how long a click could have waited.
//
//     build/bench/bench_http_download --benchmark_counters_tabular=true

#include "platform/http_client.h"
#include "support/http_test_server.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr std::uint64_t kBody = std::uint64_t{100} * 1024 * 1024;

// Takes everything and keeps nothing, so only the client is measured.
class Discard : public QIODevice {
protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 len) override { return len; }
};

void download(benchmark::State& state, bool toFile) {
    pellamy::test::HttpTestServer server;
    server.serveGenerated(kBody);
    pellamy::platform::HttpClient client;
    client.settings().url = server.url("/lobby/orbsetup.exe");
    client.settings().requestVersion = "1.0";
    client.settings().maxBodySize = std::int64_t{256} * 1024 * 1024;
    QTemporaryDir dir;

    double maxGapMs = 0;
    for (auto _ : state) {
        Discard discard;
        discard.open(QIODevice::WriteOnly);
        QSaveFile file(dir.filePath("orbsetup.exe"));
        if (toFile)
            file.open(QIODevice::WriteOnly);
        client.setRcvdStream(toFile ? static_cast<QIODevice*>(&file) : &discard);

        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            maxGapMs = std::max(maxGapMs, sinceTick.nsecsElapsed() / 1e6);
            sinceTick.restart();
        });
        probe.start(1);
        try {
            client.Get();
        } catch (const pellamy::platform::HttpError& e) {
            state.SkipWithError(e.what());
            break;
        }
        probe.stop();
        if (client.RcvdCount() != static_cast<std::int64_t>(kBody)) {
            state.SkipWithError("short body");
            break;
        }
        if (toFile)
            file.commit();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBody));
    state.counters["max_gap_ms"] = maxGapMs;
}

void BM_Download100MiBDiscarded(benchmark::State& state) {
    download(state, false);
}
void BM_Download100MiBToFile(benchmark::State& state) {
    download(state, true);
}

} // namespace

BENCHMARK(BM_Download100MiBDiscarded)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Download100MiBToFile)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
