// Vodu answers the chat of a solo game: the real program on port 7772, its chat followed
// through PELLAMY_CHAT_LOG, and remote players on real TCP.

#include "chat/phrase_rules.h"
#include "game_process.h"
#include "net/message.h"
#include "support/event_wait.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace pellamy;
using namespace pellamy::e2e;

namespace {

void logIn(Peer& peer, int seat, const std::string& name) {
    ASSERT_TRUE(peer.waitConnected());
    ASSERT_TRUE(peer.waitFor("CMD_sendlogininfo+" + std::to_string(seat)));
    peer.send(net::composeRaw("CMD_logininfo", std::to_string(seat) + "+1.0.2+" + name));
    ASSERT_TRUE(peer.waitFor("CMD_newplayerinfo+" + std::to_string(seat) + "+" + name));
}

bool isRemark(const QString& line) {
    for (std::string_view r : chat::kRemarks)
        if (line == "Vodu the bot says: " + QString::fromUtf8(r.data(), qsizetype(r.size())))
            return true;
    return false;
}

} // namespace

// The only person who can chat at a solo table without taking a seat is a spectator: the
// seats fill up, a seventh player comes to watch, and the seated ones leave again.
TEST(Remarks, InASoloGameVoduAnswersAChatLineWithOneOfHisRemarks) {
    Game game;
    game.start({});
    ASSERT_TRUE(game.waitForChat("To view Quick Instructions press ctrl-i")) << game.report();

    std::vector<std::unique_ptr<Peer>> seated;
    for (int seat = 2; seat <= 6; ++seat) {
        seated.push_back(std::make_unique<Peer>());
        logIn(*seated.back(), seat, "Pat" + std::to_string(seat));
    }
    Peer spy;
    logIn(spy, 7, "Spy");
    ASSERT_TRUE(game.waitForChat("Spy is spying."));

    // With seat 3 taken, Vodu (back in seat 2) keeps quiet.
    seated.front().reset();
    ASSERT_TRUE(game.waitForChat("Pat2 disconnected."));
    spy.send(net::composeRaw("CMD_chat", "7+anyone here?|clBlue"));
    ASSERT_TRUE(game.waitForChat("Spy chats: anyone here?"));

    for (auto& p : seated)
        p.reset();
    ASSERT_TRUE(game.waitForChat("Pat6 disconnected."));
    spy.send(net::composeRaw("CMD_chat", "7+hello Vodu|clBlue"));
    ASSERT_TRUE(game.waitForChat("Spy chats: hello Vodu"));
    ASSERT_TRUE(spy.waitFor("CMD_chat+Spy chats: hello Vodu|clBlue"));

    // The remark is the window's own line, right after the chat line, and never sent.
    QStringList lines;
    auto answered = [&] {
        lines = game.chat();
        const qsizetype at = lines.indexOf("Spy chats: hello Vodu");
        return at >= 0 && lines.size() > at + 1;
    };
    EXPECT_TRUE(test::waitUntil(answered, 10000)) << lines.join('\n').toStdString();
    const qsizetype hello = lines.indexOf("Spy chats: hello Vodu");
    ASSERT_GE(hello, 0);
    ASSERT_GT(lines.size(), hello + 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(isRemark(lines[hello + 1])) << lines[hello + 1].toStdString();
    EXPECT_EQ(lines.filter("Vodu the bot says: ").size(), 1) << lines.join('\n').toStdString();
    for (const std::string& m : spy.received())
        EXPECT_EQ(m.find("Vodu the bot"), std::string::npos) << m;

    game.terminate();
    ASSERT_TRUE(game.waitForExit()) << game.report();
}
