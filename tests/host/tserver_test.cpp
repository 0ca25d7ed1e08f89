// TServer on real loopback sockets, with scripted clients.

#include "host/tserver.h"
#include "net/payload_reader.h"
#include "net/tsock.h"
#include "scripted_client.h"
#include "support/event_wait.h"

#include <QStringList>

#include <sys/socket.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <regex>

namespace pellamy::host::test {
namespace {

using pellamy::test::settle;
using pellamy::test::waitUntil;
using Messages = std::vector<std::string>;

// A host on an ephemeral port with short timer intervals and scripted dice.
class Host : public ::testing::Test {
protected:
    explicit Host(TServerTimings timings = {2, 5}) : server("0", timings) {
        QObject::connect(&server, &TServer::logLine, [this](const QString& line) { log << line; });
        server.setRandomSource([this](int n) {
            std::deque<int>& source = n == 6 ? dice : draws;
            if (source.empty())
                return 0;
            const int value = source.front();
            source.pop_front();
            return n == 6 ? value - 1 : value;
        });
        server.listen();
    }

    ScriptedClient& join(const std::string& name) {
        clients.push_back(std::make_unique<ScriptedClient>(server.listeningPort()));
        EXPECT_TRUE(clients.back()->login(name)) << name;
        return *clients.back();
    }
    ScriptedClient& connectOnly() {
        clients.push_back(std::make_unique<ScriptedClient>(server.listeningPort()));
        return *clients.back();
    }
    // A connection from another address of this machine (127.0.0.2 and up).
    AddressedClient& connectFrom(const std::string& address) {
        peers.push_back(std::make_unique<AddressedClient>(address, server.listeningPort()));
        return *peers.back();
    }
    AddressedClient& joinFrom(const std::string& address, const std::string& name) {
        AddressedClient& peer = connectFrom(address);
        EXPECT_TRUE(peer.login(name)) << name;
        return peer;
    }
    int loggedCount(const QString& text) const {
        return static_cast<int>(std::count_if(log.begin(), log.end(),
                                              [&](const QString& l) { return l.contains(text); }));
    }
    bool logged(const QString& text) const {
        return std::any_of(log.begin(), log.end(),
                           [&](const QString& l) { return l.contains(text); });
    }

