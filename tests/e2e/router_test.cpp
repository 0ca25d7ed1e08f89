// A table opened to the internet through a real home router: the hosting machine, a router
// running Debian's miniupnpd over nftables, and a player on the internet side, each in
// namespaces of its own (router_network.h). Needs root, miniupnpd and nftables; a test
// that cannot have them fails and says why.

#include "app/program.h"
#include "game_process.h"
#include "net/message.h"
#include "router_network.h"
#include "support/event_wait.h"

#include <QCheckBox>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>

using namespace pellamy;
using namespace pellamy::e2e;

namespace {

// pellamy-host in the home machine, with everything it printed.
class HomeHost {
public:
    HomeHost(RouterNetwork& network, const QStringList& arguments) {
        process_.setProcessEnvironment(Machine::environment());
        process_.setProcessChannelMode(QProcess::MergedChannels);
        network.home().start(process_, PELLAMY_HOST_BINARY,
                             QStringList{"--no-announce"} + arguments);
        process_.waitForStarted(10000);
    }
    ~HomeHost() { stop(); }
    void stop() {
        if (process_.state() == QProcess::NotRunning)
            return;
        // nsenter passes SIGTERM on to the host, which closes in order.
        process_.terminate();
        if (!process_.waitForFinished(10000))
            process_.kill();
        process_.waitForFinished(5000);
        printed_ += QString::fromUtf8(process_.readAll());
    }
    bool waitFor(const QString& text, int deadlineMs = 15000) {
        return test::waitUntil(
            [&] {
                printed_ += QString::fromUtf8(process_.readAll());
                return printed_.contains(text);
            },
            deadlineMs);
    }
    const QString& printed() const { return printed_; }

private:
    QProcess process_;
    QString printed_;
};

// A player on the internet: a connection made from the internet machine's network.
std::unique_ptr<Peer> remotePlayer(RouterNetwork& network, const std::string& host,
                                   std::uint16_t port) {
    InNetwork there(network.internet());
    EXPECT_EQ(there.problem(), "");
    return std::make_unique<Peer>(port, host);
}

// Whether a player on the internet gets a seat at `host`:`port` and is seated as `name`.
bool seatedFromTheInternet(RouterNetwork& network, HomeHost& table, const std::string& name,
                           std::uint16_t port = 7772) {
    auto peer = remotePlayer(network, RouterNetwork::publicAddress().toStdString(), port);
    if (!peer->waitFor("CMD_sendlogininfo+1", 5000))
        return false;
    peer->send(net::composeRaw("CMD_logininfo", "1+1.0.2+" + name));
    return peer->waitFor("CMD_newplayerinfo+1+" + name) &&
           table.waitFor(QString::fromStdString(name) + " logged in to slot 1");
}

class RouterPort : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string problem = network.setUp();
        ASSERT_EQ(problem, "") << "the test network of a home and its router is needed";
    }
    RouterNetwork network;
};

TEST_F(RouterPort, WithTheChoiceOnAPlayerFromTheInternetIsSeatedAndTheForwardingEndsWithTheTable) {
    ASSERT_EQ(network.startMiniupnpd(), "");
    HomeHost table(network, {"--open-router-port"});
    ASSERT_TRUE(table.waitFor("Listening on port 7772")) << table.printed().toStdString();
    ASSERT_TRUE(table.waitFor("Public link: pellamy://11.22.33.1", 10000))
        << table.printed().toStdString() << network.miniupnpdReport().toStdString();
    const QString forwarded = network.forwardings();
    EXPECT_TRUE(forwarded.contains("192.168.77.2") && forwarded.contains("7772"))
        << forwarded.toStdString();

    EXPECT_TRUE(seatedFromTheInternet(network, table, "Rita")) << table.printed().toStdString();

    // SIGTERM: the table closes and the router forwards nothing any more.
    table.stop();
    EXPECT_TRUE(test::waitUntil([&] { return !network.forwardings().contains("7772"); }, 5000))
        << network.forwardings().toStdString();
    auto late = remotePlayer(network, "11.22.33.1", 7772);
    EXPECT_FALSE(late->waitConnected(2000)) << "the router still lets players in";
}

