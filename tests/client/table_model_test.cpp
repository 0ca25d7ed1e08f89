// The table model driven through the client's dispatcher, as queue lines from the host,
// and through the board input a player uses.

#include "client/table_model.h"

#include "net/dispatch.h"
#include "net/message.h"
#include "net/payload_reader.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace pellamy::client {
namespace {

// Records what the model hands to the client: each outgoing message with its terminator, each chat
// line with its colour, and each sound by its name, so tests compare them in order.
struct Recorder : ClientOutput {
    std::vector<std::string> sent;
    std::vector<std::pair<std::string, Colour>> chat;
    std::vector<std::string> sounds;
    void send(const std::string& message) override { sent.push_back(message); }
    void addlinetochat(const std::string& text, Colour colour) override {
        chat.emplace_back(text, colour);
    }
    void playsound(GameSound name) override { sounds.push_back(soundName(name)); }
};

// A game won by the local seat is stored with a "local:" prefix, so a test can tell an own win
// from another seat's.
struct Tally : TallyRecorder {
    std::vector<std::string> games;
    std::vector<int> columns;
    void addgame(bool local, const std::string& caption) override {
        games.push_back(local ? "local:" + caption : caption);
    }
    void addtomineincrease(int column) override { columns.push_back(column); }
};

// Outgoing messages carry net::kTerminator, so expected lines are built with it to compare whole.
std::string wire(const std::string& text) {
    return text + net::kTerminator;
}

// A client's table with everything it reports recorded.
struct Table {
    // The model gets the state, the recorder and a random source that reads the randoms queue;
    // registering on the dispatcher is what lets feed reach the model's handlers. Members are
    // built in declaration order, so state, out and randoms exist before the model takes them. The
    // player is Max and logged in, so presses may send.
    Table() : model(state, out, [this](int bound) { return nextRandom(bound); }) {
        model.registerHandlers(dispatcher);
        model.setTally(&tally);
        state.myname = "Max";
        state.loggedin = true;
    }

    int nextRandom(int bound) {
        // An empty queue yields 0; otherwise the front value is taken modulo bound and removed.
        if (randoms.empty())
            return 0;
        int value = randoms.front();
        randoms.pop_front();
        return value % bound;
    }

    void feed(const std::string& line) { dispatcher.dispatch(line); }

    // Seats the local player at `seat` and gives it a live turn with dice on the table.
    void myLiveTurn(int seat) {
        state.myseat = seat;
        state.seats[static_cast<std::size_t>(seat)].name = "Max";
        // nextplayer makes the seat's turn and placedice puts dice on the table; both are needed
        // before a press sends.
        feed("CMD_nextplayer+" + std::to_string(seat));
        feed("CMD_placedice+1+3+2+4+");
        // Clearing here leaves only what the test's own presses produce.
        out.sent.clear();
        out.sounds.clear();
    }