    TServer server;
    std::deque<int> dice;
    std::deque<int> draws;
    std::vector<std::unique_ptr<ScriptedClient>> clients;
    std::vector<std::unique_ptr<AddressedClient>> peers;
    QStringList log;
};

std::string goldenPath(const std::string& name) {
    return std::string(PELLAMY_GOLDEN_DIR) + "/" + name;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each message on its own line, prefixed with who received ("3<") or sent ("3>") it.
std::string transcript(const std::string& prefix, const std::string& bytes) {
    std::string out;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\xFF', start);
        end = end == std::string::npos ? bytes.size() : end + 1;
        // A doubled terminator stays with its message: it is how the client sends a login.
        while (end < bytes.size() && bytes[end] == '\xFF')
            ++end;
        out += prefix + bytes.substr(start, end - start) + "\n";
        start = end;
    }
    return out;
}

TEST_F(Host, TheLoginOfALateJoinerMatchesTheRecordedExchange) {
    ScriptedClient& ann = join("Ann");
    ScriptedClient& bob = join("Bob");
    dice = {3, 5};
    ann.send("CMD_startgame+Ann+5+");
    ASSERT_TRUE(bob.waitFor("CMD_placedice+1+3+2+5+"));
    const std::size_t annBefore = ann.raw.size();
    const std::size_t bobBefore = bob.raw.size();

    ScriptedClient& cyd = join("Cyd");
    ASSERT_TRUE(cyd.waitFor("CMD_updatescores+1+0+0+2+0+0+3+0+0+4+0+0+5+0+0+6+0+0"));
    settle(50);
    const std::string got =
        transcript("3< ", cyd.raw.substr(0, cyd.raw.find('\xFF') + 1)) +
        transcript("3> ", cyd.sent) + transcript("3< ", cyd.raw.substr(cyd.raw.find('\xFF') + 1)) +
        transcript("1< ", ann.raw.substr(annBefore)) + transcript("2< ", bob.raw.substr(bobBefore));
    const std::string path = goldenPath("host_login.txt");
    if (qEnvironmentVariableIsSet("PELLAMY_UPDATE_GOLDEN"))
        std::ofstream(path, std::ios::binary) << got;
    EXPECT_EQ(got, readFile(path));
}

TEST_F(Host, ATenthConnectionIsToldTheTableIsFullWhileNineKeepPlaying) {
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(join("P" + std::to_string(i)).slot(), i);
    ScriptedClient& tenth = connectOnly();
    ASSERT_TRUE(tenth.waitForClose());
    EXPECT_EQ(tenth.raw, "CMD_full+\xFF");
    EXPECT_TRUE(logged("the table is full"));

    clients[4]->send("CMD_chat+5+still here|clRed");
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(
            clients[static_cast<std::size_t>(i)]->waitFor("CMD_chat+P5 chats: still here|clRed"))
            << i;
    EXPECT_EQ(server.connectionCount(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(clients[static_cast<std::size_t>(i)]->closed);

    clients[6]->sock.Close();
    ASSERT_TRUE(clients[0]->waitFor("CMD_playerdisconnected+7+P7"));
    EXPECT_EQ(join("Late").slot(), 7);
}

TEST_F(Host, TheHostingPlayerRemovesAPlayerAndOnlyThem) {
    ScriptedClient& ann = join("Ann");
    ScriptedClient& bob = join("Bob");
    ScriptedClient& cyd = join("Cyd");
    bob.send("CMD_kickhim+1+3+"); // Bob speaking for the host
    bob.send("CMD_chat+2+marker|clRed");
    ASSERT_TRUE(cyd.waitFor("CMD_chat+Bob chats: marker|clRed"));
    EXPECT_FALSE(cyd.closed);

    ann.send("CMD_kickhim+1+3+");
    ASSERT_TRUE(cyd.waitForClose());
    EXPECT_TRUE(ann.waitFor("CMD_playerdisconnected+3+Cyd"));
    EXPECT_TRUE(bob.waitFor("CMD_playerdisconnected+3+Cyd"));
    EXPECT_FALSE(server.engine().player(3).connected);
}

TEST_F(Host, RequestsMadeForAnotherSlotAreDropped) {
    ScriptedClient& ann = join("Ann");
    ScriptedClient& bob = join("Bob");
    bob.send("CMD_chat+1+I am Ann|clRed");
    bob.send("CMD_startgame+Ann+1+");
    bob.send("CMD_justwatch+1+1");
    bob.send("CMD_logininfo+1+1.0.2+Mallory");
    bob.send("CMD_chat+2+marker|clRed");
    ASSERT_TRUE(ann.waitFor("CMD_chat+Bob chats: marker|clRed"));
    EXPECT_EQ(ann.messages.back(), "CMD_chat+Bob chats: marker|clRed");
    EXPECT_EQ(ann.with("CMD_chat").size(), 1u);
    EXPECT_FALSE(server.engine().gameon());
    EXPECT_EQ(server.engine().player(1).name, "Ann");
}

TEST_F(Host, GarbageFromOnePeerHarmsNobodyElse) {
    ScriptedClient& ann = join("Ann");
    ScriptedClient& bob = join("Bob");
    bob.send("CMD_chat+two+hi|clRed");
    bob.sock.Send("\xFF\xFF+++CMD_closethem+2+99999999999999\xFF");
    bob.send("CMD_chat+2+still here|clRed");
    ASSERT_TRUE(ann.waitFor("CMD_chat+Bob chats: still here|clRed"));
    EXPECT_TRUE(logged("'two' is not a valid integer value"));

    // A message that never ends costs its sender the connection, nobody else anything.
    bob.sock.Send(std::string(70 * 1024, 'x'));
    ASSERT_TRUE(bob.waitForClose());
    ASSERT_TRUE(ann.waitFor("CMD_playerdisconnected+2+Bob"));
    ann.send("CMD_chat+1+alone|clRed");
    EXPECT_TRUE(ann.waitFor("CMD_chat+Ann chats: alone|clRed"));
}

// Slots are not free to hold: one that never logs in is given back.
class QuickLogin : public Host {
protected:
    QuickLogin() : Host({2, 5, 1000}) {}
};

TEST_F(QuickLogin, AConnectionThatNeverLogsInIsClosedAndItsSlotFreed) {
    ScriptedClient& ann = join("Ann");
    ScriptedClient& silent = connectOnly();
    ASSERT_TRUE(pellamy::test::waitUntil([&] { return silent.slot() == 2; }));
    ASSERT_TRUE(silent.waitForClose());
    EXPECT_TRUE(logged("did not log in in time"));
    EXPECT_FALSE(ann.closed) << "a player who logged in stays";
    EXPECT_EQ(server.connectionCount(), 1);
    ScriptedClient& bob = join("Bob");
    EXPECT_EQ(bob.slot(), 2);
}

TEST_F(Host, AnAddressOpeningConnectionsTooFastHasTheExtraOnesClosedUnseen) {
    ScriptedClient& ann = join("Ann");
    for (int i = 0; i < 19; ++i) {
        ScriptedClient& brief = connectOnly();
        ASSERT_TRUE(pellamy::test::waitUntil([&] { return brief.slot() == 2; })) << i;
        brief.sock.Close();
        ASSERT_TRUE(pellamy::test::waitUntil([&] { return server.connectionCount() == 1; }));
    }
    ann.messages.clear();
    ScriptedClient& extra = connectOnly();
    ASSERT_TRUE(extra.waitForClose());
    EXPECT_TRUE(extra.messages.empty()) << "not even the table-is-full notice";
    EXPECT_TRUE(logged("too many connections"));
    settle(100);
    EXPECT_TRUE(ann.messages.empty()) << "the table never heard of it";
    EXPECT_EQ(server.engine().slotcount(), 2);
}

// One address reopening eight silent connections whenever the login timeout closed them
// kept every free slot, and another player was told the table was full.
TEST_F(Host, AnAddressHasAtMostTwoConnectionsWaitingForTheirLoginAndTheTableSeesNone) {
    ScriptedClient& ann = join("Ann");
    std::vector<AddressedClient*> silent;
    for (int i = 0; i < 2; ++i) {
        silent.push_back(&connectFrom("127.0.0.6"));
        ASSERT_TRUE(waitUntil([&] { return silent.back()->slot() != 0; })) << i;
    }
    // One after the other: the listener's backlog is short.
    for (int i = 0; i < 20; ++i) {
        AddressedClient& extra = connectFrom("127.0.0.6");
        ASSERT_TRUE(extra.waitForClose()) << i;
        EXPECT_TRUE(extra.messages.empty()) << "not even the table-is-full notice";
    }
    EXPECT_EQ(server.connectionCount(), 3);
    // Turned away in a burst: counted, not one log line each.
    EXPECT_GE(loggedCount("wait for their login"), 1);
    EXPECT_LT(loggedCount("wait for their login"), 10);

    // Another address still finds a seat, and hears only of the players who logged in.
    AddressedClient& dee = joinFrom("127.0.0.7", "Dee");
    EXPECT_EQ(dee.slot(), 4);
    EXPECT_EQ(dee.with("CMD_existingplayers"), Messages{"CMD_existingplayers+1+Ann"});
    // A waiting connection that goes is not announced; one that logs in is, and frees its
    // place for another from its address.
    silent[0]->close();
    ASSERT_TRUE(waitUntil([&] { return server.connectionCount() == 3; }));
    ASSERT_TRUE(silent[1]->login("Eve"));
    AddressedClient& later = connectFrom("127.0.0.6");
    ASSERT_TRUE(waitUntil([&] { return later.slot() != 0; }));
    settle(50);
    EXPECT_EQ(ann.with("CMD_newplayerinfo"),
              (Messages{"CMD_newplayerinfo+1+Ann", "CMD_newplayerinfo+4+Dee",
                        "CMD_newplayerinfo+3+Eve"}));
    EXPECT_TRUE(ann.with("CMD_playerdisconnected").empty());
}

// Seven connections from one address chatting flat out once pushed seven allowances'
// worth of lines into every client.
TEST_F(Host, TheConnectionsOfOneAddressShareOneAllowance) {
    ScriptedClient& ann = join("Ann");
    std::vector<AddressedClient*> crowd;
    for (const char* name : {"Mal", "Mel", "Mil"})
        crowd.push_back(&joinFrom("127.0.0.8", name));
    for (int i = 0; i < 10; ++i)
        for (AddressedClient* peer : crowd)
            peer->send("CMD_chat+" + std::to_string(peer->slot()) + "+spam|clRed");
    ASSERT_TRUE(waitUntil([&] { return ann.with("CMD_chat").size() >= 10; }));
    // Thirty lines take ten queue ticks; the allowance grows by a line a tenth of a second.
    settle(300);
    EXPECT_LT(ann.with("CMD_chat").size(), 20u) << "one burst of ten, not three";
    EXPECT_TRUE(logged("127.0.0.8 sends more than 10 lines a second"));
    // Another address is not held back.
    ann.send("CMD_chat+1+still here|clRed");
    EXPECT_TRUE(crowd[0]->waitFor("CMD_chat+Ann chats: still here|clRed"));
}

TEST_F(Host, WhenSeatTwoDropsDuringItsTurnTheComputerPlaysOnAndPassesTheTurn) {
    ScriptedClient& ann = join("Ann");
    ScriptedClient& bob = join("Bob");
    ScriptedClient& cyd = join("Cyd");
    draws = {1}; // the first turn is seat 2's
    dice = {3, 4, 5, 6, 2, 3};
    ann.send("CMD_startgame+Ann+5+");
    ASSERT_TRUE(bob.waitFor("CMD_placedice+1+3+2+4+"));
    const std::size_t before = ann.messages.size();
    bob.sock.Close();
    ASSERT_TRUE(cyd.waitFor("CMD_nextplayer+3"));
    ASSERT_TRUE(ann.waitFor("CMD_placedice+1+2+2+3+"));
    EXPECT_EQ(Messages(ann.messages.begin() + static_cast<long>(before), ann.messages.end()),
              (Messages{"CMD_playerdisconnected+2+Bob", "CMD_closeit+7", "CMD_placedice+1+5+2+6+",
                        "CMD_nextplayer+3", "CMD_placedice+1+2+2+3+"}));
    // Seat 3's turn is not cut short by a countdown left over from seat 2.
    settle(60);
    EXPECT_EQ(ann.with("CMD_nextplayer").back(), "CMD_nextplayer+3");
    EXPECT_FALSE(server.timerpauseActive());
}

TEST_F(Host, AConnectionResetDuringItsTurnFreesTheSeatAndPassesTheTurn) {
    ScriptedClient& ann = join("Ann");
    join("Bob");
    ScriptedClient& cyd = join("Cyd");
    draws = {2}; // the first turn is seat 3's
    ann.send("CMD_startgame+Ann+5+");
    ASSERT_TRUE(cyd.waitFor("CMD_nextplayer+3"));
    // An abortive close: the host sees the connection reset, not an orderly goodbye.
    linger abort{1, 0};
    ASSERT_EQ(::setsockopt(cyd.sock.handle(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort), 0);
    cyd.sock.Close();
    ASSERT_TRUE(ann.waitFor("CMD_playerdisconnected+3+Cyd"));
    EXPECT_TRUE(ann.waitFor("CMD_nextplayer+1"));
    EXPECT_FALSE(server.engine().player(3).connected);
    EXPECT_EQ(server.engine().currentplayer(), 1);
}

// The dice are real here (a seeded generator): the game runs to its end on its own.
class WholeGame : public Host {
protected:
    WholeGame() : Host({1, 1}) {}
};

TEST_F(WholeGame, TheComputerAndAWatchingSeatOnePlayToAWinner) {
    auto generator = std::make_shared<std::mt19937>(20261212u);
    server.setRandomSource(
        [generator](int n) { return std::uniform_int_distribution<int>(0, n - 1)(*generator); });
    ScriptedClient& ann = join("Ann");
    ann.send("CMD_startgame+Ann+3+");
    ann.send("CMD_justwatch+1+1");
    ASSERT_TRUE(waitUntil([&] { return !ann.with("CMD_winner").empty(); }, 20000));

    // Replay the game from what the client saw: every cover matches the dice before it,
    // no tile is shut twice in a turn, and every turn ends with its score.
    std::array<bool, 10> shut{};
    int total = 0, turns = 0, rounds = 0;
    for (const std::string& m : ann.messages) {
        std::smatch match;
        if (m.rfind("CMD_nextplayer+", 0) == 0) {
            shut.fill(false);
            ++turns;
        } else if (std::regex_match(m, match, std::regex(R"(CMD_placedice\+1\+(\d)\+2\+(\d)\+)"))) {
            total = std::stoi(match[1]) + std::stoi(match[2]);
        } else if (m.rfind("CMD_closeit+", 0) == 0) {
            int sum = 0;
            for (const std::string& field : net::splitList(m.substr(12))) {
                const int tile = std::stoi(field);
                EXPECT_FALSE(shut[static_cast<std::size_t>(tile)]) << m;
                shut[static_cast<std::size_t>(tile)] = true;
                sum += tile;
            }
            EXPECT_EQ(sum, total) << m;
        } else if (m.rfind("CMD_roundwinner+", 0) == 0) {
            ++rounds;
        }
        EXPECT_EQ(m.find("CMD_notvalid+1+1+"), std::string::npos);
        EXPECT_EQ(m.find("CMD_notvalid+2+1+"), std::string::npos);
    }
    EXPECT_GE(rounds, 3);
    EXPECT_GE(turns, 2 * rounds);
    const std::string winner = ann.with("CMD_winner").front();
    EXPECT_TRUE(winner == "CMD_winner+1+" || winner == "CMD_winner+2+") << winner;
    EXPECT_EQ(ann.messages.back(), winner);
    EXPECT_TRUE(logged("wins the game"));

    // Idle means idle: nothing is left ticking at a finished table.
    EXPECT_TRUE(waitUntil([&] { return !server.socktimerActive() && !server.timerpauseActive(); }));
}

TEST_F(Host, ATakenPortIsReportedAsTheSocketsBindError) {
    TServer second(std::to_string(server.listeningPort()));
    try {
        second.listen();
        FAIL() << "listening twice on one port succeeded";
    } catch (const net::ESockException& e) {
        EXPECT_STREQ(e.what(), "Listen - Error Binding Socket");
    }
}

TEST_F(Host, ClosingTheTableClosesEveryConnection) {
    ScriptedClient& ann = join("Ann");
    ScriptedClient& bob = join("Bob");
    server.closeAll();
    EXPECT_TRUE(ann.waitForClose());
    EXPECT_TRUE(bob.waitForClose());
    EXPECT_EQ(server.connectionCount(), 0);
    EXPECT_FALSE(server.timerpauseActive());
}

// What lobbies are told follows the table: every change of the counts, the game or its
// marks is signalled once, and nothing else is.
TEST_F(Host, TheTableSummaryFollowsSeatsSpectatorsAndTheGame) {
    std::vector<TableSummary> seen;
    QObject::connect(&server, &TServer::tableChanged,
                     [&] { seen.push_back(server.tableSummary()); });
    auto last = [&] { return seen.empty() ? TableSummary{} : seen.back(); };

    ScriptedClient& ann = join("Ann");
    EXPECT_EQ(last(), (TableSummary{1, 0, false, 0, false}));
    for (int i = 2; i <= 7; ++i)
        join("P" + std::to_string(i));
    EXPECT_EQ(last(), (TableSummary{6, 1, false, 0, false}));
    const std::size_t before = seen.size();
    ann.send("CMD_chat+1+nothing changes|clBlack");
    ASSERT_TRUE(ann.waitFor("CMD_chat+Ann chats: nothing changes|clBlack"));
    settle(50);
    EXPECT_EQ(seen.size(), before) << "a chat line is no change of the table";

    ann.send("CMD_startgame+Ann+7+");
    ASSERT_TRUE(waitUntil([&] { return last().gameOn; }));
    EXPECT_EQ(last(), (TableSummary{6, 1, true, 7, false}));
    join("P8");
    join("P9");
    EXPECT_EQ(last(), (TableSummary{6, 3, true, 7, true}));
    clients[3]->sock.Close();
    ASSERT_TRUE(waitUntil([&] { return last().seated == 5; }));
    EXPECT_EQ(last(), (TableSummary{5, 3, true, 7, false}));
    server.closeAll();
    EXPECT_EQ(last(), (TableSummary{0, 0, false, 7, false}));
}

// A connection that has not logged in is nobody yet: lobbies would otherwise show seats
// taken by connections that only hold their slot until the login timeout.
TEST_F(Host, AConnectionWaitingForItsLoginIsNotAnnounced) {
    join("Ann");
    ScriptedClient& waiting = connectOnly();
    ASSERT_TRUE(waitUntil([&] { return server.connectionCount() == 2; }));
    settle(20);
    EXPECT_EQ(server.tableSummary(), (TableSummary{1, 0, false, 0, false}));
    ASSERT_TRUE(waiting.login("Bob"));
    ASSERT_TRUE(waitUntil([&] { return server.tableSummary().seated == 2; }));
}

} // namespace
} // namespace pellamy::host::test
