// What one peer may cost the others: the allowance of lines relayed to everybody (per
// address, across connections and reconnects), logins, connections that have not logged
// in, the queue's turns and the host's log.

#include "host_table.h"

#include "net/message.h"

#include <regex>
#include <set>

namespace pellamy::host::test {
namespace {

std::size_t countContaining(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(),
                      [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

// --- A second login --------------------------------------------------------------------

// A repeated login once had every client write "Bob is Connected." and play the entry
// sound, as often as the peer liked.
TEST_F(HostTable, ASecondLoginOfAConnectionIsIgnoredAndLoggedOnce) {
    seatPlayers({"Ann", "Bob"});
    for (int i = 0; i < 5; ++i)
        request(2, "CMD_logininfo+2+1.0.2+" + std::string(i % 2 ? "Bob" : "Mallory"));
    EXPECT_TRUE(out.sent.empty());
    EXPECT_EQ(engine.player(2).name, "Bob");
    EXPECT_EQ(countContaining(out.logs, "logged in again"), 1u);

    // The next connection in the slot logs in as usual.
    engine.connectionClosed(2);
    ASSERT_EQ(connect(), 2);
    clear();
    login(2, "Cyd");
    EXPECT_EQ(seen(1), Messages{"CMD_newplayerinfo+2+Cyd"});
}

// --- The allowance of lines relayed to everybody ---------------------------------------

struct RelayCase {
    const char* what;
    int from;
    bool game;                         // seat 2's turn in a game, dice 3 and 4
    std::vector<std::string> requests; // sent over and over, in turn
    std::string heard;                 // the word everybody hears for each
};

void PrintTo(const RelayCase& c, std::ostream* os) {
    *os << c.what;
}

class Relays : public HostTable, public ::testing::WithParamInterface<RelayCase> {};

// Watch changes went out 95 times a second; each of these reaches every client, so each
// draws on the sender's allowance: a burst of ten, then ten a second.
TEST_P(Relays, DrawOnTheSendersAllowance) {
    const RelayCase& c = GetParam();
    seatPlayers({"Ann", "Bob", "Cyd"});
    if (c.game) {
        rolls({3, 4});
        startGame(5, 1); // seat 2 begins
        ASSERT_EQ(engine.currentplayer(), 2);
        nowMs += 10'000; // slot 1's start is long forgotten
    }
    clear();
    auto send = [&](int n) {
        for (int i = 0; i < n; ++i)
            request(c.from, c.requests[static_cast<std::size_t>(i) % c.requests.size()]);
    };
    send(15);
    EXPECT_EQ(seen(3, c.heard).size(), 10u);
    nowMs += 300;
    send(15);
    EXPECT_EQ(seen(3, c.heard).size(), 13u);
    EXPECT_EQ(countContaining(out.logs, "lines are dropped"), 1u) << "one line a second";
    nowMs += 1000;
    send(1);
    EXPECT_EQ(seen(3, c.heard).size(), 14u);
}

INSTANTIATE_TEST_SUITE_P(
    HostTable, Relays,
    ::testing::Values(
        RelayCase{"chat", 2, false, {"CMD_chat+2+hi|clRed"}, "CMD_chat"},
        RelayCase{"action", 2, false, {"CMD_action+2+ says: Hello|clRed"}, "CMD_action"},
        RelayCase{"sound", 2, false, {"CMD_playasound+2+wave3+"}, "CMD_playasound"},
        RelayCase{"watch changes",
                  2,
                  false,
                  {"CMD_justwatch+2+1", "CMD_justwatch+2+2"},
                  "CMD_justwatching"},
        RelayCase{"the hosting player's watch changes",
                  1,
                  false,
                  {"CMD_justwatch+3+1", "CMD_justwatch+3+2"},
                  "CMD_justwatching"},
        RelayCase{"slides", 2, true, {"CMD_slide+2+down+4+", "CMD_slide+2+up+4+"}, "CMD_slide"},
        RelayCase{"refused covers", 2, true, {"CMD_closethem+2+1"}, "CMD_notvalid"},
        RelayCase{"game starts", 1, false, {"CMD_startgame+Ann+5+"}, "CMD_startgame"}));

// Seven connections from one address once had seven allowances, and each reconnect a
// fresh one.
TEST_F(HostTable, OneAddressHasOneAllowanceForAllItsConnectionsAndReconnects) {
    ASSERT_EQ(connect(), 1);
    login(1, "Ann");
    for (const char* name : {"Eve", "Mal", "Zed"}) {
        const int slot = connect("203.0.113.9");
        login(slot, name);
    }
    clear();
    for (int round = 0; round < 5; ++round)
        for (int slot = 2; slot <= 4; ++slot)
            request(slot, "CMD_chat+" + std::to_string(slot) + "+spam|clRed");
    EXPECT_EQ(seen(1, "CMD_chat").size(), 10u);

    // Leaving and coming back brings nothing new.
    engine.connectionClosed(3);
    nowMs += 100;
    ASSERT_EQ(connect("203.0.113.9"), 3);
    login(3, "Eve");
    clear();
    for (int i = 0; i < 5; ++i)
        request(3, "CMD_chat+3+spam|clRed");
    EXPECT_EQ(seen(1, "CMD_chat").size(), 1u);

    // Another address is not held back, and the address's allowance refills with time.
    request(1, "CMD_chat+1+hello|clRed");
    EXPECT_EQ(seen(1, "CMD_chat").size(), 2u);
    nowMs += 60'000;
    clear();
    for (int i = 0; i < 12; ++i)
        request(2 + i % 3, "CMD_chat+" + std::to_string(2 + i % 3) + "+again|clRed");
    EXPECT_EQ(seen(1, "CMD_chat").size(), 10u);
}

// A family behind one router shares an address and chats as people do.
TEST_F(HostTable, SeveralPeopleAtOneAddressChatFreely) {
    ASSERT_EQ(connect(), 1);
    login(1, "Ann");
    for (const char* name : {"Mum", "Dad", "Kid", "Gran"})
        login(connect("198.51.100.4"), name);
    clear();
    // Each types a line a second and clicks a phrase every three, for a minute.
    int sent = 0;
    for (int tenth = 0; tenth < 600; ++tenth) {
        nowMs += 100;
        const int slot = 2 + tenth % 4;
        if (tenth % 10 < 4) {
            request(slot, "CMD_chat+" + std::to_string(slot) + "+a line|clRed");
            ++sent;
        }
        if (tenth % 30 == slot) {
            request(slot, "CMD_action+" + std::to_string(slot) + "+ says: Nice roll!|clRed");
            ++sent;
        }
    }
    EXPECT_EQ(seen(1).size(), static_cast<std::size_t>(sent));
    EXPECT_EQ(countContaining(out.logs, "dropped"), 0u);
}

// --- Connections that have not logged in ----------------------------------------------

TEST_F(HostTable, AnAddressMayHaveTwoConnectionsWaitingForTheirLogin) {
    seatPlayers({"Ann"});
    EXPECT_TRUE(engine.admitsWaiting("203.0.113.9"));
    ASSERT_EQ(connect("203.0.113.9"), 2);
    EXPECT_TRUE(engine.admitsWaiting("203.0.113.9"));
    ASSERT_EQ(connect("203.0.113.9"), 3);
    EXPECT_FALSE(engine.admitsWaiting("203.0.113.9"));
    EXPECT_TRUE(engine.admitsWaiting("203.0.113.10"));
    // Logging in, or leaving, frees a place.
    login(2, "Eve");
    EXPECT_TRUE(engine.admitsWaiting("203.0.113.9"));
    ASSERT_EQ(connect("203.0.113.9"), 4);
    EXPECT_FALSE(engine.admitsWaiting("203.0.113.9"));
    engine.connectionClosed(3);
    EXPECT_TRUE(engine.admitsWaiting("203.0.113.9"));
}

// A connection that had not logged in was listed to newcomers with an empty name (every
// client wrote " is Connected." and played the entry sound) and its close was announced
// to everybody.
TEST_F(HostTable, AConnectionWaitingForItsLoginIsNotShownToTheTable) {
    seatPlayers({"Ann"});
    ASSERT_EQ(connect(), 2);
    ASSERT_EQ(connect(), 3);
    clear();
    login(3, "Cyd");
    EXPECT_EQ(seen(3), (Messages{"CMD_newplayerinfo+3+Cyd", "CMD_existingplayers+1+Ann"}));
    EXPECT_EQ(seen(2), (Messages{"CMD_newplayerinfo+3+Cyd"})) << "it hears the table";
    clear();
    engine.connectionClosed(2);
    EXPECT_TRUE(out.sent.empty());
}

TEST_F(HostTable, AConnectionWaitingForItsLoginHasItsRequestsDropped) {
    seatPlayers({"Ann"});
    rolls({3, 4});
    ASSERT_EQ(connect(), 2);
    startGame(5, 1); // seat 2 is the computer's while its connection has not logged in
    clear();
    for (const char* early :
         {"CMD_chat+2+hi|clRed", "CMD_action+2+waves|clRed", "CMD_playasound+2+wave1+",
          "CMD_justwatch+2+1", "CMD_slide+2+down+3+", "CMD_closethem+2+3+4"})
        request(2, early);
    EXPECT_TRUE(out.sent.empty());
    EXPECT_EQ(engine.tiles(), openTiles());
}

// Seats whose connections have not logged in take no turn: the game waited for them.
TEST_F(HostTable, AConnectionWaitingForItsLoginTakesNoTurn) {
    seatPlayers({"Ann"});
    ASSERT_EQ(connect(), 2);
    ASSERT_EQ(connect(), 3);
    rolls({1, 1, 1, 1, 1, 1}); // nothing to cover after the first roll of 2 and 1+1
    startGame(5, 0);           // seat 1 begins
    ASSERT_EQ(engine.currentplayer(), 1);
    request(1, "CMD_closethem+1+2");
    ticks(3); // seat 1's turn ends
    EXPECT_EQ(engine.currentplayer(), 2) << "played by the computer";
    EXPECT_TRUE(engine.pauseRunning());
    ticks(2); // the computer covers 2, the next roll has no move
    ticks(3); // seat 3 is passed over and the round ends at seat 1
    EXPECT_EQ(seen(1, "CMD_nextplayer"), (Messages{"CMD_nextplayer+1", "CMD_nextplayer+2"}));
    EXPECT_EQ(seen(1, "CMD_roundwinner"), Messages{"CMD_roundwinner+1+2"}) << "43 each";
}

// --- The queue's turns -----------------------------------------------------------------

// Eight connections with 480 lines each held another player's line behind up to eight
// ticks.
TEST_F(HostTable, EachTickTakesTheNextLineOfEveryConnection) {
    seatPlayers({"Ann", "Bob", "Cyd", "Dee", "Eve", "Fay", "Gus", "Hal", "Ida"});
    for (int i = 0; i < 480; ++i)
        for (int slot = 2; slot <= 9; ++slot)
            engine.received(slot, "CMD_kickhim+" + std::to_string(slot) + "+1+"); // ignored
    engine.received(1, "CMD_chat+1+first|clRed");
    engine.received(1, "CMD_chat+1+second|clRed");
    engine.socktimerTimer();
    EXPECT_EQ(seen(1), Messages{"CMD_chat+Ann chats: first|clRed"});
    EXPECT_EQ(engine.queueSize(), 8u * 479u + 1u) << "one line of each connection";
    engine.socktimerTimer();
    EXPECT_EQ(seen(1).back(), "CMD_chat+Ann chats: second|clRed");
    EXPECT_EQ(engine.queueSize(), 8u * 478u);
}

// Within a tick the first turn goes round: no slot is always first.
TEST_F(HostTable, TheFirstTurnOfATickGoesRound) {
    seatPlayers({"Ann", "Bob", "Cyd"});
    for (int i = 0; i < 3; ++i)
        for (int slot = 1; slot <= 3; ++slot)
            engine.received(slot, "CMD_chat+" + std::to_string(slot) + "+" + std::to_string(i) +
                                      "|clRed");
    for (int i = 0; i < 3; ++i)
        engine.socktimerTimer();
    const Messages heard = seen(1);
    ASSERT_EQ(heard.size(), 9u);
    std::set<std::string> firsts;
    for (std::size_t i = 0; i < heard.size(); i += 3)
        firsts.insert(heard[i].substr(9, 3));
    EXPECT_EQ(firsts.size(), 3u) << "each slot was first once";
}

// --- The log ---------------------------------------------------------------------------

// Malformed 60 KB lines for ten seconds once wrote 47 MB of log.
TEST_F(HostTable, MalformedLinesAreLoggedOnceASecondWithACountAndAShortQuote) {
    seatPlayers({"Ann", "Bob"});
    const std::string garbage = "CMD_chat+" + std::string(60'000, 'x') + "+hi|clRed";
    for (int tick = 0; tick < 1000; ++tick) {
        nowMs += 10;
        engine.received(2, garbage);
        engine.socktimerTimer();
    }
    engine.connectionClosed(2);
    std::size_t bytes = 0;
    long counted = 0;
    const std::regex more(R"(\((\d+) more since the last report\))");
    const std::regex held(R"(: (\d+) more messages dropped)");
    for (const std::string& line : out.logs) {
        bytes += line.size();
        std::smatch m;
        if (line.find("is not a valid integer value") != std::string::npos)
            counted += 1 + (std::regex_search(line, m, more) ? std::stol(m[1]) : 0);
        else if (std::regex_search(line, m, held))
            counted += std::stol(m[1]);
        EXPECT_LE(line.size(), 400u) << line.substr(0, 400);
    }
    EXPECT_EQ(counted, 1000);
    EXPECT_LE(countContaining(out.logs, "is not a valid integer value"), 11u);
    EXPECT_LT(bytes, 5000u);
}

TEST_F(HostTable, ControlsInAPeersTextAreShownEscapedInTheLog) {
    seatPlayers({"Ann", "Bob"});
    request(2, "CMD_chat+\x1B[2J\xE2\x80\xAE\xC2\x85\xFE+hi|clRed");
    ASSERT_EQ(out.logs.size(), 1u);
    EXPECT_EQ(out.logs[0], "Slot 2: message dropped: '\\x1B[2J\\u202E\\u0085\\xFE' is not a "
                           "valid integer value");
}

// --- Marks -----------------------------------------------------------------------------

struct MarksCase {
    std::string marks;
    std::string started; // what everybody hears; empty: the start is refused
};

void PrintTo(const MarksCase& c, std::ostream* os) {
    *os << "marks '" << c.marks << "'";
}

class Marks : public HostTable, public ::testing::WithParamInterface<MarksCase> {};

// A start with -3 marks was relayed to every client as it was.
TEST_P(Marks, AreACountWrittenWithoutASign) {
    seatPlayers({"Ann", "Bob"});
    request(1, "CMD_startgame+Ann+" + GetParam().marks + "+");
    if (GetParam().started.empty()) {
        EXPECT_TRUE(out.sent.empty());
        EXPECT_FALSE(engine.gameon());
        EXPECT_EQ(countContaining(out.logs, "is not a valid integer value"), 1u);
    } else {
        EXPECT_EQ(seen(2, "CMD_startgame"), Messages{GetParam().started});
        EXPECT_TRUE(engine.gameon());
    }
}

INSTANTIATE_TEST_SUITE_P(HostTable, Marks,
                         ::testing::Values(MarksCase{"5", "CMD_startgame+Ann+5+"},
                                           MarksCase{"007", "CMD_startgame+Ann+7+"},
                                           MarksCase{"-3", ""}, MarksCase{"-0", ""},
                                           MarksCase{"", ""}, MarksCase{" 3", ""}));

} // namespace
} // namespace pellamy::host::test
