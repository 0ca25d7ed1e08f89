#include "net/frame_reader.h"
#include "net/message.h"
#include "net/receive_queue.h"
#include "net/socket_pump.h"
#include "net/tsock.h"
#include "net/tsock_address.h"
#include "support/event_wait.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace pellamy::net;
using pellamy::test::settle;
using pellamy::test::waitUntil;

namespace {

const char* kindName(SocketInfo kind) {
    static const char* names[] = {"Lookup",  "Connect", "Close",  "Listen",
                                  "Receive", "Send",    "Accept", "Error"};
    return names[static_cast<int>(kind)];
}

// Records the events of one socket as readable lines.
struct Recorder {
    std::vector<std::string> events;
    std::string received;

    void attach(TSock& sock, bool withReads = true) {
        sock.OnInfo = [this](TSock*, SocketInfo kind, const std::string& msg) {
            if (kind == SocketInfo::Error || kind == SocketInfo::Close ||
                kind == SocketInfo::Connect || kind == SocketInfo::Accept)
                events.push_back(std::string(kindName(kind)) + ": " + msg);
        };
        sock.OnDisconnect = [this](TSock*) { events.push_back("disconnect"); };
        sock.OnConnect = [this](TSock*) { events.push_back("connect"); };
        if (withReads)
            sock.OnRead = [this](TSock* s, int count) {
                EXPECT_EQ(static_cast<std::size_t>(count), s->pendingReceive());
                received += s->Receive();
            };
    }
    bool has(const std::string& event) const {
        return std::find(events.begin(), events.end(), event) != events.end();
    }
};

// A listening TSock on an ephemeral loopback port that accepts every connection.
struct Server {
    TSock listener;
    std::vector<TSock*> accepted;
    Recorder acceptedEvents;

    Server() {
        listener.PortName = "0";
        listener.OnAccept = [this](TSock* s) {
            TSock* conn = nullptr;
            if (s->Accept(conn)) {
                acceptedEvents.attach(*conn);
                accepted.push_back(conn);
            }
        };
        listener.setListen(true);
    }
    std::string port() const { return std::to_string(listener.localPort()); }
};

std::unique_ptr<TSock> client(const std::string& port, Recorder& rec) {
    auto sock = std::make_unique<TSock>();
    sock->HostName = "127.0.0.1";
    sock->PortName = port;
    rec.attach(*sock);
    return sock;
}

// A port on which nothing listens: bound, never listened on, so connects are refused.
struct ClosedPort {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    std::string port;
    ClosedPort() {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = std::to_string(ntohs(a.sin_port));
    }
    ~ClosedPort() { ::close(fd); }
};

} // namespace

TEST(TSock, BytesSentBeforeTheConnectCompletesArriveAfterIt) {
    Server server;
    Recorder rec;
    auto sock = client(server.port(), rec);
    EXPECT_FALSE(sock->Open());
    sock->Send("CMD_logininfo+1+1.0.2+Ann\xFF\xFF");
    sock->Send("CMD_chat+1+hi|clRed\xFF");
    EXPECT_FALSE(sock->connected());

    const std::string expected = "CMD_logininfo+1+1.0.2+Ann\xFF\xFF"
                                 "CMD_chat+1+hi|clRed\xFF";
    ASSERT_TRUE(
        waitUntil([&] { return server.acceptedEvents.received.size() >= expected.size(); }));
    EXPECT_EQ(server.acceptedEvents.received, expected);
    EXPECT_TRUE(sock->connected());
    EXPECT_EQ(rec.events,
              (std::vector<std::string>{"Connect: Non-Blocking Socket Connected", "connect"}));
    ASSERT_EQ(server.accepted.size(), 1u);
    EXPECT_EQ(server.accepted[0]->HostName, "127.0.0.1");
    EXPECT_EQ(server.accepted[0]->PortName, "0");
    EXPECT_TRUE(server.accepted[0]->connected());
}

TEST(TSock, ReceiveReturnsExactlyTheBytesInOrderAcrossReads) {
    Server server;
    Recorder rec;
    auto sock = client(server.port(), rec);
    sock->Open();
    std::string big;
    for (int i = 0; i < 300000; ++i)
        big += static_cast<char>('a' + i % 26);
    sock->Send(big);
    ASSERT_TRUE(waitUntil([&] { return server.acceptedEvents.received.size() == big.size(); }));
    EXPECT_EQ(server.acceptedEvents.received, big);
    EXPECT_EQ(sock->pendingSend(), 0u);
}

