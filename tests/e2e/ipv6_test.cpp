// Tables over IPv6 with the real programs: pellamy-host in a machine of a test network
// (private_network.h) with an IPv6 address of its own, and the game joining it by address,
// by invitation link and by a name that stands for both families (the machine's own hosts
// file). The host writes where each connection came from, so the family is seen.

#include "game_process.h"
#include "private_network.h"
#include "support/event_wait.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pellamy;
using namespace pellamy::e2e;

namespace {

constexpr const char* kTableAddress = "fd77::1";

class Ipv6Table : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(network.setUp(1, false), "") << "a machine of the test network is needed";
        Machine& box = network.machine(0);
        QString out;
        // No duplicate address detection: the address is usable at once.
        ASSERT_EQ(box.run({"ip", "-6", "addr", "add", QString(kTableAddress) + "/64", "dev", "eth0",
                           "nodad"},
                          &out),
                  0)
            << out.toStdString() << " (this test needs IPv6 in the machine)";
        // "tablebox" stands for a dead IPv4 address first, then the table's IPv6 one: the
        // connect must move on to the second.
        const QString hosts = folder.filePath("hosts");
        QFile file(hosts);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("127.0.0.1 localhost\n::1 localhost\n10.77.0.99 tablebox\nfd77::1 tablebox\n");
        file.close();
        ASSERT_EQ(box.run({"mount", "--bind", hosts, "/etc/hosts"}, &out), 0) << out.toStdString();
        ASSERT_EQ(box.run({"getent", "ahosts", "tablebox"}, &out), 0) << out.toStdString();
        ASSERT_TRUE(out.contains("10.77.0.99") && out.contains("fd77::1")) << out.toStdString();

        host.setProcessEnvironment(Machine::environment());
        host.setProcessChannelMode(QProcess::MergedChannels);
        box.start(host, PELLAMY_HOST_BINARY, {"--port", "7790", "--no-announce"});
        ASSERT_TRUE(waitForHost("Listening on port 7790")) << printed.toStdString();
    }
    void TearDown() override {
        host.terminate();
        if (!host.waitForFinished(5000))
            host.kill();
        host.waitForFinished(5000);
    }
    bool waitForHost(const QString& text, int deadlineMs = 15000) {
        return test::waitUntil(
            [&] {
                printed += QString::fromUtf8(host.readAll());
                return printed.contains(text);
            },
            deadlineMs);
    }

    TestNetwork network;
    QTemporaryDir folder;
    QProcess host;
    QString printed;
};

TEST_F(Ipv6Table, IsJoinedByAddressByLinkAndByANameOfBothFamilies) {
    struct Case {
        QStringList arguments;
        const char* from; // the address the host sees the player come from
    };
    const Case cases[] = {
        {{"Ann", "[fd77::1]:7790", "join"}, "fd77::1"},
        {{"pellamy://[fd77::1]:7790"}, "fd77::1"},
        {{"Ann", "[::1]:7790", "join"}, "::1"},
        {{"Ann", "tablebox:7790", "join"}, "fd77::1"},
        // IPv4 stays as it was, on the same listener.
        {{"Ann", "10.77.0.1:7790", "join"}, "10.77.0.1"},
    };
    for (const Case& c : cases) {
        const std::string which = c.arguments.join(' ').toStdString();
        Game game;
        QFile settings(game.home() + "/orbecklobby.ini");
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[Pellamy]\nPlayername=Ann\n");
        settings.close();
        game.start(c.arguments, &network.machine(0));
        ASSERT_TRUE(game.waitForChat("You are Connected.")) << which << ": " << game.report();
        EXPECT_TRUE(waitForHost(QString("Connection from %1 in slot").arg(c.from)))
            << which << ": " << printed.toStdString();
        game.terminate();
        EXPECT_TRUE(game.waitForExit()) << which;
        printed.clear();
    }
}

} // namespace
