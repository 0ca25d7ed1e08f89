// The compiled-in pictures and sounds, the JPEG loader, the sound player and the fonts.

#include "platform/assets.h"
#include "platform/fonts.h"
#include "platform/jpeg_decode.h"
#include "platform/jpeg_image.h"
#include "platform/sound_player.h"
#include "support/event_wait.h"

#include <QDirIterator>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using pellamy::platform::SoundPlayer;

namespace {

// One compiled-in picture: its resource path and the pixel size it must load at.
struct Picture {
    const char* path;
    int width;
    int height;
};

// The table must name each stored picture exactly once, since a later test compares its length
// with the number of files found under :/images.
const Picture kPictures[] = {
    {":/images/board_background.jpg", 702, 502},
    {":/images/tiles_board.jpg", 503, 120},
    {":/images/dicepanel.png", 505, 121},
    {":/images/dice0.png", 32, 32},
    {":/images/dice1.png", 32, 32},
    {":/images/dice2.png", 32, 32},
    {":/images/dice3.png", 32, 32},
    {":/images/dice4.png", 32, 32},
    {":/images/dice5.png", 32, 32},
    {":/images/dice6.png", 32, 32},
    {":/images/mark0.png", 11, 15},
    {":/images/mark1.png", 11, 15},
    {":/images/tile1.png", 240, 91},
    {":/images/tile2.png", 240, 91},
    {":/images/tile3.png", 240, 91},
    {":/images/tile4.png", 240, 91},
    {":/images/tile5.png", 240, 91},
    {":/images/tile6.png", 240, 91},
    {":/images/tile7.png", 240, 91},
    {":/images/tile8.png", 240, 91},
    {":/images/tile9.png", 240, 91},
    {":/images/eyes.png", 29, 10},
    {":/images/turn.png", 16, 16},
    {":/images/button_roll.png", 97, 19},
    {":/images/button_start.png", 97, 19},
    {":/images/brand.png", 285, 28},
    {":/images/about_banner.png", 320, 96},
    {":/images/phrase1.png", 25, 19},
    {":/images/phrase2.png", 25, 19},
    {":/images/phrase3.png", 25, 19},
    {":/images/phrase4.png", 25, 19},
    {":/images/phrase5.png", 25, 19},
    {":/images/phrase6.png", 25, 19},
    {":/images/phrase7.png", 25, 19},
    {":/images/phrase8.png", 25, 19},
    {":/images/phrase9.png", 25, 19},
    {":/images/phrase10.png", 25, 19},
    {":/images/icon.png", 64, 64},
    {":/images/side_wood.jpg", 720, 640},
};

// JPEG paths go through the project's own decoder, so any error text it sets fails the test; every
// other path uses Qt's QImage loader. A picture that fails to load comes back null for the caller
// to catch.
QImage loadPicture(const QString& path) {
    if (path.endsWith(QLatin1String(".jpg"))) {
        QString error;
        QImage image = pellamy::platform::loadJpeg(path, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return image;
    }
    return QImage(path);
}

class Assets : public ::testing::Test {
protected:
    // initAssets is called before each test, ahead of any ":/" path being read.
    void SetUp() override { pellamy::platform::initAssets(); }
};

TEST_F(Assets, EveryPictureIsStoredWithItsSize) {
    for (const Picture& p : kPictures) {
        const QImage image = loadPicture(QString::fromLatin1(p.path));
        // A null image stops the loop, since its size would be meaningless.
        ASSERT_FALSE(image.isNull()) << p.path;
        EXPECT_EQ(image.width(), p.width) << p.path;
        EXPECT_EQ(image.height(), p.height) << p.path;
    }
}

TEST_F(Assets, NoPictureIsStoredWithoutAnEntryInTheTable) {
    QSet<QString> known;
    for (const Picture& p : kPictures)
        known.insert(QString::fromLatin1(p.path));
    // Walks every file below :/images, including subfolders.
    QDirIterator it(QStringLiteral(":/images"), QDir::Files, QDirIterator::Subdirectories);
    int seen = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        EXPECT_TRUE(known.contains(path)) << path.toStdString();
        ++seen;
    }
    // Because known is a set, a repeated row in the table would leave seen below the table's
    // length, so this equality catches repeated rows as well as missing ones.
    EXPECT_EQ(seen, int(std::size(kPictures)));
}

// Counts the separate dark spots inside the face: the pips.
int countPips(const QImage& face) {
    // Converting to ARGB32 makes pixel() report alpha and colour the same way whatever format the
    // stored PNG uses.
    const QImage img = face.convertToFormat(QImage::Format_ARGB32);
    // A 4-pixel margin is skipped on every side, so for a 32 by 32 face x and y run from 4 to 27
    // and dark edging near the border is never counted as a pip.
    const int lo = 4, hi = img.width() - 4;
    // One flag per pixel, indexed y * width + x, marking pixels already joined to a spot.
    std::vector<int> seen(size_t(img.width() * img.height()), 0);
    auto dark = [&](int x, int y) {
        const QRgb c = img.pixel(x, y);
        // Dark means nearly opaque (alpha above 200) with a grey level below 110; transparent or
        // light pixels belong to the face or background.
        return qAlpha(c) > 200 && qGray(c) < 110;
    };
    int spots = 0;
    for (int y = lo; y < hi; ++y) {
        for (int x = lo; x < hi; ++x) {
            if (!dark(x, y) || seen[size_t(y * img.width() + x)])
                continue;
            // Each unvisited dark pixel starts a new spot, which the depth-first fill below grows
            // through 4-connected dark neighbours inside the margin, so a pip counts once however
            // large it is.
            ++spots;
            std::vector<QPoint> stack{{x, y}};
            // Marking a pixel before pushing it keeps it from entering the stack twice.
            seen[size_t(y * img.width() + x)] = 1;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                const QPoint next[] = {
                    {p.x() + 1, p.y()}, {p.x() - 1, p.y()}, {p.x(), p.y() + 1}, {p.x(), p.y() - 1}};
                for (const QPoint& q : next) {
                    if (q.x() < lo || q.x() >= hi || q.y() < lo || q.y() >= hi)
                        continue;
                    int& mark = seen[size_t(q.y() * img.width() + q.x())];
                    if (!mark && dark(q.x(), q.y())) {
                        mark = 1;
                        stack.push_back(q);
                    }
                }
            }
        }
    }
    return spots;
}