// A connect the system refuses before it starts (no route to a multicast address) once
// reported "Connected", then ENOTCONN, then "Socket Closed".
TEST(TSock, AConnectRefusedAtOnceGivesItsOwnErrorAndNothingElse) {
    Recorder rec;
    TSock sock;
    sock.HostName = "224.0.0.1";
    sock.PortName = "7772";
    rec.attach(sock);
    EXPECT_FALSE(sock.Open());
    EXPECT_TRUE(rec.events.empty()) << "reported from an event of its own, after Open";
    ASSERT_TRUE(waitUntil([&] { return !rec.events.empty(); }));
    settle(200);
    EXPECT_EQ(rec.events, std::vector<std::string>{"Error: Error #101 (ENETUNREACH)"});
    EXPECT_TRUE(sock.hasHandle());
    EXPECT_FALSE(sock.connected());
}

TEST(TSock, BothEndsOfAConnectionGetKeepaliveAndAUserTimeout) {
    Server server;
    Recorder rec;
    auto sock = client(server.port(), rec);
    sock->Open();
    ASSERT_TRUE(waitUntil([&] { return sock->connected() && !server.accepted.empty(); }));
    auto option = [](int fd, int level, int name) {
        int value = -1;
        socklen_t length = sizeof value;
        EXPECT_EQ(getsockopt(fd, level, name, &value, &length), 0);
        return value;
    };
    for (TSock* end : {sock.get(), server.accepted[0]}) {
        const int fd = end->handle();
        EXPECT_EQ(option(fd, SOL_SOCKET, SO_KEEPALIVE), 1);
        EXPECT_EQ(option(fd, IPPROTO_TCP, TCP_KEEPIDLE), 30);
        EXPECT_EQ(option(fd, IPPROTO_TCP, TCP_KEEPINTVL), 10);
        EXPECT_EQ(option(fd, IPPROTO_TCP, TCP_KEEPCNT), 3);
        EXPECT_EQ(option(fd, IPPROTO_TCP, TCP_USER_TIMEOUT), 60000);
    }
}

// A peer that never reads: the kernel's buffers fill and everything else waits with us.
TEST(TSock, APeerThatDoesNotReadCannotMakeUsHoldMoreThanTheBacklogLimit) {
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    int small = 4096;
    setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t len = sizeof a;
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);

    Recorder rec;
    auto sock = client(std::to_string(ntohs(a.sin_port)), rec);
    sock->Open();
    ASSERT_TRUE(waitUntil([&] { return sock->connected(); }));
    setsockopt(sock->handle(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);

    const std::size_t before = rec.events.size();
    const std::string piece(64 * 1024, 'x');
    std::size_t most = 0;
    for (int i = 0; i < 32 && sock->connected(); ++i) {
        sock->Send(piece);
        most = std::max(most, sock->pendingSend());
    }
    EXPECT_LE(most, sock->MaxSendBacklog);
    EXPECT_EQ(rec.events.size(), before) << "nothing is reported inside Send";
    ASSERT_TRUE(waitUntil([&] { return rec.has("Close: Socket Closed"); }));
    EXPECT_EQ(rec.events,
              (std::vector<std::string>{"Connect: Non-Blocking Socket Connected", "connect",
                                        "Error: Error #105 (ENOBUFS)", "Close: Socket Closed"}));
    EXPECT_EQ(sock->pendingSend(), 0u);
    ::close(listener);
}

TEST(TSock, ARefusedConnectGivesOneErrorReportAndNothingElse) {
    ClosedPort closed;
    Recorder rec;
    auto sock = client(closed.port, rec);
    sock->Open();
    ASSERT_TRUE(waitUntil([&] { return !rec.events.empty(); }));
    settle(200);
    EXPECT_EQ(rec.events, std::vector<std::string>{"Error: Error #111 (ECONNREFUSED)"});
    EXPECT_TRUE(sock->hasHandle());
    EXPECT_FALSE(sock->connected());
    EXPECT_FALSE(sock->Open()) << "Open on a socket with a handle only returns the flag";
}

