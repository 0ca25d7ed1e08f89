// The window-less host program, run as a real process.

#include "net/tsock.h"
#include "scripted_client.h"
#include "support/event_wait.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace pellamy::host::test {
namespace {

using pellamy::test::waitUntil;

// The host binary runs as a child process, with one test run for each stop signal. Its standard
// output is gathered into `output` as it arrives.
class HostProgram : public ::testing::TestWithParam<int> {
protected:
    void start(const QStringList& args) {
        process.setProgram(PELLAMY_HOST_BINARY);
        process.setArguments(args);
        // The connection is made before `start`, so no early output is missed.
        QObject::connect(&process, &QProcess::readyReadStandardOutput,
                         [this] { output += process.readAllStandardOutput(); });
        process.start();
        ASSERT_TRUE(process.waitForStarted());
    }
    // `output` only grows, so text printed before the call still counts.
    bool printed(const QString& text) {
        return waitUntil([&] { return output.contains(text.toUtf8()); });
    }
    bool finished() {
        // The process gets up to 10 000 ms to exit.
        return waitUntil([&] { return process.state() == QProcess::NotRunning; }, 10000);
    }
    // A host still running after a failed assertion is killed, so it does not outlive the test.
    ~HostProgram() override {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    QProcess process;
    QByteArray output;
};

TEST_P(HostProgram, ReportsItsTableAndClosesInOrderOnASignal) {
    // Port 0 lets the system pick a free port, which the host prints.
    start({"--port", "0"});
    ASSERT_TRUE(printed("Listening on port "));
    // 18 is the length of "Listening on port ". The port number runs from there to the end of the
    // line.
    const QByteArray line = output.mid(output.indexOf("Listening on port ") + 18);
    const auto port = static_cast<std::uint16_t>(line.left(line.indexOf('\n')).toUInt());
    ASSERT_NE(port, 0);

    ScriptedClient ann(port);
    ASSERT_TRUE(ann.login("Ann"));
    EXPECT_EQ(ann.slot(), 1);
    {
        ScriptedClient bob(port);
        ASSERT_TRUE(bob.login("Bob"));
        ann.send("CMD_startgame+Ann+5+");
        ASSERT_TRUE(bob.waitFor("CMD_startgame+Ann+5+"));
        // The socket is closed while Bob's game is under way, which makes the host log his
        // departure.
        bob.sock.Close();
    }
    // These lines appear on standard output as the host runs.
    EXPECT_TRUE(printed("Connection from 127.0.0.1 in slot 1"));
    EXPECT_TRUE(printed("Ann logged in to slot 1"));
    EXPECT_TRUE(printed("Game started by Ann, 5 marks to win"));
    EXPECT_TRUE(printed("Slot 2 (Bob) disconnected"));

    ::kill(static_cast<pid_t>(process.processId()), GetParam());
    // Either signal must end the host within the wait, with status 0.
    ASSERT_TRUE(finished());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    // Stopping the host closes the connections it still holds.
    EXPECT_TRUE(ann.waitForClose());
}

INSTANTIATE_TEST_SUITE_P(Signals, HostProgram, ::testing::Values(SIGINT, SIGTERM));

// Left alone in seat 2, Bob once played on against nobody until he won. The game ends
// without a winner instead, and the next player in seat 1 starts a new one.
TEST(HostProgramGame, AGameLeftWithOneSeatInPlayEndsWithoutAWinner) {
    // It is declared before `process`, so it is destroyed after it. The lambda writes into it
    // while the process shuts down.
    QByteArray output; // outlives the process, which may still report while it goes
    QProcess process;
    QObject::connect(&process, &QProcess::readyReadStandardOutput,
                     [&] { output += process.readAllStandardOutput(); });
    process.start(PELLAMY_HOST_BINARY, {"--port", "0"});
    ASSERT_TRUE(process.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return output.contains("Listening on port "); }));
    const QByteArray line = output.mid(output.indexOf("Listening on port ") + 18);
    const auto port = static_cast<std::uint16_t>(line.left(line.indexOf('\n')).toUInt());

    // Held by pointer so that `reset` below disconnects Ann in the middle of the game.
    auto ann = std::make_unique<ScriptedClient>(port);
    ASSERT_TRUE(ann->login("Ann"));
    ScriptedClient bob(port);
    ASSERT_TRUE(bob.login("Bob"));
    ASSERT_EQ(bob.slot(), 2);
    ann->send("CMD_startgame+Ann+3+");
    ASSERT_TRUE(bob.waitFor("CMD_startgame+Ann+3+"));
    // Bob is left as the only seat in play.
    ann.reset();
    EXPECT_TRUE(bob.waitFor("CMD_action+The game is over without a winner: fewer than two "
                            "players are left at the table.|clBlue"));
    EXPECT_TRUE(waitUntil([&] { return output.contains("The game ends without a winner"); }));

