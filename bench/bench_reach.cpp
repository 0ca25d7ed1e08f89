// A table reached from the internet, measured (needs root for the test network):
//   RouterPublicLink: a home machine behind a router running miniupnpd (router_network.h);
//     from the moment the hosting player's table asks for the port (as after "Host a
//     Table" with "Let players from the internet join" ticked) to the moment a player on
//     the internet side is connected through the public address and port the router gave.
//     Each iteration asks anew, and removes the forwarding afterwards (not timed).
//   RouterNoAnswer: the same with miniupnpd stopped: until the status says no router
//     answered (the player's longest wait).
//   ConnectDeadFirstAddress: a name whose first address swallows the connect (an IPv6
//     listener whose queue is full drops it without a word) and whose second one works:
//     from Open to the connect event.
//
//     sudo build/bench/bench_reach

#include "host/tserver.h"
#include "net/tsock.h"
#include "net/tsock_address.h"
#include "platform/router_port.h"
#include "private_network.h"
#include "router_network.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>

using namespace pellamy;
using namespace pellamy::e2e;
using Clock = std::chrono::steady_clock;

namespace {

// The home, its router and the internet, set up once for the whole run.
RouterNetwork& network(std::string& problem) {
    static RouterNetwork net;
    static std::string once = net.setUp();
    problem = once;
    return net;
}

void hostAndReach(benchmark::State& state, bool withRouter) {
    std::string problem;
    RouterNetwork& net = network(problem);
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    if (withRouter) {
        if (std::string started = net.startMiniupnpd(); !started.empty()) {
            state.SkipWithError(started.c_str());
            return;
        }
    } else {
        net.stopMiniupnpd();
    }
    // The table and its router port live in the home machine's network: their sockets and
    // the router's thread are made there.
    InNetwork home(net.home());
    host::TServer server("7772");
    server.listen();
    for (auto _ : state) {
        platform::RouterPort router;
        const auto start = Clock::now();
        router.open(server.listeningPort());
        const bool answered = waitWithEvents(
            [&] {
                const auto s = router.status().state;
                return s != platform::RouterState::Asking;
            },
            10000);
        if (!answered || (withRouter && router.status().state != platform::RouterState::Open)) {
            const std::string why =
                answered ? platform::routerStatusText(router.status(), server.listeningPort())
                         : std::string("no status within ten seconds");
            state.SkipWithError((why + " | " + net.miniupnpdReport().toStdString()).c_str());
            break;
        }
        if (withRouter) {
            std::unique_ptr<net::TSock> remote;
            {
                InNetwork internet(net.internet());
                remote = std::make_unique<net::TSock>();
                remote->HostName = router.status().publicAddress;
                remote->PortName = std::to_string(router.status().publicPort);
                remote->Open();
            }
            if (!waitWithEvents([&] { return remote->connected(); }, 10000)) {
                state.SkipWithError("the public link did not work");
                break;
            }
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        router.close();
        waitWithEvents([&] { return !net.forwardings().contains("7772"); }, 5000);
    }
    server.closeAll();
}

void RouterPublicLink(benchmark::State& state) {
    hostAndReach(state, true);
}
BENCHMARK(RouterPublicLink)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void RouterNoAnswer(benchmark::State& state) {
    hostAndReach(state, false);
}
BENCHMARK(RouterNoAnswer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void ConnectDeadFirstAddress(benchmark::State& state) {
    // The live address: IPv4 loopback. The dead one: the same port on ::1, where a listener
    // with a full queue drops every new connect's first packet.
    const int live = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof v4;
    ::bind(live, reinterpret_cast<sockaddr*>(&v4), sizeof v4);
    ::listen(live, 128);
    getsockname(live, reinterpret_cast<sockaddr*>(&v4), &length);
    const int dead = ::socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    v6.sin6_addr = in6addr_loopback;
    v6.sin6_port = v4.sin_port;
    int on = 1;
    ::setsockopt(dead, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    if (::bind(dead, reinterpret_cast<sockaddr*>(&v6), sizeof v6) != 0 || ::listen(dead, 0) != 0) {
        state.SkipWithError("no IPv6 loopback");
        return;
    }
    const int filler = ::socket(AF_INET6, SOCK_STREAM, 0);
    ::connect(filler, reinterpret_cast<sockaddr*>(&v6), sizeof v6);

    net::HostAddress v6Address{AF_INET6, {}};
    std::memcpy(v6Address.bytes.data(), &in6addr_loopback, 16);
    net::TSock::setNameLookup([&](const std::string&) {
        return net::HostAddresses{v6Address, net::HostAddress::fromIpv4(INADDR_LOOPBACK)};
    });
    for (auto _ : state) {
        net::TSock::clearHostCache();
        net::TSock sock;
        sock.HostName = "table.example";
        sock.PortName = std::to_string(ntohs(v4.sin_port));
        const auto start = Clock::now();
        sock.Open();
        if (!waitWithEvents([&] { return sock.connected(); }, 10000)) {
            state.SkipWithError("no connect");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        const int accepted = ::accept(live, nullptr, nullptr);
        ::close(accepted);
    }
    net::TSock::setNameLookup(nullptr);
    ::close(filler);
    ::close(dead);
    ::close(live);
}
BENCHMARK(ConnectDeadFirstAddress)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
