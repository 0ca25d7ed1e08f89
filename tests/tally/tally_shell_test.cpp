/*
 * Tests the Tlzrw1 codec through files, memory and Qt streams, the TallyBook that keeps a tally
 * packed in one file of a folder, and the command-line tool run as a separate process. The codec
 * is set up through setters for mode, input and output; Compress, Decompress, Pack, Unpack or
 * Advise then does the work. A failure is thrown as an exception whose what() text is compared
 * word for word. Refused input must create no output file and must leave an existing one as it
 * was. TallyBook::load returns an error message or nothing, falls back to an empty one-row tally
 * on error, and leaves the file alone until save, which keeps the damaged file beside the new one.
 */
#include "tally/container.h"
#include "tally/tally_book.h"
#include "tally/tlzrw1.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <string>

using namespace pellamy::tally;
using pellamy::tally::test::bombFile;
using pellamy::tally::test::header;
using pellamy::tally::test::hex;
using pellamy::tally::test::mixedText;
using pellamy::tally::test::noise;
using pellamy::tally::test::tallyTable;

namespace {

// The size is passed explicitly, so zero bytes inside packed or random data are kept rather than
// ending the array.
QByteArray bytes(const std::string& s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// Checks that every byte was written. The file is closed when f goes out of scope, before the
// caller reads it back.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(data), data.size());
}

// A file that cannot be opened reads as an empty array, so a missing output differs from any
// non-empty expected content.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Returns the what() text of a thrown std::exception, or "no failure" when nothing is thrown, so
// EXPECT_EQ shows the actual message on a mismatch. Exceptions of other types pass through.
template <class F> std::string failure(F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no failure";
}

// Each test gets its own temporary folder, removed with the fixture, and a fresh codec; path names
// a file in that folder.
class Files : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir.filePath(name); }
    QTemporaryDir dir;
    Tlzrw1 codec;
};

} // namespace

// Nine plain bytes give an 18-byte container. Compress returns the bytes written and Decompress
// the plain bytes restored. The expected bytes are fixed, so any change to the format shows.
TEST_F(Files, FastWritesTheContainerAndReturnsItsLength) {
    writeFile(path("plain"), "abcabcabc");
    codec.setCompressMode(Tlzrw1::Fast);
    codec.setInputFile(path("plain"));
    codec.setOutputFile(path("packed"));
    EXPECT_EQ(codec.Compress(), 18);
    EXPECT_EQ(readFile(path("packed")),
              bytes(hex("57 52 5A 4C 09 00 00 00 08 00 40 10 00 61 62 63 00 33")));
    codec.setInputFile(path("packed"));
    codec.setOutputFile(path("back"));
    EXPECT_EQ(codec.Decompress(), 9);
    EXPECT_EQ(readFile(path("back")), "abcabcabc");
}

// For each mode, the returned length equals the file size and the first four bytes name the method
// ("!HZL" for Good, "WRZL" for Fast). The same codec restores the plain bytes from either
// container.
TEST_F(Files, GoodWritesLzhAndBothMethodsReadBack) {
    const QByteArray plain = bytes(mixedText(100000, 4));
    writeFile(path("plain"), plain);
    for (Tlzrw1::TCompressMode mode : {Tlzrw1::Good, Tlzrw1::Fast}) {
        codec.setCompressMode(mode);
        codec.setInputFile(path("plain"));
        codec.setOutputFile(path("packed"));
        qint64 written = codec.Compress();
        QByteArray packed = readFile(path("packed"));
        EXPECT_EQ(written, packed.size());
        EXPECT_EQ(packed.left(4), mode == Tlzrw1::Good ? "!HZL" : "WRZL");
        codec.setInputFile(path("packed"));
        codec.setOutputFile(path("back"));
        EXPECT_EQ(codec.Decompress(), plain.size());
        EXPECT_EQ(readFile(path("back")), plain);
    }
}