    ClientState state;
    Recorder out;
    Tally tally;
    std::deque<int> randoms;
    net::Dispatcher dispatcher;
    TableModel model;
};

// Fixture tests use one Table through inheritance; tests that need a fresh table per case build a
// local Table t.
class TableTest : public ::testing::Test, protected Table {};

TEST_F(TableTest, RoundWinnersAreJoinedWithAnd) {
    struct Case {
        std::string payload;
        std::string name4;
        std::string status;
        int marks2, marks4;
    };
    // Seat 2 holds Vodu after startgame. Two winners join with AND and read EACH GAINED; the third
    // case shows one seat whose name holds "and" worded the same way.
    const Case cases[] = {
        {"2+4", "Max", "VODU AND MAX EACH GAINED A MARK.", 1, 1},
        {"4", "Max", "MAX GAINED A MARK.", 0, 1},
        {"4", "Tom and Jerry", "TOM AND JERRY EACH GAINED A MARK.", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload + " / " + c.name4);
        Table t;
        t.feed("CMD_startgame+Max+5+");
        t.state.seats[4].name = c.name4;
        t.feed("CMD_roundwinner+" + c.payload);
        EXPECT_EQ(t.model.status(), c.status);
        EXPECT_EQ(t.state.seats[2].marks, c.marks2);
        EXPECT_EQ(t.state.seats[4].marks, c.marks4);
        // One mark gives one glyph in the row, and any round result counts a round.
        EXPECT_EQ(t.model.marksRow(4).size(), 1u);
        EXPECT_EQ(t.model.roundsText(), "Rounds Played: 1");
    }
}

TEST_F(TableTest, MarksTurnGreenFromOneBeforeTheWinningMark) {
    struct Case {
        int needed, marks;
        std::vector<int> glyphs;
    };
    // Glyph 1 marks each mark from position needed-1 onward: needed 3 with 3 marks gives {0, 1,
    // 1}, needed 5 with 4 gives {0, 0, 0, 1}, needed 5 with 3 stays all 0, and no marks give an
    // empty row.
    const Case cases[] = {
        {3, 1, {0}},    {3, 2, {0, 1}}, {3, 3, {0, 1, 1}}, {5, 4, {0, 0, 0, 1}},
        {2, 2, {1, 1}}, {10, 0, {}},    {5, 3, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.needed) + " needed, " + std::to_string(c.marks) + " marks");
        // The fourth gamestats field sets the marks needed; updatescores gives seat 3 score 7 and
        // the case's marks.
        feed("CMD_gamestats+1+1+1+" + std::to_string(c.needed) + "+");
        feed("CMD_updatescores+3+7+" + std::to_string(c.marks));
        EXPECT_EQ(model.marksRow(3), c.glyphs);
        EXPECT_EQ(state.seats[3].score, 7);
        EXPECT_EQ(model.pointsToWinText(), "Marks needed to win: " + std::to_string(c.needed));
    }
}

TEST_F(TableTest, RoundWinnerRedrawsTheRowWithTheMarksNeeded) {
    feed("CMD_startgame+Max+3+");
    feed("CMD_roundwinner+5");
    EXPECT_EQ(model.marksRow(5), (std::vector<int>{0}));
    feed("CMD_roundwinner+5");
    // With 3 needed, the second mark is at needed-1 and is drawn with glyph 1.
    EXPECT_EQ(model.marksRow(5), (std::vector<int>{0, 1}));
    // A claimed huge count draws no more than the row can hold.
    feed("CMD_updatescores+5+0+2147483647");
    // The row is cut to kMostMarksShown glyphs while the stored count stays as sent.
    EXPECT_EQ(model.marksRow(5).size(), static_cast<std::size_t>(kMostMarksShown));
    feed("CMD_roundwinner+5");
    // A further round win leaves the count at the int maximum instead of wrapping.
    EXPECT_EQ(state.seats[5].marks, 2147483647);
}

TEST_F(TableTest, CloseitAfterAPartialSelectionShutsBothWithOneNewSlide) {
    feed("CMD_slide+down+3+");
    ASSERT_EQ(model.tile(3).state, 'd');
    const auto slides3 = model.tile(3).slides, slides5 = model.tile(5).slides;
    out.sounds.clear();

    // Tile 3 was already lowered, so only tile 5 slides and a single slide sound plays for both
    // shutting.
    feed("CMD_closeit+3+5");
    EXPECT_EQ(model.tile(3).state, 'o');
    EXPECT_EQ(model.tile(5).state, 'o');
    EXPECT_EQ(model.tile(3).slides, slides3);
    EXPECT_EQ(model.tile(5).slides, slides5 + 1);
    EXPECT_TRUE(model.tile(5).down);
    EXPECT_EQ(out.sounds, std::vector<std::string>{"slide"});
}

