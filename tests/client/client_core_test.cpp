/*
 * Drives ClientCore, which takes host messages off a queue one per processsocktimer tick. The
 * tests push raw lines into receivedlist and record every call the core makes back through a
 * Recorder, which implements both its output and its connection events and only writes each call
 * down. Every test starts from a fresh ClientState, and the fixture ties core, state and recorder
 * together. After the queue is drained, the tests check the messages sent, the chat lines and
 * their colours, the sounds, the settings loads and the seat and spectator state. A last table
 * test checks afterTick, the choice the window makes after each tick.
 */
#include "client/client_core.h"

#include "net/payload_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pellamy::client;

namespace {

// A chat line as the core hands it to addlinetochat; the defaulted equality lets a whole vector of
// expected lines be compared at once.
struct Line {
    std::string text;
    Colour colour;
    friend bool operator==(const Line&, const Line&) = default;
};

// Lets gtest print a line in failure messages, with the colour in hex.
std::ostream& operator<<(std::ostream& os, const Line& l) {
    return os << '"' << l.text << "\" colour " << std::hex << l.colour;
}

// Keeps every call of the core, in arrival order, for the tests to compare once the queue is
// drained; playsound keeps the sound's name as soundName gives it.
class Recorder : public ClientOutput, public ConnectionEvents {
public:
    void send(const std::string& m) override { sent.push_back(m); }
    void addlinetochat(const std::string& t, Colour c) override { lines.push_back({t, c}); }
    void playsound(GameSound n) override { sounds.push_back(soundName(n)); }
    void loadinifile() override { ++loads; }
    void gamefull() override { ++full; }

    std::vector<std::string> sent;
    std::vector<Line> lines;
    std::vector<std::string> sounds;
    int loads = 0;
    int full = 0;
};

class ClientCoreTest : public ::testing::Test {
protected:
    // Queues the lines and works the queue off, one line per tick, as Timer1 does.
    void receive(std::initializer_list<std::string> messages) {
        for (const auto& m : messages)
            core.receivedlist().push(m);
        // Draining until empty also works off the line the queue starts with, on the first call.
        while (!core.receivedlist().empty())
            core.processsocktimer();
    }
    // The login name carries a trailing 0xFF byte, and the core adds a second one in its reply
    // (see the login test); myname stays without it.
    void loginAs(int seat, const std::string& name) {
        state.myname = name;
        core.setLoginName(name + '\xFF');
        receive({"CMD_sendlogininfo+" + std::to_string(seat)});
    }

    ClientState state;
    Recorder out;
    // core keeps references to state and out, so both are declared above it and are therefore
    // built before it.
    ClientCore core{state, out, out};
};

} // namespace

// A fresh core already holds one queued line: the first tick takes it, reports false and leaves
// hasWork false.
TEST_F(ClientCoreTest, TheFirstLineOfTheQueueIsItsOwnAndDoesNothing) {
    EXPECT_TRUE(core.hasWork());
    EXPECT_FALSE(core.processsocktimer());
    EXPECT_FALSE(core.hasWork());
    // An empty queue is a quiet tick.
    EXPECT_FALSE(core.processsocktimer());
    EXPECT_TRUE(out.lines.empty());
    EXPECT_TRUE(out.sent.empty());
}

TEST_F(ClientCoreTest, LoginAnswersWithSeatVersionAndTheNameWithItsOwnTerminator) {
    loginAs(3, "Max");
    EXPECT_EQ(state.myseat, 3);
    EXPECT_TRUE(state.loggedin);
    ASSERT_EQ(out.sent.size(), 1u);
    EXPECT_EQ(out.sent[0], std::string("CMD_logininfo+3+1.0.2+Max\xFF\xFF"));
}

// "3+" is no seat number, so the conversion throws out of processsocktimer; loggedin stays false
// and nothing is sent.
TEST_F(ClientCoreTest, ASeatThatIsNoNumberStopsTheLogin) {
    core.receivedlist().push("CMD_sendlogininfo+3+");
    EXPECT_THROW(while (!core.receivedlist().empty()) core.processsocktimer(),
                 pellamy::net::ConversionError);
    EXPECT_FALSE(state.loggedin);
    EXPECT_TRUE(out.sent.empty());
}

