// pellamy-tally: shows a tally file as a table, unpacks it to its plain table, or packs a
// plain table into a tally file, so players can read and back up their tally.

#include "tally/tally_book.h"
#include "tally/tally_records.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

using namespace pellamy::tally;

namespace {

// Exit codes: 2 when the arguments match no command, 1 when a command throws any std::exception,
// and every command returns 0 when it completes.
constexpr int kUsageError = 2;
constexpr int kFailed = 1;

const char kUsage[] = "usage: pellamy-tally show FILE       the tally as a table\n"
                      "       pellamy-tally unpack FILE OUT the plain table of FILE into OUT\n"
                      "       pellamy-tally pack IN OUT     a plain table IN into the tally "
                      "file OUT\n";

void print(const QString& line) {
    std::fputs((line + "\n").toUtf8().constData(), stdout);
}

QString cell(const StringGrid& grid, int col, int row) {
    return QString::fromStdString(grid.cell(col, row));
}

// Reads FILE through readTallyFile into a grid. Row 0 supplies the three totals from columns 1 to
// 3, and each later row is one opponent.
int show(const QString& file) {
    Tlzrw1 codec;
    StringGrid grid;
    readTallyFile(codec, file, grid);
    print("Tally file: " + file);
    print("Total games: " + cell(grid, 1, 0) + "   Your wins: " + cell(grid, 2, 0) +
          "   Times you shut all tiles: " + cell(grid, 3, 0));
    // With fewer than two rows there is only the totals row, so there are no opponent rows to lay
    // out.
    if (grid.rowCount() < 2) {
        print("No players are being tallied.");
        return 0;
    }
    const QStringList heads = {"Opponent",     "Games",         "His wins",
                               "Your wins",    "Neither won",   "Games (s)",
                               "His wins (s)", "Your wins (s)", "Neither won (s)"};
    // Each column is as wide as the widest of its heading and every opponent cell in it. For
    // example, heading "Games" (5) with cells "12" and "1034" gives 5.
    std::vector<qsizetype> width(heads.size());
    for (int c = 0; c < heads.size(); ++c) {
        width[c] = heads[c].size();
        for (int r = 1; r < grid.rowCount(); ++r)
            width[c] = std::max(width[c], cell(grid, c, r).size());
    }
    // Builds one row from a cell getter. Column 0 is left-justified and every other column is
    // right-justified after two spaces. Trailing padding, such as the spaces that fill empty last
    // cells, is chopped before printing.
    auto line = [&](auto value) {
        QString text;
        for (int c = 0; c < heads.size(); ++c) {
            QString v = value(c);
            text += c == 0 ? v.leftJustified(width[c]) : "  " + v.rightJustified(width[c]);
        }
        while (text.endsWith(' '))
            text.chop(1);
        print(text);
    };
    print("");
    line([&](int c) { return heads[c]; });
    for (int r = 1; r < grid.rowCount(); ++r)
        line([&](int c) { return cell(grid, c, r); });
    print("(s): this session, the last run of the game that saved the file.");
    return 0;
}

// Copies the decompressed bytes of FILE into OUT without reading them as a table. It reports the
// count that Decompress returns.
int unpack(const QString& file, const QString& out) {
    Tlzrw1 codec;
    codec.setInputFile(file);
    codec.setOutputFile(out);
    qint64 produced = codec.Decompress();
    print("Unpacked " + QString::number(produced) + " bytes into " + out);
    return 0;
}

int pack(const QString& in, const QString& out) {
    // A table the game would refuse is not worth packing into a tally file.
    StringGrid grid;
    // The table is loaded and its width checked before the codec exists, so a rejected table
    // throws before OUT is opened. A GridFormatError is rethrown with IN's name, and other
    // exceptions pass to main unchanged.
    try {
        loadgrid(grid, in);
        requireTallyWidth(grid);
    } catch (const GridFormatError& e) {
        throw GridFormatError(in.toStdString() + " is not a tally table (" + e.what() + ")");
    }
    Tlzrw1 codec;
    codec.setCompressMode(Tlzrw1::Fast);
    // The codec reads IN itself rather than the loaded grid, so the bytes packed are the file's
    // bytes.
    codec.setInputFile(in);
    codec.setOutputFile(out);
    qint64 written = codec.Compress();
    print("Packed " + in + " into " + out + " (" + QString::number(written) + " bytes)");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const QString command = args.value(0);
    // A command is accepted only with its exact argument count: show takes one file, and unpack
    // and pack take two each. For example, "show a b" is a usage error.
    const bool known = (command == "show" && args.size() == 2) ||
                       ((command == "unpack" || command == "pack") && args.size() == 3);
    if (!known) {
        // Help is the one unknown input that prints usage to stdout and exits 0. Anything else,
        // including no arguments, prints usage to stderr and exits 2.
        if (command == "-h" || command == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        std::fputs(kUsage, stderr);
        return kUsageError;
    }
    // Any std::exception from a command becomes one "pellamy-tally: ..." line on stderr.
    try {
        if (command == "show")
            return show(args[1]);
        if (command == "unpack")
            return unpack(args[1], args[2]);
        return pack(args[1], args[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pellamy-tally: %s\n", e.what());
        return kFailed;
    }
}