TEST_F(TableTest, NextPlayerLiftsLoweredAndShutTilesOnly) {
    feed("CMD_slide+down+2+");
    feed("CMD_closeit+7");
    out.sounds.clear();
    const auto slides4 = model.tile(4).slides;
    // The lowered tile 2 and the shut tile 7 are lifted with a slide sound each; tile 4, already
    // up, gets no slide.
    feed("CMD_nextplayer+3");
    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ(model.tile(n).state, 'u') << n;
    EXPECT_FALSE(model.tile(2).down);
    EXPECT_FALSE(model.tile(7).down);
    EXPECT_EQ(model.tile(4).slides, slides4);
    EXPECT_EQ(out.sounds, (std::vector<std::string>{"slide", "slide"}));
    EXPECT_EQ(state.turnseat, 3);
    EXPECT_EQ(model.turnMarkerSeat(), 3);
    // Seat 3 has no player, so its name shows as <WAITING>.
    EXPECT_EQ(model.status(), "<WAITING>'S TURN.");
}

TEST_F(TableTest, StatusRaisesOnlyAsciiLettersAndSaysYourTurnBySameName) {
    state.seats[4].name = "zoë_b12+x";
    feed("CMD_nextplayer+4");
    // Only ASCII a to z are raised; ë and other bytes at or above 0x80 pass through unchanged.
    EXPECT_EQ(model.status(), "ZOë_B12+X'S TURN.");
    EXPECT_EQ(upperCase("a-z A-Z \xe0\xff"), "A-Z A-Z \xe0\xff");

    state.myseat = 1;
    state.seats[5].name = "Max";
    feed("CMD_nextplayer+5");
    // The status compares names, so seat 5 named Max reads YOUR TURN for this Max seated at 1.
    EXPECT_EQ(model.status(), "YOUR TURN.");
    // The same name does not hand the other seat's turn to this client.
    feed("CMD_placedice+1+3+2+4+");
    model.number_1MouseDown(1);
    // Presses still check the seat, so seat 5's turn sends nothing from seat 1.
    EXPECT_TRUE(out.sent.empty());
}

TEST_F(TableTest, SpectatorHearsNoRoundResultAndTalliesNothing) {
    state.myseat = 8;
    state.seats[1].name = "Ann";
    feed("CMD_roundwinner+1");
    feed("CMD_winner+1+");
    // Seat 8 is outside play here: it hears the winner and game-over sounds but no point sound,
    // and nothing is tallied.
    EXPECT_EQ(out.sounds, (std::vector<std::string>{"winner", "gameover"}));
    EXPECT_TRUE(tally.games.empty());
    EXPECT_TRUE(model.winnerVisible());
    EXPECT_EQ(model.winnerText(), "Ann has Won the Game!");
}

TEST_F(TableTest, SeatedPlayersHearTheirRoundAndTallyTheGame) {
    state.myseat = 3;
    state.seats[1].name = "Ann";
    state.seats[3].name = "Max";
    feed("CMD_roundwinner+1");
    feed("CMD_roundwinner+1+3");
    // Seat 3 misses the first round (nopoint) and shares the second (wonpoint).
    EXPECT_EQ(out.sounds, (std::vector<std::string>{"nopoint", "wonpoint"}));

    feed("CMD_winner+1+");
    feed("CMD_winner+3+");
    EXPECT_EQ(tally.games, (std::vector<std::string>{"Ann", "local:Max"}));
    EXPECT_EQ(out.chat.back(), std::make_pair(std::string("Max has Won the Game!"), kBlue));
    // The start button comes back after a win only on the host.
    EXPECT_FALSE(model.startVisible());
    state.ishost = true;
    feed("CMD_winner+3+");
    EXPECT_TRUE(model.startVisible());
}

TEST_F(TableTest, GamestatsShowsDiceAndMarksButLeavesMarkerAndStatus) {
    feed("CMD_nextplayer+2");
    const std::string status = model.status();
    // gamestats moves turnseat to 5 and sets dice faces and marks needed, but the marker and
    // status change only on nextplayer.
    feed("CMD_gamestats+5+2+5+7+");
    EXPECT_EQ(state.turnseat, 5);
    EXPECT_EQ(model.turnMarkerSeat(), 2);
    EXPECT_EQ(model.status(), status);
    EXPECT_EQ(model.die(1).face, 2);
    EXPECT_EQ(model.die(2).face, 5);
    EXPECT_EQ(model.pointsToWin(), 7);
    EXPECT_EQ(model.pointsToWinText(), "Marks needed to win: 7");
}

