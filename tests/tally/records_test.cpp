/*
 * Tests the plain table text exchanged by savegrid and loadgrid, and the tally records kept in
 * such a grid. The text holds the column count, the row count, then every cell on its own line,
 * column by column. loadTallyTable adds the tally limits of 9 columns and 10,000 rows, and like
 * loadgrid it leaves the grid as it was when it refuses. TallyRecords keeps row 0 for the local
 * player's totals and one row per followed name, in listbox_tally order, and addgame, unfollow,
 * reset and loadtally must keep the list and the grid in step.
 */
#include "tally/string_grid.h"
#include "tally/tally_records.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pellamy::tally;
using pellamy::tally::test::tallyTable;

namespace {

// The example tally: one opponent "Vodu", 3 games together (he won 1, we won 2), 12
// games in all, 5 won, all tiles shut twice.
StringGrid voduGrid() {
    // In setCell the column comes first. Row 0 holds games, wins and times all tiles were shut.
    // The opponent row holds games together, his wins, our wins and neither (3 = 1 + 2 + 0).
    // Columns 5 to 8 are the session copies of these counters.
    StringGrid grid(9, 2);
    const char* const rows[2][9] = {{"0", "12", "5", "2", "0", "0", "0", "0", "0"},
                                    {"Vodu", "3", "1", "2", "0", "0", "0", "0", "0"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 9; ++c)
            grid.setCell(c, r, rows[r][c]);
    return grid;
}

// After the counts "9" and "2" come column 0 ("0", "Vodu"), then column 1 ("12", "3"), and so on:
// 2 + 18 = 20 lines, each ending in CR LF.
const char kVoduTable[] =
    "9\r\n2\r\n0\r\nVodu\r\n12\r\n3\r\n5\r\n1\r\n2\r\n2\r\n0\r\n0\r\n0\r\n0\r\n"
    "0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n";

// Collects all 9 cells of grid row r, so that one EXPECT_EQ compares and prints a whole row.
std::vector<std::string> row(const TallyRecords& t, int r) {
    std::vector<std::string> cells;
    for (int c = 0; c < 9; ++c)
        cells.push_back(t.stringgrid_scores().cell(c, r));
    return cells;
}

using Row = std::vector<std::string>;

} // namespace

TEST(GridDump, WritesTheTwentyLineExample) {
    EXPECT_EQ(savegrid(voduGrid()), kVoduTable);
    StringGrid loaded;
    loadgrid(loaded, kVoduTable);
    EXPECT_EQ(savegrid(loaded), kVoduTable);
    EXPECT_EQ(loaded.cell(0, 1), "Vodu");
    EXPECT_EQ(loaded.cell(1, 0), "12");
}

// An empty line and blanks before "2", and the word after it, are accepted. The empty last line
// loads as an empty cell, and inner spaces survive.
TEST(GridDump, ReadsNumbersLikeTheWriterOfOldFilesDid) {
    StringGrid grid;
    loadgrid(grid, "\r\n  2 columns\r\n1\r\nname with  spaces\r\n\r\n");
    EXPECT_EQ(grid.colCount(), 2);
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.cell(0, 0), "name with  spaces");
    EXPECT_EQ(grid.cell(1, 0), "");

    // Bare LF endings are read too, and an unterminated last line still counts as a cell.
    loadgrid(grid, "1\n2\nAnn\nlast line unterminated");
    EXPECT_EQ(grid.cell(0, 0), "Ann");
    EXPECT_EQ(grid.cell(0, 1), "last line unterminated");
}

// Each CR and LF inside a cell is written as a space, so the cell comes back as "Ann  CMD_x" and
// "7" is not pushed down a line.
TEST(GridDump, LineBreaksInsideACellCannotShiftTheTable) {
    StringGrid grid(2, 1);
    grid.setCell(0, 0, "Ann\r\nCMD_x");
    grid.setCell(1, 0, "7");
    StringGrid loaded;
    loadgrid(loaded, savegrid(grid));
    EXPECT_EQ(loaded.cell(0, 0), "Ann  CMD_x");
    EXPECT_EQ(loaded.cell(1, 0), "7");
}

TEST(GridDump, RefusesTextThatIsNoTableAndKeepsTheGrid) {
    const char* const texts[] = {
        "",
        "Vodu\r\n",
        "9\r\n",
        "9\r\nx\r\n",
        "0\r\n1\r\n",
        "9\r\n2\r\n0\r\nVodu\r\n12\r\n",
        "99999\r\n99999\r\n0\r\n",
        "99999999999\r\n1\r\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // Each text starts from a fresh example grid, and after the throw the grid must still
        // write kVoduTable, so a failed load leaves no half-filled grid.
        StringGrid grid = voduGrid();
        EXPECT_THROW(loadgrid(grid, text), GridFormatError);
        EXPECT_EQ(savegrid(grid), kVoduTable);
    }
}