TEST_F(Assets, EachDieFaceShowsItsNumberOfPips) {
    // The faces run from dice0 to dice6, so face k must show exactly k separate spots, none at all
    // for dice0.
    for (int k = 0; k <= 6; ++k)
        EXPECT_EQ(countPips(QImage(QStringLiteral(":/images/dice%1.png").arg(k))), k) << k;
}

// Rows of frame k that differ from the open frame 0.
int rowsCovered(const QImage& strip, int k) {
    // Frames are 48 pixels wide and lie side by side, frame k starting at x = 48 * k; a row counts
    // once as soon as any of its 48 pixels differs from the same pixel of frame 0.
    int rows = 0;
    for (int y = 0; y < strip.height(); ++y) {
        for (int x = 0; x < 48; ++x) {
            if (strip.pixel(48 * k + x, y) != strip.pixel(x, y)) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

TEST_F(Assets, TileCoversSlideDownFrameByFrame) {
    // Each tile strip is 240 by 91 in the table, that is five 48-pixel frames numbered 0 to 4.
    for (int n = 1; n <= 9; ++n) {
        const QImage strip(QStringLiteral(":/images/tile%1.png").arg(n));
        ASSERT_FALSE(strip.isNull());
        int previous = 0;
        for (int k = 1; k <= 4; ++k) {
            const int covered = rowsCovered(strip, k);
            // Each frame must differ from the open frame in strictly more rows than the one
            // before, so the cover moves down on every step.
            EXPECT_GT(covered, previous) << "tile " << n << " frame " << k;
            previous = covered;
        }
        // At least 85 of the strip's 91 rows must differ on frame 4, leaving at most six rows as
        // they look when open.
        EXPECT_GE(previous, 85) << "tile " << n << " is not fully covered on its last frame";
    }
}

// The fields of a RIFF WAVE file that the player relies on.
struct WaveInfo {
    // valid is set only once a data chunk is read after a usable fmt chunk.
    bool valid = false;
    int format = 0, channels = 0, rate = 0, bits = 0;
    qint64 frames = 0;
    // Largest absolute 16-bit sample value found in the data chunk.
    int peak = 0;
};

WaveInfo parseWave(const QByteArray& b) {
    WaveInfo w;
    // RIFF fields are little-endian: u16 joins two bytes low byte first, and u32 joins two u16
    // values the same way.
    auto u16 = [&](qsizetype at) { return int(quint8(b[at])) | int(quint8(b[at + 1])) << 8; };
    auto u32 = [&](qsizetype at) { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; };
    // The 12-byte header must begin with RIFF and carry WAVE at offset 8; the length field at
    // offset 4 is not used.
    if (b.size() < 12 || b.left(4) != "RIFF" || b.mid(8, 4) != "WAVE")
        return w;
    bool haveFormat = false;
    // Chunks are walked from offset 12, each with an 8-byte header of a four-letter id and a
    // 32-bit size, for as long as a whole header still fits.
    for (qsizetype at = 12; at + 8 <= b.size();) {
        const QByteArray id = b.mid(at, 4);
        const qsizetype size = u32(at + 4);
        const qsizetype body = at + 8;
        // A chunk that claims more bytes than remain makes the whole file invalid, which is how a
        // truncated file is refused.
        if (body + size > b.size())
            return w;
        // Inside fmt, the format code is at offset 0, channels at 2, sample rate at 4 and bits per
        // sample at 14.
        if (id == "fmt " && size >= 16) {
            w.format = u16(body);
            w.channels = u16(body + 2);
            w.rate = int(u32(body + 4));
            w.bits = u16(body + 14);
            haveFormat = true;
        } else if (id == "data" && haveFormat && w.bits == 16 && w.channels > 0) {
            // Each frame holds one two-byte sample per channel, so 44100 bytes of mono data give
            // 22050 frames.
            w.frames = size / (2 * w.channels);
            // Samples are read as signed 16-bit values; i + 1 < body + size stops before a lone
            // trailing byte.
            for (qsizetype i = body; i + 1 < body + size; i += 2)
                w.peak = std::max(w.peak, std::abs(int(qint16(u16(i)))));
            w.valid = true;
        }
        // A chunk of odd size is followed by one pad byte, so a 3-byte chunk whose body starts at
        // 20 puts the next header at 24.
        at = body + size + (size & 1);
    }
    return w;
}

class StoredSound : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { pellamy::platform::initAssets(); }
};

TEST_P(StoredSound, IsShortSixteenBitMonoPcm) {
    const QString name = QString::fromLatin1(GetParam());
    // Each listed name must be known to the player, not only present as a file.
    EXPECT_TRUE(SoundPlayer::isStored(name));
    QFile file(SoundPlayer::sourceFor(name).toString().mid(3)); // "qrc:/x" -> ":/x"
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const WaveInfo w = parseWave(file.readAll());
    ASSERT_TRUE(w.valid);
    EXPECT_EQ(w.format, 1); // PCM
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.bits, 16);
    EXPECT_GE(w.rate, 8000);
    EXPECT_LE(w.rate, 48000);
    // Duration is frames over sample rate: 11025 frames at 22050 Hz last 0.5 seconds, inside the
    // allowed 0.1 to 3 seconds.
    const double seconds = double(w.frames) / w.rate;
    EXPECT_GT(seconds, 0.1);
    EXPECT_LT(seconds, 3.0);
    // A peak above 8000 out of a possible 32767 rules out near-silent recordings.
    EXPECT_GT(w.peak, 8000) << "too quiet to hear";
}

INSTANTIATE_TEST_SUITE_P(GameAndChatter, StoredSound,
                         ::testing::Values("dice", "entered", "gameover", "nopoint", "slide",
                                           "wonpoint", "wave1", "wave2", "wave3", "wave4", "wave5",
                                           "wave6", "wave7", "wave8", "wave9", "wave10", "wave11",
                                           "wave12"));

TEST(StoredSoundAlert, IsAShortPcmSound) {
    pellamy::platform::initAssets();
    QFile file(SoundPlayer::alertSource().toString().mid(3));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const WaveInfo w = parseWave(file.readAll());
    ASSERT_TRUE(w.valid);
    EXPECT_EQ(w.format, 1);
    // The alert must last under half a second.
    EXPECT_LT(double(w.frames) / w.rate, 0.5);
}

TEST(ParseWave, RejectsWhatIsNotAWholeWave) {
    QFile file(QStringLiteral(":/sounds/dice.wav"));
    pellamy::platform::initAssets();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    EXPECT_TRUE(parseWave(whole).valid);
    // Half the file cuts the data chunk short, and a header ending in WAVX fails the WAVE check,
    // so both must come back invalid.
    EXPECT_FALSE(parseWave(whole.left(whole.size() / 2)).valid);
    EXPECT_FALSE(parseWave(QByteArray("RIFF\0\0\0\0WAVX", 12)).valid);
}

// ---------------------------------------------------------------- JPEG

class JpegFiles : public ::testing::Test {
protected:
    // Every JPEG test starts from the stored board picture's bytes, kept in good, and writes its
    // variants into a fresh temporary folder.
    void SetUp() override {
        pellamy::platform::initAssets();
        ASSERT_TRUE(dir.isValid());
        QFile board(QStringLiteral(":/images/board_background.jpg"));
        ASSERT_TRUE(board.open(QIODevice::ReadOnly));
        good = board.readAll();
    }
    // Returns the path even when the file cannot be opened, after recording a non-fatal failure.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir;
    QByteArray good;
};

TEST_F(JpegFiles, DecodesAWholeFileLikeQtDoes) {
    // The error is preset so that the test proves a successful load clears it.
    QString error = QStringLiteral("stale");
    const QImage mine = pellamy::platform::loadJpeg(write("board.jpg", good), &error);
    ASSERT_FALSE(mine.isNull());
    EXPECT_TRUE(error.isEmpty());
    // 702 by 502 matches the board's row in the picture table.
    EXPECT_EQ(mine.size(), QSize(702, 502));
    // Qt's own reader, if present, is only a witness: the pixels must agree closely.
    const QImage theirs = QImage::fromData(good, "JPG");
    // Without a Qt JPEG reader the comparison is skipped; otherwise four pixels, corners and
    // middle, must agree per channel within 3 levels.
    if (!theirs.isNull()) {
        for (QPoint p : {QPoint(0, 0), QPoint(100, 200), QPoint(701, 501), QPoint(350, 260)}) {
            const QRgb a = mine.pixel(p), b = theirs.pixel(p);
            EXPECT_NEAR(qRed(a), qRed(b), 3);
            EXPECT_NEAR(qGreen(a), qGreen(b), 3);
            EXPECT_NEAR(qBlue(a), qBlue(b), 3);
        }
    }
}

TEST_F(JpegFiles, RefusesDamagedFilesWithAReasonNamingTheFile) {
    QByteArray corrupt = good;
    // Overwrite entropy-coded data in the middle with marker bytes.
    for (qsizetype i = corrupt.size() / 2; i < corrupt.size() / 2 + 64; i += 2) {
        // The 0xFF 0xD3 pairs cover 64 bytes from the middle of the file, 32 pairs in all.
        corrupt[i] = char(0xFF);
        corrupt[i + 1] = char(0xD3);
    }
    QByteArray noise(4096, '\0');
    // A fixed seed of 7 gives the same 4096 noise bytes on every run.
    QRandomGenerator rng(7);
    for (char& c : noise)
        c = char(rng.bounded(256));
    const struct {
        // name is the file name written into the temporary folder and shown when a case fails.
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"truncated.jpg", good.left(good.size() / 2)},
        {"header-only.jpg", good.left(300)},
        {"random.jpg", noise},
        {"random-after-soi.jpg", QByteArray("\xFF\xD8", 2) + noise},
        {"corrupt.jpg", corrupt},
        {"empty.jpg", QByteArray()},
        {"png.jpg",
         [] {
             // Real PNG bytes under a .jpg name check that the content, not the suffix, decides.
             QFile f(QStringLiteral(":/images/dice1.png"));
             f.open(QIODevice::ReadOnly);
             return f.readAll();
         }()},
    };
    for (const auto& c : cases) {
        const QString path = write(QString::fromLatin1(c.name), c.bytes);
        QString error;
        const QImage image = pellamy::platform::loadJpeg(path, &error);
        EXPECT_TRUE(image.isNull()) << c.name;
        // Every failure must name the file's full path and begin with Cannot read, which sets it
        // apart from a file that cannot be opened at all.
        EXPECT_TRUE(error.contains(path)) << c.name << ": " << error.toStdString();
        EXPECT_TRUE(error.startsWith(QLatin1String("Cannot read"))) << error.toStdString();
    }
}

