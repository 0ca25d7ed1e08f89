// The client's game ends reach the tally records with the opponents seated at the end.

#include "client/table_model.h"
#include "client/tally_link.h"
#include "net/dispatch.h"
#include "tally/tally_records.h"

#include <gtest/gtest.h>

using namespace pellamy;
using namespace pellamy::client;

namespace {

// Discards every send, chat line and sound, so the model's handlers run with no window or socket
// behind them.
struct Quiet : ClientOutput {
    void send(const std::string&) override {}
    void addlinetochat(const std::string&, Colour) override {}
    void playsound(GameSound) override {}
};

// Gathers the nine cells of row r in column order, so a whole row is compared in one expectation.
std::vector<std::string> row(const tally::TallyRecords& t, int r) {
    std::vector<std::string> cells;
    for (int c = 0; c < 9; ++c)
        cells.push_back(t.stringgrid_scores().cell(c, r));
    return cells;
}

// The model reports game ends to the link, which writes them into the records; seat 1 is the local
// player's, seats 2 and 3 hold opponents.
struct Game : ::testing::Test {
    ClientState state;
    Quiet out;
    tally::TallyRecords records;
    TallyLink link{state, records};
    TableModel model{state, out, [](int) { return 0; }};
    net::Dispatcher dispatcher;

    void SetUp() override {
        model.registerHandlers(dispatcher);
        model.setTally(&link);
        state.myseat = 1;
        state.seats[1].name = "Ann";
        state.seats[2].name = "Vodu";
        state.seats[3].name = "addtomine";
        // Followed in lower case while the seat says "Vodu"; the first test expects this row to be
        // found ignoring case.
        records.follow("vodu");
        records.follow("addtomine");
        // Followed but seated nowhere, so its row must stay all zeros.
        records.follow("Cid");
    }
};

} // namespace

TEST_F(Game, AWinAndAPerfectTurnAreCountedAgainstTheSeatedOpponents) {
    // The scores arrive before the winner, so both are part of the same game end.
    dispatcher.dispatch("CMD_scores+1+0+0+");
    dispatcher.dispatch("CMD_winner+1+");
    EXPECT_EQ(row(records, 0),
              (std::vector<std::string>{"0", "1", "1", "1", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(row(records, 1),
              (std::vector<std::string>{"vodu", "1", "0", "1", "0", "1", "0", "1", "0"}))
        << "found ignoring case";
    EXPECT_EQ(row(records, 3),
              (std::vector<std::string>{"Cid", "0", "0", "0", "0", "0", "0", "0", "0"}))
        << "not at the table";
}

TEST_F(Game, AnOpponentNamedAddtomineWinsAsAnOpponent) {
    dispatcher.dispatch("CMD_winner+3+");
    EXPECT_EQ(row(records, 0)[2], "0") << "the local player did not win";
    EXPECT_EQ(row(records, 2),
              (std::vector<std::string>{"addtomine", "1", "1", "0", "0", "1", "1", "0", "0"}));
}

TEST_F(Game, SpectatorsTallyNothing) {
    // A seat past the players' seats makes the local player a spectator.
    state.myseat = 8;
    dispatcher.dispatch("CMD_winner+2+");
    EXPECT_EQ(row(records, 0)[1], "0");
}