TEST_F(RouterPort, WithTheChoiceOffTheRouterForwardsNothing) {
    ASSERT_EQ(network.startMiniupnpd(), "");
    HomeHost table(network, {});
    ASSERT_TRUE(table.waitFor("Listening on port 7772")) << table.printed().toStdString();
    test::settle(500);
    EXPECT_FALSE(network.forwardings().contains("7772"));
    auto remote = remotePlayer(network, "11.22.33.1", 7772);
    EXPECT_FALSE(remote->waitConnected(2000)) << "reached without a forwarding";
    EXPECT_FALSE(table.printed().contains("Public link")) << table.printed().toStdString();
}

// No router answers: the host says so, and what to do instead, well within the time a
// player is kept waiting; nobody from the internet gets in.
TEST_F(RouterPort, WithoutARouterThatAnswersTheHostSaysWhyAndNobodyGetsIn) {
    HomeHost table(network, {"--open-router-port"});
    ASSERT_TRUE(table.waitFor("Listening on port 7772")) << table.printed().toStdString();
    ASSERT_TRUE(table.waitFor("No router answered", 8000)) << table.printed().toStdString();
    EXPECT_TRUE(table.printed().contains("forward TCP port 7772")) << table.printed().toStdString();
    EXPECT_FALSE(table.printed().contains("Public link"));
    auto remote = remotePlayer(network, "11.22.33.1", 7772);
    EXPECT_FALSE(remote->waitConnected(2000)) << "reached without a forwarding";
}

// A router that speaks NAT-PMP and lies: on the router's home side, port 5351, it answers
// every request with what the test gives it.
class LyingRouter {
public:
    LyingRouter(RouterNetwork& network, std::uint32_t publicAddress, std::uint16_t mappedPort)
        : publicAddress_(publicAddress), mappedPort_(mappedPort) {
        InNetwork router(network.router());
        EXPECT_EQ(router.problem(), "");
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(5351);
        inet_pton(AF_INET, "192.168.77.1", &address.sin_addr);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
            << std::strerror(errno);
    }
    ~LyingRouter() { ::close(fd_); }
    // Answers what has come; call it while waiting.
    void answer() {
        unsigned char request[64];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        ssize_t got;
        while ((got = ::recvfrom(fd_, request, sizeof request, 0,
                                 reinterpret_cast<sockaddr*>(&from), &length)) >= 2) {
            ++asked;
            unsigned char reply[16] = {
                0, static_cast<unsigned char>(128 + request[1]), 0, 0, 0, 0, 0, 1};
            std::size_t size = 12;
            if (request[1] == 0) {
                const std::uint32_t outside = htonl(publicAddress_);
                std::memcpy(reply + 8, &outside, 4);
            } else {
                std::memcpy(reply + 8, request + 4, 2); // the private port asked for
                const std::uint16_t mapped = htons(mappedPort_);
                std::memcpy(reply + 10, &mapped, 2);
                const std::uint32_t lifetime = htonl(0xFFFFFFFFu);
                std::memcpy(reply + 12, &lifetime, 4);
                size = 16;
            }
            ::sendto(fd_, reply, size, 0, reinterpret_cast<sockaddr*>(&from), length);
            length = sizeof from;
        }
    }
    int asked = 0;

private:
    int fd_ = -1;
    std::uint32_t publicAddress_;
    std::uint16_t mappedPort_;
};

// A router's answers reach the player only as far as they can be true: a private "public"
// address or a port of 0 makes no link, and the host says why instead.
TEST_F(RouterPort, ALyingRouterMakesNoLinkAndTheHostSaysWhy) {
    struct Case {
        std::uint32_t publicAddress;
        std::uint16_t mappedPort;
        const char* said;
    };
    const Case cases[] = {
        {0x0A000001u, 7772, "its own address 10.0.0.1 is not on the internet"},
        {0x7F000001u, 7772, "its own address 127.0.0.1 is not on the internet"},
        {0x0B162101u, 0, "Your router refused to open port 7772"},
    };
    for (const Case& c : cases) {
        LyingRouter router(network, c.publicAddress, c.mappedPort);
        HomeHost table(network, {"--open-router-port"});
        ASSERT_TRUE(table.waitFor("Listening on port 7772")) << table.printed().toStdString();
        const bool said = test::waitUntil(
            [&] {
                router.answer();
                return table.waitFor(c.said, 1);
            },
            8000);
        EXPECT_TRUE(said && table.printed().contains(c.said)) << table.printed().toStdString();
        EXPECT_GT(router.asked, 0);
        EXPECT_FALSE(table.printed().contains("Public link")) << table.printed().toStdString();
    }
}

