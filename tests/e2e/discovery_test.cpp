// Tables that find each other, with the real programs on a test network of machines that
// each run their own system bus and Avahi daemon (private_network.h): a table hosted on
// one machine appears in the Orbeck Lobby of another with its counts, follows them as
// players come, and goes when the host closes; joining from the lobby seats the player.
// Also without any daemon (the game plays as before, the lobby says why it sees nothing
// and still reaches tables added by address), and with a daemon killed while a table is
// announced (and started again).

#include "game_process.h"
#include "net/message.h"
#include "private_network.h"
#include "support/event_wait.h"
#include "x_desktop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <initializer_list>

#include <X11/keysym.h>

#include <gtest/gtest.h>

using namespace pellamy;
using namespace pellamy::e2e;

namespace {

// How long a table may take to appear in or vanish from a lobby of the network.
constexpr int kSeenWithinMs = 3000;

// The Orbeck Lobby in a machine, followed through its log (PELLAMY_LOBBY_LOG). The game it
// starts writes its chat to chatLog().
class LobbyProgram {
public:
    LobbyProgram(const Machine& machine, const QByteArray& settings) : machine_(machine) {
        QDir().mkpath(home());
        QDir().mkpath(tmp());
        QFile::setPermissions(tmp(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile file(home() + "/orbecklobby.ini");
        if (file.open(QIODevice::WriteOnly))
            file.write(settings);
    }
    ~LobbyProgram() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    void start() {
        QProcessEnvironment env = Machine::environment();
        env.insert("DISPLAY", XServer::display());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("PELLAMY_HOME", home());
        env.insert("TMPDIR", tmp());
        env.insert("XDG_RUNTIME_DIR", tmp());
        env.insert("PELLAMY_LOBBY_LOG", dir_.filePath("lobby.log"));
        env.insert("PELLAMY_CHAT_LOG", chatLog());
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        // In the machine's process space: the game it starts ends with the machine.
        machine_.start(process_, ORBECKLOBBY_BINARY, {}, dir_.path(), true);
        process_.waitForStarted(10000);
    }

    QStringList log() const {
        QFile f(dir_.filePath("lobby.log"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        for (const QString& line : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts))
            lines << line.section(' ', 1); // without the time
        return lines;
    }
    // The rows of the list as last shown: "NAME | ADDRESS | PLAYERS | SPECTATORS | GAME |
    // MARKS".
    QStringList rows() const {
        const QStringList lines = log();
        QStringList rows;
        for (const QString& line : lines) {
            if (line.startsWith("tables: "))
                rows.clear();
            else if (line.startsWith("table: "))
                rows << line.mid(7);
        }
        return rows;
    }
    QString status() const {
        QString last;
        for (const QString& line : log())
            if (line.startsWith("status: "))
                last = line.mid(8);
        return last;
    }
    QStringList starts() const { return log().filter(QRegularExpression("^start: ")); }

    bool waitForRow(const QString& row, int deadlineMs = 15000) const {
        return test::waitUntil([&] { return rows().contains(row) || !running(); }, deadlineMs) &&
               rows().contains(row);
    }
    bool waitForNoRowStarting(const QString& start, int deadlineMs = 15000) const {
        return test::waitUntil([&] { return rows().filter(start).isEmpty(); }, deadlineMs);
    }
    bool waitForStatus(const QString& part, int deadlineMs = 15000) const {
        return test::waitUntil([&] { return status().contains(part); }, deadlineMs);
    }
    bool running() const { return process_.state() != QProcess::NotRunning; }
    QString chatLog() const { return dir_.filePath("chat.log"); }
    std::string report() const {
        return ("the lobby " + QString(running() ? "runs" : "has ended") + "; its log:\n" +
                log().join('\n'))
            .toStdString();
    }

private:
    QString home() const { return dir_.filePath("home"); }
    QString tmp() const { return dir_.filePath("tmp"); }

    const Machine& machine_;
    QTemporaryDir dir_;
    QProcess process_;
};

// pellamy-host in a machine, with what it printed.
class HostProgram {
public:
    HostProgram(const Machine& machine, const QStringList& arguments) {
        process_.setProcessEnvironment(Machine::environment());
        machine.start(process_, PELLAMY_HOST_BINARY, arguments);
        process_.waitForStarted(10000);
    }
    ~HostProgram() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    bool waitFor(const QString& text, int deadlineMs = 15000) {
        return test::waitUntil(
                   [&] {
                       read();
                       return printed_.contains(text) || process_.state() == QProcess::NotRunning;
                   },
                   deadlineMs) &&
               printed_.contains(text);
    }
    // What it wrote to standard error, without a sanitizer's notes (in its builds).
    QString errors() {
        read();
        QStringList lines = errors_.split('\n');
        lines.removeIf([](const QString& line) { return line.startsWith("=="); });
        return lines.join('\n');
    }
    void terminate() { process_.terminate(); }
    bool waitForExit() { return process_.waitForFinished(15000); }
    int exitCode() const { return process_.exitCode(); }
    std::string report() {
        read();
        return ("printed:\n" + printed_ + "\nerrors:\n" + errors_).toStdString();
    }

private:
    void read() {
        printed_ += QString::fromUtf8(process_.readAllStandardOutput());
        errors_ += QString::fromUtf8(process_.readAllStandardError());
    }
    QProcess process_;
    QString printed_;
    QString errors_;
};

// A player at the test program's own address logs in to the table at `host` as `name`.
void logIn(Peer& peer, int slot, const std::string& name) {
    ASSERT_TRUE(peer.waitConnected());
    ASSERT_TRUE(peer.waitFor("CMD_sendlogininfo+" + std::to_string(slot)));
    peer.send(net::composeRaw("CMD_logininfo", std::to_string(slot) + "+1.0.2+" + name));
    ASSERT_TRUE(peer.waitFor("CMD_newplayerinfo+" + std::to_string(slot) + "+" + name));
}

// Types keys on a window until what they should do has happened: a window the program
// has only just mapped may not take the keyboard yet on a busy machine.
bool typeUntil(Desktop& desktop, const std::string& title, std::initializer_list<KeySym> keys,
               const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        desktop.type(desktop.shown(title), keys);
        if (test::waitUntil(done, 3000))
            return true;
    }
    return false;
}

QByteArray playerSettings(const char* name, const char* lobby = "") {
    return QByteArray("[Pellamy]\nPlayername=") + name + "\n" + lobby;
}

class Discovery : public ::testing::Test {
protected:
    void boot(int machines, bool daemons) {
        const std::string problem = network.setUp(machines, daemons);
        ASSERT_EQ(problem, "") << "the test network cannot be set up, so nothing of the "
                                  "discovery can be tested";
    }
    TestNetwork network;
};

TEST_F(Discovery, ATableAppearsInAnotherMachinesLobbyFollowsItsPlayersAndGoesWithItsHost) {
    boot(2, true);
    Machine& alba = network.machine(0);
    Machine& brent = network.machine(1);
    LobbyProgram lobby(brent, playerSettings("Bob"));
    lobby.start();
    ASSERT_TRUE(test::waitUntil([&] { return lobby.log().contains("tables: 0"); }, 15000))
        << lobby.report();

    Game ann;
    ann.start({"Ann", alba.address(), "true"}, &alba);
    ASSERT_TRUE(ann.waitForChat("Loading Multi-player Game.. Please Wait.")) << ann.report();
    // The table listens from the moment that line is written.
    QElapsedTimer since;
    since.start();
    EXPECT_TRUE(lobby.waitForRow("Ann at alba | 10.77.0.1:7772 | 1 of 6 | 0 of 3 | waiting | 5",
                                 kSeenWithinMs))
        << lobby.report() << "\n"
        << ann.report();
    std::printf("the table was listed after %lld ms\n", static_cast<long long>(since.elapsed()));
    ASSERT_TRUE(ann.waitForChat("You are Connected.")) << ann.report();

    // A second player comes (from the test program's own address).
    Peer carl(7772, alba.address().toStdString());
    logIn(carl, 2, "Carl");
    EXPECT_TRUE(lobby.waitForRow("Ann at alba | 10.77.0.1:7772 | 2 of 6 | 0 of 3 | waiting | 5",
                                 kSeenWithinMs))
        << lobby.report();

    // Bob joins from the lobby, with the keyboard: the list's first row, Enter.
    Desktop desktop;
    ASSERT_TRUE(desktop.open());
    ASSERT_TRUE(desktop.waitShown("The Orbeck Lobby")) << lobby.report();
    ASSERT_TRUE(typeUntil(desktop, "The Orbeck Lobby", {XK_Down, XK_Return}, [&] {
        return !lobby.starts().isEmpty();
    })) << lobby.report();
    EXPECT_EQ(lobby.starts(), QStringList{"start: Bob 10.77.0.1:7772 join"});
    // The host tells everyone at the table that Bob took seat 3.
    EXPECT_TRUE(carl.waitFor("CMD_newplayerinfo+3+Bob", 20000)) << lobby.report();
    EXPECT_TRUE(lobby.waitForRow("Ann at alba | 10.77.0.1:7772 | 3 of 6 | 0 of 3 | waiting | 5",
                                 kSeenWithinMs))
        << lobby.report();

    // The host closes: the table leaves every lobby.
    ann.terminate();
    ASSERT_TRUE(ann.waitForExit()) << ann.report();
    EXPECT_TRUE(lobby.waitForNoRowStarting("Ann at alba", kSeenWithinMs)) << lobby.report();
    EXPECT_TRUE(lobby.running()) << lobby.report();
}

TEST_F(Discovery, WithoutAnyDaemonTheGamePlaysAsBeforeAndTheLobbyStillReachesAddedTables) {
    boot(2, false);
    Machine& alba = network.machine(0);
    Machine& brent = network.machine(1);
    HostProgram host(alba, {"--name", "Dora"});
    ASSERT_TRUE(host.waitFor("Listening on port 7772")) << host.report();
    // A player joins and is seated, as ever.
    Peer carl(7772, alba.address().toStdString());
    logIn(carl, 1, "Carl");
    ASSERT_TRUE(host.waitFor("Carl logged in to slot 1")) << host.report();
    // One line says the table is not announced.
    const QStringList errors = host.errors().split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(errors.size(), 1) << host.report();
    EXPECT_TRUE(errors.value(0).contains("no Avahi daemon")) << host.report();

    // The lobby says why it sees nothing, and asks the tables added by address itself.
    LobbyProgram lobby(brent, playerSettings("Bob", "[OrbeckLobby]\nTables=10.77.0.1,10.77.0.9\n"));
    lobby.start();
    EXPECT_TRUE(lobby.waitForStatus("Tables on your network cannot be seen: no Avahi daemon"))
        << lobby.report();
    EXPECT_TRUE(lobby.waitForRow("Dora at alba | 10.77.0.1:7772 | 1 of 6 | 0 of 3 | waiting | "))
        << lobby.report();
    EXPECT_TRUE(lobby.waitForRow("10.77.0.9 | 10.77.0.9:7772 | ? | ? | unreachable | "))
        << lobby.report();
    EXPECT_TRUE(lobby.running());

    host.terminate();
    ASSERT_TRUE(host.waitForExit());
    EXPECT_EQ(host.exitCode(), 0);
}

TEST_F(Discovery, ADaemonKilledWhileATableIsAnnouncedIsUsedAgainWhenItComesBack) {
    boot(2, true);
    Machine& alba = network.machine(0);
    Machine& brent = network.machine(1);
    LobbyProgram lobby(brent, playerSettings("Bob"));
    lobby.start();
    HostProgram host(alba, {"--name", "Dora"});
    ASSERT_TRUE(host.waitFor("Listening on port 7772")) << host.report();
    ASSERT_TRUE(lobby.waitForRow("Dora at alba | 10.77.0.1:7772 | 0 of 6 | 0 of 3 | waiting | "))
        << lobby.report() << host.report();
    EXPECT_EQ(host.errors().toStdString(), "");

    // The table's daemon dies: one line, and the table goes on.
    ASSERT_EQ(alba.killAvahi(), "");
    ASSERT_TRUE(test::waitUntil([&] { return host.errors().contains("went away"); }, 15000))
        << host.report();
    Peer carl(7772, alba.address().toStdString());
    logIn(carl, 1, "Carl");
    EXPECT_EQ(host.errors().split('\n', Qt::SkipEmptyParts).size(), 1) << host.report();

    // It comes back: the table is announced again, with its player.
    ASSERT_EQ(alba.startAvahi(), "");
    EXPECT_TRUE(lobby.waitForRow("Dora at alba | 10.77.0.1:7772 | 1 of 6 | 0 of 3 | waiting | "))
        << lobby.report() << host.report();

    // The lobby's own daemon dies: the lobby says so, and sees the table again once the
    // daemon is back.
    ASSERT_EQ(brent.killAvahi(), "");
    EXPECT_TRUE(lobby.waitForStatus("the Avahi daemon went away")) << lobby.report();
    EXPECT_TRUE(lobby.running());
    ASSERT_EQ(brent.startAvahi(), "");
    EXPECT_TRUE(lobby.waitForRow("Dora at alba | 10.77.0.1:7772 | 1 of 6 | 0 of 3 | waiting | "))
        << lobby.report();
    EXPECT_EQ(lobby.status().toStdString(), "") << lobby.report();
}

TEST_F(Discovery, ANameAlreadyTakenIsReplacedAsAvahiProposes) {
    boot(2, true);
    Machine& alba = network.machine(0);
    LobbyProgram lobby(network.machine(1), playerSettings("Bob"));
    lobby.start();
    HostProgram first(alba, {"--name", "Dora"});
    ASSERT_TRUE(first.waitFor("Listening on port 7772")) << first.report();
    ASSERT_TRUE(lobby.waitForRow("Dora at alba | 10.77.0.1:7772 | 0 of 6 | 0 of 3 | waiting | "))
        << lobby.report();
    // A second table of the same name on the same machine, on another port.
    HostProgram second(alba, {"--name", "Dora", "--port", "7790"});
    ASSERT_TRUE(second.waitFor("Listening on port 7790")) << second.report();
    EXPECT_TRUE(lobby.waitForRow("Dora at alba #2 | 10.77.0.1:7790 | 0 of 6 | 0 of 3 | waiting | "))
        << lobby.report() << second.report();
    EXPECT_TRUE(test::waitUntil([&] { return second.errors().contains("#2"); }, 5000))
        << second.report();
    EXPECT_TRUE(
        lobby.rows().contains("Dora at alba | 10.77.0.1:7772 | 0 of 6 | 0 of 3 | waiting | "))
        << lobby.report();
}

// As a player who starts the game from the desktop's menu: the solo start offers the
// lobby, "Play with Others" (a mouse click) starts it and ends the game, and the lobby
// lists the network's table and seats the player there.
TEST_F(Discovery, FromASoloStartPlayWithOthersLeadsToTheNetworksTables) {
    boot(2, true);
    Machine& alba = network.machine(0);
    Machine& brent = network.machine(1);
    HostProgram table(alba, {"--name", "Dora"});
    ASSERT_TRUE(table.waitFor("Listening on port 7772")) << table.report();

    QTemporaryDir lobbyLog;
    Game solo;
    {
        QFile settings(solo.home() + "/orbecklobby.ini");
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(playerSettings("Bob"));
    }
    const QString log = lobbyLog.filePath("lobby.log");
    solo.setEnvironment("PELLAMY_LOBBY_LOG", log);
    solo.start({}, &brent, true);
    Desktop desktop;
    ASSERT_TRUE(desktop.open());
    ASSERT_TRUE(desktop.waitShown("Download The Orbeck Lobby")) << solo.report();
    ASSERT_TRUE(solo.waitForChat("You are Connected.")) << solo.report();
    // "Play with Others" stands at the foot of the window, in the middle.
    const Window offer = desktop.shown("Download The Orbeck Lobby");
    const Desktop::Area area = desktop.area(offer);
    desktop.click(offer, area.width / 2, area.height - 33, 1);
    ASSERT_TRUE(solo.waitForExit()) << solo.report();
    EXPECT_EQ(solo.exitCode(), 0);

    ASSERT_TRUE(desktop.waitShown("The Orbeck Lobby"));
    auto logged = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return logged().contains(
                "table: Dora at alba | 10.77.0.1:7772 | 0 of 6 | 0 of 3 | waiting | ");
        },
        15000))
        << logged().toStdString();
    ASSERT_TRUE(typeUntil(desktop, "The Orbeck Lobby", {XK_Down, XK_Return}, [&] {
        return logged().contains(" start: ");
    })) << logged().toStdString();
    EXPECT_TRUE(table.waitFor("Bob logged in to slot 1", 20000))
        << table.report() << logged().toStdString() << solo.chat().join('\n').toStdString();
}

} // namespace
