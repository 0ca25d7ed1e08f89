// The main of the benchmarks measured in the test network (needs root): first a network of
// their own, before any thread starts (a process with threads cannot enter a new user
// namespace), so port 7772 and the bridges are theirs; then an event loop, no widgets.

#include "private_network.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

int main(int argc, char** argv) {
    const std::string isolated = pellamy::e2e::enterPrivateNetwork();
    if (!isolated.empty()) {
        std::fprintf(stderr, "no network of its own: %s\n", isolated.c_str());
        return 1;
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
