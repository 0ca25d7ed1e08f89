// Game flow, rules and the computer player, with scripted dice and direct ticks.

#include "host_table.h"
#include "open_tiles.h"

#include <algorithm>
#include <set>

namespace pellamy::host::test {
namespace {

// Ann at seat 1 is the hosting player and names herself in the start message; 5 is the marks to
// win (compare markstowin after startGame(3, 1) below). The random point 2 makes seat 3 open the
// game, and the scripted 3 and 4 become its first dice.
TEST_F(HostTable, AGameStartsWithTheNextSeatAfterTheRandomPoint) {
    seatPlayers({"Ann", "Bob", "Cyd"});
    rolls({3, 4});
    startGame(5, 2);
    EXPECT_EQ(seen(2),
              (Messages{"CMD_startgame+Ann+5+", "CMD_nextplayer+3", "CMD_placedice+1+3+2+4+"}));
    EXPECT_TRUE(engine.gameon());
    EXPECT_EQ(engine.currentplayer(), 3);
    EXPECT_EQ(engine.player(3).turns, 1);
    EXPECT_EQ(engine.player(4).score, kNotScored);
    EXPECT_FALSE(out.pauseOn); // a human's roll waits for the human
}

// The scripted dice are used in order: 3 and 4 for the opening roll, then 5 and 6 for the roll
// that follows the accepted cover.
TEST_F(HostTable, CoveringTilesThatMatchTheDiceRollsAgainForTheSameSeat) {
    seatPlayers({"Ann", "Bob", "Cyd"});
    rolls({3, 4, 5, 6});
    startGame(5, 2);
    clear();
    // Shutting 3 and 4 against a roll of 3 and 4 totals 7, so the cover is accepted and seat 3
    // rolls again rather than losing the turn.
    request(3, "CMD_closethem+3+3+4");
    EXPECT_EQ(seen(1), (Messages{"CMD_closeit+3+4", "CMD_placedice+1+5+2+6+"}));
    EXPECT_EQ(engine.tiles(), withOpen({1, 2, 5, 6, 7, 8, 9}));
    EXPECT_EQ(engine.currentplayer(), 3);
}

// One malformed or illegal cover request, with the reply the host must send to it.
struct Cover {
    std::string tiles;
    std::string answer; // empty: ignored without a word
};

// Lets gtest name each parameter by its tile list in failure output instead of dumping raw bytes.
void PrintTo(const Cover& c, std::ostream* os) {
    *os << c.tiles;
}

class Covering : public HostTable, public ::testing::WithParamInterface<Cover> {};

// Seat 1 to play 6 and 6 with tile 5 already shut.
TEST_P(Covering, OnlyDistinctOpenTilesThatAddUpToTheDiceAreShut) {
    seatPlayers({"Ann", "Bob"});
    startGame(5, 0);
    // With 5 shut, the total of 12 can still be made, so any rejection below comes from the
    // request itself and not from a blocked board.
    engine.tiles() = withOpen({1, 2, 3, 4, 6, 7, 8, 9});
    engine.setDice(6, 6);
    // A snapshot of the board, so the final check proves that no tile was shut by any bad request.
    const Tiles before = engine.tiles();
    clear();
    request(1, "CMD_closethem+1+" + GetParam().tiles);
    // Requests naming a tile outside 1 to 9 get no reply at all, while well-formed but illegal
    // covers get a notvalid message addressed to seat 1.
    if (GetParam().answer.empty())
        EXPECT_EQ(seen(1), Messages{});
    else
        EXPECT_EQ(seen(1), Messages{GetParam().answer});
    EXPECT_EQ(engine.tiles(), before);
}

// Each list is joined to "CMD_closethem+1+"; the last case pairs the largest 32-bit int with 1,
// and it too is answered with silence.
INSTANTIATE_TEST_SUITE_P(HostTable, Covering,
                         ::testing::Values(Cover{"3+8", "CMD_notvalid+1+1+"},   // 11
                                           Cover{"6+6", "CMD_notvalid+1+1+"},   // twice
                                           Cover{"5+7", "CMD_notvalid+1+1+"},   // 5 is shut
                                           Cover{"4+4+4", "CMD_notvalid+1+1+"}, // thrice
                                           Cover{"0+3+9", ""}, Cover{"12", ""}, // no such tile
                                           Cover{"-1+4+9", ""}, Cover{"10+2", ""},
                                           Cover{"2147483647+1", ""}));

// The rejected 6+6 does not use up the roll: 3+9 is still accepted against the same double six.
TEST_F(HostTable, AWrongSumMayBeCorrectedForTheSameRoll) {
    seatPlayers({"Ann", "Bob"});
    rolls({6, 6});
    startGame(5, 0);
    clear();
    request(1, "CMD_closethem+1+6+6");
    request(1, "CMD_closethem+1+3+9");
    EXPECT_EQ(seen(2, "CMD_notvalid"), Messages{"CMD_notvalid+1+1+"});
    EXPECT_EQ(seen(2, "CMD_closeit"), Messages{"CMD_closeit+3+9"});
}

// The board has 1, 2 and 3 open and the dice total 3. Shutting 3 leaves 1 and 2 open, and the next
// roll of 2 and 2 totals 4, which no subset of {1, 2} can make. The turn therefore ends with the
// open sum 1 + 2 = 3 as the score, and the end-of-turn pause is set.
TEST_F(HostTable, ARollThatCannotBePlayedEndsTheTurnWithTheOpenSum) {
    seatPlayers({"Ann", "Bob"});
    startGame(5, 0);
    engine.tiles() = withOpen({1, 2, 3});
    engine.setDice(1, 2);
    rolls({2, 2});
    clear();
    request(1, "CMD_closethem+1+3");
    EXPECT_EQ(seen(2), (Messages{"CMD_closeit+3", "CMD_placedice+1+2+2+2+", "CMD_notvalid+1+2+",
                                 "CMD_scores+1+3+3+"}));
    EXPECT_EQ(engine.player(1).score, 3);
    EXPECT_EQ(engine.pauseTag(), PauseTag::NextPlayer);
}

// Once the last two tiles are shut the score is 0 at once, but the turn still waits for the full
// three-tick pause before passing.
TEST_F(HostTable, ShuttingEveryTileScoresZeroAndThreeTicksLaterTheTurnPasses) {
    seatPlayers({"Ann", "Bob"});
    rolls({1, 1});
    startGame(5, 0);
    engine.tiles() = withOpen({4, 5});
    engine.setDice(4, 5);
    clear();
    request(1, "CMD_closethem+1+4+5");
    EXPECT_EQ(seen(2), (Messages{"CMD_closeit+4+5", "CMD_scores+1+0+0+"}));
    clear();
    ticks(2);
    EXPECT_EQ(seen(2), Messages{});
    ticks(1);
    EXPECT_EQ(seen(2), (Messages{"CMD_nextplayer+2", "CMD_placedice+1+1+2+1+"}));
}

// Only seat 1 holds a connection: the computer plays seat 2, and the countdowns of 3
// (end of turn), 2 (first computer move), 1 (further computer moves) and 5 (next round)
// ticks each act on their last tick.
TEST_F(HostTable, TheCountdownsActOnTheirLastTick) {
    // finishTurn(1, 7) ends seat 1's turn with a score of 7 and starts the end-of-turn countdown.
    seatPlayers({"Ann"});
    startGame(5, 0);
    finishTurn(1, 7);
    clear();
    rolls({3, 4});
    ticks(2);
    EXPECT_EQ(seen(1), Messages{});
    // After three ticks the computer's seat 2 gets the dice, and its countdown for the first move
    // is set to 2.
    ticks(1);
    EXPECT_EQ(seen(1), (Messages{"CMD_nextplayer+2", "CMD_placedice+1+3+2+4+"}));
    EXPECT_EQ(engine.pausecount(), 2);
    clear();
    rolls({1, 2});
    ticks(1);
    EXPECT_EQ(seen(1), Messages{});
    ticks(1);
    // The computer shuts 7 for its roll of 3 and 4, rolls 1 and 2, and then uses the shorter
    // countdown of 1 for its next move.
    EXPECT_EQ(seen(1), (Messages{"CMD_closeit+7", "CMD_placedice+1+1+2+2+"}));
    EXPECT_EQ(engine.pausecount(), 1);
    clear();
    rolls({6, 6});
    ticks(1);
    // For 1 and 2 it shuts tile 3 and rolls a double six.
    EXPECT_EQ(seen(1), (Messages{"CMD_closeit+3", "CMD_placedice+1+6+2+6+"}));
    clear();
    finishTurn(2, 9);
    ticks(3);
    // Seat 1's 7 is lower than seat 2's 9, so seat 1 takes the round.
    EXPECT_EQ(seen(1, "CMD_roundwinner"), Messages{"CMD_roundwinner+1"});
    clear();
    ticks(4);
    EXPECT_EQ(seen(1), Messages{});
    ticks(1);
    // The scores are cleared and the new round begins again at seat 1, which now holds one mark.
    EXPECT_EQ(seen(1),
              (Messages{"CMD_clearscores+", "CMD_nextplayer+1", "CMD_placedice+1+1+2+1+"}));
    EXPECT_EQ(engine.player(1).marks, 1);
}

// One round's scores per seat, the winning seats as they appear in the message joined by "+", and
// the marks each seat should hold afterwards.
struct Round {
    std::vector<int> scores; // seats 1 to 3
    std::string winners;
    std::vector<int> marks;
};

void PrintTo(const Round& r, std::ostream* os) {
    *os << r.scores[0] << "," << r.scores[1] << "," << r.scores[2];
}

class Rounds : public HostTable, public ::testing::WithParamInterface<Round> {};

// The three ticks after seat 3's turn bring the turn back to seat 1, which closes the round. After
// that every score is reset to 0 and the between-rounds pause is set.
TEST_P(Rounds, TheLowestScoreAndEveryTieWithItGainAMark) {
    seatPlayers({"Ann", "Bob", "Cyd"});
    startGame(5, 0);
    for (int seat = 1; seat <= 3; ++seat) {
        finishTurn(seat, GetParam().scores[static_cast<std::size_t>(seat - 1)]);
        ticks(3);
    }
    EXPECT_EQ(seen(1, "CMD_roundwinner"), Messages{"CMD_roundwinner+" + GetParam().winners});
    for (int seat = 1; seat <= 3; ++seat) {
        EXPECT_EQ(engine.player(seat).marks, GetParam().marks[static_cast<std::size_t>(seat - 1)]);
        EXPECT_EQ(engine.player(seat).score, 0);
    }
    EXPECT_EQ(engine.pauseTag(), PauseTag::NextRound);
}

// For example, {9, 4, 3} gives seat 3 alone the mark, while {0, 0, 0} gives all three seats a
// mark.
INSTANTIATE_TEST_SUITE_P(HostTable, Rounds,
                         ::testing::Values(Round{{7, 7, 10}, "1+2", {1, 1, 0}},
                                           Round{{9, 4, 4}, "2+3", {0, 1, 1}},
                                           Round{{4, 9, 4}, "1+3", {1, 0, 1}},
                                           Round{{9, 4, 3}, "3", {0, 0, 1}},
                                           Round{{0, 0, 0}, "1+2+3", {1, 1, 1}}));

// Seat 2's human leaves before the start, so the computer plays seat 2 and its score counts like
// anyone's.
TEST_F(HostTable, ADepartedSeatGainsNothingAndTheComputersSeatTwoCounts) {
    seatPlayers({"Ann", "Bob", "Cyd"});
    engine.connectionClosed(2); // the computer takes seat 2
    startGame(5, 0);
    finishTurn(1, 5);
    ticks(3);
    finishTurn(2, 5);
    ticks(3);
    finishTurn(3, 0);
    clear();
    // Seat 3 leaves during its own end-of-turn pause, after scoring 0. The score board lists six
    // seats as seat, score and marks, with seat 3 now at 0 and 0. The round still ends, and seats
    // 1 and 2 share it at 5.
    engine.connectionClosed(3);
    // Seat 3's 0 leaves the boards with its player.
    EXPECT_EQ(seen(1), (Messages{"CMD_playerdisconnected+3+Cyd",
                                 "CMD_updatescores+1+5+0+2+5+0+3+0+0+4+0+0+5+0+0+6+0+0",
                                 "CMD_roundwinner+1+2"}));
    EXPECT_EQ(engine.player(3).marks, 0);
}

TEST_F(HostTable, ATieAtTheTopPlaysAnotherRoundAndALeadWins) {
    seatPlayers({"Ann", "Bob", "Cyd"});
    // Only two marks are needed, and seats 1 and 3 each already hold one.
    startGame(2, 0);
    engine.player(1).marks = 1;
    engine.player(3).marks = 1;
    finishTurn(1, 4);
    ticks(3);
    finishTurn(2, 9);
    ticks(3);
    finishTurn(3, 4);
    ticks(3);
    // The tie at 4 gives both seats their second mark. With two seats level at the target there is
    // no winner yet, and the game goes on.
    EXPECT_EQ(seen(1, "CMD_roundwinner"), Messages{"CMD_roundwinner+1+3"});
    EXPECT_EQ(seen(1, "CMD_winner"), Messages{});
    EXPECT_TRUE(engine.gameon());
    // The five-tick between-rounds pause runs out, and seat 1 starts the next round.
    ticks(5);
    finishTurn(1, 3);
    ticks(3);
    finishTurn(2, 9);
    ticks(3);
    finishTurn(3, 5);
    clear();
    ticks(3);
    // Seat 1's 3 is the only lowest score, which brings it to three marks and ends the game. The
    // countdown is switched off.
    EXPECT_EQ(seen(2), (Messages{"CMD_roundwinner+1", "CMD_winner+1+"}));
    EXPECT_FALSE(engine.gameon());
    EXPECT_FALSE(out.pauseOn);
    EXPECT_EQ(engine.player(1).marks, 3);
}

TEST_F(HostTable, SeatTwoIsAlwaysPlayedAndEmptySeatsAreSkipped) {
    seatPlayers({"Ann", "Bob", "Cyd", "Dee", "Eve", "Fay", "Gil"});
    for (int slot = 2; slot <= 6; ++slot)
        engine.connectionClosed(slot); // Gil stays, watching from slot 7
    // Random point 1 makes seat 2 open the game, and the computer plays it.
    startGame(5, 1);
    finishTurn(2, 8);
    ticks(3);
    finishTurn(1, 6);
    ticks(3);
    // Only the turn and round messages are kept, to check the order of play: seat 2, then seat 1,
    // with slots 3 to 6 skipped and slot 7 never taking a turn.
    Messages order;
    for (const std::string& m : seen(1))
        if (m.rfind("CMD_nextplayer+", 0) == 0 || m.rfind("CMD_roundwinner+", 0) == 0)
            order.push_back(m);
    EXPECT_EQ(order, (Messages{"CMD_nextplayer+2", "CMD_nextplayer+1", "CMD_roundwinner+1"}));
}

// Two dice, the tiles left open, and the cover the computer is expected to send.
struct Choice {
    int die1, die2;
    std::vector<int> open;
    std::string covered;
};

void PrintTo(const Choice& c, std::ostream* os) {
    *os << c.die1 << "+" << c.die2 << " covers " << c.covered;
}

class ComputerChoices : public HostTable, public ::testing::WithParamInterface<Choice> {};

// startGame(5, 1) makes seat 2 the current seat. Every tile missing from the open list is then
// marked 'o' (shut), and a single cplay() call makes one move.
TEST_P(ComputerChoices, TheFirstFittingCombinationOfThePreferenceListIsPlayed) {
    seatPlayers({"Ann"});
    startGame(5, 1); // seat 2, the computer's
    Tiles tiles = openTiles();
    for (int tile = 1; tile <= kTileCount; ++tile)
        if (std::count(GetParam().open.begin(), GetParam().open.end(), tile) == 0)
            tiles[static_cast<std::size_t>(tile)] = 'o';
    engine.tiles() = tiles;
    engine.setDice(GetParam().die1, GetParam().die2);
    clear();
    engine.cplay();
    EXPECT_EQ(seen(1, "CMD_closeit"), Messages{"CMD_closeit+" + GetParam().covered});
}

// Each case traces the first combination that fits. For a total of 6 with {2, 4, 6} open, 2+4 is
// chosen; if 4 is shut, 6 is chosen instead. For 12, 3+9 comes before 4+8, and when neither pair
// is open it falls through to 1+2+3+6. For 10 with only 1 to 5 open, 1+4+5 is chosen over 2+3+5
// and 1+2+3+4.
INSTANTIATE_TEST_SUITE_P(
    HostTable, ComputerChoices,
    ::testing::Values(Choice{2, 4, {2, 4, 6}, "2+4"}, Choice{2, 4, {1, 2, 3, 5, 6}, "6"},
                      Choice{6, 6, {3, 9, 4, 8}, "3+9"}, Choice{6, 6, {1, 2, 3, 6, 8}, "1+2+3+6"},
                      Choice{5, 5, {1, 2, 3, 4, 5}, "1+4+5"}, Choice{1, 1, {1, 2, 3}, "2"},
                      Choice{3, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9}, "7"},
                      Choice{4, 6, {1, 2, 3, 4, 5, 6, 7, 8, 9}, "1+9"},
                      Choice{5, 6, {1, 2, 3, 5}, "1+2+3+5"}, Choice{4, 5, {2, 3, 4, 7}, "2+7"}));

TEST_F(HostTable, TheComputerPlaysNothingWhenNoCombinationFits) {
    seatPlayers({"Ann"});
    startGame(5, 1);
    // A total of 4 can't be made from {1, 9}, so cplay sends nothing, not even a notvalid message.
    engine.tiles() = withOpen({1, 9});
    engine.setDice(2, 2);
    clear();
    engine.cplay();
    EXPECT_EQ(seen(1), Messages{});
}

TEST_F(HostTable, JustWatchingDuringOnesOwnTurnHandsItToTheComputerAtOnce) {
    seatPlayers({"Ann", "Bob", "Cyd"});
    rolls({3, 4, 1, 2});
    startGame(5, 2);
    clear();
    // Seat 3 sets itself watching in the middle of its own turn. The computer shuts 7 at once,
    // rolls 1 and 2, and waits one tick before its next move.
    request(3, "CMD_justwatch+3+1");
    EXPECT_EQ(seen(1),
              (Messages{"CMD_justwatching+3+1", "CMD_closeit+7", "CMD_placedice+1+1+2+2+"}));
    EXPECT_EQ(engine.pauseTag(), PauseTag::ComputerMove);
    EXPECT_EQ(engine.pausecount(), 1);
    clear();
    rolls({5, 5});
    ticks(1);
    EXPECT_EQ(seen(1), (Messages{"CMD_closeit+3", "CMD_placedice+1+5+2+5+"}));
    clear();
    // The flag value 2 hands the seat back to its human, which the justwatching echo reports.
    request(3, "CMD_justwatch+3+2");
    EXPECT_EQ(seen(1), Messages{"CMD_justwatching+3+2"});
    ticks(1); // the countdown already running finds a human in charge again
    EXPECT_EQ(seen(1, "CMD_closeit"), Messages{});
    EXPECT_EQ(engine.currentplayer(), 3);
}

TEST_F(HostTable, AWatchingSeatIsPlayedOnEachOfItsTurnsUntilANewGame) {
    seatPlayers({"Ann", "Bob", "Cyd"});
    startGame(5, 0);
    // Seat 1 is the hosting player, so it may set seat 3 watching even though that seat has a
    // human.
    request(1, "CMD_justwatch+3+1"); // the hosting player may set any seat
    EXPECT_TRUE(engine.player(3).watching);
    finishTurn(1, 5);
    ticks(3);
    finishTurn(2, 5);
    ticks(3);
    ASSERT_EQ(engine.currentplayer(), 3);
    // Seat 3 is played like the computer's seat: the first move waits two ticks.
    EXPECT_EQ(engine.pauseTag(), PauseTag::ComputerMove);
    EXPECT_EQ(engine.pausecount(), 2);
    clear();
    ticks(2);
    EXPECT_EQ(seen(1, "CMD_closeit"), Messages{"CMD_closeit+2"});
    // Bob at seat 2 is neither seat 3 nor the host, so the flag stays set.
    request(2, "CMD_justwatch+3+2"); // not Bob's to decide
    EXPECT_TRUE(engine.player(3).watching);
    // Starting a new game clears the watching flag.
    startGame(5, 0);
    EXPECT_FALSE(engine.player(3).watching);
}

TEST_F(HostTable, AHumanWhoTakesSeatTwoKeepsTheTurnFromTheComputer) {
    seatPlayers({"Ann"});
    rolls({3, 4});
    startGame(5, 1);
    // The free slot handed to the new connection is 2, and login seats Bob there while the
    // computer's first-move countdown is already running.
    ASSERT_EQ(connect(), 2);
    login(2, "Bob");
    clear();
    // When the countdown runs out, seat 2 now has a human, so the computer makes no move and the
    // dice of 3 and 4 are left for Bob.
    ticks(2);
    EXPECT_EQ(seen(1), Messages{});
    request(2, "CMD_closethem+2+3+4");
    EXPECT_EQ(seen(1, "CMD_closeit"), Messages{"CMD_closeit+3+4"});
    EXPECT_FALSE(out.pauseOn);
}

TEST_F(HostTable, WhenSeatTwoLeavesDuringItsTurnTheComputerPlaysItsDiceAndTheTurnPasses) {
    seatPlayers({"Ann", "Bob", "Cyd"});
    rolls({3, 4, 5, 6, 2, 3});
    startGame(5, 1);
    clear();
    // Bob leaves in the middle of his turn. In the same call the computer shuts 7 and rolls 5 and
    // 6, and the turn then passes to seat 3 with 2 and 3. Nothing is left waiting on a tick.
    engine.connectionClosed(2);
    EXPECT_EQ(seen(1),
              (Messages{"CMD_playerdisconnected+2+Bob", "CMD_closeit+7", "CMD_placedice+1+5+2+6+",
                        "CMD_nextplayer+3", "CMD_placedice+1+2+2+3+"}));
    EXPECT_EQ(engine.currentplayer(), 3);
    EXPECT_FALSE(out.pauseOn); // no countdown of seat 2 is left to cut seat 3's turn short
}

TEST_F(HostTable, ASeatLeavingDuringTheEndOfItsTurnPassesTheTurnOnlyOnce) {
    seatPlayers({"Ann", "Bob", "Cyd", "Dee"});
    startGame(5, 2);
    // Seat 3's end-of-turn countdown is running when it leaves.
    finishTurn(3, 5);
    clear();
    engine.connectionClosed(3);
    // The departure passes the turn to seat 4, and the countdown is dropped so that it can't pass
    // the turn a second time.
    EXPECT_EQ(seen(1, "CMD_nextplayer"), Messages{"CMD_nextplayer+4"});
    EXPECT_FALSE(out.pauseOn);
    EXPECT_EQ(engine.currentplayer(), 4);
}

TEST_F(HostTable, WithoutSeatOneTheTurnPassesOnAndRoundsRunFromSeatTwo) {
    seatPlayers({"Ann", "Bob", "Cyd"});
    startGame(5, 0);
    clear();
    // Seat 1 leaves in the middle of its own turn, and the turn moves straight to seat 2.
    engine.connectionClosed(1); // during seat 1's turn
    EXPECT_EQ(seen(2, "CMD_nextplayer"), Messages{"CMD_nextplayer+2"});
    finishTurn(2, 8);
    ticks(3);
    finishTurn(3, 6);
    clear();
    ticks(3);
    // The round ends when the turn comes back to seat 2; the empty seat 1 gains nothing.
    EXPECT_EQ(seen(2), Messages{"CMD_roundwinner+3"});
    ticks(5);
    EXPECT_EQ(engine.currentplayer(), 2);
    // In the next round seat 1's reset score of 0 does not count either.
    finishTurn(2, 4);
    ticks(3);
    finishTurn(3, 5);
    clear();
    ticks(3);
    // Seat 2's 4 beats seat 3's 5, and seat 1's reset 0 wins nothing.
    EXPECT_EQ(seen(2), Messages{"CMD_roundwinner+2"});
    EXPECT_EQ(engine.player(1).marks, 0);
}

// When seat 1 leaves: in its own turn, during its end-of-turn pause, or during the pause between
// rounds.
enum class Moment { OwnTurn, EndOfTurn, BetweenRounds };

struct Departure {
    int round;
    Moment moment;
};

// The names are indexed by the Moment values, so this array has to follow the order of the enum.
void PrintTo(const Departure& d, std::ostream* os) {
    static const char* names[] = {"own turn", "end of turn", "between rounds"};
    *os << "round " << d.round << ", " << names[static_cast<int>(d.moment)];
}

// Runs one full round for the seat-1 departure cases.
class SeatOneLeaves : public HostTable, public ::testing::WithParamInterface<Departure> {
protected:
    // Seats 1, 2 and 3 each play a turn; the round ends when the turn is back at seat 1.
    void playRound() {
        // Each turn is followed by the three-tick end-of-turn pause. After seat 3, the turn comes
        // back to seat 1 and the round ends.
        finishTurn(1, 5);
        ticks(3);
        finishTurn(2, 6);
        ticks(3);
        finishTurn(3, 7);
        ticks(3);
    }
};

// At a window-less host the first player can leave at any moment. Once, that ended the
// round at once with every score 0: every seat gained a mark without a turn played.
TEST_P(SeatOneLeaves, TheRoundStillWaitsForEveryRemainingSeatsTurn) {
    // In round 2 a whole round is played first, along with its five-tick pause, so the departure
    // hits the second round's turn of seat 1.
    const auto [round, moment] = GetParam();
    seatPlayers({"Ann", "Bob", "Cyd"});
    startGame(10, 0); // seat 1 begins
    if (round == 2) {
        playRound();
        ticks(5);
    }
    ASSERT_EQ(engine.currentplayer(), 1);
    if (moment != Moment::OwnTurn)
        finishTurn(1, 4);
    if (moment == Moment::BetweenRounds) {
        ticks(3);
        finishTurn(2, 6);
        ticks(3);
        finishTurn(3, 7);
        ticks(3);
        // Messages are not cleared before this point, so one roundwinner message per round played
        // is expected.
        ASSERT_EQ(seen(2, "CMD_roundwinner").size(), static_cast<std::size_t>(round));
    }
    // The marks are taken before the departure, so the check at the end counts only the round
    // played after it.
    const int marks2 = engine.player(2).marks, marks3 = engine.player(3).marks;
    clear();
    engine.connectionClosed(1);
    // Leaving must not close the round on the spot, whatever the moment.
    EXPECT_EQ(seen(2, "CMD_roundwinner"), Messages{});
    if (moment == Moment::BetweenRounds) {
        // The pause between rounds runs out as before and the next round starts at seat 2.
        ticks(5);
        EXPECT_EQ(seen(2, "CMD_clearscores"), Messages{"CMD_clearscores+"});
    }
    EXPECT_EQ(seen(2, "CMD_nextplayer"), Messages{"CMD_nextplayer+2"});
    finishTurn(2, 9);
    ticks(3);
    finishTurn(3, 3);
    clear();
    ticks(3);
    // In the round after the departure, 9 against 3 gives seat 3 the only new mark, and seat 2
    // gains nothing.
    EXPECT_EQ(seen(2, "CMD_roundwinner"), Messages{"CMD_roundwinner+3"});
    EXPECT_EQ(engine.player(2).marks, marks2);
    EXPECT_EQ(engine.player(3).marks, marks3 + 1);
}

INSTANTIATE_TEST_SUITE_P(
    HostTable, SeatOneLeaves,
    ::testing::Values(Departure{1, Moment::OwnTurn}, Departure{1, Moment::EndOfTurn},
                      Departure{1, Moment::BetweenRounds}, Departure{2, Moment::OwnTurn},
                      Departure{2, Moment::EndOfTurn}, Departure{2, Moment::BetweenRounds}));

TEST_F(HostTable, OnlyTheHostingPlayerStartsAGameAndABadStartChangesNothing) {
    seatPlayers({"Ann", "Bob"});
    // The start from seat 2 is ignored, and so is the host's own start with a non-numeric mark
    // count.
    request(2, "CMD_startgame+Bob+5+");
    EXPECT_FALSE(engine.gameon());
    request(1, "CMD_startgame+Ann+five+");
    EXPECT_FALSE(engine.gameon());
    startGame(3, 1); // seat 2's turn: the computer's countdown runs
    ASSERT_TRUE(out.pauseOn);
    // Seat 2 sets itself watching. This is used below to show that the rejected start does not
    // reset the flag.
    request(2, "CMD_justwatch+2+1");
    clear();
    // A start request with an extra field is refused in full: nothing is sent and the marks, the
    // game, the countdown and the flag stay as they were.
    request(1, "CMD_startgame+A+B+7+");
    EXPECT_EQ(out.sent.size(), 0u);
    EXPECT_EQ(engine.markstowin(), 3);
    EXPECT_TRUE(engine.gameon());
    EXPECT_TRUE(out.pauseOn);
    EXPECT_TRUE(engine.player(2).watching);
}

TEST_F(HostTable, AFinishedGameTakesNoMoreMoves) {
    seatPlayers({"Ann"});
    // With one mark to win, the first round ends the game: Ann's 3 against the computer's 9.
    startGame(1, 0);
    finishTurn(1, 3);
    ticks(3);
    finishTurn(2, 9);
    ticks(3);
    ASSERT_FALSE(engine.gameon());
    engine.tiles() = withOpen({1, 2, 3, 4, 5, 6, 7, 8, 9});
    engine.setDice(3, 4);
    clear();
    // The cover is ignored once the game is over, while the justwatch request is still answered.
    request(1, "CMD_closethem+1+7");
    request(1, "CMD_justwatch+1+1");
    EXPECT_EQ(seen(1), Messages{"CMD_justwatching+1+1"});
    EXPECT_FALSE(out.pauseOn);
}

// --- Legal moves ----------------------------------------------------------------------

bool someSubsetMakes(const Tiles& tiles, int total) {
    // Brute force over the 511 non-empty subsets of tiles 1 to 9, with bit tile-1 standing for
    // each tile. For example, subset 5 has bits 0 and 2 set, giving tiles 1 and 3 with a sum of 4.
    for (int subset = 1; subset < 512; ++subset) {
        int sum = 0;
        bool open = true;
        for (int tile = 1; tile <= 9; ++tile) {
            if (subset & (1 << (tile - 1))) {
                sum += tile;
                // A subset counts only if every one of its tiles is still 'u' (open).
                open = open && tiles[static_cast<std::size_t>(tile)] == 'u';
            }
        }
        if (open && sum == total)
            return true;
    }
    return false;
}

TEST(Canmove, AgreesWithASubsetSumOverEveryTileStateAndTotal) {
    // Each of the 512 shut masks is checked against every total from -2 to 50, which takes in
    // totals that two dice can't throw.
    for (int shut = 0; shut < 512; ++shut) {
        Tiles tiles = openTiles();
        for (int tile = 1; tile <= 9; ++tile)
            if (shut & (1 << (tile - 1)))
                tiles[static_cast<std::size_t>(tile)] = 'o';
        for (int total = -2; total <= 50; ++total) {
            // Two dice never show less than 2 or more than 12.
            const bool expected = total >= 2 && total <= 12 && someSubsetMakes(tiles, total);
            ASSERT_EQ(canmove(tiles, total), expected) << "shut " << shut << " total " << total;
        }
    }
}

TEST(Preferences, EachTotalListsEveryCombinationOfDistinctTilesOnce) {
    for (int total = 2; total <= 12; ++total) {
        // The reference set is built from every subset whose tiles add up to the total. Tiles are
        // pushed in ascending order, so each combination is sorted.
        std::set<Combination> expected;
        for (int subset = 1; subset < 512; ++subset) {
            Combination c;
            int sum = 0;
            for (int tile = 1; tile <= 9; ++tile)
                if (subset & (1 << (tile - 1))) {
                    c.push_back(tile);
                    sum += tile;
                }
            if (sum == total)
                expected.insert(c);
        }
        auto list = preferences(total);
        std::set<Combination> listed(list.begin(), list.end());
        EXPECT_EQ(listed, expected) << total;
        // Comparing sets alone would hide duplicates, so the list size must also equal the number
        // of distinct combinations.
        EXPECT_EQ(list.size(), listed.size()) << total;
        for (const Combination& c : list)
            EXPECT_TRUE(std::is_sorted(c.begin(), c.end()));
    }
    // Totals outside the dice range of 2 to 12 have no combinations at all.
    EXPECT_TRUE(preferences(1).empty());
    EXPECT_TRUE(preferences(13).empty());
}

} // namespace
} // namespace pellamy::host::test
