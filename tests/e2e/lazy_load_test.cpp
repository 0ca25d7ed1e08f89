// What a start does not use is not loaded with it: the real game, hosting a table, holds
// neither its sound output (the sound module with Qt Multimedia and the audio system's
// libraries) nor Qt Network nor libcurl. The first sound, a player joining, opens the
// sound module, and the game goes on as before.

#include "game_process.h"
#include "net/message.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace pellamy;
using namespace pellamy::e2e;

namespace {

// The memory map of the game whose data folder is `home`, found among this machine's
// processes by its environment; empty when there is none.
QString mapsOfGame(const QString& home) {
    const QByteArray mark = "PELLAMY_HOME=" + QFile::encodeName(home);
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        if (pid.toInt() <= 0 ||
            QFileInfo(QFileInfo(QString("/proc/%1/exe").arg(pid)).symLinkTarget()).fileName() !=
                "pellamy")
            continue;
        QFile environ(QString("/proc/%1/environ").arg(pid));
        if (!environ.open(QIODevice::ReadOnly) || !environ.readAll().split('\0').contains(mark))
            continue;
        QFile maps(QString("/proc/%1/maps").arg(pid));
        if (maps.open(QIODevice::ReadOnly))
            return QString::fromLocal8Bit(maps.readAll());
    }
    return {};
}

} // namespace

TEST(LazyLoad, AHostingGameHoldsNoSoundNetworkModuleOrCurlUntilItsFirstSound) {
    Game game;
    game.start({"Max", "127.0.0.1", "true"});
    ASSERT_TRUE(game.waitForChat("You are Connected.")) << game.report();

    const QString before = mapsOfGame(game.home());
    ASSERT_FALSE(before.isEmpty()) << "the game's process is not found";
    ASSERT_TRUE(before.contains("libQt6Widgets")) << "the map is the game's";
    for (const char* library : {"libpellamy-sound.so", "libQt6Multimedia", "libpulse",
                                "libQt6Network", "libgssapi_krb5", "libcurl"})
        EXPECT_FALSE(before.contains(library)) << library << " is loaded at the start";

    // A player joining is the first sound: the module comes in and plays it.
    Peer peer;
    ASSERT_TRUE(peer.waitConnected());
    ASSERT_TRUE(peer.waitFor("CMD_sendlogininfo+2"));
    peer.send(net::composeRaw("CMD_logininfo", "2+1.0.2+Rita"));
    ASSERT_TRUE(game.waitForChat("Rita is Connected.")) << game.report();
    const QString after = mapsOfGame(game.home());
    EXPECT_TRUE(after.contains("libpellamy-sound.so")) << game.report();
    EXPECT_TRUE(after.contains("libQt6Multimedia"));
    EXPECT_FALSE(game.errors().contains("sounds are off")) << game.errors().toStdString();

    // The game plays on with its sounds: the chat still reaches it.
    peer.send(net::composeRaw("CMD_chat", "2+hello|clBlue"));
    EXPECT_TRUE(game.waitForChat("Rita chats: hello")) << game.report();
    game.terminate();
    ASSERT_TRUE(game.waitForExit()) << game.report();
    EXPECT_EQ(game.exitCode(), 0) << game.report();
}