TEST_F(TableTest, DiceLandInTheirBandsAndAlwaysMoveDown) {
    // The draws go die 1 left, die 1 top, die 2 left, die 2 top: left is 152 plus the draw for die
    // 1 and 224 plus it for die 2, top 15 plus it, so 9 and 35 give 161, 50 and 233.
    randoms = {9, 35, 9, 35};
    feed("CMD_placedice+1+6+2+1+");
    EXPECT_EQ(model.die(1).left, 161);
    EXPECT_EQ(model.die(1).top, 50);
    EXPECT_EQ(model.die(2).left, 233);
    EXPECT_EQ(model.die(2).face, 1);
    randoms = {0, 0, 0, 0};
    feed("CMD_placedice+1+6+2+1+");
    EXPECT_EQ(model.die(1).left, 152);
    EXPECT_EQ(model.die(1).top, 15);
    EXPECT_EQ(model.die(2).left, 224);
    // A source stuck on the current place still moves the die.
    feed("CMD_placedice+1+6+2+1+");
    EXPECT_NE(model.die(1).top, 15);
    EXPECT_GE(model.die(1).top, 15);
    EXPECT_LE(model.die(1).top, 50);

    // The second field 2 reports no valid moves and sets the dice aside at fixed places, faces
    // kept.
    feed("CMD_notvalid+1+2+");
    EXPECT_EQ(model.status(), "TURN OVER! THERE ARE NO VALID MOVES.");
    EXPECT_EQ(model.die(1).left, 19);
    EXPECT_EQ(model.die(2).left, 59);
    EXPECT_EQ(model.die(2).top, 67);
    EXPECT_EQ(model.die(2).face, 1);
}

TEST_F(TableTest, NotTheSumTellsTheSubmitterAndLiftsTilesEverywhere) {
    state.myseat = 4;
    feed("CMD_slide+down+6+");
    // Seat 3's failed claim lifts this table's tiles but changes no status here; the message is
    // only for the submitter, seat 4, with code 1.
    feed("CMD_notvalid+3+1+");
    EXPECT_EQ(model.status(), "Welcome to Pellamy");
    EXPECT_EQ(model.tile(6).state, 'u');
    feed("CMD_slide+down+6+");
    feed("CMD_notvalid+4+3+");
    // Code 3 leaves the lowered tile as it is.
    EXPECT_EQ(model.tile(6).state, 'd');
    feed("CMD_notvalid+4+1+");
    EXPECT_EQ(model.status(), "THE BOXES YOU SELECTED DO NOT EQUAL THE SUM OF THE DICE");
    EXPECT_EQ(model.tile(6).state, 'u');
}

TEST_F(TableTest, PerfectTurnKeepsNameCaseAndCountsOnlyForItsOwner) {
    state.myseat = 4;
    state.seats[4].name = "mAx";
    feed("CMD_scores+2+0+0+");
    // A perfect turn at another seat adds nothing to the tally.
    EXPECT_TRUE(tally.columns.empty());
    feed("CMD_scores+4+0+0+");
    EXPECT_EQ(model.status(), "mAx Pellamy!");
    // For the own seat the status keeps the name's case and the tally gets column 3.
    EXPECT_EQ(tally.columns, std::vector<int>{3});
    feed("CMD_scores+4+14+14+");
    EXPECT_EQ(state.seats[4].score, 14);
    // A later scores line at seat 4 updates the score but leaves the status.
    EXPECT_EQ(model.status(), "mAx Pellamy!");
    feed("CMD_clearscores+");
    EXPECT_EQ(state.seats[4].score, 0);
}

