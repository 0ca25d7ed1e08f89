// Rounds: one turn for each seat in play, marks only for turns played, and a game that
// ends without a winner when fewer than two seats are left in play.

#include "host_table.h"
#include "open_tiles.h"

#include <ostream>
#include <string>
#include <vector>

namespace pellamy::host::test {
namespace {

const std::vector<std::string> kNames{"Ann", "Bob", "Cyd", "Dee", "Eve", "Fay", "Gil"};
const std::string kNoWinner = "CMD_action+The game is over without a winner: fewer than two "
                              "players are left at the table.|clBlue";
const std::string kNoMark =
    "CMD_action+No mark this round: nobody at the table finished a turn in it.|clBlue";

class Rounds : public HostTable {
protected:
    void seatNames(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            login(connect(), kNames[i]);
        clear();
        out.logs.clear();
    }
    // The turns and round ends one slot was shown, in order.
    Messages flow(int slot) const {
        Messages shown;
        for (const std::string& m : seen(slot))
            if (m.rfind("CMD_nextplayer+", 0) == 0 || m.rfind("CMD_roundwinner+", 0) == 0 ||
                m == kNoMark)
                shown.push_back(m);
        return shown;
    }
    static std::string turn(int seat) { return "CMD_nextplayer+" + std::to_string(seat); }
    // Starts a game whose first round begins at `first` (the next seat in play after the
    // random point `first` - 1).
    void startAt(int first) {
        int seated = 0;
        for (int seat = 1; seat <= kSeatCount; ++seat)
            seated += engine.player(seat).connected ? 1 : 0;
        // The table's random source takes a draw of 0 to 5 for a die.
        if (seated + 1 == 6)
            dice.push_front(first);
        else
            draws.push_back(first - 1);
        request(1, "CMD_startgame+Ann+5+");
    }
    bool roundOver() const { return out.pauseOn && engine.pauseTag() == PauseTag::NextRound; }
    // Plays whichever seat has the turn, with its score from `score`, until the round ends
    // (at most 12 turns).
    template <class Score> void playRound(Score score) {
        for (int n = 0; n < 12 && !roundOver(); ++n) {
            const int seat = engine.currentplayer();
            finishTurn(seat, score(seat));
            ticks(3);
        }
    }
};

// --- One turn each ----------------------------------------------------------------------

struct Order {
    int seats;     // players in slots 1 to `seats`
    int first;     // the seat the first round starts with
    bool computer; // seat 2 left to the computer, and the last seat watching
};

void PrintTo(const Order& o, std::ostream* os) {
    *os << o.seats << " seats, seat " << o.first << " first"
        << (o.computer ? ", seat 2 and a watching seat played by the computer" : "");
}

std::vector<Order> orders() {
    std::vector<Order> all;
    for (int seats = 2; seats <= kSeatCount; ++seats)
        for (int first = 2; first <= seats; ++first)
            for (bool computer : {false, true})
                all.push_back({seats, first, computer});
    return all;
}

class RoundOrder : public Rounds, public ::testing::WithParamInterface<Order> {};

// The first round once ran from its random first seat until seat 1 came round a second
// time: the seats after the first played twice, the second time knowing every score.
TEST_P(RoundOrder, EverySeatPlaysOnceInEveryRoundTheFirstIncluded) {
    const auto [seats, first, computer] = GetParam();
    seatNames(static_cast<std::size_t>(seats));
    if (computer)
        engine.connectionClosed(2);
    const int watcher = computer && seats >= 3 && seats != first ? seats : 0;
    startAt(first);
    if (watcher != 0)
        request(watcher, "CMD_justwatch+" + std::to_string(watcher) + "+1");
    // The first seat plays lowest; everyone else scores more, by seat.
    auto score = [first](int seat) { return seat == first ? 3 : 4 + seat; };

    playRound(score);
    Messages expected;
    for (int i = 0; i < seats; ++i)
        expected.push_back(turn((first - 1 + i) % seats + 1));
    expected.push_back("CMD_roundwinner+" + std::to_string(first));
    EXPECT_EQ(flow(1), expected);
    for (int seat = 1; seat <= seats; ++seat)
        EXPECT_EQ(engine.player(seat).turns, 1) << "seat " << seat;

    // Later rounds start at seat 1.
    clear();
    ticks(5);
    playRound(score);
    expected.clear();
    for (int seat = 1; seat <= seats; ++seat)
        expected.push_back(turn(seat));
    expected.push_back("CMD_roundwinner+" + std::to_string(first));
    EXPECT_EQ(flow(1), expected);
}

INSTANTIATE_TEST_SUITE_P(HostTable, RoundOrder, ::testing::ValuesIn(orders()));

// Seats taken and left during the first round, which starts at seat 4: a seat plays in
// the round if it is held when its place in the order comes, and the round ends when the
// turn comes back to seat 4's place, whoever holds it by then.
struct MidRound {
    const char* what;
    int emptyAtStart; // 0: none
    int leaves;       // 0: nobody
    int leavesDuring; // the seat whose turn it is when `leaves` leaves
    int joinsDuring;  // the seat whose turn it is when a newcomer takes the free seat
    std::vector<int> order;
    std::string winners;
};

void PrintTo(const MidRound& m, std::ostream* os) {
    *os << m.what;
}

class MidRoundSeats : public Rounds, public ::testing::WithParamInterface<MidRound> {};

TEST_P(MidRoundSeats, ASeatPlaysIfItIsHeldWhenItsPlaceComes) {
    const MidRound& m = GetParam();
    seatNames(6);
    if (m.emptyAtStart != 0)
        engine.connectionClosed(m.emptyAtStart);
    startAt(4); // the order is 4, 5, 6, 1, 2, 3
    // Seat 5 plays lowest, then seat 6.
    const std::vector<int> points{0, 9, 8, 7, 6, 3, 5};
    bool joined = false;
    for (int n = 0; n < 12 && !roundOver(); ++n) {
        const int seat = engine.currentplayer();
        if (seat == m.leavesDuring && m.leaves != 0 && engine.player(m.leaves).connected)
            engine.connectionClosed(m.leaves);
        if (seat == m.joinsDuring && !joined) {
            const int slot = connect();
            login(slot, "Hal");
            joined = true;
        }
        finishTurn(seat, points[static_cast<std::size_t>(seat)]);
        ticks(3);
    }
    Messages expected;
    for (int seat : m.order)
        expected.push_back(turn(seat));
    expected.push_back("CMD_roundwinner+" + m.winners);
    EXPECT_EQ(flow(1), expected);
}

INSTANTIATE_TEST_SUITE_P(
    HostTable, MidRoundSeats,
    ::testing::Values(
        MidRound{"seat 6 taken before its place", 6, 0, 0, 5, {4, 5, 6, 1, 2, 3}, "5"},
        MidRound{"seat 6 taken after its place", 6, 0, 0, 1, {4, 5, 1, 2, 3}, "5"},
        MidRound{"seat 3 taken before its place", 3, 0, 0, 2, {4, 5, 6, 1, 2, 3}, "5"},
        MidRound{"seat 5 left and taken before its place", 0, 5, 4, 4, {4, 5, 6, 1, 2, 3}, "5"},
        // Seat 5's turn went with its player: the mark goes to the lowest turn still held.
        MidRound{"seat 5 left and taken after its place", 0, 5, 6, 6, {4, 5, 6, 1, 2, 3}, "6"},
        MidRound{"the first seat left and taken", 0, 4, 6, 1, {4, 5, 6, 1, 2, 3}, "5"}));

// --- No mark without a turn -------------------------------------------------------------

struct Step {
    enum Kind {
        Play, // the seat finishes its turn with `value` points
        Quit, // the seat's player leaves during its own turn, before it ends
        Leave,
        Join, // a newcomer takes the seat
    } kind;
    int seat;
    int value = 0;
};

struct Unearned {
    const char* what;
    bool computer; // seat 2 is the computer's
    std::vector<Step> steps;
    std::string winners;     // empty: nobody gains a mark
    std::string scoresShown; // the scores and marks sent to every board, if any
};

void PrintTo(const Unearned& u, std::ostream* os) {
    *os << u.what;
}

class NoMarkWithoutATurn : public Rounds, public ::testing::WithParamInterface<Unearned> {};

// The second round of a game of seats 1 to 4, each of which gained a mark in the first;
// Gil watches from slot 7. Before, a seat gained a mark for a score it never played: the
// 0 left from the reset of the scores, or the turn of the seat's previous occupant.
TEST_P(NoMarkWithoutATurn, ASeatGainsAMarkOnlyForATurnItsPlayerFinishedInTheRound) {
    const Unearned& u = GetParam();
    const int observer = 7;
    seatNames(7);
    engine.connectionClosed(5);
    engine.connectionClosed(6);
    if (u.computer)
        engine.connectionClosed(2);
    startGame(5, 0);
    playRound([](int) { return 9; });
    ASSERT_EQ(seen(observer, "CMD_roundwinner"), Messages{"CMD_roundwinner+1+2+3+4"});
    ticks(5);
    std::vector<int> marks(kSeatCount + 1);
    for (int seat = 1; seat <= kSeatCount; ++seat)
        marks[static_cast<std::size_t>(seat)] = engine.player(seat).marks;
    clear();
    for (const Step& step : u.steps) {
        switch (step.kind) {
        case Step::Play:
            finishTurn(step.seat, step.value);
            ticks(3);
            break;
        case Step::Quit:
            ASSERT_EQ(engine.currentplayer(), step.seat);
            // Seat 2's computer plays the 7 and finds the next roll, 3, playable too.
            engine.tiles() = openTiles();
            engine.setDice(3, 4);
            rolls({1, 2});
            engine.connectionClosed(step.seat);
            ASSERT_NE(engine.currentplayer(), step.seat);
            break;
        case Step::Leave:
            engine.connectionClosed(step.seat);
            break;
        case Step::Join:
            ASSERT_EQ(connect(), step.seat);
            login(step.seat, "Hal");
            break;
        }
    }
    ASSERT_TRUE(engine.gameon());
    if (u.winners.empty()) {
        EXPECT_EQ(seen(observer, "CMD_roundwinner"), Messages{});
        EXPECT_EQ(flow(observer).back(), kNoMark);
    } else {
        EXPECT_EQ(seen(observer, "CMD_roundwinner"), Messages{"CMD_roundwinner+" + u.winners});
    }
    for (int seat = 1; seat <= kSeatCount; ++seat) {
        const bool gained =
            ("+" + u.winners + "+").find("+" + std::to_string(seat) + "+") != std::string::npos;
        EXPECT_EQ(engine.player(seat).marks, marks[static_cast<std::size_t>(seat)] + gained)
            << "seat " << seat;
    }
    EXPECT_EQ(seen(observer, "CMD_updatescores"),
              u.scoresShown.empty() ? Messages{} : Messages{"CMD_updatescores" + u.scoresShown});
    // The next round starts as usual, with seat 1 or the next seat in play.
    clear();
    ticks(5);
    EXPECT_EQ(seen(observer, "CMD_clearscores"), Messages{"CMD_clearscores+"});
    EXPECT_EQ(engine.currentplayer(), engine.player(1).connected ? 1 : 2);
}

using S = Step;

INSTANTIATE_TEST_SUITE_P(
    HostTable, NoMarkWithoutATurn,
    ::testing::Values(
        Unearned{"a newcomer to a seat whose place has passed",
                 false,
                 {{S::Leave, 3}, {S::Play, 1, 7}, {S::Play, 2, 8}, {S::Join, 3}, {S::Play, 4, 9}},
                 "1",
                 ""},
        Unearned{"seat 2's player leaving during the turn",
                 false,
                 {{S::Play, 1, 7}, {S::Quit, 2}, {S::Play, 3, 8}, {S::Play, 4, 9}},
                 "1",
                 ""},
        Unearned{
            "seat 2's player leaving after the turn",
            false,
            {{S::Play, 1, 7}, {S::Play, 2, 4}, {S::Leave, 2}, {S::Play, 3, 8}, {S::Play, 4, 9}},
            "1",
            "+1+7+1+2+0+1+3+0+1+4+0+1+5+0+0+6+0+0"},
        Unearned{"a player taking seat 2 after the computer's turn",
                 true,
                 {{S::Play, 1, 7}, {S::Play, 2, 4}, {S::Join, 2}, {S::Play, 3, 8}, {S::Play, 4, 9}},
                 "1",
                 "+1+7+1+2+0+1+3+0+1+4+0+1+5+0+0+6+0+0"},
        Unearned{"a newcomer to a seat its predecessor played",
                 false,
                 {{S::Play, 1, 7},
                  {S::Play, 2, 8},
                  {S::Play, 3, 4},
                  {S::Leave, 3},
                  {S::Join, 3},
                  {S::Play, 4, 9}},
                 "1",
                 "+1+7+1+2+8+1+3+0+1+4+0+1+5+0+0+6+0+0"},
        Unearned{"a newcomer to a seat left during its turn",
                 false,
                 {{S::Play, 1, 7}, {S::Play, 2, 8}, {S::Quit, 3}, {S::Join, 3}, {S::Play, 4, 9}},
                 "1",
                 ""},
        // Every turn of the round went with its player: no mark, and no empty winner list.
        Unearned{"nobody finishing a turn",
                 false,
                 {{S::Quit, 1}, {S::Join, 1}, {S::Quit, 2}, {S::Quit, 3}, {S::Quit, 4}},
                 "",
                 ""}));

// A newcomer is shown the scores that count: 0 for a seat whose turn went with its player.
TEST_F(Rounds, ANewcomerSeesNoScoreForATurnThatNoLongerCounts) {
    seatNames(4);
    startGame(5, 0);
    finishTurn(1, 7);
    ticks(3);
    finishTurn(2, 4);
    engine.connectionClosed(2); // during the end of the turn
    ASSERT_EQ(connect(), 2);
    login(2, "Hal");
    EXPECT_EQ(seen(2, "CMD_updatescores"),
              Messages{"CMD_updatescores+1+7+0+2+0+0+3+0+0+4+0+0+5+0+0+6+0+0"});
    EXPECT_EQ(engine.currentplayer(), 3);
}

// --- A game needs two -------------------------------------------------------------------

enum class When { OwnTurn, EndOfTurn, OtherTurn, BetweenRounds };

struct LastLeaver {
    When when;
    bool computer; // seat 2 is the computer's; else Bob holds it
};

void PrintTo(const LastLeaver& l, std::ostream* os) {
    static const char* names[] = {"during its turn", "at the end of its turn",
                                  "during seat 2's turn", "between rounds"};
    *os << "the last other seat leaves " << names[static_cast<int>(l.when)]
        << (l.computer ? ", the computer in seat 2" : ", a person in seat 2");
}

class GameNeedsTwo : public Rounds, public ::testing::WithParamInterface<LastLeaver> {};

// At a window-less host everybody but seat 2 may leave. Before, the game went on with
// seat 2 alone, gaining a mark each round until it won a game against nobody, which the
// tallies then counted.
TEST_P(GameNeedsTwo, WithOneSeatLeftInPlayTheGameEndsWithoutAWinner) {
    const auto [when, computer] = GetParam();
    seatNames(7); // Gil watches from slot 7
    for (int slot = 4; slot <= 6; ++slot)
        engine.connectionClosed(slot);
    if (computer)
        engine.connectionClosed(2);
    startGame(3, 0);
    engine.connectionClosed(1); // the first player leaves during the first turn
    ASSERT_TRUE(engine.gameon()) << "seats 2 and 3 play on";
    ASSERT_EQ(engine.currentplayer(), 2);
    if (when != When::OtherTurn) {
        finishTurn(2, 9);
        ticks(3);
        ASSERT_EQ(engine.currentplayer(), 3);
    }
    if (when == When::EndOfTurn || when == When::BetweenRounds)
        finishTurn(3, 6);
    if (when == When::BetweenRounds) {
        ticks(3);
        ASSERT_EQ(seen(7, "CMD_roundwinner"), Messages{"CMD_roundwinner+3"});
        ASSERT_EQ(engine.pauseTag(), PauseTag::NextRound);
    }
    clear();
    engine.connectionClosed(3);

    Messages expected{"CMD_playerdisconnected+3+Cyd"};
    if (when == When::EndOfTurn) // Cyd's 6 no longer counts and leaves the boards
        expected.push_back("CMD_updatescores+1+0+0+2+9+0+3+0+0+4+0+0+5+0+0+6+0+0");
    expected.push_back(kNoWinner);
    EXPECT_EQ(seen(7), expected);
    EXPECT_FALSE(engine.gameon());
    EXPECT_FALSE(out.pauseOn);
    if (!computer) {
        // Bob, alone, has no turn left to play.
        request(2, "CMD_slide+2+down+7+");
        request(2, "CMD_closethem+2+3+4");
        EXPECT_EQ(seen(7), expected);
    }

    // Nobody's tally counts the game, and whoever takes seat 1 may start the next one.
    clear();
    ASSERT_EQ(connect(), 1);
    login(1, "Dan");
    EXPECT_EQ(seen(1, "CMD_gamestats"), Messages{}) << "no game is running";
    startGame(3, 0);
    EXPECT_EQ(seen(7, "CMD_startgame"), Messages{"CMD_startgame+Ann+3+"});
    EXPECT_EQ(seen(7, "CMD_nextplayer"), Messages{"CMD_nextplayer+1"});
    EXPECT_TRUE(engine.gameon());
    for (const auto& [slot, message] : out.sent)
        EXPECT_NE(message.rfind("CMD_winner+", 0), 0u) << message;
}

INSTANTIATE_TEST_SUITE_P(
    HostTable, GameNeedsTwo,
    ::testing::Values(LastLeaver{When::OwnTurn, false}, LastLeaver{When::OwnTurn, true},
                      LastLeaver{When::EndOfTurn, false}, LastLeaver{When::EndOfTurn, true},
                      LastLeaver{When::OtherTurn, false}, LastLeaver{When::OtherTurn, true},
                      LastLeaver{When::BetweenRounds, false},
                      LastLeaver{When::BetweenRounds, true}));

// Seat 2 is always in play: a player left alone with the computer still has a game.
TEST_F(Rounds, APlayerAndTheComputerAreAGameOfTwo) {
    seatNames(3);
    engine.connectionClosed(2);
    startGame(3, 0);
    engine.connectionClosed(3);
    EXPECT_TRUE(engine.gameon());
    EXPECT_EQ(seen(1, "CMD_action"), Messages{});
    engine.connectionClosed(1);
    EXPECT_FALSE(engine.gameon());
}

} // namespace
} // namespace pellamy::host::test