TEST_F(JpegFiles, AMissingFileIsAnErrorToo) {
    QString error;
    const QString path = dir.filePath(QStringLiteral("absent.jpg"));
    EXPECT_TRUE(pellamy::platform::loadJpeg(path, &error).isNull());
    // A file that does not exist gives Cannot open rather than Cannot read.
    EXPECT_TRUE(error.startsWith(QLatin1String("Cannot open"))) << error.toStdString();
    EXPECT_TRUE(error.contains(path));
}

TEST(JpegDecode, RefusesHugeDimensionsBeforeAllocating) {
    // A baseline header claiming 65000 by 65000 pixels, with no data after it.
    QFile f(QStringLiteral(":/images/board_background.jpg"));
    pellamy::platform::initAssets();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    // The first baseline frame header (FF C0) is used, or a progressive one (FF C2) when there is
    // no baseline one.
    const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2)) >= 0
                              ? bytes.indexOf(QByteArray("\xFF\xC0", 2))
                              : bytes.indexOf(QByteArray("\xFF\xC2", 2));
    ASSERT_GE(sof, 0);
    // After the two marker bytes come a two-byte length and a one-byte precision, so height sits
    // at sof + 5 and width at sof + 7, each high byte first.
    bytes[sof + 5] = char(0xFD); // height 0xFDE8 = 65000
    bytes[sof + 6] = char(0xE8);
    bytes[sof + 7] = char(0xFD); // width
    bytes[sof + 8] = char(0xE8);
    // decodeJpeg gets the bytes directly and must throw JpegError with too large in its message;
    // returning any picture fails the test.
    try {
        pellamy::platform::decodeJpeg(
            {reinterpret_cast<const std::uint8_t*>(bytes.constData()), size_t(bytes.size())});
        FAIL() << "decoded a picture of 65000 by 65000";
    } catch (const pellamy::platform::JpegError& e) {
        EXPECT_NE(std::strstr(e.what(), "too large"), nullptr) << e.what();
    }
}

