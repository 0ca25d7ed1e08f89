// The real program on port 7772 (in the test's own network): solo, hosting, joining and
// the ends of a run.

#include "game_process.h"
#include "net/message.h"
#include "support/event_wait.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace pellamy;
using namespace pellamy::e2e;

namespace {

const std::string kLogin = "CMD_logininfo+";

// A remote player logs in to the table on 7772 and is given `seat`.
void logIn(Peer& peer, int seat, const std::string& name) {
    // The handshake goes in this order: connect, then the game asks for seat N, the peer answers
    // "N+1.0.2+name", and the game confirms. For seat 2 and Rita, the last wait is for
    // "CMD_newplayerinfo+2+Rita". A failed ASSERT here ends only this helper; the calling test
    // goes on.
    ASSERT_TRUE(peer.waitConnected());
    ASSERT_TRUE(peer.waitFor("CMD_sendlogininfo+" + std::to_string(seat)));
    peer.send(net::composeRaw("CMD_logininfo", std::to_string(seat) + "+1.0.2+" + name));
    ASSERT_TRUE(peer.waitFor("CMD_newplayerinfo+" + std::to_string(seat) + "+" + name));
}

void expectCleanExit(Game& game) {
    // A clean end means the game exits within the deadline, did not crash, and returns code 0.
    ASSERT_TRUE(game.waitForExit()) << game.report();
    EXPECT_EQ(game.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(game.exitCode(), 0) << game.report();
}

} // namespace

// The solo player sits under the name he last played under: a player who joins the table
// learns that name, not "You".
TEST(Launch, WithoutArgumentsItHostsASoloGameUnderThePlayersName) {
    Game game;
    {
        // The settings file is closed at the end of the block, so it is complete before the game
        // starts and reads it.
        QFile settings(game.home() + "/orbecklobby.ini");
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[Pellamy]\nPlayername=Rosalind\n");
    }
    game.start({});
    ASSERT_TRUE(game.waitForChat("To view Quick Instructions press ctrl-i")) << game.report();
    EXPECT_EQ(game.chat().first(), "Loading Solo Game..Please wait.");
    EXPECT_TRUE(game.chat().contains("You are Connected."));

    Peer peer;
    // Seat 2, because the solo player holds seat 1, as CMD_existingplayers+1 shows.
    logIn(peer, 2, "Rita");
    EXPECT_TRUE(peer.waitFor("CMD_existingplayers+1+Rosalind"));
    ASSERT_TRUE(game.waitForChat("Rita is Connected."));

    // A desktop logout ends the run the way "Exit" does: the tally is written.
    game.terminate();
    expectCleanExit(game);
    // The tally file shows that the SIGTERM path ran the same ending as Exit.
    EXPECT_TRUE(QFile::exists(game.home() + "/Quintelltally.tld"));
    // The peer's connection closes once the hosting game has gone.
    EXPECT_TRUE(test::waitUntil([&] { return peer.closed(); }));
}

TEST(Launch, TrueHostsOnThePortAndARemotePlayerCanLogInAndChat) {
    // This listener stands for the lobby on 9001. Arguments ending in "true" make the game host
    // and open the lobby link.
    Listener lobby("9001");
    ASSERT_TRUE(lobby.listening());
    Game game;
    game.start({"Max", "10.9.9.9", "true"});
    ASSERT_TRUE(game.waitForChat("You are Connected.")) << game.report();
    EXPECT_EQ(game.chat().first(), "Loading Multi-player Game.. Please Wait.");
    // The lobby link is opened and stays silent.
    ASSERT_TRUE(test::waitUntil([&] { return lobby.accepted() >= 1; }, 15000));

    Peer peer;
    logIn(peer, 2, "Rita");
    EXPECT_TRUE(peer.waitFor("CMD_existingplayers+1+Max"));
    ASSERT_TRUE(game.waitForChat("Rita is Connected."));

    // Seat 2 sends text that contains '+', with a colour suffix. The relay prefixes the sender's
    // name, and the chat log drops the |clBlue suffix.
    peer.send(net::composeRaw("CMD_chat", "2+hello + all|clBlue"));
    EXPECT_TRUE(peer.waitFor("CMD_chat+Rita chats: hello + all|clBlue"));
    EXPECT_TRUE(game.waitForChat("Rita chats: hello + all"));
    // The lobby link is opened but is sent nothing.
    EXPECT_TRUE(lobby.received().empty());

    game.terminate();
    expectCleanExit(game);
}

TEST(Launch, CapitalTrueJoinsAndTheHostClosingIsToldAfterItsLastWords) {
    Listener host("7772");
    ASSERT_TRUE(host.listening());
    Game game;
    game.start({"Max", "127.0.0.1", "True"});
    ASSERT_TRUE(test::waitUntil([&] { return host.accepted() >= 1; }, 15000)) << game.report();
    // The fake host offers seat 3, and the game must answer with that seat, its version and its
    // name.
    host.connection(0)->Send(net::compose("CMD_sendlogininfo", {3}));
    ASSERT_TRUE(host.waitFor("CMD_logininfo+3+1.0.2+Max"));
    host.connection(0)->Send(net::composeRaw("CMD_newplayerinfo", "3+Max"));
    ASSERT_TRUE(game.waitForChat("You are Connected."));
    // filter matches substrings, so no chat line may contain "Error" at all.
    EXPECT_EQ(game.chat().filter("Error").size(), 0) << "a joining game must not host";

    host.connection(0)->Send(net::composeRaw("CMD_chat", "Ann chats: last words|clBlue"));
    host.connection(0)->Close();
    // The window stays and says what happened, after what the host said last.
    ASSERT_TRUE(game.waitForChat("The host closed the table.")) << game.report();
    const QStringList chat = game.chat();
    // The closing notice must come directly after the host's last chat line.
    EXPECT_EQ(chat.indexOf("The host closed the table."), chat.indexOf("Ann chats: last words") + 1)
        << chat.join('\n').toStdString();
    test::settle(200);
    EXPECT_TRUE(game.running());
    game.terminate();
    expectCleanExit(game);
}

TEST(Launch, TwoArgumentsConnectNowhere) {
    Listener host("7772");
    ASSERT_TRUE(host.listening());
    Game game;
    game.start({"Max", "127.0.0.1"});
    ASSERT_TRUE(game.waitForChat("Loading Multi-player Game.. Please Wait."));
    // This gives a connect attempt time to happen before checking that none was accepted.
    test::settle(300);
    EXPECT_EQ(host.accepted(), 0);
    EXPECT_TRUE(game.running());
    EXPECT_EQ(game.chat().size(), 1);
    game.terminate();
    expectCleanExit(game);
}

TEST(Launch, AHostThatRefusesIsReportedAndTheWindowStays) {
    Game game;
    // Nothing listens on 7772 in the test's own network, so the join is refused with errno 111.
    game.start({"Max", "127.0.0.1", "join"});
    ASSERT_TRUE(game.waitForChat("Could not connect to the host at 127.0.0.1: Connection "
                                 "refused. Error #111 (ECONNREFUSED)"))
        << game.chat().join('\n').toStdString();
    test::settle(200);
    EXPECT_TRUE(game.running());
    game.terminate();
    expectCleanExit(game);
}

TEST(Launch, ATakenPortStopsTheHostStartWithAnError) {
    Listener other("7772");
    ASSERT_TRUE(other.listening());
    Game game;
    game.start({"Max", "10.9.9.9", "true"});
    const QString error = "Error: Listen - Error Binding Socket";
    // After the box, the chat tells a newcomer what it means and what to do.
    const QString advice = "Port 7772 is in use by another program, perhaps another Pellamy "
                           "game; close it and start again, or join that table.";
    ASSERT_TRUE(game.waitForChat(advice)) << game.chat().join('\n').toStdString();
    // The advice must stand on the line directly after the bind error.
    EXPECT_EQ(game.chat().indexOf(advice), game.chat().indexOf(error) + 1)
        << game.chat().join('\n').toStdString();
    test::settle(200);
    // Zero accepted connections shows that the failed host start did not fall back to joining the
    // port's owner.
    EXPECT_EQ(other.accepted(), 0) << "the client must not connect after a failed listen";
    EXPECT_TRUE(game.running());
    game.terminate();
    expectCleanExit(game);
}

TEST(Launch, AClosingHostIsToldToEveryJoinedClient) {
    Game host;
    host.start({"Ann", "10.9.9.9", "true"});
    ASSERT_TRUE(host.waitForChat("You are Connected.")) << host.report();
    Game guest; // its own temporary folder, so its single-instance guard is its own
    guest.start({"Bob", "127.0.0.1", "join"});
    ASSERT_TRUE(guest.waitForChat("You are Connected.")) << guest.report();
    ASSERT_TRUE(host.waitForChat("Bob is Connected."));
    ASSERT_TRUE(guest.waitForChat("Ann is Connected."));

    // Ending the real host must reach the joined game, which stays open and says so.
    host.terminate();
    expectCleanExit(host);
    ASSERT_TRUE(guest.waitForChat("The host closed the table.")) << guest.report();
    EXPECT_TRUE(guest.running());
    guest.terminate();
    expectCleanExit(guest);
}