// A tally table is 9 columns wide and at most 10,000 rows long. The counts are judged
// before any cell is made: a short text announcing 300,000 rows costs nothing, and a
// long one is not turned into millions of cells.
TEST(TallyTable, CountsBeyondATallyAreRefusedBeforeAnyCellIsRead) {
    struct Case {
        const char* name;
        std::string text;
        std::string refusal; // empty: loaded
    };
    // The case that announces 300,000 rows but gives two cells fails on its row count, not on
    // ending early: the counts are judged first. Too many columns and too few columns get
    // different messages.
    const Case cases[] = {
        {"the largest tally", tallyTable(10000), ""},
        {"one row more", tallyTable(10001), "it has 10001 rows, more than 10000"},
        {"300,000 rows of empty cells", "9\r\n300000\r\n" + std::string(9 * 300000, '\n'),
         "it has 300000 rows, more than 10000"},
        {"300,000 rows announced, two given", "9\r\n300000\r\n0\r\nVodu\r\n",
         "it has 300000 rows, more than 10000"},
        {"16 million rows of one column", "1\n16000000\n" + std::string(16000000, '\n'),
         "it has 16000000 rows, more than 10000"},
        {"twelve columns", "12\r\n1\r\n" + std::string(12, '\n'), "it has 12 columns, more than 9"},
        {"two columns", "2\r\n1\r\nAnn\r\n4\r\n", "it has 2 columns instead of 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StringGrid grid = voduGrid();
        std::string outcome;
        try {
            loadTallyTable(grid, c.text);
        } catch (const GridFormatError& e) {
            outcome = e.what();
        }
        EXPECT_EQ(outcome, c.refusal);
        if (c.refusal.empty()) {
            EXPECT_EQ(savegrid(grid), c.text);
        } else {
            EXPECT_EQ(savegrid(grid), kVoduTable) << "a refused text leaves the grid as it was";
        }
    }
}

// Ann, Vodu and Cid are list entries 0 to 2 and grid rows 1 to 3, below the own row 0.
class Tally : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"Ann", "Vodu", "Cid"})
            t.follow(name);
    }
    TallyRecords t;
};