// ---------------------------------------------------------------- sound player

TEST(SoundPlayerLookup, FindsStoredSoundsInAnyLetterCase) {
    const QUrl dice(QStringLiteral("qrc:/sounds/dice.wav"));
    for (const char* name : {"dice", "DICE", "Dice", "dIcE"})
        EXPECT_EQ(SoundPlayer::sourceFor(QString::fromLatin1(name)), dice) << name;
    EXPECT_EQ(SoundPlayer::sourceFor(QStringLiteral("WAVE12")),
              QUrl(QStringLiteral("qrc:/sounds/wave12.wav")));
    EXPECT_EQ(SoundPlayer::sourceFor(QStringLiteral("Wave1")),
              QUrl(QStringLiteral("qrc:/sounds/wave1.wav")));
}

TEST(SoundPlayerLookup, UnknownOrUnsafeNamesGiveTheAlert) {
    const QUrl alert = SoundPlayer::alertSource();
    // Unknown names, empty text, wave numbers 0 and 13, paths, a suffix, a space and a trailing
    // newline must all fall back to the alert and count as not stored.
    for (const char* name : {"winner", "", "wave13", "wave0", "../images/dice1", "dice.wav",
                             "fallback/alert", "di ce", "DICE\n"}) {
        EXPECT_EQ(SoundPlayer::sourceFor(QString::fromLatin1(name)), alert) << name;
        EXPECT_FALSE(SoundPlayer::isStored(QString::fromLatin1(name))) << name;
    }
}