TEST(TSock, AnOrderlyCloseGivesDisconnectThenSocketClosed) {
    Server server;
    Recorder rec;
    auto sock = client(server.port(), rec);
    sock->Open();
    ASSERT_TRUE(waitUntil([&] { return server.accepted.size() == 1 && sock->connected(); }));
    server.accepted[0]->Close();
    ASSERT_TRUE(waitUntil([&] { return rec.has("Close: Socket Closed"); }));
    EXPECT_EQ(rec.events,
              (std::vector<std::string>{"Connect: Non-Blocking Socket Connected", "connect",
                                        "disconnect", "Close: Socket Closed"}));
    EXPECT_FALSE(sock->hasHandle());
    EXPECT_EQ(server.acceptedEvents.events, std::vector<std::string>{"Close: Socket Closed"});
}

TEST(TSock, AResetConnectionReportsTheErrorAndIsThenClosed) {
    Server server;
    Recorder rec;
    auto sock = client(server.port(), rec);
    sock->Open();
    ASSERT_TRUE(waitUntil([&] { return server.accepted.size() == 1 && sock->connected(); }));
    linger hard{1, 0};
    ASSERT_EQ(setsockopt(server.accepted[0]->handle(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard),
              0);
    server.accepted[0]->Close(); // a zero linger sends a reset
    ASSERT_TRUE(waitUntil([&] { return rec.has("Close: Socket Closed"); }));
    EXPECT_EQ(rec.events,
              (std::vector<std::string>{"Connect: Non-Blocking Socket Connected", "connect",
                                        "Error: Error #104 (ECONNRESET)", "Close: Socket Closed"}));
    EXPECT_FALSE(sock->hasHandle());
}

TEST(TSock, OpenOnAnOpenSocketChangesNothing) {
    Server server;
    Recorder rec;
    auto sock = client(server.port(), rec);
    sock->Open();
    int handle = sock->handle();
    EXPECT_FALSE(sock->Open());
    ASSERT_TRUE(waitUntil([&] { return sock->connected(); }));
    EXPECT_TRUE(sock->Open());
    EXPECT_EQ(sock->handle(), handle);
    settle(50);
    EXPECT_EQ(server.accepted.size(), 1u);
}

TEST(TSock, ListeningOnATakenPortFailsToBind) {
    Server server;
    TSock second;
    second.PortName = server.port();
    try {
        second.setListen(true);
        FAIL() << "bind should fail";
    } catch (const ESockException& e) {
        EXPECT_STREQ(e.what(), "Listen - Error Binding Socket");
        // The cause travels with it, so the user can be told what to do.
        EXPECT_EQ(e.error(), EADDRINUSE);
    }
    EXPECT_FALSE(second.Listen());
    EXPECT_FALSE(second.hasHandle());

    std::vector<std::string> infos;
    server.listener.OnInfo = [&](TSock*, SocketInfo, const std::string& m) { infos.push_back(m); };
    server.listener.setListen(true);
    EXPECT_EQ(infos, std::vector<std::string>{"Listening Already Running"});
}

TEST(TSock, OperationsOnTheWrongKindOfSocketRaise) {
    Server server;
    TSock closed;
    struct Case {
        const char* expected;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"Send - Socket Not Connected", [&] { closed.Send("x"); }},
        {"Receive - Socket Not Connected", [&] { closed.Receive(); }},
        {"Accept - Socket Not In Listening Mode",
         [&] {
             TSock* out = nullptr;
             closed.Accept(out);
         }},
        {"Send - Cannot Send On A Listener Socket", [&] { server.listener.Send("x"); }},
        {"Receive - Cannot Receive On A Listener Socket", [&] { server.listener.Receive(); }},
        {"Port Lookup - Could Not Find Service Entry",
         [&] {
             TSock s;
             s.HostName = "127.0.0.1";
             s.PortName = "no-such-service-pellamy";
             s.Open();
         }},
        {"Host Lookup - Could Not Find Host Entry",
         [&] {
             TSock s;
             s.HostName = "1.2.3.4.5.6";
             s.PortName = "7772";
             s.Open();
         }},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no exception, expected " << c.expected;
        } catch (const ESockException& e) {
            EXPECT_STREQ(e.what(), c.expected);
        }
    }
}

