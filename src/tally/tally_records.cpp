/*
 * Keeps the tally grid and the followed-name list in step: list index i owns grid row i + 1.
 * Counters are decimal text: counterValue parses a cell and addit writes it back one higher.
 * addgame updates row 0 and, for each seated followed opponent, a total column and its session
 * column four further right. loadTallyTable checks a dump before the grid is replaced, and
 * loadtally then rebuilds the list from the names in column 0.
 */
#include "tally/tally_records.h"

#include <algorithm>
#include <charconv>
#include <climits>

namespace pellamy::tally {

namespace {

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    // Only ASCII A–Z are folded; any other byte must match exactly.
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return lower(static_cast<unsigned char>(x)) == lower(static_cast<unsigned char>(y));
           });
}

// Leading spaces are skipped, and an empty or all-space cell is 0. from_chars stops at the first
// non-digit, so "12abc" gives 12. A cell that starts with no number gives 0. One too large for int
// gives INT_MAX - 1, so addit raises it to INT_MAX.
int counterValue(const std::string& text) {
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos)
        return 0;
    int value = 0;
    auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range)
        return INT_MAX - 1;
    return error == std::errc() ? value : 0;
}

} // namespace

void requireTallyWidth(const StringGrid& grid) {
    if (grid.colCount() != kTallyColumns)
        throw GridFormatError("it has " + std::to_string(grid.colCount()) + " columns instead of " +
                              std::to_string(kTallyColumns));
}

void loadTallyTable(StringGrid& grid, std::string_view text) {
    StringGrid loaded;
    // The bounds let loadgrid refuse more than 9 columns or too many rows before any cell is made;
    // requireTallyWidth then refuses fewer than 9.
    loadgrid(loaded, text, {kTallyColumns, kMaxTallyRows});
    requireTallyWidth(loaded);
    grid = std::move(loaded);
}

TallyRecords::TallyRecords() : grid_(kTallyColumns, 1) {
    for (int c = 0; c < kTallyColumns; ++c)
        grid_.setCell(c, 0, "0");
}

std::optional<int> TallyRecords::indexOf(const std::string& name) const {
    // Linear search; with names that differ only in case, the first one found wins.
    for (std::size_t i = 0; i < list_.size(); ++i)
        if (sameIgnoringCase(list_[i], name))
            return static_cast<int>(i);
    return std::nullopt;
}

// Example: "41" becomes 42, "" or "x" becomes 1, and INT_MAX stays INT_MAX.
int TallyRecords::addit(int column, int row) {
    int value = counterValue(grid_.cell(column, row));
    // A counter pinned at its limit stays there rather than wrapping to a negative count.
    if (value < INT_MAX)
        ++value;
    grid_.setCell(column, row, std::to_string(value));
    return value;
}

int TallyRecords::addtomineincrease(int column) {
    return addit(column, 0);
}

std::vector<CheckItem> TallyRecords::loadchecklist(const std::array<std::string, 6>& seatCaptions,
                                                   int myseat) const {
    std::vector<CheckItem> items;
    for (int seat = 1; seat <= 6; ++seat) {
        // Seats run 1..6 while the array index runs 0..5; myseat is compared with the seat number.
        const std::string& caption = seatCaptions[static_cast<std::size_t>(seat - 1)];
        if (seat == myseat || caption == kEmptySeat)
            continue;
        items.push_back({caption, isTallied(caption)});
    }
    return items;
}

void TallyRecords::addgame(const std::string& winner, const std::vector<std::string>& seated) {
    addgame(winner == kLocalWinner ? Winner::localPlayer() : Winner::opponent(winner), seated);
}

void TallyRecords::addgame(const Winner& winner, const std::vector<std::string>& seated) {
    // Row 0 counts every game, and column kHisWins there holds the local player's wins.
    addtomineincrease(column::kGames);
    if (winner.local)
        addtomineincrease(column::kHisWins);
    for (const std::string& name : seated) {
        std::optional<int> index = indexOf(name);
        if (!index)
            continue;
        int r = *index + 1;
        // Blank counters in the opponent's row become "0" so the panel shows numbers; addit would
        // count them as 0 anyway.
        for (int c = 1; c < kTallyColumns; ++c)
            if (grid_.cell(c, r).empty())
                grid_.setCell(c, r, "0");
        // An opponent who won is recognised only by an exact match with his stored name. Any other
        // winner counts for column kNeither.
        int outcome = column::kNeither;
        if (winner.local)
            outcome = column::kMyWins;
        else if (grid_.cell(column::kName, r) == winner.name)
            outcome = column::kHisWins;
        // Example, local win: columns 1 and 5 (games) and 3 and 7 (local player's wins) each get
        // one more.
        for (int c : {column::kGames, outcome}) {
            addit(c, r);
            addit(c + column::kSession, r);
        }
    }
}

bool TallyRecords::follow(const std::string& name) {
    // Both refusals happen before the list or the grid changes, so the two stay in step.
    if (grid_.rowCount() >= kMaxTallyRows || isTallied(name))
        return false;
    list_.push_back(name);
    int r = grid_.rowCount();
    grid_.setRowCount(r + 1);
    grid_.setCell(column::kName, r, name);
    for (int c = 1; c < kTallyColumns; ++c)
        grid_.setCell(c, r, "0");
    return true;
}

void TallyRecords::moverow(int row) {
    // Row 0 is never removed. row < rowCount and row >= 1 mean there are at least two rows, so one
    // remains afterward.
    if (row < 1 || row >= grid_.rowCount())
        return;
    for (int r = row; r + 1 < grid_.rowCount(); ++r)
        for (int c = 0; c < grid_.colCount(); ++c)
            grid_.setCell(c, r, grid_.cell(c, r + 1));
    grid_.setRowCount(grid_.rowCount() - 1);
}

void TallyRecords::unfollow(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list_.size())
        return;
    // The grid row is removed before the list entry, both through the same index + 1 mapping.
    moverow(index + 1);
    list_.erase(list_.begin() + index);
}

void TallyRecords::reset() {
    list_.clear();
    // Shrinking keeps row 0, whose cells are then overwritten. Column 0 of row 0 becomes "0" as
    // well.
    grid_.setRowCount(1);
    for (int c = 0; c < grid_.colCount(); ++c)
        grid_.setCell(c, 0, "0");
}

void TallyRecords::loadtally() {
    // A loaded grid of another width is cut or padded to 9 columns, with new cells empty.
    if (grid_.colCount() != kTallyColumns)
        grid_.setColCount(kTallyColumns);
    list_.clear();
    for (int r = 1; r < grid_.rowCount(); ++r) {
        list_.push_back(grid_.cell(column::kName, r));
        // Columns 5..8, the session columns, are zeroed; totals and the name stay.
        for (int c = column::kGames + column::kSession; c < kTallyColumns; ++c)
            grid_.setCell(c, r, "0");
    }
}

std::array<std::string, 8> TallyRecords::counters(int index) const {
    std::array<std::string, 8> values;
    // An index outside the list reaches a missing row, and cell() throws std::out_of_range.
    for (int c = 1; c < kTallyColumns; ++c)
        values[static_cast<std::size_t>(c - 1)] = grid_.cell(c, index + 1);
    return values;
}

} // namespace pellamy::tally
