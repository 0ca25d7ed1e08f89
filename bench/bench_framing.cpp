// Throughput of cutting a received byte stream into messages and dispatching them.

#include "net/dispatch.h"
#include "net/frame_reader.h"
#include "net/message.h"
#include "net/payload_reader.h"
#include "net/receive_queue.h"

#include <benchmark/benchmark.h>

using namespace pellamy::net;

static void BM_FrameAndDispatch(benchmark::State& state) {
    std::string stream;
    for (int i = 0; i < 1000; ++i) {
        stream += compose("CMD_slide", {i % 9 + 1, "down", i % 9 + 1, ""});
        stream += compose("CMD_chat", {"1", "a fairly ordinary line of table talk|clBlack"});
    }
    // The argument is how many bytes each feed gets: at 16 most messages arrive split across
    // several feeds, at 32768 many arrive together in one.
    const std::size_t chunk = static_cast<std::size_t>(state.range(0));
    Dispatcher d;
    int sum = 0;
    d.on("CMD_slide", [&](const std::string& rest) {
        PayloadReader r(rest);
        sum += r.number();
    });
    d.on("CMD_chat", [&](const std::string& rest) { sum += static_cast<int>(rest.size()); });
    for (auto _ : state) {
        // A new reader and queue each iteration, so no partial frame or queued message carries
        // over into the next pass.
        FrameReader reader;
        ReceiveQueue queue;
        // substr clamps the last piece to whatever remains of the stream.
        for (std::size_t at = 0; at < stream.size(); at += chunk)
            reader.feed(std::string_view(stream).substr(at, chunk), queue);
        // Dispatch runs only after every byte is fed, so the queue holds all 2000 messages at
        // once.
        while (!queue.empty())
            d.dispatch(queue.take());
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_FrameAndDispatch)->Arg(16)->Arg(1460)->Arg(32768);
