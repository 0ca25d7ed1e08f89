#pragma once
// The tally as the main program uses it: the records plus their file "Quintelltally.tld"
// in the data folder, loaded once at start and saved once at exit.
//
//     TallyBook book;                      // in Paths::dataDir()
//     if (auto error = book.load())        // at window creation
//         showErrorBox(*error);            // the tally starts empty
//     book.records().addgame(winner, seatedOpponents);
//     book.records().addtomineincrease(3);
//     book.save();                          // at exit; a failure keeps the old file
//
// The plain table stays in memory: no plain file is written anywhere. A tally file that
// unpacks to more than kMaxTallyBytes or holds more than kMaxTallyRows rows is refused
// like any damaged one. The tally file is replaced only by a complete new file (written
// beside it, then renamed), so a crash or a full disk during the save leaves the previous
// tally intact.

#include "tally/string_grid.h"
#include "tally/tally_records.h"
#include "tally/tlzrw1.h"

#include <QString>

#include <optional>

namespace pellamy::tally {

inline constexpr char kTallyFileName[] = "Quintelltally.tld";

class TallyBook {
public:
    // The tally file in Paths::dataDir().
    TallyBook();
    // The tally file in folder.
    explicit TallyBook(const QString& folder);

    QString filePath() const { return path_; }
    TallyRecords& records() { return records_; }
    const TallyRecords& records() const { return records_; }
    // The component the tally compresses with (CompressMode Fast).
    Tlzrw1& doit() { return doit_; }

    // Starts from a fresh tally and reads the file into it. No file: nothing to report.
    // A file that cannot be read or holds no tally table: its text for an error box, and
    // the tally stays empty (the file is left in place until the next save, and a copy is
    // kept as damagedCopyPath(), which no save touches).
    std::optional<QString> load();
    QString damagedCopyPath() const;

    // Writes the tally file. Returns the failure's text, if any; the previous file is
    // then still there, unchanged.
    std::optional<QString> save();

private:
    QString path_;
    TallyRecords records_;
    Tlzrw1 doit_;
};

// The grid dump as a file. Throw std::runtime_error (GridFormatError for text that is not
// a dump) with a text naming the file.
void savegrid(const StringGrid& grid, const QString& fileName);
void loadgrid(StringGrid& grid, const QString& fileName);

// A tally file into a grid and back, in memory. Reading refuses a file that unpacks to
// more than kMaxTallyBytes (before unpacking any of it) and a table that is not 9 columns
// wide or has more than kMaxTallyRows rows; writing refuses a table the reader would
// refuse. Throw ELzrw1Exception, GridFormatError or std::runtime_error with a text for
// the user.
void readTallyFile(Tlzrw1& codec, const QString& path, StringGrid& grid);
void writeTallyFile(Tlzrw1& codec, const StringGrid& grid, const QString& path);

} // namespace pellamy::tally