// Dan is seated but not followed, and Cid is followed but not seated. Ann and Vodu each get a game
// and a win for us (column 3), in the totals and in the session copies.
TEST_F(Tally, LocalWinAgainstTwoTalliedOpponents) {
    t.addgame(kLocalWinner, {"Ann", "Vodu", "Dan"});
    EXPECT_EQ(row(t, 0), (Row{"0", "1", "1", "0", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(row(t, 1), (Row{"Ann", "1", "0", "1", "0", "1", "0", "1", "0"}));
    EXPECT_EQ(row(t, 2), (Row{"Vodu", "1", "0", "1", "0", "1", "0", "1", "0"}));
    EXPECT_EQ(row(t, 3), (Row{"Cid", "0", "0", "0", "0", "0", "0", "0", "0"}))
        << "an opponent who left before the end is not touched";
    EXPECT_EQ(t.stringgrid_scores().rowCount(), 4) << "a seated player not tallied gets no row";
}

// Ann's row counts his win in column 2, while Vodu's counts a game won by neither in column 4. Row
// 0 gets the game but no win.
TEST_F(Tally, AnOpponentsWin) {
    t.addgame("Ann", {"Ann", "Vodu"});
    EXPECT_EQ(row(t, 0), (Row{"0", "1", "0", "0", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(row(t, 1), (Row{"Ann", "1", "1", "0", "0", "1", "1", "0", "0"}));
    EXPECT_EQ(row(t, 2), (Row{"Vodu", "1", "0", "0", "1", "1", "0", "0", "1"}));
}

// The tally never grows past what its reader takes: with 10,000 rows nobody more is
// followed, until somebody is dropped.
TEST_F(Tally, FollowingStopsAtTheLargestTable) {
    loadTallyTable(t.stringgrid_scores(), tallyTable(kMaxTallyRows));
    t.loadtally();
    EXPECT_FALSE(t.follow("Newcomer"));
    EXPECT_FALSE(t.isTallied("Newcomer"));
    EXPECT_EQ(t.stringgrid_scores().rowCount(), kMaxTallyRows);
    StringGrid again;
    // A tally at its limit, written out, must still pass the same check a file goes through.
    EXPECT_NO_THROW(loadTallyTable(again, savegrid(t.stringgrid_scores())));

    // Dropping entry 0 frees a row, and the new name is appended at the end.
    t.unfollow(0);
    EXPECT_TRUE(t.follow("Newcomer"));
    EXPECT_EQ(t.stringgrid_scores().rowCount(), kMaxTallyRows);
    EXPECT_EQ(t.listbox_tally().back(), "Newcomer");
}

// Uses its own records. "VODU" is a duplicate of "vodu", but the winner "Vodu" is no exact match,
// so the game counts as won by neither and no row is added.
TEST_F(Tally, LookupIgnoresCaseButTheWinnerMustMatchExactly) {
    TallyRecords r;
    r.follow("vodu");
    EXPECT_FALSE(r.follow("VODU")) << "already followed under another case";
    r.addgame("Vodu", {"Vodu"});
    EXPECT_EQ(row(r, 1), (Row{"vodu", "1", "0", "0", "1", "1", "0", "0", "1"}));
    EXPECT_EQ(r.stringgrid_scores().rowCount(), 2);
}

// Winner::opponent counts as his win and Winner::localPlayer as ours, whatever the name: row 0
// goes from 1 game and 0 wins to 2 games and 1 win.
TEST_F(Tally, AnOpponentNamedLikeTheLocalWinnerCannotSwapTheResult) {
    TallyRecords r;
    r.follow("addtomine");
    r.addgame(Winner::opponent("addtomine"), {"addtomine"});
    EXPECT_EQ(row(r, 0), (Row{"0", "1", "0", "0", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(row(r, 1), (Row{"addtomine", "1", "1", "0", "0", "1", "1", "0", "0"}));
    r.addgame(Winner::localPlayer(), {"addtomine"});
    EXPECT_EQ(row(r, 0), (Row{"0", "2", "1", "0", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(row(r, 1), (Row{"addtomine", "2", "1", "1", "0", "2", "1", "1", "0"}));
}

// Empty and non-numeric counters read as 0, so columns 1, 5 and 7 end at "1".
TEST_F(Tally, EmptyOrBrokenCountersCountFromZero) {
    t.stringgrid_scores().setCell(1, 1, "");
    t.stringgrid_scores().setCell(5, 1, "");
    t.stringgrid_scores().setCell(7, 1, "seven");
    t.addgame(kLocalWinner, {"Ann"});
    EXPECT_EQ(row(t, 1), (Row{"Ann", "1", "0", "1", "0", "1", "0", "1", "0"}));
    // Column 3 of row 0 at the int maximum is returned unchanged rather than wrapping.
    t.stringgrid_scores().setCell(3, 0, "2147483647");
    EXPECT_EQ(t.addtomineincrease(3), 2147483647) << "a full counter stays full";
}

// Removing entry 1 (Vodu) also removes grid row 2, so Cid moves up with his counters.
TEST_F(Tally, RemovingAnOpponentKeepsListAndGridInStep) {
    t.addgame("Cid", {"Cid"});
    t.unfollow(1);
    EXPECT_EQ(t.listbox_tally(), (std::vector<std::string>{"Ann", "Cid"}));
    ASSERT_EQ(t.stringgrid_scores().rowCount(), 3);
    EXPECT_EQ(row(t, 1)[0], "Ann");
    EXPECT_EQ(row(t, 2), (Row{"Cid", "1", "1", "0", "0", "1", "1", "0", "0"}));
    // counters(i) holds columns 1 to 8 of grid row i + 1, so index 2 is column 3, our wins.
    t.addgame(kLocalWinner, {"Cid"});
    EXPECT_EQ(t.counters(1)[2], "1") << "Cid's win for us lands in Cid's row";

    t.unfollow(0);
    t.unfollow(0);
    EXPECT_TRUE(t.listbox_tally().empty());
    EXPECT_EQ(t.stringgrid_scores().rowCount(), 1);
    t.moverow(1);
    EXPECT_EQ(t.stringgrid_scores().rowCount(), 1) << "row 0 always stays";
}

TEST_F(Tally, ResetLeavesOneRowOfZeros) {
    t.addgame(kLocalWinner, {"Ann", "Vodu", "Cid"});
    t.addtomineincrease(3);
    t.reset();
    EXPECT_TRUE(t.listbox_tally().empty());
    ASSERT_EQ(t.stringgrid_scores().rowCount(), 1);
    EXPECT_EQ(row(t, 0), Row(9, "0"));
    EXPECT_TRUE(t.follow("Ann")) << "a reset tally follows anyone again";
}

// Totals survive the reload (Vodu: 1 game, 1 his win), but the session columns read "0".
TEST_F(Tally, LoadingStartsANewSessionAndKeepsTotals) {
    t.addgame("Vodu", {"Ann", "Vodu"});
    TallyRecords next;
    loadgrid(next.stringgrid_scores(), savegrid(t.stringgrid_scores()));
    next.loadtally();
    EXPECT_EQ(next.listbox_tally(), t.listbox_tally());
    EXPECT_EQ(row(next, 2), (Row{"Vodu", "1", "1", "0", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(row(next, 0), row(t, 0));
}

TEST_F(Tally, ChecklistSkipsOwnAndEmptySeatsAndTicksTheFollowed) {
    // "Me" and both "<Waiting>" seats are left out. "VODU" is ticked because it matches the
    // followed "Vodu" without regard to case.
    const std::array<std::string, 6> seats = {"Me", "VODU", "<Waiting>", "Eve", "<Waiting>", "Ann"};
    std::vector<CheckItem> items = t.loadchecklist(seats, 1);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].name, "VODU");
    EXPECT_TRUE(items[0].ticked);
    EXPECT_EQ(items[1].name, "Eve");
    EXPECT_FALSE(items[1].ticked);
    EXPECT_EQ(items[2].name, "Ann");
    EXPECT_TRUE(items[2].ticked);
}
