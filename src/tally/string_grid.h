#pragma once
// A rectangle of text cells, addressed (column, row) like the grid the tally keeps, and
// its plain-text dump: the column count, the row count, then one cell per line in
// column-major order, every line ended by CR LF.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pellamy::tally {

class StringGrid {
public:
    StringGrid(int colCount = 1, int rowCount = 1);

    int colCount() const { return cols_; }
    int rowCount() const { return rows_; }
    // Resizing keeps the cells that remain and gives new cells the empty text.
    void setColCount(int count);
    void setRowCount(int count);

    const std::string& cell(int col, int row) const;
    void setCell(int col, int row, std::string text);

private:
    std::size_t index(int col, int row) const;

    int cols_;
    int rows_;
    std::vector<std::string> cells_; // row-major
};

// Raised by loadgrid for text that is not a grid dump; what() says why.
class GridFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A line break inside a cell would shift every later cell of the dump, so it is written
// as a blank.
std::string savegrid(const StringGrid& grid);

// The most columns and rows a dump may announce.
struct GridBounds {
    int cols = 999999999;
    int rows = 999999999;
};

// Sets the grid's counts from the first two numbers, then reads the cells. Numbers may
// follow blank lines and leading blanks; the rest of their line is ignored. Lines may end
// in CR LF or LF alone. Throws GridFormatError, leaving the grid as it was, when a
// number is missing, a count is beyond bounds (judged before any cell is made) or the
// text holds fewer cell lines than the counts announce.
void loadgrid(StringGrid& grid, std::string_view text, GridBounds bounds = {});

} // namespace pellamy::tally