TEST_F(ClientCoreTest, OwnSeatConnectsAndLoadsTheSettingsOthersAreAnnounced) {
    loginAs(1, "You");
    // The name is everything after the seat, so "Ann+Lee" keeps its plus; only the own seat's line
    // loads the settings and plays "entered".
    receive({"CMD_newplayerinfo+1+You", "CMD_existingplayers+2+Ann+Lee"});
    const std::vector<Line> expected{{"You are Connected.", kBlue},
                                     {"To view Quick Instructions press ctrl-i", kBlue},
                                     {"Ann+Lee is Connected.", kBlue}};
    EXPECT_EQ(out.lines, expected);
    EXPECT_EQ(out.loads, 1);
    EXPECT_EQ(out.sounds, std::vector<std::string>{"entered"});
    EXPECT_EQ(state.seats[1].name, "You");
    EXPECT_EQ(state.seats[2].name, "Ann+Lee");
    EXPECT_TRUE(state.spylist.empty());
}

TEST_F(ClientCoreTest, SpectatorsGoToTheSpyListNotToASeat) {
    loginAs(8, "Eve");
    // Seats above six are spectator slots, and the spy list keeps the slot as written ("07"). The
    // first two lines are the connect line and the instructions line.
    receive({"CMD_newplayerinfo+8+Eve", "CMD_existingplayers+07+Bo"});
    EXPECT_EQ(state.spylist, (std::vector<std::string>{"8: Eve", "07: Bo"}));
    ASSERT_EQ(out.lines.size(), 5u);
    EXPECT_EQ(out.lines[2], (Line{"You are spying.", kBlue}));
    EXPECT_EQ(out.lines[3], (Line{"Bo is Connected.", kBlue}));
    EXPECT_EQ(out.lines[4], (Line{"Bo is spying.", kBlue}));
    for (int seat = 1; seat <= 6; ++seat)
        EXPECT_EQ(state.seats[static_cast<std::size_t>(seat)].name, "<Waiting>");
    // A slot announced again keeps one item; a slot no host gives is not listed.
    receive({"CMD_existingplayers+7+Bo", "CMD_newplayerinfo+007+Cy", "CMD_newplayerinfo+10+Zed"});
    EXPECT_EQ(state.spylist, (std::vector<std::string>{"8: Eve", "007: Cy"}));
}

TEST_F(ClientCoreTest, DisconnectsEmptyTheSeatAndSeatTwoGoesBackToVodu) {
    loginAs(1, "You");
    receive(
        {"CMD_existingplayers+2+Ann", "CMD_existingplayers+5+Max", "CMD_existingplayers+8+Eve"});
    state.seats[5].watching = true;
    state.seats[5].score = 17;
    out.lines.clear();
    // Eve's second disconnect finds no item and writes no line. Seat 2 falls back to "Vodu", while
    // seat 5 goes to "<Waiting>" with watching cleared and its score kept.
    receive({"CMD_playerdisconnected+2+Ann", "CMD_playerdisconnected+5+Max",
             "CMD_playerdisconnected+8+Eve", "CMD_playerdisconnected+8+Eve"});
    const std::vector<Line> expected{
        {"Ann disconnected.", kBlue}, {"Max disconnected.", kBlue}, {"Eve has left.", kNavy}};
    EXPECT_EQ(out.lines, expected);
    EXPECT_EQ(state.seats[2].name, "Vodu");
    EXPECT_EQ(state.seats[5].name, "<Waiting>");
    EXPECT_FALSE(state.seats[5].watching);
    EXPECT_EQ(state.seats[5].score, 17);
    EXPECT_TRUE(state.spylist.empty());
}

TEST_F(ClientCoreTest, TheDisconnectLineUsesTheSeatLabelNotTheMessageName) {
    // With no login at all, the line names whoever the seat holds.
    receive({"CMD_existingplayers+4+Ann", "CMD_playerdisconnected+4+Someone"});
    EXPECT_EQ(out.lines.back(), (Line{"Ann disconnected.", kBlue}));
}

TEST_F(ClientCoreTest, VersionNoticesAndTheFullTable) {
    // Only one of the two spellings of CMD_full reaches gamefull, and the test expects exactly one
    // call.
    receive({"CMD_havewrongversion+Bo", "CMD_wrongversion+", "CMD_full", "CMD_full+"});
    const std::vector<Line> expected{
        {"Bo has a different version of the game then you.", kBlue},
        {"You have a differnt version of the game then the host.", kBlue}};
    EXPECT_EQ(out.lines, expected);
    EXPECT_EQ(out.full, 1);
}

