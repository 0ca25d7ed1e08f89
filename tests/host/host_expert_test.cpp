// The expert at the table: the strength the host plays with, the aim it takes from the
// scores of the round, and the paced path its moves take.

#include "host_table.h"
#include "open_tiles.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace pellamy::host::test {
namespace {

// With tiles 1, 3, 6 and 8 open and a 9 to play, the table player covers 1+8, and so
// does the expert when it needs a shut box; for the fewest points it covers 3+6.
void setUpNine(HostEngine& engine) {
    engine.tiles() = withOpen({1, 3, 6, 8});
    engine.setDice(4, 5);
}

TEST_F(HostTable, TheTablePlayerStaysTheDefault) {
    EXPECT_FALSE(engine.expert());
    seatPlayers({"Ann"});
    startGame(5, 1); // seat 2 first
    setUpNine(engine);
    clear();
    ticks(2);
    EXPECT_EQ(seen(1, "CMD_closeit"), Messages{"CMD_closeit+1+8"});
}

TEST_F(HostTable, TheExpertMovesOnThePauseTimerLikeTheTablePlayer) {
    engine.setExpert(true);
    seatPlayers({"Ann"});
    startGame(5, 1); // seat 2 first: no score stands yet, so it plays for points
    setUpNine(engine);
    clear();
    engine.timerpauseTimer();
    EXPECT_EQ(seen(1, "CMD_closeit"), Messages{}) << "the first move waits two ticks";
    rolls({1, 1});
    engine.timerpauseTimer();
    EXPECT_EQ(seen(1, "CMD_closeit"), Messages{"CMD_closeit+3+6"});
    // Nothing covers a 2 on {1,8}: the turn ends exactly as a human's would.
    EXPECT_EQ(seen(1, "CMD_scores"), Messages{"CMD_scores+2+9+9+"});
    EXPECT_EQ(engine.pauseTag(), PauseTag::NextPlayer);
}

TEST_F(HostTable, AfterALowScoreTheExpertPlaysForTheChanceOfMatchingIt) {
    engine.setExpert(true);
    seatPlayers({"Ann"});
    startGame(5, 0); // seat 1 first
    finishTurn(1, 0);
    ticks(3);
    ASSERT_EQ(engine.currentplayer(), 2);
    EXPECT_EQ(engine.lowestSoFar(2), std::optional<int>(0));
    setUpNine(engine);
    clear();
    ticks(2);
    EXPECT_EQ(seen(1, "CMD_closeit"), Messages{"CMD_closeit+1+8"});
}

TEST_F(HostTable, OnlyScoresThatStandAtTheRoundsEndSetTheExpertsAim) {
    seatPlayers({"Ann", "Bob", "Cyd", "Dee"});
    startGame(5, 2); // the first round runs 3, 4, 1, 2
    EXPECT_EQ(engine.lowestSoFar(3), std::nullopt);
    finishTurn(3, 8);
    ticks(3);
    EXPECT_EQ(engine.lowestSoFar(4), std::optional<int>(8));
    finishTurn(4, 7);
    ticks(3);
    EXPECT_EQ(engine.lowestSoFar(1), std::optional<int>(7));
    finishTurn(1, 9);
    ticks(3);
    // A seat's own score is not one to beat.
    EXPECT_EQ(engine.lowestSoFar(4), std::optional<int>(8));
    finishTurn(2, 6);
    ticks(3); // the round ends
    ticks(5);
    // A new round: the zeros of the reset are not scores anyone played.
    ASSERT_EQ(engine.currentplayer(), 1);
    EXPECT_EQ(engine.lowestSoFar(1), std::nullopt);
    finishTurn(1, 10);
    ticks(3);
    EXPECT_EQ(engine.lowestSoFar(2), std::optional<int>(10));
    // A seat that left no longer counts.
    engine.connectionClosed(1);
    EXPECT_EQ(engine.lowestSoFar(2), std::nullopt);
}

TEST_F(HostTable, AWatchingSeatIsPlayedByTheExpertToo) {
    engine.setExpert(true);
    seatPlayers({"Ann", "Bob", "Cyd"});
    startGame(5, 2); // seat 3 first, nobody has a standing score
    ASSERT_EQ(engine.currentplayer(), 3);
    setUpNine(engine);
    clear();
    request(3, "CMD_justwatch+3+1");
    EXPECT_EQ(seen(1, "CMD_closeit"), Messages{"CMD_closeit+3+6"});
}

TEST_F(HostTable, TheStrengthCanChangeBetweenMoves) {
    seatPlayers({"Ann"});
    startGame(5, 1);
    engine.setExpert(true);
    engine.setExpert(false);
    setUpNine(engine);
    clear();
    engine.cplay();
    EXPECT_EQ(seen(1, "CMD_closeit"), Messages{"CMD_closeit+1+8"});
    engine.setExpert(true);
    setUpNine(engine);
    clear();
    engine.cplay();
    EXPECT_EQ(seen(1, "CMD_closeit"), Messages{"CMD_closeit+3+6"});
}

} // namespace
} // namespace pellamy::host::test