TEST_F(TableTest, StartGameResetsTheTableAndCallsInVodu) {
    state.ishost = true;
    model.setStartButtonVisible(true);
    feed("CMD_roundwinner+1");
    feed("CMD_winner+1+");
    feed("CMD_justwatching+1+1");
    out.chat.clear();
    // startgame clears the winner, start button, rounds, marks and watching, sets marks needed,
    // and seats Vodu at an empty seat 2 with its greeting.
    feed("CMD_startgame+Ann+4+");
    EXPECT_FALSE(model.winnerVisible());
    EXPECT_FALSE(model.startVisible());
    EXPECT_EQ(model.rounds(), 0);
    EXPECT_EQ(state.seats[1].marks, 0);
    EXPECT_TRUE(model.marksRow(1).empty());
    EXPECT_FALSE(state.seats[1].watching);
    EXPECT_EQ(model.pointsToWinText(), "Marks needed to win: 4");
    EXPECT_EQ(state.seats[2].name, "Vodu");
    EXPECT_EQ(out.chat,
              (std::vector<std::pair<std::string, Colour>>{{"Ann has started a game.", kBlue},
                                                           {"Hi ya, I'm Vodu the Bot!", kBlue}}));

    out.chat.clear();
    state.seats[2].name = "Bea";
    feed("CMD_startgame+Ann+4+");
    // With seat 2 taken, no bot joins and only the start line is chatted.
    EXPECT_EQ(state.seats[2].name, "Bea");
    EXPECT_EQ(out.chat.size(), 1u);
}

TEST_F(TableTest, JustWatchingFollowsTheHost) {
    state.myseat = 3;
    state.seats[3].name = "Max";
    feed("CMD_justwatching+3+1");
    EXPECT_TRUE(model.justWatchChecked());
    EXPECT_TRUE(state.seats[3].watching);
    EXPECT_EQ(out.chat.back(), std::make_pair(std::string("Max is just watching"), kKhaki));
    feed("CMD_justwatching+3+0");
    EXPECT_FALSE(model.justWatchChecked());
    EXPECT_FALSE(state.seats[3].watching);
    EXPECT_EQ(out.chat.back().first, "Max now playing again");
    feed("CMD_justwatching+5+1");
    // The check follows only the host's word for the own seat; seat 5 watching leaves it clear.
    EXPECT_FALSE(model.justWatchChecked());
    EXPECT_TRUE(state.seats[5].watching);
}

TEST_F(TableTest, NumbersWithNoPlaceOnTheBoardAreIgnored) {
    // Each line names a seat, tile, die or face the board does not have; none throws, and nothing
    // on the table, in chat or in sound changes.
    const char* lines[] = {
        "CMD_nextplayer+7",     "CMD_nextplayer+0",       "CMD_nextplayer+-1",
        "CMD_winner+9+",        "CMD_scores+7+0+0+",      "CMD_updatescores+7+5+5",
        "CMD_roundwinner+0+9",  "CMD_closeit+10+0",       "CMD_slide+down+0+",
        "CMD_slide+up+10+",     "CMD_placedice+3+4+0+6+", "CMD_placedice+1+7+2+-1+",
        "CMD_justwatching+7+1", "CMD_justwatching+0+1",
    };
    feed("CMD_nextplayer+1");
    out.sounds.clear();
    out.chat.clear();
    const std::string status = model.status();
    const Die die1 = model.die(1);
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        EXPECT_NO_THROW(feed(line));
    }
    EXPECT_EQ(model.status(), status);
    EXPECT_EQ(model.rounds(), 0);
    EXPECT_EQ(model.turnMarkerSeat(), 1);
    EXPECT_EQ(model.die(1).face, die1.face);
    EXPECT_EQ(model.die(1).top, die1.top);
    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ(model.tile(n).state, 'u');
    EXPECT_TRUE(out.sounds.empty());
    EXPECT_TRUE(out.chat.empty());
    EXPECT_TRUE(tally.games.empty());
    EXPECT_FALSE(model.winnerVisible());
}