TEST_F(ClientCoreTest, ChatAndActionLinesAndTheBotHook) {
    int remarks = 0;
    core.setKlottalk([&] { ++remarks; });
    // The text after '|' names the colour; a chat line without it comes out as 0x0000FF.
    receive({"CMD_chat+Max chats: hi|clGreen", "CMD_action+Max waves|clNavy",
             "CMD_chat+Max chats: no colour"});
    const std::vector<Line> expected{
        {"Max chats: hi", 0x008000}, {"Max waves", kNavy}, {"Max chats: no colour", 0x0000FF}};
    EXPECT_EQ(out.lines, expected);
    EXPECT_EQ(remarks, 0); // seat 2 reads "<Waiting>"

    state.seats[2].name = "Vodu";
    // With "Vodu" in seat 2, the hook runs for the chat line only, not for the action.
    receive({"CMD_chat+Max chats: hello|clBlack", "CMD_action+Max nods|clBlack"});
    EXPECT_EQ(remarks, 1);
}

TEST_F(ClientCoreTest, WordsAreMatchedExactlyAndOthersAreDropped) {
    // Words are matched case-sensitively, a word without its payload is dropped, and empty or
    // unknown lines write nothing.
    receive({"cmd_chat+x chats: y|clBlack", "CMD_Chat+x|clBlack", "CMD_chat", "", "CMD_nothing+1"});
    EXPECT_TRUE(out.lines.empty());
}

TEST_F(ClientCoreTest, TheTablePartRegistersItsWordsOnTheSameDispatcher) {
    std::vector<std::string> seen;
    // A handler added through dispatcher() runs for its word; of the two spellings only one
    // arrives, and its payload is empty.
    core.dispatcher().on("CMD_clearscores", [&](const std::string& p) { seen.push_back(p); });
    receive({"CMD_clearscores", "CMD_clearscores+"});
    EXPECT_EQ(seen, std::vector<std::string>{""});
}

TEST_F(ClientCoreTest, TheTimerSleepsOnlyWhenQueueIsEmptyAndAllowanceFull) {
    receive({});
    EXPECT_FALSE(core.hasWork());
    // One consumed allowance keeps the timer busy with the queue already empty: 101 ticks pass
    // before hasWork turns false again.
    ASSERT_TRUE(core.allowance().consume());
    EXPECT_TRUE(core.hasWork());
    int ticks = 0;
    while (core.hasWork()) {
        core.processsocktimer();
        ++ticks;
    }
    EXPECT_EQ(ticks, 101);
}

// What the window does after each tick of Timer1.
TEST(AfterTick, GivesControlsOnceRedrawsAndClosesOnlyWhenEverythingIsShown) {
    // One row per situation, holding the inputs afterTick takes and the three outcomes it must
    // give.
    struct Case {
        const char* what;
        bool ishost, loggedin;
        int myseat;
        bool handled, controlsGiven, lost, queueEmpty, closeHeld;
        bool give, redraw, close;
    };
    const Case cases[] = {
        {"slot 1 at a window-less host takes the controls", false, true, 1, true, false, false,
         true, false, true, true, false},
        {"but only once", false, true, 1, true, true, false, true, false, false, true, false},
        {"and only on a handled message", false, true, 1, false, false, false, true, false, false,
         false, false},
        {"the hosting player already has them", true, true, 1, true, false, false, true, false,
         false, true, false},
        {"another seat has none", false, true, 2, true, false, false, true, false, false, true,
         false},
        {"a lost connection closes once the queue is shown", false, true, 2, false, false, true,
         true, false, false, false, true},
        {"not while messages wait", false, true, 2, true, false, true, false, false, false, true,
         false},
        {"nor while a notice holds it", false, true, 2, false, false, true, true, true, false,
         false, false},
    };
    // Across the rows, redraw follows handled. The controls go only to seat 1 of a player who is
    // not hosting, once and on a handled tick. A close needs a lost connection, an empty queue and
    // no hold.
    for (const Case& c : cases) {
        ClientState state;
        state.ishost = c.ishost;
        state.loggedin = c.loggedin;
        state.myseat = c.myseat;
        const TickOutcome out =
            afterTick(state, c.handled, c.controlsGiven, c.lost, c.queueEmpty, c.closeHeld);
        EXPECT_EQ(out.giveHostControls, c.give) << c.what;
        EXPECT_EQ(out.redraw, c.redraw) << c.what;
        EXPECT_EQ(out.close, c.close) << c.what;
    }
}