TEST(TSock, AFailingInfoHandlerBecomesErrorHereExceptDuringClose) {
    Server server;
    TSock sock;
    sock.HostName = "127.0.0.1";
    sock.PortName = server.port();
    sock.OnInfo = [](TSock*, SocketInfo, const std::string&) { throw std::runtime_error("boom"); };
    try {
        sock.Open(); // the port lookup report throws
        FAIL();
    } catch (const ESockException& e) {
        EXPECT_STREQ(e.what(), "Error here");
    }
    EXPECT_NO_THROW(sock.Close());
    EXPECT_NO_THROW(sock.Close()) << "closing a closed socket reports again, still swallowed";
}

// The name lookup of a test: counts its calls (made on the lookup's own thread) and can be
// held until the test lets it answer.
class TestLookup {
public:
    explicit TestLookup(std::map<std::string, HostAddresses> names) : names_(std::move(names)) {
        TSock::clearHostCache();
        TSock::setNameLookup([this](const std::string& name) {
            ++calls;
            std::unique_lock<std::mutex> lock(mutex_);
            // Held lookups give up on their own after a while, so that a socket that waits
            // for its lookup on the GUI thread cannot hang the test for good.
            released_.wait_for(lock, std::chrono::seconds(3), [this] { return !held_; });
            const auto found = names_.find(name);
            HostAddresses addresses = found == names_.end() ? HostAddresses{} : found->second;
            ++answered;
            return addresses;
        });
    }
    ~TestLookup() {
        release();
        // Every lookup thread is done with this object before it goes.
        for (int i = 0; i < 5000 && answered < calls; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        TSock::setNameLookup(nullptr);
        TSock::setLookupTimeout(TSock::kLookupTimeout);
        TSock::clearHostCache();
    }
    void hold() {
        const std::lock_guard<std::mutex> lock(mutex_);
        held_ = true;
    }
    void release() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            held_ = false;
        }
        released_.notify_all();
    }

    std::atomic<int> calls{0};
    std::atomic<int> answered{0};

private:
    std::map<std::string, HostAddresses> names_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
};

const HostAddresses kLoopback{HostAddress::fromIpv4(0x7F000001u)};

TEST(TSockHostNames, DottedHostsAreNeverLookedUpAndNamesOnlyOnce) {
    TestLookup lookup({{"Tabletop.Example", kLoopback}});
    Server server;
    auto open = [&](const std::string& host, Recorder& rec) {
        auto sock = std::make_unique<TSock>();
        sock->HostName = host;
        sock->PortName = server.port();
        rec.attach(*sock);
        sock->Open();
        return sock;
    };
    Recorder dotted;
    auto byAddress = open("127.0.0.1", dotted);
    EXPECT_TRUE(waitUntil([&] { return byAddress->connected(); }));
    EXPECT_EQ(lookup.calls, 0);

    Recorder named;
    auto byName = open("Tabletop.Example", named);
    EXPECT_TRUE(waitUntil([&] { return byName->connected(); }));
    Recorder cached;
    // The cache ignores letter case, and a cached name connects without a lookup.
    auto byCachedName = open("TABLETOP.example", cached);
    EXPECT_TRUE(byCachedName->hasHandle()) << "no lookup: the connect started at once";
    EXPECT_TRUE(waitUntil([&] { return byCachedName->connected(); }));
    EXPECT_EQ(lookup.calls, 1);

    // A name without an address is reported, from an event of its own, and is asked
    // again the next time: failures are not cached.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        Recorder missing;
        auto nowhere = open("nowhere.example", missing);
        ASSERT_TRUE(waitUntil([&] { return !missing.events.empty(); }));
        EXPECT_EQ(missing.events,
                  std::vector<std::string>{"Error: Host Lookup - Could Not Find Host Entry"});
        EXPECT_FALSE(nowhere->hasHandle());
    }
    EXPECT_EQ(lookup.calls, 3);
}