class SoundPlayerState : public ::testing::Test {
protected:
    SoundPlayer player;
    // The spies watch the fixture's player from construction, so they record every signal it sends
    // during each test.
    QSignalSpy started{&player, &SoundPlayer::started};
    QSignalSpy cutOff{&player, &SoundPlayer::cutOff};
};

TEST_F(SoundPlayerState, ANewSoundCutsOffThePlayingOne) {
    EXPECT_TRUE(player.current().isEmpty());
    // An unknown name still plays, using the alert.
    ASSERT_TRUE(player.play(QStringLiteral("winner")));
    EXPECT_EQ(player.current(), SoundPlayer::alertSource());
    ASSERT_TRUE(player.play(QStringLiteral("GAMEOVER")));
    EXPECT_EQ(player.current(), QUrl(QStringLiteral("qrc:/sounds/gameover.wav")));
    // Only the second play cut anything off, and the signal carries the URL that was stopped.
    ASSERT_EQ(cutOff.size(), 1);
    EXPECT_EQ(cutOff.at(0).at(0).toUrl(), SoundPlayer::alertSource());
    ASSERT_EQ(started.size(), 2);
    EXPECT_EQ(started.at(1).at(0).toUrl(), QUrl(QStringLiteral("qrc:/sounds/gameover.wav")));
    player.stop();
    EXPECT_TRUE(player.current().isEmpty());
    pellamy::test::settle(50); // whatever the audio backend reports later must not crash
}