// The game itself hosting in the home machine, its window and its choice: built in this
// process, which works in the home's network meanwhile.
class HostingGame {
public:
    HostingGame(RouterNetwork& network, bool openRouterPort) : home_(network.home()) {
        EXPECT_EQ(home_.problem(), "");
        qputenv("PELLAMY_HOME", folder_.path().toUtf8());
        QFile settings(folder_.filePath("orbecklobby.ini"));
        EXPECT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(QByteArray("[Pellamy]\nPlayername=Ann\nOpenRouterPort=") +
                       (openRouterPort ? "true" : "false") + "\n");
        settings.close();
        app::Program::prepareApplication();
        app::ProgramOptions options;
        options.arguments = {"Ann", "127.0.0.1", "true"};
        options.processHooks = false;
        program_ = std::make_unique<app::Program>(options);
        program_->start();
    }
    ~HostingGame() {
        program_->chat().close();
        program_.reset();
    }
    app::Program& program() { return *program_; }
    // The Host or Join window as the player opens it.
    windows::Tconnect& window() {
        if (!program_->connectWindow().isVisible())
            program_->showConnect();
        return program_->connectWindow();
    }

private:
    InNetwork home_;
    QTemporaryDir folder_;
    std::unique_ptr<app::Program> program_;
};

TEST_F(RouterPort, TheHostOrJoinWindowShowsThePublicLinkFirstAndTheTickOpensAndClosesIt) {
    ASSERT_EQ(network.startMiniupnpd(), "");
    HostingGame game(network, false);
    ASSERT_TRUE(test::waitUntil([&] { return game.program().server().listeningPort() == 7772; }));
    test::settle(300);
    EXPECT_EQ(game.window().routerStatus(), "") << "asked without the choice";
    EXPECT_FALSE(network.forwardings().contains("7772"));

    auto* tick = game.window().findChild<QCheckBox*>("check_openrouterport");
    ASSERT_NE(tick, nullptr);
    EXPECT_FALSE(tick->isChecked());
    tick->click();
    ASSERT_TRUE(test::waitUntil(
        [&] { return game.window().routerStatus().contains("forwards port 7772"); }, 8000))
        << game.window().routerStatus().toStdString();
    ASSERT_FALSE(game.window().invitations().empty());
    EXPECT_EQ(game.window().invitations().front(), "pellamy://11.22.33.1");
    {
        auto remote = remotePlayer(network, "11.22.33.1", 7772);
        EXPECT_TRUE(remote->waitFor("CMD_sendlogininfo+2")) << "the public link leads to the table";
    }

    tick->click(); // cleared: the router forwards nothing more, at once
    EXPECT_TRUE(test::waitUntil([&] { return !network.forwardings().contains("7772"); }, 5000));
    EXPECT_EQ(game.window().routerStatus(), "");
    EXPECT_NE(game.window().invitations().front(), "pellamy://11.22.33.1");
}

TEST_F(RouterPort, TheHostOrJoinWindowSaysWhenNoRouterAnswersAndWhatToDo) {
    HostingGame game(network, true);
    ASSERT_TRUE(test::waitUntil([&] { return game.program().server().listeningPort() == 7772; }));
    // Asked as the table opened; the answer (none) within the five seconds a player waits.
    ASSERT_TRUE(test::waitUntil(
        [&] { return game.window().routerStatus().contains("No router answered"); }, 8000))
        << game.window().routerStatus().toStdString();
    EXPECT_TRUE(game.window().routerStatus().contains("forward TCP port 7772"));
    for (const QString& link : game.window().invitations())
        EXPECT_FALSE(link.contains("11.22.33.1")) << link.toStdString();
    auto remote = remotePlayer(network, "11.22.33.1", 7772);
    EXPECT_FALSE(remote->waitConnected(2000)) << "reached without a forwarding";
}

} // namespace