// Each case yields one answer of Advise: a 98,303-byte file gets Good with the small-file text,
// 300 copies of one 1,000-byte piece get Fast with a percentage, and noise gets Good at 100%. The
// expected texts are regular expressions anchored at both ends.
TEST_F(Files, AutoAsksAdvise) {
    struct Case {
        const char* name;
        std::string plain;
        Tlzrw1::TCompressMode advice;
        const char* text;
    };
    const Case cases[] = {
        {"small file", mixedText(98303, 1), Tlzrw1::Good,
         "Lzrw1 recommends GOOD compression :  small file !!"},
        {"compressible", repeated(mixedText(1000, 1), 300), Tlzrw1::Fast,
         "Lzrw1 recommends FAST compression : \\d+%\\."},
        {"noise", noise(300000, 1), Tlzrw1::Good, "Lzrw1 recommends GOOD compression : 100%\\."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path("plain"), bytes(c.plain));
        codec.setInputFile(path("plain"));
        codec.setOutputFile(path("packed"));
        codec.setCompressMode(Tlzrw1::Auto);
        EXPECT_EQ(codec.Advise(), c.advice);
        EXPECT_TRUE(
            QRegularExpression(QString("^") + c.text + "$").match(codec.adviceText()).hasMatch())
            << codec.adviceText().toStdString();
        // Compress in Auto mode must take the advised method, which shows in the identifier of the
        // written container.
        codec.setCompressMode(Tlzrw1::Auto);
        codec.Compress();
        EXPECT_EQ(readFile(path("packed")).left(4), c.advice == Tlzrw1::Fast ? "WRZL" : "!HZL");
    }
}

