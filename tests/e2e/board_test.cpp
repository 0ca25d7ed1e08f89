// The real program's board under a private X server, fed by a host played by the test:
// what it prints while games start and end.

#include "game_process.h"
#include "net/message.h"
#include "support/event_wait.h"

#include <gtest/gtest.h>

using namespace pellamy;
using namespace pellamy::e2e;

namespace {

// What Qt writes when a window draws into something that cannot be drawn on.
QStringList paintWarnings(const QString& printed) {
    QStringList found;
    for (const QString& line : printed.split('\n'))
        if (line.contains("QPainter") || line.contains("Paint device") ||
            line.contains("QPixmap") || line.contains("QImage"))
            found << line;
    return found;
}

} // namespace

// A second game starts with every seat's marks cleared away; the board draws the empty
// rows without a word from Qt on standard error, as it draws everything else.
TEST(Board, GamesStartAndEndWithoutAWarningOnStandardError) {
    Listener host("7772");
    ASSERT_TRUE(host.listening());
    Game game;
    game.start({"Max", "127.0.0.1", "join"});
    ASSERT_TRUE(test::waitUntil([&] { return host.accepted() >= 1; }, 15000)) << game.report();
    net::TSock* table = host.connection(0);
    table->Send(net::compose("CMD_sendlogininfo", {2}));
    ASSERT_TRUE(host.waitFor("CMD_logininfo+2+1.0.2+Max"));
    table->Send(net::composeRaw("CMD_newplayerinfo", "2+Max") +
                net::composeRaw("CMD_existingplayers", "1+Ann"));
    ASSERT_TRUE(game.waitForChat("Ann is Connected.")) << game.report();

    for (int played = 1; played <= 2; ++played) {
        SCOPED_TRACE(played);
        table->Send(
            net::composeRaw("CMD_startgame", "Ann+3+") + net::compose("CMD_nextplayer", {1}) +
            net::compose("CMD_placedice", {1, 3, 2, 4, ""}) +
            net::composeRaw("CMD_closeit", "3+4") + net::compose("CMD_scores", {1, 38, 38, ""}) +
            net::compose("CMD_nextplayer", {2}) + net::compose("CMD_scores", {2, 45, 45, ""}) +
            net::composeRaw("CMD_roundwinner", "1") +
            net::composeRaw("CMD_updatescores", "1+0+3+2+0+0") +
            net::compose("CMD_winner", {1, ""}) +
            net::composeRaw("CMD_chat", "Ann chats: game " + std::to_string(played) + "|clBlue"));
        ASSERT_TRUE(game.waitForChat(QString("Ann chats: game %1").arg(played))) << game.report();
    }
    // Each picture of the board has been drawn at least once since the last message.
    test::settle(600);
    const QString printed = game.errors();
    EXPECT_TRUE(paintWarnings(printed).isEmpty()) << printed.toStdString();

    game.terminate();
    ASSERT_TRUE(game.waitForExit()) << game.report();
}