// The system's address reader takes far more than four decimal numbers ("0x7f.1" is
// 127.0.0.1), and so does its name lookup: none of that reaches either.
TEST(TSockHostNames, OnlyFourDecimalNumbersOrAHostNameAreTaken) {
    TestLookup lookup({{"3com.example", kLoopback}, {"0xdead.example", kLoopback}});
    Server server;
    for (const char* refused :
         {"0x7f.1",     "0x7f000001",  "2130706433",        "127.1",     "0177.0.0.1",
          "127.0.0.1.", "1.2.3.4.5.6", "127.0.0.1 ",        "",          "-box",
          "box..lan",   "b\xc3\xa4r",  "box:7772",          "[::1]",     "::1%lo",
          "1::2::3",    ":::1",        "1:2:3:4:5:6:7:8:9", "::1:7772x", "::g"}) {
        TSock sock;
        sock.HostName = refused;
        sock.PortName = server.port();
        try {
            sock.Open();
            ADD_FAILURE() << "taken: " << refused;
        } catch (const ESockException& e) {
            EXPECT_STREQ(e.what(), "Host Lookup - Could Not Find Host Entry") << refused;
        }
        EXPECT_FALSE(sock.hasHandle()) << refused;
    }
    settle(50);
    EXPECT_TRUE(server.accepted.empty());
    EXPECT_EQ(lookup.calls, 0);

    // A leading zero is decimal; a name may start with digits followed by a letter.
    for (const char* taken : {"127.000.0.01", "3com.example", "0xdead.example"}) {
        TSock sock;
        sock.HostName = taken;
        sock.PortName = server.port();
        EXPECT_NO_THROW(sock.Open()) << taken;
        EXPECT_TRUE(waitUntil([&] { return sock.connected(); })) << taken;
    }
    EXPECT_EQ(lookup.calls, 2);
}

// A name server that takes its time holds up nothing: Open returns at once, the program
// goes on, and the connect follows the answer.
TEST(TSockLookup, ASlowLookupLeavesTheEventLoopRunningAndConnectsOnTheAnswer) {
    TestLookup lookup({{"slow.example", kLoopback}});
    lookup.hold();
    Server server;
    Recorder rec;
    TSock sock;
    sock.HostName = "slow.example";
    sock.PortName = server.port();
    rec.attach(sock);
    bool ticked = false;
    QTimer::singleShot(20, [&] { ticked = true; });
    sock.Open();
    EXPECT_TRUE(sock.lookingUp());
    EXPECT_FALSE(sock.Open()) << "a second Open while the lookup runs changes nothing";
    ASSERT_TRUE(waitUntil([&] { return ticked; }));
    EXPECT_TRUE(sock.lookingUp()) << "the event loop ran while the name was looked up";
    EXPECT_FALSE(sock.hasHandle());

    lookup.release();
    ASSERT_TRUE(waitUntil([&] { return sock.connected(); }));
    EXPECT_FALSE(sock.lookingUp());
    EXPECT_EQ(lookup.calls, 1);
    EXPECT_EQ(rec.events,
              (std::vector<std::string>{"Connect: Non-Blocking Socket Connected", "connect"}));
}

// A lookup without an answer ends as a failure after the timeout; a lookup given up (by
// the timeout, a close or the socket's end) later answers into nothing.
TEST(TSockLookup, ALookupWithoutAnswerFailsAndAnAbandonedOneTouchesNothing) {
    TestLookup lookup({{"late.example", kLoopback}});
    TSock::setLookupTimeout(std::chrono::milliseconds(50));
    lookup.hold();
    Server server;

    Recorder timedOut;
    TSock waiting;
    waiting.HostName = "late.example";
    waiting.PortName = server.port();
    timedOut.attach(waiting);
    waiting.Open();
    ASSERT_TRUE(waitUntil([&] { return !timedOut.events.empty(); }));
    EXPECT_EQ(timedOut.events, std::vector<std::string>{"Error: Host Lookup - Timed Out"});
    EXPECT_FALSE(waiting.lookingUp());

    Recorder closed;
    TSock closing;
    closing.HostName = "late.example";
    closing.PortName = server.port();
    closed.attach(closing);
    closing.Open();
    closing.Close();
    EXPECT_EQ(closed.events, std::vector<std::string>{"Close: Socket Closed"});

    auto gone = std::make_unique<TSock>();
    gone->HostName = "late.example";
    gone->PortName = server.port();
    gone->Open();
    gone.reset();

    lookup.release();
    ASSERT_TRUE(waitUntil([&] { return lookup.answered == 3; }));
    settle(100);
    EXPECT_EQ(timedOut.events.size(), 1u);
    EXPECT_EQ(closed.events.size(), 1u);
    EXPECT_FALSE(waiting.hasHandle());
    EXPECT_FALSE(closing.hasHandle());
    EXPECT_TRUE(server.accepted.empty());
}