TEST_F(SoundPlayerState, TheSameSoundAgainRestartsIt) {
    player.play(QStringLiteral("slide"));
    player.play(QStringLiteral("slide"));
    // Replaying the sound already playing counts as cutting it off once and leaves it current.
    EXPECT_EQ(cutOff.size(), 1);
    EXPECT_EQ(player.current(), QUrl(QStringLiteral("qrc:/sounds/slide.wav")));
}

TEST_F(SoundPlayerState, TheGateHoldsBackGameSoundsButNotChatter) {
    player.play(QStringLiteral("dice"));
    player.setEnabled(false);
    EXPECT_FALSE(player.isEnabled());
    // With the gate closed a default request returns false and leaves the playing sound alone.
    EXPECT_FALSE(player.play(QStringLiteral("slide")));
    EXPECT_EQ(player.current(), QUrl(QStringLiteral("qrc:/sounds/dice.wav")))
        << "a held-back request must not cut off the playing sound";
    EXPECT_EQ(cutOff.size(), 0);
    // Gate::Bypass lets the chatter sound through while disabled, replacing dice.
    EXPECT_TRUE(player.play(QStringLiteral("wave3"), SoundPlayer::Gate::Bypass));
    EXPECT_EQ(player.current(), QUrl(QStringLiteral("qrc:/sounds/wave3.wav")));
    player.setEnabled(true);
    EXPECT_TRUE(player.play(QStringLiteral("slide")));
    // Three sounds started in all: dice, wave3 and the slide played after the gate reopened.
    EXPECT_EQ(started.size(), 3);
}

