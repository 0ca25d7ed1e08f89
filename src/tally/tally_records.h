#pragma once
// The tally: the local player's own totals and his record against each opponent he
// follows, kept in the grid `stringgrid_scores` (9 columns, decimal text) beside the list
// `listbox_tally` of followed names. The opponent at list index i owns grid row i + 1;
// every operation keeps the two in step.
//
// Row 0: column 1 games finished while seated, 2 of those won, 3 times all tiles were
// shut, 4 a spare counter; the rest "0".
// Opponent rows: column 0 the name as it stood in the seat label; columns 1..4 in total
// and 5..8 this session: games together, his wins, the local player's wins, a third
// player's wins.
//
// The window shows these cells; it calls the operations below from its handlers and
// redraws from the model afterwards.

#include "tally/string_grid.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pellamy::tally {

inline constexpr int kTallyColumns = 9;
// A tally is a few kilobytes. A tally file that unpacks to more than this, or a table of
// more rows, is damaged (or made to do harm) and is refused; the tally never grows past
// either, so nothing it writes is refused when read back.
inline constexpr std::uint64_t kMaxTallyBytes = std::uint64_t{16} << 20;
inline constexpr int kMaxTallyRows = 10000;

// Throws GridFormatError ("it has N columns instead of 9") unless grid is as wide as a
// tally table.
void requireTallyWidth(const StringGrid& grid);
// A tally table from its plain dump: kTallyColumns wide and at most kMaxTallyRows rows,
// both judged before a cell is read. Throws GridFormatError, leaving grid as it was.
void loadTallyTable(StringGrid& grid, std::string_view text);
// The winner as addgame receives it when the local player won.
inline constexpr char kLocalWinner[] = "addtomine";
// The caption of an empty seat, never an opponent.
inline constexpr char kEmptySeat[] = "<Waiting>";

namespace column {
inline constexpr int kName = 0;
inline constexpr int kGames = 1;
inline constexpr int kHisWins = 2; // row 0: the local player's wins
inline constexpr int kMyWins = 3;  // row 0: times all tiles were shut
inline constexpr int kNeither = 4; // row 0: the spare counter
inline constexpr int kSession = 4; // add to a total column for its session column
} // namespace column

// Who won a game: the local player, or an opponent by his seat caption.
struct Winner {
    bool local = false;
    std::string name;

    static Winner localPlayer() { return {true, {}}; }
    static Winner opponent(std::string caption) { return {false, std::move(caption)}; }
};

// One item of "Players In Current Game".
struct CheckItem {
    std::string name;
    bool ticked = false;
};

class TallyRecords {
public:
    // A fresh tally: row 0 all "0", nobody followed.
    TallyRecords();

    StringGrid& stringgrid_scores() { return grid_; }
    const StringGrid& stringgrid_scores() const { return grid_; }
    const std::vector<std::string>& listbox_tally() const { return list_; }

    // The first followed opponent whose name matches, ignoring letter case.
    std::optional<int> indexOf(const std::string& name) const;
    bool isTallied(const std::string& name) const { return indexOf(name).has_value(); }

    // Adds one to cell (column, row) and returns the new value. A cell that holds no
    // number counts as 0.
    int addit(int column, int row);
    // addit on row 0.
    int addtomineincrease(int column);

    // "Players In Current Game" from the six seat captions: every seat but the local
    // player's (1..6) and the empty ones, ticked when followed.
    std::vector<CheckItem> loadchecklist(const std::array<std::string, 6>& seatCaptions,
                                         int myseat) const;

    // Records a finished game. seated holds the opponents seated at the end
    // (loadchecklist's names). Followed opponents are found ignoring case; the winner's
    // name is compared with their stored name exactly.
    void addgame(const Winner& winner, const std::vector<std::string>& seated);
    // The same with the winner as the client names it: a seat caption, or kLocalWinner
    // for the local player. Prefer the form above: an opponent may call himself
    // "addtomine".
    void addgame(const std::string& winner, const std::vector<std::string>& seated);

    // Starts following name unless already followed or the table already has
    // kMaxTallyRows rows; returns whether a row was added.
    bool follow(const std::string& name);

    // Removes grid row r (1..n), moving the rows below it up. The row count never drops
    // below 1.
    void moverow(int row);
    // Stops following the opponent at list index i: his row goes, the rows below move up.
    void unfollow(int index);

    // Every counter back to "0", nobody followed, only row 0 left.
    void reset();

    // After a grid was loaded: follow every name in rows 1..n and zero their session
    // columns, since a session starts with every program start.
    void loadtally();

    // Columns 1..8 of the opponent at list index i, for the opponent panel.
    std::array<std::string, 8> counters(int index) const;

private:
    StringGrid grid_;
    std::vector<std::string> list_;
};

} // namespace pellamy::tally