// A listener on no particular address, made by hand: bound to `address` only, so two of
// them share a port on different addresses.
struct RawListener {
    int fd = -1;
    std::vector<int> held; // connections that fill its queue, never accepted
    RawListener(const HostAddress& address, std::uint16_t port, int backlog) {
        fd = ::socket(address.family, SOCK_STREAM | SOCK_NONBLOCK, 0);
        int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_storage a{};
        socklen_t length = 0;
        if (address.family == AF_INET6) {
            auto* in6 = reinterpret_cast<sockaddr_in6*>(&a);
            in6->sin6_family = AF_INET6;
            std::memcpy(&in6->sin6_addr, address.bytes.data(), 16);
            in6->sin6_port = htons(port);
            length = sizeof *in6;
        } else {
            auto* in = reinterpret_cast<sockaddr_in*>(&a);
            in->sin_family = AF_INET;
            std::memcpy(&in->sin_addr, address.bytes.data(), 4);
            in->sin_port = htons(port);
            length = sizeof *in;
        }
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), length) != 0 || ::listen(fd, backlog) != 0)
            ADD_FAILURE() << "cannot listen: " << std::strerror(errno);
        length = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
        this->port = ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);
        address_ = a;
        addressLength_ = length;
    }
    ~RawListener() {
        for (int h : held)
            ::close(h);
        ::close(fd);
    }
    // Fills the queue of a listener with backlog 0, so that the system drops every further
    // connection's first packet without a word: an address that does not answer.
    void fill() {
        const int c = ::socket(address_.ss_family, SOCK_STREAM, 0);
        ASSERT_EQ(::connect(c, reinterpret_cast<sockaddr*>(&address_), addressLength_), 0);
        held.push_back(c);
    }
    int acceptWaiting() {
        const int c = ::accept4(fd, nullptr, nullptr, SOCK_NONBLOCK);
        if (c >= 0)
            held.push_back(c);
        return c;
    }
    std::uint16_t port = 0;

private:
    sockaddr_storage address_{};
    socklen_t addressLength_ = 0;
};

HostAddress ipv6(const char* text) {
    HostAddress address{AF_INET6, {}};
    const auto bytes = ipv6Address(text);
    EXPECT_TRUE(bytes) << text;
    if (bytes)
        std::copy(bytes->begin(), bytes->end(), address.bytes.begin());
    return address;
}

const HostAddress kV4Loopback = HostAddress::fromIpv4(0x7F000001u);
const HostAddress kV6Loopback = ipv6("::1");

// The host's listener takes IPv4 and IPv6 peers on the one port; each is known by its own
// address, an IPv4 one by its four numbers as always.
TEST(TSockIpv6, TheListenerTakesBothFamiliesAndNamesEachPeerByItsAddress) {
    Server server;
    struct Case {
        const char* host;
        const char* seen;
    };
    for (const Case& c : {Case{"127.0.0.1", "127.0.0.1"}, Case{"::1", "::1"},
                          Case{"0:0:0:0:0:0:0:1", "::1"}, Case{"::ffff:127.0.0.1", "127.0.0.1"}}) {
        Recorder rec;
        auto sock = client(server.port(), rec);
        sock->HostName = c.host;
        sock->Open();
        ASSERT_TRUE(waitUntil([&] { return sock->connected(); }))
            << c.host << " (this test needs the loopback's IPv6 address ::1): "
            << (rec.events.empty() ? "" : rec.events.back());
        ASSERT_TRUE(waitUntil([&] { return server.accepted.size() == 1; })) << c.host;
        EXPECT_EQ(server.accepted[0]->HostName, c.seen) << c.host;
        sock->Send("hi\xFF");
        ASSERT_TRUE(waitUntil([&] { return server.acceptedEvents.received == "hi\xFF"; }));
        server.accepted[0]->Close();
        delete server.accepted[0];
        server.accepted.clear();
        server.acceptedEvents.received.clear();
    }
}