TEST_F(TableTest, MalformedNumbersStopTheMessage) {
    // A bad number throws net::ConversionError and the turn seat stays 0.
    EXPECT_THROW(feed("CMD_nextplayer+3+"), net::ConversionError);
    EXPECT_EQ(state.turnseat, 0);
    EXPECT_THROW(feed("CMD_slide+up+x+"), net::ConversionError);
    EXPECT_THROW(feed("CMD_startgame+A+B+5+"), net::ConversionError);
    EXPECT_TRUE(out.chat.empty());
    // Tiles before the bad item stay shut.
    EXPECT_THROW(feed("CMD_closeit+4+z"), net::ConversionError);
    // Items are handled in order, so tile 4 stays shut though the item after it failed.
    EXPECT_EQ(model.tile(4).state, 'o');
    EXPECT_NO_THROW(feed("CMD_slide+sideways+3+"));
    // An unknown slide direction is no error and leaves the tile up.
    EXPECT_EQ(model.tile(3).state, 'u');
    // Only a "+" makes a command word; lower-case words are strangers.
    feed("CMD_clearscores");
    feed("cmd_nextplayer+2");
    EXPECT_EQ(state.turnseat, 0);
}

// ---- board input ----

TEST_F(TableTest, PressesOutsideALiveTurnSendNothing) {
    struct Case {
        const char* what;
        int myseat, turnseat;
        bool dice;
    };
    // Each case fails one condition of a live turn: the turn is the own seat's, dice are placed,
    // and the seat takes part in play.
    const Case cases[] = {
        {"another seat's turn", 1, 2, true},
        {"own turn before the dice", 2, 2, false},
        {"a spectator", 8, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Table t;
        t.state.myseat = c.myseat;
        t.feed("CMD_nextplayer+" + std::to_string(c.turnseat));
        if (c.dice)
            t.feed("CMD_placedice+1+3+2+4+");
        t.out.sent.clear();
        t.model.number_1MouseDown(5);
        t.model.button_rollClick();
        EXPECT_TRUE(t.out.sent.empty());
        EXPECT_EQ(t.model.tile(5).state, 'u');
        EXPECT_FALSE(t.model.rollVisible());
    }
}

TEST_F(TableTest, LoweringTheLastOpenTileClosesAtOnce) {
    myLiveTurn(2);
    feed("CMD_closeit+3+4+5+6+7+8+9");
    out.sent.clear();
    model.number_1MouseDown(1);
    // Messages name the own seat, the direction and the tile.
    EXPECT_EQ(out.sent, std::vector<std::string>{wire("CMD_slide+2+down+1+")});
    EXPECT_TRUE(model.rollVisible());
    model.number_1MouseDown(2);
    // With tiles 3 to 9 shut, lowering 2 leaves none open, so closethem goes out with 1 and 2 at
    // once and the roll button hides.
    EXPECT_EQ(out.sent,
              (std::vector<std::string>{wire("CMD_slide+2+down+1+"), wire("CMD_slide+2+down+2+"),
                                        wire("CMD_closethem+2+1+2")}));
    EXPECT_FALSE(model.rollVisible());
}

TEST_F(TableTest, RollDiceSendsTheLoweredTilesInRisingOrder) {
    myLiveTurn(2);
    model.number_1MouseDown(5);
    model.number_1MouseDown(3);
    model.number_1MouseDown(8);
    model.number_1MouseDown(8); // lifted again, so left out
    out.sent.clear();
    model.button_rollClick();
    // Tile 8 was lifted again, so only 3 and 5 go, in rising order, whatever the press order.
    EXPECT_EQ(out.sent, std::vector<std::string>{wire("CMD_closethem+2+3+5")});
    EXPECT_FALSE(model.rollVisible());
    EXPECT_TRUE(state.myroll);
}

TEST_F(TableTest, RollDiceWithNothingLoweredSendsNothing) {
    myLiveTurn(3);
    feed("CMD_closeit+4");
    // A press on a shut tile sends no slide and leaves it shut; it only shows the roll button.
    model.number_1MouseDown(4); // a shut tile only shows the button
    EXPECT_TRUE(model.rollVisible());
    EXPECT_EQ(model.tile(4).state, 'o');
    EXPECT_TRUE(out.sent.empty());
    model.button_rollClick();
    EXPECT_TRUE(out.sent.empty());
    EXPECT_FALSE(model.rollVisible());
}

TEST_F(TableTest, LowerThenLiftSendsDownThenUp) {
    myLiveTurn(1);
    model.number_1MouseDown(9);
    model.number_1MouseDown(9);
    EXPECT_EQ(out.sent,
              (std::vector<std::string>{wire("CMD_slide+1+down+9+"), wire("CMD_slide+1+up+9+")}));
    EXPECT_EQ(model.tile(9).state, 'u');
    EXPECT_EQ(out.sounds, (std::vector<std::string>{"slide", "slide"}));
}

TEST_F(TableTest, NothingIsSentBeforeLogin) {
    myLiveTurn(1);
    state.loggedin = false;
    model.number_1MouseDown(9);
    // Without login the tile still moves on screen, but no press, roll, watch or start sends, and
    // start returns false.
    EXPECT_EQ(model.tile(9).state, 'd'); // the tile still moves for the player
    model.button_rollClick();
    model.JustWatch1Click();
    EXPECT_FALSE(model.button_startClick());
    EXPECT_TRUE(out.sent.empty());
}

TEST_F(TableTest, JustWatchAsksAndTheCheckFollowsOnlyTheHost) {
    state.myseat = 3;
    model.JustWatch1Click();
    model.JustWatch1Click();
    EXPECT_EQ(out.sent,
              (std::vector<std::string>{wire("CMD_justwatch+3+1"), wire("CMD_justwatch+3+1")}));
    EXPECT_FALSE(model.justWatchChecked());
    feed("CMD_justwatching+3+1");
    out.sent.clear();
    model.JustWatch1Click();
    EXPECT_EQ(out.sent, std::vector<std::string>{wire("CMD_justwatch+3+2")});
    state.myseat = 7;
    out.sent.clear();
    model.JustWatch1Click();
    EXPECT_TRUE(out.sent.empty());
}

TEST_F(TableTest, SeatMenuIsTheHostsAndKnowsItsSeat) {
    state.myseat = 3;
    SeatMenu joined = model.label_playername1ContextPopup(3);
    // For a joined player at seat 3 the menu offers nothing and kicking sends nothing.
    EXPECT_FALSE(joined.removeFromGame || joined.setToJustWatch || joined.unsetJustWatch);
    model.kicking(3);
    EXPECT_TRUE(out.sent.empty());

    // Slot 1 holds the hosting player's commands, also when it joined a window-less host.
    state.myseat = 1;
    SeatMenu waiting = model.label_playername1ContextPopup(5);
    EXPECT_FALSE(waiting.removeFromGame);
    // An empty seat offers the watch entries but not removal; a named seat offers all three.
    EXPECT_TRUE(waiting.setToJustWatch && waiting.unsetJustWatch);
    state.seats[6].name = "Bea";
    SeatMenu taken = model.label_playername1ContextPopup(6);
    EXPECT_TRUE(taken.removeFromGame && taken.setToJustWatch && taken.unsetJustWatch);
    // The seat the menu opened on is kept as the target for its commands.
    EXPECT_EQ(model.seatMenuTarget(), 6);

    model.kicking(model.seatMenuTarget());
    model.SettoJustWatch1Click();
    model.UnsetJustWatch1Click();
    // kickhim carries the host's seat 1 and the target 6; justwatch carries the target and 1 to
    // set or 2 to unset.
    EXPECT_EQ(out.sent,
              (std::vector<std::string>{wire("CMD_kickhim+1+6+"), wire("CMD_justwatch+6+1"),
                                        wire("CMD_justwatch+6+2")}));
}

} // namespace
} // namespace pellamy::client