TEST_F(SoundPlayerState, PlaysEveryStoredSoundWithoutBlocking) {
    // Whatever the machine's audio (none, a null sink, a desktop), every request
    // returns and the event loop goes on.
    for (const char* name : {"dice", "entered", "gameover", "nopoint", "slide", "wonpoint", "wave1",
                             "wave6", "wave12", "nothing"}) {
        // Every request returns true, including nothing, which plays the alert; settle lets the
        // event loop run between requests.
        EXPECT_TRUE(player.play(QString::fromLatin1(name)));
        pellamy::test::settle(10);
    }
    // One started signal per request, ten in all.
    EXPECT_EQ(started.size(), 10);
}

// ---------------------------------------------------------------- fonts

class Fonts : public ::testing::Test {
protected:
    void SetUp() override { pellamy::platform::installFonts(); }
    static bool installed(const char* family) {
        // A family counts as installed only if the font database lists that exact name.
        return QFontDatabase::families().contains(QString::fromLatin1(family));
    }
};

TEST_F(Fonts, LayoutFamiliesResolveToLiberationSans) {
    for (const char* family : {"Arial", "MS Sans Serif"}) {
        if (installed(family))
            continue; // the real font wins where it exists
        // When the family is absent, both the regular and the bold 13-pixel font must resolve to
        // Liberation Sans with the weight that was asked for.
        for (bool bold : {false, true}) {
            QFont font(QString::fromLatin1(family));
            font.setPixelSize(13);
            font.setBold(bold);
            const QFontInfo info(font);
            EXPECT_EQ(info.family().toStdString(), "Liberation Sans") << family;
            EXPECT_EQ(info.bold(), bold) << family;
        }
    }
}

TEST_F(Fonts, ArialTextKeepsArialWidths) {
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(100);
    // Arial's advance widths in font units of 2048: "i" 455, "W" 1933, "0" 1139.
    const QFontMetricsF m(arial);
    // At 100 pixels, i must advance 100 * 455 / 2048, about 22.2 pixels, within 0.6 pixels.
    EXPECT_NEAR(m.horizontalAdvance(QLatin1Char('i')), 100.0 * 455 / 2048, 0.6);
    EXPECT_NEAR(m.horizontalAdvance(QLatin1Char('W')), 100.0 * 1933 / 2048, 0.6);
    EXPECT_NEAR(m.horizontalAdvance(QLatin1Char('0')), 100.0 * 1139 / 2048, 0.6);
}

TEST_F(Fonts, ChatTextKeepsCloseToTheWindowsDialogFont) {
    if (installed("MS Sans Serif"))
        GTEST_SKIP() << "the real MS Sans Serif is installed";
    // Widths in pixels of these lines in the Windows dialog font at 8 points (11 pixels).
    const struct {
        const char* text;
        int width;
    } lines[] = {
        {"You are Connected.", 95},
        {"To view Quick Instructions press ctrl-i", 176},
        {"Vodu the bot says: I'm feeling lucky tonight.", 204},
        {"Max chats: hello there 0123456789", 167},
    };
    QFont chat(QStringLiteral("MS Sans Serif"));
    chat.setPixelSize(11);
    const QFontMetrics m(chat);
    for (const auto& line : lines) {
        const int width = m.horizontalAdvance(QString::fromLatin1(line.text));
        // A 5% margin allows the 95-pixel line anything from 90.25 to 99.75 pixels.
        EXPECT_NEAR(width, line.width, line.width * 0.05) << line.text;
    }
}

} // namespace