// A name that stands for an address that never answers, then a working one: the second is
// tried beside the first after the short delay and its connection is the one kept.
TEST(TSockIpv6, ANameWhoseFirstAddressIsDeadConnectsThroughTheNext) {
    RawListener live(kV4Loopback, 0, 5);
    RawListener dead(kV6Loopback, live.port, 0);
    dead.fill();
    TestLookup lookup({{"both.example", {kV6Loopback, kV4Loopback}}});
    Recorder rec;
    TSock sock;
    sock.HostName = "both.example";
    sock.PortName = std::to_string(live.port);
    rec.attach(sock);
    sock.Open();
    ASSERT_TRUE(waitUntil([&] { return sock.hasHandle(); })) << "the lookup answered";
    sock.Send("early\xFF"); // queued while the addresses race
    ASSERT_TRUE(waitUntil([&] { return sock.connected(); }))
        << ::testing::PrintToString(rec.events);
    EXPECT_EQ(rec.events,
              (std::vector<std::string>{"Connect: Non-Blocking Socket Connected", "connect"}));
    EXPECT_EQ(sock.peerAddress(), "127.0.0.1");
    const int accepted = live.acceptWaiting();
    ASSERT_GE(accepted, 0);
    char buffer[16] = {};
    ASSERT_TRUE(waitUntil([&] { return ::recv(accepted, buffer, sizeof buffer, MSG_PEEK) > 0; }));
    EXPECT_EQ(std::string(buffer, ::recv(accepted, buffer, sizeof buffer, 0)), "early\xFF");
}

// An address that fails does not wait out the delay: the next one is tried at once. When
// every one fails there is one report, of the last failure, and the socket keeps its
// handle, as a single refused connect does.
TEST(TSockIpv6, FailedAddressesMoveOnAtOnceAndOnlyTheLastFailureIsReported) {
    TSock::setNextAddressDelay(std::chrono::seconds(60));
    struct Restore {
        ~Restore() { TSock::setNextAddressDelay(TSock::kNextAddressDelay); }
    } restore;
    RawListener live(kV4Loopback, 0, 5);
    ClosedPort closed;
    // ::1 refuses (nothing listens there on either port); a multicast address fails
    // before it starts.
    TestLookup lookup({{"refusing.example", {kV6Loopback, kV4Loopback}},
                       {"nowhere.example", {ipv6("ff02::1"), kV6Loopback, kV4Loopback}}});
    {
        Recorder rec;
        TSock sock;
        sock.HostName = "refusing.example";
        sock.PortName = std::to_string(live.port);
        rec.attach(sock);
        sock.Open();
        ASSERT_TRUE(waitUntil([&] { return sock.connected(); }, 10000))
            << ::testing::PrintToString(rec.events);
        EXPECT_EQ(sock.peerAddress(), "127.0.0.1");
    }
    {
        Recorder rec;
        TSock sock;
        sock.HostName = "nowhere.example";
        sock.PortName = closed.port;
        rec.attach(sock);
        sock.Open();
        EXPECT_TRUE(rec.events.empty());
        ASSERT_TRUE(waitUntil([&] { return !rec.events.empty(); }, 10000));
        settle(100);
        EXPECT_EQ(rec.events, std::vector<std::string>{"Error: Error #111 (ECONNREFUSED)"});
        EXPECT_TRUE(sock.hasHandle());
        EXPECT_FALSE(sock.connected());
        EXPECT_FALSE(sock.Open()) << "a socket with a handle changes nothing";
    }
}

// Closing a socket while its addresses race ends every attempt: nothing is reported
// after the close, and the peers see their connections go.
TEST(TSockIpv6, ClosingDuringTheRaceEndsEveryAttempt) {
    RawListener live(kV4Loopback, 0, 5);
    RawListener dead(kV6Loopback, live.port, 0);
    dead.fill();
    TestLookup lookup({{"slowboth.example", {kV6Loopback, ipv6("::ffff:127.0.0.1")}}});
    TSock::setNextAddressDelay(std::chrono::seconds(60));
    struct Restore {
        ~Restore() { TSock::setNextAddressDelay(TSock::kNextAddressDelay); }
    } restore;
    Recorder rec;
    TSock sock;
    sock.HostName = "slowboth.example";
    sock.PortName = std::to_string(live.port);
    rec.attach(sock);
    sock.Open();
    ASSERT_TRUE(waitUntil([&] { return sock.hasHandle(); }));
    sock.Close();
    EXPECT_FALSE(sock.hasHandle());
    settle(300);
    EXPECT_EQ(rec.events, std::vector<std::string>{"Close: Socket Closed"});
    EXPECT_LT(live.acceptWaiting(), 0) << "the second address was never tried";
}