    ScriptedClient dan(port);
    ASSERT_TRUE(dan.login("Dan"));
    // Ann's freed slot 1 goes to the next player.
    ASSERT_EQ(dan.slot(), 1);
    dan.send("CMD_startgame+Dan+3+");
    EXPECT_TRUE(bob.waitFor("CMD_startgame+Dan+3+"));
    ASSERT_TRUE(dan.waitFor("CMD_startgame+Dan+3+"));
    // Dan joined while no game was running, so he got no catch-up line.
    EXPECT_TRUE(dan.with("CMD_gamestats").empty()) << "no game was running when Dan came";
    EXPECT_TRUE(bob.with("CMD_winner").empty());

    process.kill();
    process.waitForFinished();
}

TEST(HostProgramStart, APortInUseEndsItAtOnceWithAMessage) {
    // `holder` takes a port first, so the host must fail to bind it.
    net::TSock holder;
    holder.PortName = "0";
    holder.setListen(true);
    const QString port = QString::number(holder.localPort());
    QProcess process;
    process.start(PELLAMY_HOST_BINARY, {"--port", port});
    // A host that cannot listen exits with code 1 without waiting.
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 1);
    // The failure, then what it means and the way out, both naming the port it tried.
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_TRUE(errors.contains("cannot host on port " + port + ": Listen - Error Binding Socket"))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains("port " + port +
                                " is in use by another program, perhaps a Pellamy game or "
                                "another pellamy-host; stop it, or host on a free port with "
                                "--port"))
        << errors.toStdString();
}

TEST(HostProgramStart, TheExpertIsChosenOnTheCommandLineAndNamedInTheUsage) {
    QProcess expert;
    expert.start(PELLAMY_HOST_BINARY, {"--expert", "--port", "0"});
    ASSERT_TRUE(expert.waitForStarted());
    EXPECT_TRUE(waitUntil([&] {
        // Waiting up to 50 ms lets output arrive. `peek` reads without consuming, so the text
        // accumulates across polls.
        expert.waitForReadyRead(50);
        return expert.peek(4096).contains("The computer plays as the expert");
    }));
    expert.kill();
    expert.waitForFinished();

    QProcess help;
    help.start(PELLAMY_HOST_BINARY, {"--help"});
    ASSERT_TRUE(help.waitForFinished(10000));
    EXPECT_EQ(help.exitCode(), 0);
    EXPECT_TRUE(help.readAllStandardOutput().contains("--expert"));
}

TEST(HostProgramStart, ABadPortIsRefused) {
    // The four values are not a number, above 65535, negative and empty. Each must exit with code
    // 2.
    for (const char* port : {"http", "70000", "-1", ""}) {
        QProcess process;
        process.start(PELLAMY_HOST_BINARY, {"--port", QString::fromLatin1(port)});
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitCode(), 2) << port;
        EXPECT_TRUE(process.readAllStandardError().contains("not a port number"));
    }
}

// Without a daemon (the tests have no system bus) the table is hosted as ever, with one
// line saying it is not announced; --no-announce leaves even that out.
TEST(HostProgramStart, WithoutAnAvahiDaemonOneLineSaysTheTableIsNotAnnounced) {
    // The arguments to start with, and how many lines standard error should hold.
    struct Case {
        QStringList arguments;
        int lines;
    };
    for (const Case& c :
         {Case{{"--port", "0", "--name", "Dora"}, 1}, Case{{"--port", "0", "--no-announce"}, 0}}) {
        QProcess process;
        process.start(PELLAMY_HOST_BINARY, c.arguments);
        ASSERT_TRUE(process.waitForStarted());
        QByteArray out;
        ASSERT_TRUE(waitUntil([&] {
            process.waitForReadyRead(50);
            out += process.readAllStandardOutput();
            return out.contains("Listening on port");
        }));
        // Standard error is read only after this call, once the host has reported listening.
        pellamy::test::settle(200);
        const QStringList errors =
            QString::fromLocal8Bit(process.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(errors.size(), c.lines) << c.arguments.join(' ').toStdString();
        if (c.lines) {
            EXPECT_TRUE(errors[0].startsWith("pellamy-host: no Avahi daemon") &&
                        errors[0].contains("can still join it by its address"))
                << errors[0].toStdString();
        }
        // `terminate` must also end the host with code 0.
        process.terminate();
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitCode(), 0);
    }
    QProcess nameless;
    // `--name` without a value is refused with code 2.
    nameless.start(PELLAMY_HOST_BINARY, {"--name"});
    ASSERT_TRUE(nameless.waitForFinished(10000));
    EXPECT_EQ(nameless.exitCode(), 2);
    EXPECT_TRUE(nameless.readAllStandardError().contains("--name needs a name"));
}

} // namespace
} // namespace pellamy::host::test
