// Not a test: saves the README's pictures of the lists of tables, from a test network
// (tools/make_lobby_screenshot.sh, as root). Three machines host a table each with
// pellamy-host, players log in from here and start games; on a fourth machine the lobby,
// with a table of another network added by address, lists them (orbeck-lobby.png), and
// so does the game's "Host or Join a Table" window (host-or-join.png, made by the
// screenshot player, pellamy-screenshots, run on that machine).
//
//     pellamy-lobby-screenshot docs

#include "private_network.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>
#include <vector>

using namespace pellamy::e2e;

namespace {

// A player at a table, logged in from the test program's own address.
class Player {
public:
    Player(const QString& host, const QString& name) {
        socket_.connectToHost(host, 7772);
        QByteArray got;
        waitWithEvents(
            [&] {
                got += socket_.readAll();
                return got.contains('\xff');
            },
            10000);
        const int at = got.indexOf("CMD_sendlogininfo+");
        slot_ = at < 0 ? 0 : got.mid(at + 18, got.indexOf('\xff', at) - at - 18).toInt();
        socket_.write("CMD_logininfo+" + QByteArray::number(slot_) + "+1.0.2+" + name.toUtf8() +
                      "\xff\xff");
        socket_.waitForBytesWritten(5000);
    }
    void send(const QByteArray& message) {
        socket_.write(message + '\xff');
        socket_.waitForBytesWritten(5000);
    }
    int slot() const { return slot_; }

private:
    QTcpSocket socket_;
    int slot_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string isolated = enterPrivateNetwork();
    if (!isolated.empty()) {
        std::fprintf(stderr, "no network of its own: %s\n", isolated.c_str());
        return 1;
    }
    QCoreApplication app(argc, argv);
    const QDir folder(QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath());
    const QString picture = folder.filePath("orbeck-lobby.png");
    TestNetwork network;
    if (std::string problem = network.setUp(4, true); !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }

    // The tables.
    std::vector<std::unique_ptr<QProcess>> hosts;
    const QStringList names{"Ann", "Mara", "Table"};
    for (int i = 0; i < 3; ++i) {
        auto host = std::make_unique<QProcess>();
        host->setProcessEnvironment(Machine::environment());
        network.machine(i).start(*host, PELLAMY_HOST_BINARY, {"--name", names[i]});
        host->waitForStarted(10000);
        hosts.push_back(std::move(host));
    }
    QThread::msleep(500);
    std::vector<std::unique_ptr<Player>> players;
    auto seat = [&](int machine, const QStringList& who) {
        for (const QString& name : who)
            players.push_back(std::make_unique<Player>(network.machine(machine).address(), name));
    };
    seat(0, {"Ann", "Bram", "Cilla"});
    players[0]->send("CMD_startgame+Ann+7+");
    seat(1, {"Mara", "Nils", "Olga", "Piet", "Quinn", "Rosa", "Saul"});
    players[3]->send("CMD_startgame+Mara+5+");
    seat(2, {"Tess"});

    // The lobby, on the fourth machine, offscreen.
    QTemporaryDir home;
    QFile settings(QDir(home.path()).filePath("orbecklobby.ini"));
    if (settings.open(QIODevice::WriteOnly))
        settings.write("[Pellamy]\nPlayername=Zoe\n[OrbeckLobby]\nTables=203.0.113.7:7790\n");
    settings.close();
    const QString log = QDir(home.path()).filePath("lobby.log");
    QFile::remove(picture);
    QProcessEnvironment env = Machine::environment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("PELLAMY_HOME", home.path());
    env.insert("PELLAMY_LOBBY_LOG", log);
    env.insert("PELLAMY_SCREENSHOT", picture);
    QProcess lobby;
    lobby.setProcessEnvironment(env);
    lobby.setProcessChannelMode(QProcess::ForwardedChannels);
    network.machine(3).start(lobby, ORBECKLOBBY_BINARY, {}, home.path(), true);
    lobby.waitForStarted(10000);

    // Every table in, with its counts, and the one added by address found unreachable;
    // then the picture of the list as it stands.
    auto lines = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    const bool complete = waitWithEvents(
        [&] {
            const QString text = lines();
            const int at = text.lastIndexOf("tables: 4");
            return at >= 0 && text.indexOf("game on", at) >= 0 &&
                   text.indexOf("unreachable", at) >= 0 && text.indexOf("1 of 6", at) >= 0 &&
                   text.indexOf("screenshot:", at) >= 0;
        },
        30000);
    lobby.kill();
    lobby.waitForFinished(5000);

    // The game's window, on the same machine: the screenshot player saves every window
    // of a solo game; only its Host or Join window shows the network.
    QTemporaryDir shots;
    QProcess player;
    QProcessEnvironment playerEnv = Machine::environment();
    playerEnv.insert("QT_QPA_PLATFORM", "offscreen");
    player.setProcessEnvironment(playerEnv);
    player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    network.machine(3).start(player, SCREENSHOT_PLAYER, {shots.path()}, shots.path(), true);
    const bool played = player.waitForStarted(10000) && player.waitForFinished(15 * 60 * 1000) &&
                        player.exitCode() == 0;
    const QString window = folder.filePath("host-or-join.png");
    if (played) {
        QFile::remove(window);
        QFile::copy(QDir(shots.path()).filePath("host-or-join.png"), window);
    }
    for (auto& host : hosts) {
        host->kill();
        host->waitForFinished(5000);
    }
    if (!complete || !QFile::exists(picture)) {
        std::fprintf(stderr, "the lobby did not list every table:\n%s\n",
                     lines().toLocal8Bit().constData());
        return 1;
    }
    std::printf("%s\n", picture.toLocal8Bit().constData());
    if (!played) {
        std::fprintf(stderr, "the screenshot player failed: no host-or-join.png\n");
        return 1;
    }
    std::printf("%s\n", window.toLocal8Bit().constData());
    return 0;
}