TEST(TSockHostNames, PortsAreNumbersOrServiceNames) {
    EXPECT_EQ(TSock::resolvePort("7772"), 7772);
    EXPECT_EQ(TSock::resolvePort("0"), 0);
    EXPECT_EQ(TSock::resolvePort("http"), 80);
    EXPECT_THROW(TSock::resolvePort("70000"), ESockException);
    EXPECT_THROW(TSock::resolvePort(""), ESockException);
}

TEST(TSock, ErrorNamesAreSymbolic) {
    EXPECT_EQ(TSock::errorName(111), "ECONNREFUSED");
    EXPECT_EQ(TSock::errorName(104), "ECONNRESET");
    EXPECT_EQ(TSock::errorName(99999), "UNKNOWN ERROR");
}

// The accumulator limit on a real connection: a peer that floods without a terminator is
// cut off; one that keeps to messages is not.
TEST(SocketPump, AFloodWithoutTerminatorClosesThatConnectionOnly) {
    TSock listener;
    listener.PortName = "0";
    struct Conn {
        TSock* sock;
        FrameReader reader;
    };
    std::vector<std::unique_ptr<Conn>> conns;
    ReceiveQueue queue;
    queue.clear();
    std::vector<std::string> closedTags;
    listener.OnAccept = [&](TSock* s) {
        TSock* sock = nullptr;
        s->Accept(sock);
        auto conn = std::make_unique<Conn>();
        conn->sock = sock;
        sock->Tag = static_cast<int>(conns.size()) + 1;
        Conn* raw = conn.get();
        sock->OnRead = [raw, &queue](TSock* t, int) { pumpSocket(*t, raw->reader, queue); };
        sock->OnInfo = [&](TSock* t, SocketInfo, const std::string& m) {
            if (m == "Socket Closed")
                closedTags.push_back(std::to_string(t->Tag));
        };
        conns.push_back(std::move(conn));
    };
    listener.setListen(true);
    std::string port = std::to_string(listener.localPort());

    Recorder goodRec, badRec;
    auto good = client(port, goodRec);
    good->Open();
    ASSERT_TRUE(waitUntil([&] { return conns.size() == 1; }));
    auto bad = client(port, badRec);
    bad->Open();
    ASSERT_TRUE(waitUntil([&] { return conns.size() == 2; }));

    bad->Send(std::string(FrameReader::kMaxPending + 4096, 'x'));
    good->Send(compose("CMD_chat", {"1", "still here"}));
    ASSERT_TRUE(waitUntil([&] { return badRec.has("Close: Socket Closed"); }));
    ASSERT_TRUE(waitUntil([&] { return !queue.empty(); }));
    EXPECT_EQ(closedTags, std::vector<std::string>{"2"});
    EXPECT_EQ(queue.take(), "CMD_chat+1+still here");
    EXPECT_TRUE(good->connected());
}

// A line that arrives just after a tick waits for the pace instead of being handled at
// once: otherwise a peer sending one line at a time would be served as fast as it sends.
TEST(DrainTimer, KeepsItsPaceWhenWokenRightAfterATick) {
    ReceiveQueue queue;
    queue.clear();
    std::vector<std::string> handled;
    DrainTimer timer(
        5000, [&] { handled.push_back(queue.take()); }, [&] { return !queue.empty(); });
    queue.push("a");
    timer.wake();
    EXPECT_EQ(timer.remainingMs(), 0) << "the first line after a quiet spell goes at once";
    ASSERT_TRUE(waitUntil([&] { return handled.size() == 1; }));
    EXPECT_FALSE(timer.active());
    queue.push("b");
    timer.wake();
    EXPECT_GT(timer.remainingMs(), 0);
    settle(50);
    EXPECT_EQ(handled, std::vector<std::string>{"a"});
}

TEST(DrainTimer, TicksAtOnceWhenWokenAndSleepsWhenIdle) {
    ReceiveQueue queue;
    queue.clear();
    std::vector<std::string> handled;
    DrainTimer timer(
        5, [&] { handled.push_back(queue.take()); }, [&] { return !queue.empty(); });
    EXPECT_FALSE(timer.active());
    queue.push("a");
    queue.push("b");
    queue.push("c");
    timer.wake();
    ASSERT_TRUE(waitUntil([&] { return handled.size() == 3; }));
    EXPECT_EQ(handled, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(timer.active()) << "an empty queue lets the timer sleep";
    settle(30);
    EXPECT_EQ(handled.size(), 3u);
}