TEST_F(Files, RefusedFilesLeaveNoOutputAndKeepAnOldOne) {
    // Byte 4 is the lowest byte of the stated plain size, right after the four-byte identifier
    // (see header in test_data.h). Raising it by one makes the header disagree with the body.
    const std::string good = packLzrw1(mixedText(50000, 2));
    std::string mismatch = good;
    mismatch[4] = static_cast<char>(mismatch[4] + 1);
    struct Case {
        const char* name;
        std::string file;
        std::string message;
    };
    const std::string in = path("in.tld").toStdString();
    const Case cases[] = {
        {"bad header", "not a tally file",
         in + " : Lzrw1 decompression : this file has no valid header !"},
        {"cut short", good.substr(0, good.size() - 10),
         "Lzrw1 : Error reading from input file : " + in},
        {"size mismatch", mismatch,
         "Lzrw1 (decompression LZRW1/KH) : Original and compressed sizes do not match !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path("in.tld"), bytes(c.file));
        codec.setInputFile(path("in.tld"));
        // With an output path that does not exist yet, the refusal must not create the file.
        codec.setOutputFile(path("new.txt"));
        EXPECT_EQ(failure([&] { codec.Decompress(); }), c.message);
        EXPECT_FALSE(QFile::exists(path("new.txt")));

        // With an existing output, its contents must survive, and the folder may hold only in.tld
        // and old.txt, so nothing temporary is left behind.
        writeFile(path("old.txt"), "the previous contents");
        codec.setOutputFile(path("old.txt"));
        EXPECT_EQ(failure([&] { codec.Decompress(); }), c.message);
        EXPECT_EQ(readFile(path("old.txt")), "the previous contents");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no stray files";
    }
}

// The in-memory forms write what the file forms write, and Unpack refuses a file that
// states more than it is allowed before unpacking any of it.
TEST_F(Files, PackAndUnpackInMemoryMatchTheFileForms) {
    // For two large inputs and a tiny table in every mode, Pack of the bytes must return the same
    // length and write the same file as Compress reading them from disk.
    for (const QByteArray& plain :
         {bytes(mixedText(100000, 12)), bytes(noise(120000, 13)), QByteArray("9\r\n1\r\n0\r\n")}) {
        for (Tlzrw1::TCompressMode mode : {Tlzrw1::Good, Tlzrw1::Fast, Tlzrw1::Auto}) {
            SCOPED_TRACE(std::to_string(plain.size()) + " bytes, mode " + std::to_string(mode));
            writeFile(path("plain"), plain);
            codec.setCompressMode(mode);
            codec.setInputFile(path("plain"));
            codec.setOutputFile(path("by file"));
            const qint64 byFile = codec.Compress();
            codec.setCompressMode(mode);
            codec.setOutputFile(path("by memory"));
            EXPECT_EQ(codec.Pack(plain), byFile);
            EXPECT_EQ(readFile(path("by memory")), readFile(path("by file")));

            // Unpack reads the input file up to a limit. The exact size passes; one byte less is
            // refused before unpacking, with both numbers in the message.
            codec.setInputFile(path("by memory"));
            EXPECT_EQ(codec.Unpack(plain.size()), plain);
            EXPECT_EQ(failure([&] { codec.Unpack(plain.size() - 1); }),
                      path("by memory").toStdString() +
                          " : Lzrw1 decompression : this file would "
                          "unpack to " +
                          std::to_string(plain.size()) + " bytes, more than the " +
                          std::to_string(plain.size() - 1) + " allowed !");
        }
    }
    // Unpack names a missing input, and Pack names an output whose folder does not exist.
    codec.setInputFile(path("missing"));
    EXPECT_EQ(failure([&] { codec.Unpack(100); }),
              "Lzrw1 (de)compression : Failed to open input file : " +
                  path("missing").toStdString());
    codec.setOutputFile(path("no/such/folder/out"));
    EXPECT_EQ(failure([&] { codec.Pack("abc"); }),
              "Lzrw1 (de)compression : Failed to open output file : " +
                  path("no/such/folder/out").toStdString());
}

// Compress first measures the input. Shrinking it to 40,000 bytes after the first block means it
// then reads less than it measured; it must fail, keep the previous output and leave no partial
// file.
TEST_F(Files, InputShrinkingDuringCompressionFailsAndKeepsTheOldOutput) {
    writeFile(path("plain"), bytes(mixedText(100000, 6)));
    writeFile(path("packed"), "the previous tally");
    codec.setCompressMode(Tlzrw1::Fast);
    codec.setInputFile(path("plain"));
    codec.setOutputFile(path("packed"));
    // After the first block is written, another program cuts the input down.
    QObject::connect(&codec, &Tlzrw1::progress, [&] { QFile::resize(path("plain"), 40000); });
    EXPECT_EQ(failure([&] { codec.Compress(); }), "Lzrw1 : Error reading from input file : " +
                                                      path("plain").toStdString() + " (LZRW1/KH)");
    EXPECT_EQ(readFile(path("packed")), "the previous tally");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no half-written file";
}

// A missing input is found by Compress when it asks for the size and by Decompress when it opens
// the file. The earlier output "out" is never created.
TEST_F(Files, MissingFilesAreNamed) {
    const std::string missing = path("missing").toStdString();
    const std::string nowhere = path("no/such/folder/out").toStdString();
    writeFile(path("plain"), "abc");
    codec.setCompressMode(Tlzrw1::Fast);

    codec.setInputFile(path("missing"));
    codec.setOutputFile(path("out"));
    EXPECT_EQ(failure([&] { codec.Compress(); }),
              "Lzrw1 compression : Failed to obtain the size of : " + missing);
    EXPECT_EQ(failure([&] { codec.Decompress(); }),
              "Lzrw1 (de)compression : Failed to open input file : " + missing);

    codec.setInputFile(path("plain"));
    codec.setOutputFile(path("no/such/folder/out"));
    EXPECT_EQ(failure([&] { codec.Compress(); }),
              "Lzrw1 (de)compression : Failed to open output file : " + nowhere);
    EXPECT_FALSE(QFile::exists(path("out")));
}

TEST(Streams, RoundTripAndRefusals) {
    Tlzrw1 codec;
    codec.setUseStream(true);
    codec.setCompressMode(Tlzrw1::Fast);
    // In stream mode the missing input stream is named first; then, with the input set, the
    // missing output stream.
    EXPECT_EQ(failure([&] { codec.Compress(); }),
              "Lzrw1 (de)compression : Failed to initialize input stream !");

    const QByteArray plain = bytes(mixedText(70000, 3));
    QBuffer in;
    in.setData(plain);
    in.open(QIODevice::ReadOnly);
    EXPECT_EQ(failure([&] {
                  codec.setInputStream(&in);
                  codec.Compress();
              }),
              "Lzrw1 (de)compression : Failed to initialize output stream !");

    QBuffer packed;
    packed.open(QIODevice::WriteOnly);
    codec.setOutputStream(&packed);
    // Packing into a buffer gives the same bytes as packLzrw1, and the returned length equals the
    // buffer size.
    const qint64 written = codec.Compress();
    EXPECT_EQ(written, packed.size());
    EXPECT_EQ(packed.data(), bytes(packLzrw1(plain.toStdString())));

    // The source reads the byte array held by packed, the container just written.
    QBuffer source(&packed.buffer());
    source.open(QIODevice::ReadOnly);
    QBuffer back;
    back.open(QIODevice::WriteOnly);
    codec.setInputStream(&source);
    codec.setOutputStream(&back);
    EXPECT_EQ(codec.Decompress(), plain.size());
    EXPECT_EQ(back.data(), plain);

    // On Linux every write to /dev/full fails. Unbuffered mode makes each write report the failure
    // at once, and seek(0) rewinds the source that the last Decompress read to its end.
    QFile full("/dev/full");
    ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    source.seek(0);
    codec.setOutputStream(&full);
    EXPECT_EQ(failure([&] { codec.Decompress(); }), "Lzrw1 : Error writing to output stream !");

    // Four bytes without a header are refused with the stream form of the header message.
    QBuffer junk;
    junk.setData("junk");
    junk.open(QIODevice::ReadOnly);
    codec.setInputStream(&junk);
    codec.setOutputStream(&back);
    EXPECT_EQ(failure([&] { codec.Decompress(); }),
              "Lzrw1 decompression : input stream contains no valid header !");
}

class Book : public ::testing::Test {
protected:
    QString tallyFile() const { return QDir(dir.path()).filePath("Quintelltally.tld"); }
    QTemporaryDir dir;
};

// Without a tally file, load reports no error, holds only row 0 with zero totals, and writes no
// file.
TEST_F(Book, FirstRunStartsEmptyWithoutAnError) {
    TallyBook book(dir.path());
    EXPECT_EQ(book.filePath(), tallyFile());
    EXPECT_FALSE(book.load().has_value());
    EXPECT_EQ(book.records().stringgrid_scores().rowCount(), 1);
    EXPECT_EQ(book.records().stringgrid_scores().cell(1, 0), "0");
    EXPECT_FALSE(QFile::exists(tallyFile()));
}

// The first book is destroyed at the end of the block before the second reads the file. The file
// starts "WRZL" (the Fast container). After the reload, row 0 shows one game and one shut set, and
// Vodu shows the game and his win with the session columns at "0".
TEST_F(Book, SaveThenLoadKeepsTotalsAndStartsANewSession) {
    {
        TallyBook book(dir.path());
        book.load();
        book.records().follow("Ann");
        book.records().follow("Vodu");
        book.records().addgame("Vodu", {"Ann", "Vodu"});
        book.records().addtomineincrease(3);
        EXPECT_FALSE(book.save().has_value());
    }
    EXPECT_EQ(readFile(tallyFile()).left(4), "WRZL");
    TallyBook book(dir.path());
    EXPECT_FALSE(book.load().has_value());
    const TallyRecords& t = book.records();
    EXPECT_EQ(t.listbox_tally(), (std::vector<std::string>{"Ann", "Vodu"}));
    EXPECT_EQ(t.stringgrid_scores().cell(1, 0), "1");
    EXPECT_EQ(t.stringgrid_scores().cell(3, 0), "1");
    EXPECT_EQ(t.counters(1), (std::array<std::string, 8>{"1", "1", "0", "0", "0", "0", "0", "0"}));
}

// Saving an unchanged example tally must write the checked-in bytes back exactly.
TEST_F(Book, ReadsTheExampleFile) {
    QFile::copy(PELLAMY_GOLDEN_DIR "/tally_vodu.tld", tallyFile());
    TallyBook book(dir.path());
    EXPECT_FALSE(book.load().has_value());
    EXPECT_EQ(book.records().listbox_tally(), std::vector<std::string>{"Vodu"});
    EXPECT_EQ(book.records().stringgrid_scores().cell(1, 0), "12");
    EXPECT_FALSE(book.save().has_value());
    EXPECT_EQ(readFile(tallyFile()), readFile(PELLAMY_GOLDEN_DIR "/tally_vodu.tld"));
}

// The current folder holds a user's temp.txt. Load and save must leave it as it was and add
// nothing beside it, while the tally folder ends up holding the tally file only, hidden files
// included.
TEST_F(Book, NeverWritesIntoTheCurrentFolder) {
    QTemporaryDir cwd;
    writeFile(QDir(cwd.path()).filePath("temp.txt"), "the user's own notes");
    const QString previous = QDir::currentPath();
    QDir::setCurrent(cwd.path());
    {
        TallyBook book(dir.path());
        book.load();
        book.records().follow("Ann");
        book.save();
        TallyBook again(dir.path());
        EXPECT_FALSE(again.load().has_value());
    }
    QDir::setCurrent(previous);
    EXPECT_EQ(readFile(QDir(cwd.path()).filePath("temp.txt")), "the user's own notes");
    EXPECT_EQ(QDir(cwd.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Quintelltally.tld"});
}

// Each damaged file must give its own message naming the path, leave an empty one-row, 9-column
// tally with no followed names, and stay untouched until save. Both 1 GiB cases fail on the stated
// size against the 16,777,216-byte limit; the forged header sits on the body of a real 3-row
// table. The 300,000-row table is packed with packLzh and fails on its row count.
TEST_F(Book, UnreadableFilesLeaveAnEmptyTallyAndTheFileInPlace) {
    struct Case {
        const char* name;
        std::string file;
        std::string message;
    };
    const std::string at = tallyFile().toStdString();
    const std::string table = packLzrw1(tallyTable(3));
    const Case cases[] = {
        {"no tally file at all", "garbage",
         at + " : Lzrw1 decompression : this file has no valid header !"},
        {"a packed file that holds no table", packLzrw1("9\r\n3\r\nAnn\r\n"),
         at + " : this file holds no tally table (the table ends before its last cell)"},
        {"a table of the wrong width", packLzrw1("2\r\n1\r\nAnn\r\n4\r\n"),
         at + " : this file holds no tally table (it has 2 columns instead of 9)"},
        // Files made to do harm: they once filled the temp folder and the memory at start,
        // or held the first window for minutes, and were saved back at exit.
        {"1 GiB of runs in 1.4 MB", bombFile(1u << 30, 32768),
         at + " : Lzrw1 decompression : this file would unpack to 1073741824 bytes, more than "
              "the 16777216 allowed !"},
        {"a header stating 1 GiB over a small table",
         header("WRZL", 1u << 30) + table.substr(kHeaderSize),
         at + " : Lzrw1 decompression : this file would unpack to 1073741824 bytes, more than "
              "the 16777216 allowed !"},
        {"10,001 rows", packLzrw1(tallyTable(10001)),
         at + " : this file holds no tally table (it has 10001 rows, more than 10000)"},
        {"300,000 rows of empty cells", packLzh("9\r\n300000\r\n" + repeated("\r\n", 9 * 300000)),
         at + " : this file holds no tally table (it has 300000 rows, more than 10000)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(tallyFile(), bytes(c.file));
        TallyBook book(dir.path());
        std::optional<QString> error = book.load();
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->toStdString(), c.message);
        EXPECT_EQ(book.records().stringgrid_scores().rowCount(), 1);
        EXPECT_EQ(book.records().stringgrid_scores().colCount(), 9);
        EXPECT_TRUE(book.records().listbox_tally().empty());
        EXPECT_EQ(readFile(tallyFile()), bytes(c.file));

        // The exit save replaces the file; the damaged one survives beside it.
        ASSERT_FALSE(book.save().has_value());
        // The save replaced the file, and damagedCopyPath holds the old bytes.
        EXPECT_NE(readFile(tallyFile()), bytes(c.file));
        EXPECT_EQ(readFile(book.damagedCopyPath()), bytes(c.file));
    }
}

// The largest tally a file may hold loads, and is written back byte for byte.
TEST_F(Book, TheLargestTallyLoadsAndIsWrittenBackUnchanged) {
    // A file of kMaxTallyRows rows loads as kMaxTallyRows - 1 followed names, the last being
    // "Player 9999" as tallyTable names it. Saving rewrites the same bytes and leaves no damaged
    // copy.
    const std::string file = packLzrw1(tallyTable(kMaxTallyRows));
    writeFile(tallyFile(), bytes(file));
    TallyBook book(dir.path());
    const std::optional<QString> error = book.load();
    ASSERT_FALSE(error.has_value()) << error->toStdString();
    EXPECT_EQ(book.records().listbox_tally().size(), std::size_t{kMaxTallyRows - 1});
    EXPECT_EQ(book.records().listbox_tally().back(), "Player 9999");
    EXPECT_FALSE(book.records().follow("Newcomer")) << "the table is full";
    EXPECT_FALSE(book.save().has_value());
    EXPECT_EQ(readFile(tallyFile()), bytes(file));
    EXPECT_FALSE(QFile::exists(book.damagedCopyPath()));
}

// The plain table once went through a file in the temp folder, where a tally file that
// unpacked to a gigabyte put a gigabyte. Neither loading nor saving writes one now, in the
// temp folder or the current one.
TEST_F(Book, LoadAndSaveWriteNoPlainFileAnywhere) {
    // TMPDIR, which QDir::tempPath follows on Unix, is pointed at a fresh folder, and the current
    // folder at another. look records every entry found in either, hidden and system ones
    // included.
    QTemporaryDir temp;
    QTemporaryDir cwd;
    const bool hadTemp = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray savedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.path().toUtf8());
    const QString previous = QDir::currentPath();
    QDir::setCurrent(cwd.path());
    QStringList seen;
    auto look = [&] {
        for (const QString& folder : {temp.path(), cwd.path()})
            for (const QString& entry : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                               QDir::System | QDir::NoDotAndDotDot))
                seen << folder + "/" + entry;
    };
    writeFile(tallyFile(), bytes(packLzrw1(tallyTable(4000))));
    int steps = 0;
    {
        TallyBook book(dir.path());
        // look runs at each progress signal of the book's codec, during both load and save, and
        // once more after the book is destroyed.
        QObject::connect(&book.doit(), &Tlzrw1::progress, [&] {
            ++steps;
            look();
        });
        EXPECT_FALSE(book.load().has_value());
        EXPECT_EQ(book.records().listbox_tally().size(), 3999u);
        EXPECT_FALSE(book.save().has_value());
    }
    look();
    QDir::setCurrent(previous);
    // Restores TMPDIR as it was, unsetting it if it had not been set.
    if (hadTemp)
        qputenv("TMPDIR", savedTemp);
    else
        qunsetenv("TMPDIR");
    EXPECT_GE(steps, 2) << "looked while loading and while saving";
    EXPECT_TRUE(seen.isEmpty()) << seen.join(", ").toStdString();
}

TEST_F(Book, DefaultFolderIsTheDataFolder) {
    // The book reads PELLAMY_HOME when constructed, so the variable is removed right after and the
    // default path must still lead into the fixture's folder.
    qputenv("PELLAMY_HOME", dir.path().toUtf8());
    TallyBook book;
    qunsetenv("PELLAMY_HOME");
    EXPECT_EQ(book.filePath(), tallyFile());
}

namespace {

// code is -1 when the tool did not exit normally, so a crash is not read as an exit code.
struct ToolRun {
    int code;
    QString out;
    QString err;
};

// Runs the built tool, waits up to 30 seconds, and collects both outputs as UTF-8.
ToolRun tool(const QStringList& args) {
    QProcess p;
    p.start(PELLAMY_TALLY_TOOL, args);
    p.waitForFinished(30000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

// show prints the totals line and Vodu's eight counters separated by blanks. unpack writes the
// checked-in plain table, and pack turns that back into the checked-in file byte for byte.
TEST_F(Files, ToolShowsUnpacksAndPacks) {
    const QString golden = PELLAMY_GOLDEN_DIR "/tally_vodu.tld";
    ToolRun show = tool({"show", golden});
    EXPECT_EQ(show.code, 0) << show.err.toStdString();
    EXPECT_TRUE(show.out.contains("Total games: 12   Your wins: 5   Times you shut all tiles: 2"))
        << show.out.toStdString();
    EXPECT_TRUE(QRegularExpression("\\nVodu +3 +1 +2 +0 +0 +0 +0 +0\\n").match(show.out).hasMatch())
        << show.out.toStdString();

    EXPECT_EQ(tool({"unpack", golden, path("table.txt")}).code, 0);
    EXPECT_EQ(readFile(path("table.txt")), readFile(PELLAMY_GOLDEN_DIR "/tally_vodu.txt"));
    EXPECT_EQ(tool({"pack", path("table.txt"), path("again.tld")}).code, 0);
    EXPECT_EQ(readFile(path("again.tld")), readFile(golden));
}

// Bad input ends with code 1 and a message on standard error, with no output file. An unknown
// command ends with code 2 and the usage line.
TEST_F(Files, ToolRefusesBadInputClearly) {
    writeFile(path("notes.txt"), "just some notes\r\n");
    ToolRun notTable = tool({"pack", path("notes.txt"), path("out.tld")});
    EXPECT_EQ(notTable.code, 1);
    EXPECT_TRUE(notTable.err.contains("is not a tally table")) << notTable.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("out.tld")));

    ToolRun notPacked = tool({"unpack", path("notes.txt"), path("out.txt")});
    EXPECT_EQ(notPacked.code, 1);
    EXPECT_TRUE(notPacked.err.contains("this file has no valid header !"));
    EXPECT_FALSE(QFile::exists(path("out.txt")));

    EXPECT_EQ(tool({"show", path("missing.tld")}).code, 1);
    ToolRun usage = tool({"shwo", "x"});
    EXPECT_EQ(usage.code, 2);
    EXPECT_TRUE(usage.err.contains("usage: pellamy-tally"));
}
