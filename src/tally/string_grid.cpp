/*
 * Holds a text grid as a row-major vector with bounds-checked access, and turns it into a
 * plain-text dump and back. savegrid writes the two counts, then every cell column by column with
 * CR LF. loadgrid reads through a LineReader over the text. It checks the counts against the
 * bounds and against the lines that remain, fills a separate grid, and moves that grid into the
 * target only at the end, so any throw leaves the target as it was.
 */
#include "tally/string_grid.h"

#include <algorithm>
#include <cstdint>

namespace pellamy::tally {

// Counts below 1 are raised to 1, so every grid has at least one cell and index() never works on
// an empty vector.
StringGrid::StringGrid(int colCount, int rowCount)
    : cols_(std::max(colCount, 1)), rows_(std::max(rowCount, 1)),
      cells_(static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_)) {}

void StringGrid::setColCount(int count) {
    count = std::max(count, 1);
    // Changing the column count changes the offset of every row in a row-major vector, so a new
    // vector is built. Only min(cols_, count) columns are copied; dropped columns are lost and new
    // ones stay empty. Example: going from 3x2 to 2 columns moves cell (1,1) from index 4 to index
    // 3.
    std::vector<std::string> cells(static_cast<std::size_t>(count) *
                                   static_cast<std::size_t>(rows_));
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < std::min(cols_, count); ++c)
            cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(count) +
                  static_cast<std::size_t>(c)] = std::move(cells_[index(c, r)]);
    cells_ = std::move(cells);
    // cols_ changes only after the copy, because index() on the old cells must still use the old
    // width.
    cols_ = count;
}

void StringGrid::setRowCount(int count) {
    count = std::max(count, 1);
    // In row-major order the rows are contiguous at the tail, so a plain resize keeps every
    // remaining cell in place and gives added rows empty strings.
    cells_.resize(static_cast<std::size_t>(cols_) * static_cast<std::size_t>(count));
    rows_ = count;
}

const std::string& StringGrid::cell(int col, int row) const {
    return cells_.at(index(col, row));
}

void StringGrid::setCell(int col, int row, std::string text) {
    cells_.at(index(col, row)) = std::move(text);
}

std::size_t StringGrid::index(int col, int row) const {
    // Every accessor goes through this check, so any negative or too-large coordinate throws
    // std::out_of_range naming the cell and the grid size.
    if (col < 0 || col >= cols_ || row < 0 || row >= rows_)
        throw std::out_of_range("grid cell (" + std::to_string(col) + ", " + std::to_string(row) +
                                ") outside " + std::to_string(cols_) + " x " +
                                std::to_string(rows_));
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_) +
           static_cast<std::size_t>(col);
}

// The inner loop runs over rows, so the cells are column-major. A 2x2 grid gives "2\r\n2\r\n"
// followed by (0,0), (0,1), (1,0), (1,1), each ended by CR LF.
std::string savegrid(const StringGrid& grid) {
    std::string out =
        std::to_string(grid.colCount()) + "\r\n" + std::to_string(grid.rowCount()) + "\r\n";
    for (int c = 0; c < grid.colCount(); ++c)
        for (int r = 0; r < grid.rowCount(); ++r) {
            // A copy, because cell() returns a const reference and the line breaks must be blanked
            // before writing.
            std::string text = grid.cell(c, r);
            std::replace(text.begin(), text.end(), '\r', ' ');
            std::replace(text.begin(), text.end(), '\n', ' ');
            out += text;
            out += "\r\n";
        }
    return out;
}

namespace {

class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}

    bool atEnd() const { return at_ >= text_.size(); }

    // The first decimal number from here on, then the rest of its line is dropped.
    int number(const char* what) {
        // Skipping CR and LF as well as blanks lets a number follow blank lines. A leading '-' is
        // not skipped, so "-5" finds no digits and throws "not a number".
        while (!atEnd() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' ||
                            text_[at_] == '\n'))
            ++at_;
        if (!atEnd() && text_[at_] == '+')
            ++at_;
        std::int64_t value = 0;
        std::size_t digits = 0;
        while (!atEnd() && text_[at_] >= '0' && text_[at_] <= '9') {
            value = value * 10 + (text_[at_] - '0');
            ++at_;
            // The tenth digit throws, so value never exceeds 999999999 and the cast to int below
            // cannot overflow.
            if (++digits > 9)
                throw GridFormatError(std::string("the ") + what + " is too large");
        }
        if (digits == 0)
            throw GridFormatError(std::string("the ") + what + " is not a number");
        // Drops the rest of the number's line, so "3 columns\r\n" reads as 3 and the next read
        // starts on the following line.
        line();
        return static_cast<int>(value);
    }

    // One whole line without its end, or nothing when the text has ended.
    std::string_view line() {
        // The last line may lack '\n'. Then it runs to the end of the text, and at_ moves to
        // text_.size(), so later calls return an empty view.
        std::size_t end = text_.find('\n', at_);
        std::size_t next = end == std::string_view::npos ? text_.size() : end + 1;
        if (end == std::string_view::npos)
            end = text_.size();
        std::string_view line = text_.substr(at_, end - at_);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        at_ = next;
        return line;
    }

    // Lines left, counting an unterminated last one.
    std::size_t linesLeft() const {
        if (atEnd())
            return 0;
        // Counts the '\n' left from at_ and adds one for an unterminated last line: "a\nb" gives
        // 2, "a\n" gives 1. text_.back() is valid because atEnd() was false, so the text is not
        // empty.
        std::size_t n = static_cast<std::size_t>(
            std::count(text_.begin() + static_cast<std::ptrdiff_t>(at_), text_.end(), '\n'));
        return text_.back() == '\n' ? n : n + 1;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

} // namespace

void loadgrid(StringGrid& grid, std::string_view text, GridBounds bounds) {
    LineReader in(text);
    int cols = in.number("column count");
    int rows = in.number("row count");
    if (cols < 1 || rows < 1)
        throw GridFormatError("the table has no cells");
    if (cols > bounds.cols)
        throw GridFormatError("it has " + std::to_string(cols) + " columns, more than " +
                              std::to_string(bounds.cols));
    if (rows > bounds.rows)
        throw GridFormatError("it has " + std::to_string(rows) + " rows, more than " +
                              std::to_string(bounds.rows));
    // The product is taken in 64 bits because two counts of up to 999999999 overflow int.
    // Comparing it with the lines left refuses a huge announced table before StringGrid allocates
    // any cells.
    std::uint64_t cells = static_cast<std::uint64_t>(cols) * static_cast<std::uint64_t>(rows);
    if (cells > in.linesLeft())
        throw GridFormatError("the table ends before its last cell");
    StringGrid loaded(cols, rows);
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r)
            loaded.setCell(c, r, std::string(in.line()));
    // The target grid changes only here, after every check and cell read has succeeded.
    grid = std::move(loaded);
}

} // namespace pellamy::tally
