// The board view on an offscreen board panel: the elements stand where the layout puts
// them, a click on a tile goes out as a request, and the view follows the model.

#include "client/board_pictures.h"
#include "client/t_animated.h"
#include "client/table_model.h"
#include "client/table_view.h"

#include "net/dispatch.h"
#include "net/message.h"
#include "support/event_wait.h"

#include <QAbstractButton>
#include <QDir>
#include <QGlyphRun>
#include <QLabel>
#include <QMenu>
#include <QRawFont>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellamy::client {
namespace {

struct Recorder : ClientOutput {
    std::vector<std::string> sent;
    std::vector<std::string> sounds;
    void send(const std::string& message) override { sent.push_back(message); }
    void addlinetochat(const std::string&, Colour) override {}
    void playsound(GameSound name) override { sounds.push_back(soundName(name)); }
};

class BoardTest : public ::testing::Test {
protected:
    BoardTest() : model(state, out, [](int bound) { return bound / 2; }) {
        panel.setObjectName("panel_board");
        panel.resize(702, 502);
        model.registerHandlers(dispatcher);
        state.myname = "You";
        state.myseat = 1;
        state.loggedin = true;
        state.seats[1].name = "You";
        view = new TableView(&panel, model, 5);
    }

    void feed(const std::string& line) {
        dispatcher.dispatch(line);
        view->refresh();
    }

    template <class T> T* find(const char* name) {
        T* widget = panel.findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    QWidget panel;
    ClientState state;
    Recorder out;
    net::Dispatcher dispatcher;
    TableModel model;
    TableView* view = nullptr;
};

TEST_F(BoardTest, ElementsStandWhereTheLayoutPutsThem) {
    struct Case {
        const char* name;
        QRect geometry;
    };
    const Case cases[] = {
        {"label_playername1", {37, 37, 104, 16}},
        {"label_playername6", {37, 251, 104, 16}},
        {"image_eyes3", {148, 143, 29, 10}},
        {"label_dicetotal", {272, 22, 200, 40}},
        {"image_Turn", {22, 37, 16, 16}},
        {"panel_dicepanel", {186, 8, 505, 121}},
        {"dice1", {19, 67, 32, 32}},
        {"dice2", {59, 67, 32, 32}},
        {"button_roll", {384, 70, 97, 19}},
        {"button_start", {384, 70, 97, 19}},
        {"panel_winner", {203, 27, 473, 41}},
        {"number_1", {194, 128, 48, 91}},
        {"number_9", {635, 128, 48, 91}},
        {"image_tilesboard", {187, 128, 503, 120}},
        {"label_pointstowin", {188, 248, 305, 14}},
        {"label_rounds", {495, 248, 193, 14}},
        {"Image1", {408, 269, 285, 28}},
    };
    for (const Case& c : cases) {
        QWidget* widget = find<QWidget>(c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), c.geometry) << c.name;
    }
    EXPECT_EQ(find<QLabel>("label_score4")->pos(), QPoint(143, 166));
    EXPECT_EQ(find<QLabel>("image_points2")->pos(), QPoint(41, 100));
    EXPECT_EQ(find<QLabel>("label_status")->text(), "Welcome to Pellamy");
    EXPECT_EQ(find<QLabel>("label_rounds")->text(), "Rounds Played: 0");
    EXPECT_EQ(find<QLabel>("label_pointstowin")->text(), "Marks needed to win: 3");
    EXPECT_EQ(find<QLabel>("label_playername1")->font().family(), "Arial");
    EXPECT_TRUE(find<QLabel>("label_playername1")->font().bold());
    EXPECT_TRUE(find<QWidget>("button_roll")->isHidden());
    EXPECT_TRUE(find<QWidget>("panel_winner")->isHidden());
}

TEST_F(BoardTest, ClickingATileSendsTheSlideAndAnimatesIt) {
    feed("CMD_nextplayer+1");
    EXPECT_EQ(find<QLabel>("label_status")->text(), "YOUR TURN.");
    TAnimated* tile = find<TAnimated>("number_4");
    QTest::mouseClick(tile, Qt::LeftButton);
    EXPECT_TRUE(out.sent.empty()); // no dice yet

    feed("CMD_placedice+1+3+2+1+");
    QTest::mouseClick(tile, Qt::RightButton);
    EXPECT_EQ(out.sent,
              std::vector<std::string>{"CMD_slide+1+down+4+" + std::string(1, net::kTerminator)});
    EXPECT_TRUE(tile->play());
    EXPECT_FALSE(find<QWidget>("button_roll")->isHidden());
    ASSERT_TRUE(test::waitUntil([&] { return !tile->play(); }));
    EXPECT_EQ(tile->frame(), 4);

    QTest::mouseClick(find<QAbstractButton>("button_roll"), Qt::LeftButton);
    EXPECT_EQ(out.sent.back(), "CMD_closethem+1+4" + std::string(1, net::kTerminator));
    EXPECT_TRUE(find<QWidget>("button_roll")->isHidden());
}

TEST_F(BoardTest, TilesAndRollDiceTellAScreenReaderWhatTheyAre) {
    TAnimated* tile = find<TAnimated>("number_6");
    auto* roll = find<QAbstractButton>("button_roll");
    EXPECT_EQ(tile->accessibleName(), "Tile 6");
    EXPECT_EQ(tile->accessibleDescription(), "open");
    EXPECT_EQ(roll->accessibleName(), "Roll Dice");

    feed("CMD_nextplayer+1");
    feed("CMD_placedice+1+3+2+5+");
    QTest::mouseClick(tile, Qt::LeftButton);
    QTest::mouseClick(find<TAnimated>("number_2"), Qt::LeftButton);
    EXPECT_EQ(tile->accessibleDescription(), "lowered");
    EXPECT_EQ(roll->accessibleDescription(), "Covers the lowered tiles 2, 6");
    feed("CMD_closeit+2+6");
    EXPECT_EQ(tile->accessibleDescription(), "shut");
    EXPECT_EQ(find<TAnimated>("number_5")->accessibleDescription(), "open");
}

TEST_F(BoardTest, FollowsTheModelAfterEachMessage) {
    feed("CMD_startgame+You+3+");
    feed("CMD_placedice+1+6+2+5+");
    EXPECT_EQ(find<QLabel>("dice1")->pos(), QPoint(5 + 72 * 3 - 64, 15 + 18));
    EXPECT_EQ(find<QLabel>("label_playername2")->text(), "Vodu");
    feed("CMD_nextplayer+2");
    EXPECT_EQ(find<QLabel>("image_Turn")->pos(), QPoint(22, 84));
    feed("CMD_slide+down+7+");
    EXPECT_TRUE(find<TAnimated>("number_7")->play());
    feed("CMD_scores+2+11+11+");
    EXPECT_EQ(find<QLabel>("label_score2")->text(), "11");
    feed("CMD_roundwinner+1+2");
    EXPECT_EQ(find<QLabel>("image_points1")->width(), 11);
    EXPECT_EQ(find<QLabel>("label_rounds")->text(), "Rounds Played: 1");
    feed("CMD_justwatching+2+1");
    EXPECT_FALSE(find<QWidget>("image_eyes2")->isHidden());
    feed("CMD_winner+1+");
    EXPECT_FALSE(find<QWidget>("panel_winner")->isHidden());
    EXPECT_EQ(find<QLabel>("label_winner1")->text(), "You has Won the Game!");
    EXPECT_EQ(find<QLabel>("label_winner2")->geometry().topLeft(), QPoint(2, 1));
}

TEST_F(BoardTest, StartGameOpensTheOptionsOnlyWhenLoggedIn) {
    model.setStartButtonVisible(true);
    view->refresh();
    QSignalSpy options(view, &TableView::gameOptionsRequested);
    QTest::mouseClick(find<QAbstractButton>("button_start"), Qt::LeftButton);
    EXPECT_EQ(options.count(), 1);
}

TEST_F(BoardTest, SeatMenuOpensWithTheHostsEntries) {
    struct Case {
        bool ishost;
        int seat;
        bool remove, watch;
    };
    const Case cases[] = {{false, 1, false, false}, {true, 1, true, true}, {true, 5, false, true}};
    auto* menu = find<QMenu>("popup_kick");
    state.myseat = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seat);
        state.ishost = c.ishost;
        QLabel* name = find<QLabel>(("label_playername" + std::to_string(c.seat)).c_str());
        emit name->customContextMenuRequested(QPoint(3, 3));
        EXPECT_TRUE(menu->isVisible());
        EXPECT_EQ(find<QAction>("RemoveFromGame1")->isEnabled(), c.remove);
        EXPECT_EQ(find<QAction>("SettoJustWatch1")->isEnabled(), c.watch);
        EXPECT_EQ(find<QAction>("UnsetJustWatch1")->isEnabled(), c.watch);
        menu->hide();
    }
    find<QAction>("SettoJustWatch1")->trigger();
    EXPECT_EQ(out.sent,
              std::vector<std::string>{"CMD_justwatch+5+1" + std::string(1, net::kTerminator)});
}

// A name too long for its place is cut with an ellipsis before it meets what stands
// beside it, and the label's tooltip holds the whole text, as plain text.
TEST_F(BoardTest, ALongNameIsCutWithAnEllipsisAndTheWholeNameIsTheTooltip) {
    // 62 bytes: the longest a name gets is 64.
    const std::string name = "Maximiliana-Theodora Wilhelmina <i>von</i> Habsburg-Lothringen";
    state.seats[3].name = name;
    feed("CMD_startgame+You+5+");
    feed("CMD_nextplayer+3");
    const QString ellipsis(QChar(0x2026));

    struct Case {
        const char* label;
        QString starts, ends, whole;
    };
    const Case cases[] = {
        {"label_playername3", "Maximiliana", ellipsis, QString::fromStdString(name)},
        {"label_status", "MAXIMILIANA", ellipsis + "'S TURN.",
         "MAXIMILIANA-THEODORA WILHELMINA <I>VON</I> HABSBURG-LOTHRINGEN'S TURN."},
        {"label_winner1", "Maximiliana", ellipsis + " has Won the Game!",
         QString::fromStdString(name) + " has Won the Game!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (std::string(c.label) == "label_winner1")
            feed("CMD_winner+3+");
        auto* label = find<QLabel>(c.label);
        EXPECT_TRUE(label->text().startsWith(c.starts)) << label->text().toStdString();
        EXPECT_TRUE(label->text().endsWith(c.ends)) << label->text().toStdString();
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
                  label->contentsRect().width());
        EXPECT_EQ(QTextDocumentFragment::fromHtml(label->toolTip()).toPlainText(), c.whole);
    }
    // The seat's name ends before its round score begins.
    EXPECT_LT(find<QLabel>("label_playername3")->geometry().right(),
              find<QLabel>("label_score3")->x());
    // A name that fits is shown whole, with no tooltip.
    EXPECT_EQ(find<QLabel>("label_playername1")->text(), "You");
    EXPECT_TRUE(find<QLabel>("label_playername1")->toolTip().isEmpty());
}

TEST(FitNames, CutsEveryNameToTheSameLengthAndNeverInsideALetter) {
    QFont font("Arial");
    font.setPixelSize(13);
    const QFontMetrics metrics(font);
    struct Case {
        QString text;
        QStringList names;
        int width;
        QString fitted;
    };
    const QString e(QChar(0x2026));
    const QString longer = "Bartholomew-Maximilian";
    const Case cases[] = {
        {"ANN AND BOB EACH GAINED A MARK.",
         {"Ann", "Bob"},
         1000,
         "ANN AND BOB EACH GAINED A MARK."},
        // Two long names in one line lose the same number of letters from their ends.
        {longer.toUpper() + " AND " + longer.toUpper() + "X EACH GAINED A MARK.",
         {longer, longer + "x"},
         metrics.horizontalAdvance("BARTHOLO" + e + " AND BARTHOLO" + e + " EACH GAINED A MARK."),
         "BARTHOLO" + e + " AND BARTHOLO" + e + " EACH GAINED A MARK."},
        // "Anna" is not mistaken for "Ann" followed by an "a".
        {"Annabelle-Josephine Pellamy!",
         {"Ann", "Annabelle-Josephine"},
         metrics.horizontalAdvance("Annab" + e + " Pellamy!"),
         "Annab" + e + " Pellamy!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(fitNames(c.text, c.names, metrics, c.width), c.fitted);
    }
    // A letter is never split: not an accent from its letter, not a letter written as two
    // UTF-16 units.
    const QString accents = QString("e\u0301").repeated(8);
    const QString script = QString::fromUtf16(u"\U0001D49C").repeated(8);
    for (int width = 10; width < 200; width += 3) {
        const QString fitted =
            fitNames(accents + script + " Pellamy!", {accents + script}, metrics, width);
        SCOPED_TRACE(fitted.toStdString());
        EXPECT_FALSE(fitted.contains("e" + e));
        for (int i = 0; i < fitted.size(); ++i) {
            if (fitted[i].isHighSurrogate())
                EXPECT_TRUE(i + 1 < fitted.size() && fitted[++i].isLowSurrogate());
            else
                EXPECT_FALSE(fitted[i].isLowSurrogate());
        }
    }
    // With no name in it, the text is cut at its end.
    const QString plain = fitNames("THE BOXES YOU SELECTED DO NOT EQUAL THE SUM", {}, metrics, 120);
    EXPECT_TRUE(plain.endsWith(e));
    EXPECT_LE(metrics.horizontalAdvance(plain), 120);
}

// Names come in every script; each letter of them is drawn from some installed font,
// never as the empty box of a missing glyph.
TEST_F(BoardTest, NamesInEveryScriptAreDrawnWithRealGlyphs) {
    const char16_t* names[] = {
        u"Zo\u00eb \u00d1\u00fa\u00f1ez-\u00c5str\u00f6m",               // accents
        u"\u0391\u03bb\u03ad\u03be\u03b1\u03bd\u03b4\u03c1\u03bf\u03c2", // Greek
        u"\u0421\u0432\u044f\u0442\u043e\u0441\u043b\u0430\u0432",       // Cyrillic
        u"\u0645\u062d\u0645\u062f",                                     // Arabic
        u"\u05d0\u05d1\u05e8\u05d4\u05dd",                               // Hebrew
        u"\u738b\u5c0f\u660e",                                           // Chinese
        u"\u3055\u304f\u3089",                                           // Japanese
        u"\uae40\ubbfc\uc900",                                           // Korean
        u"\u0905\u0930\u094d\u091c\u0941\u0928",                         // Devanagari
        u"\u0e2a\u0e21\u0e0a\u0e32\u0e22",                               // Thai
        u"\u10dc\u10d8\u10dc\u10dd",                                     // Georgian
        u"\u2605\u2660\u2665\u2713\u20ac",                               // symbols
    };
    auto* label = find<QLabel>("label_playername2");
    for (const char16_t* written : names) {
        const QString name = QString::fromUtf16(written);
        SCOPED_TRACE(name.toStdString());
        state.seats[2].name = name.toStdString();
        view->refresh();
        ASSERT_TRUE(label->text() == name || label->text().endsWith(QChar(0x2026)));
        QTextLayout layout(label->text(), label->font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        ASSERT_FALSE(runs.isEmpty());
        for (const QGlyphRun& run : runs)
            for (quint32 glyph : run.glyphIndexes())
                EXPECT_NE(glyph, 0u) << "missing in " << run.rawFont().familyName().toStdString();
    }
}

// The board picture is behind the panel whichever way it is first drawn: grabbed before it
// was ever shown, and shown in a window of its own after it was already on the screen.
TEST_F(BoardTest, TheBoardPictureIsBehindThePanelGrabbedOrShown) {
    const QImage board = pictures::board().convertToFormat(QImage::Format_RGB32);
    auto corners = [&](const QImage& shown) {
        const QImage rgb = shown.convertToFormat(QImage::Format_RGB32);
        for (QPoint p : {QPoint(2, 2), QPoint(699, 2), QPoint(2, 499), QPoint(699, 499)})
            if (rgb.pixel(p) != board.pixel(p))
                return false;
        return true;
    };
    EXPECT_TRUE(corners(panel.grab().toImage())) << "grabbed before it was shown";

    // A panel already on the screen gets no resize of its own when a view is put on it.
    QWidget shownPanel;
    shownPanel.resize(702, 502);
    shownPanel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shownPanel));
    new TableView(&shownPanel, model, 5);
    EXPECT_TRUE(corners(shownPanel.grab().toImage())) << "put on a panel already shown";
}

// A lowered tile is the player's choice, still open to change; a shut one is the host's
// for the rest of the turn. Once both covers are down, the two must not look the same.
TEST_F(BoardTest, ALoweredTileLooksDifferentFromAShutOne) {
    feed("CMD_nextplayer+1");
    feed("CMD_placedice+1+3+2+4+");
    QTest::mouseClick(view->tile(3), Qt::LeftButton);
    QTest::mouseClick(view->tile(4), Qt::LeftButton);
    feed("CMD_closeit+4");
    ASSERT_TRUE(test::waitUntil([&] { return !view->tile(3)->play() && !view->tile(4)->play(); }));
    ASSERT_EQ(model.tile(3).state, 'd');
    ASSERT_EQ(model.tile(4).state, 'o');
    ASSERT_EQ(view->tile(3)->frame(), 4);
    ASSERT_EQ(view->tile(4)->frame(), 4);
    const QImage board = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Tiles 3 and 4 show the same cover picture; what stands over them tells them apart.
    const QImage lowered = board.copy(view->tile(3)->geometry());
    const QImage shut = board.copy(view->tile(4)->geometry());
    const QImage cover3 = view->tile(3)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage cover4 = view->tile(4)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < shut.height(); ++y)
        for (int x = 0; x < shut.width(); ++x)
            differing += lowered.pixel(x, y) != shut.pixel(x, y);
    EXPECT_GT(differing, shut.width() * shut.height() / 4)
        << "a lowered tile must not look like a shut one";
    // The shut tile is the tile's own picture: its cover, unmarked.
    EXPECT_EQ(shut, cover4);
    EXPECT_NE(lowered, cover3);

    // Lifted again after a refusal, the tile is an open tile once more, unmarked.
    feed("CMD_notvalid+1+1+");
    ASSERT_TRUE(test::waitUntil([&] { return !view->tile(3)->play(); }));
    const QImage open = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(open.copy(view->tile(3)->geometry()),
              view->tile(3)->grab().toImage().convertToFormat(QImage::Format_RGB32));
}

// Beside the dice, their total; while tiles are lowered, the sum of the lowered tiles
// against it. Between turns the felt says nothing.
TEST_F(BoardTest, TheDiceTotalAndTheLoweredSumStandBesideTheDice) {
    auto* total = find<QLabel>("label_dicetotal");
    EXPECT_EQ(total->text(), "");
    feed("CMD_nextplayer+1");
    EXPECT_EQ(total->text(), "");
    feed("CMD_placedice+1+3+2+4+");
    EXPECT_EQ(total->text(), "7");
    EXPECT_FALSE(total->isHidden());
    struct Step {
        int tile;
        const char* shown;
    };
    const Step steps[] = {
        {4, "4 of 7"}, {2, "6 of 7"}, {2, "4 of 7"}, {5, "9 of 7"}, {5, "4 of 7"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.tile);
        QTest::mouseClick(view->tile(step.tile), Qt::LeftButton);
        EXPECT_EQ(total->text(), step.shown);
    }
    // The total stands clear of both dice wherever they land, and of the buttons.
    for (const char* die : {"dice1", "dice2"})
        EXPECT_FALSE(total->geometry().intersects(find<QWidget>(die)->geometry())) << die;
    EXPECT_FALSE(total->geometry().intersects(find<QWidget>("button_roll")->geometry()));
    // Another player's lowered tiles count too: they are relayed to every board.
    feed("CMD_closeit+4");
    EXPECT_EQ(total->text(), "7");
    feed("CMD_placedice+1+6+2+6+");
    EXPECT_EQ(total->text(), "12");
    feed("CMD_nextplayer+2");
    EXPECT_EQ(total->text(), "");
    feed("CMD_placedice+1+1+2+2+");
    feed("CMD_slide+down+3+");
    EXPECT_EQ(total->text(), "3 of 3");
}

// The refusal of a selection is news until the dice are thrown again: the next roll
// brings the turn's own line back.
TEST_F(BoardTest, TheRefusalLineIsClearedByTheNextRoll) {
    state.seats[2].name = "Vodu";
    auto* status = find<QLabel>("label_status");
    feed("CMD_nextplayer+1");
    feed("CMD_placedice+1+3+2+4+");
    QTest::mouseClick(view->tile(2), Qt::LeftButton);
    QTest::mouseClick(find<QAbstractButton>("button_roll"), Qt::LeftButton);
    feed("CMD_notvalid+1+1+");
    EXPECT_EQ(status->text(), "THE BOXES YOU SELECTED DO NOT EQUAL THE SUM OF THE DICE");
    // Lowering again against the same dice keeps the line; the roll that follows clears it.
    QTest::mouseClick(view->tile(7), Qt::LeftButton);
    EXPECT_EQ(status->text(), "THE BOXES YOU SELECTED DO NOT EQUAL THE SUM OF THE DICE");
    feed("CMD_closeit+7");
    feed("CMD_placedice+1+2+2+2+");
    EXPECT_EQ(status->text(), "YOUR TURN.");
    // Another seat's refusal never touched this board's line, and a roll leaves news be.
    feed("CMD_nextplayer+2");
    feed("CMD_notvalid+2+1+");
    feed("CMD_placedice+1+2+2+2+");
    EXPECT_EQ(status->text(), "VODU'S TURN.");
    feed("CMD_scores+2+0+0+");
    feed("CMD_placedice+1+2+2+2+");
    EXPECT_EQ(status->text(), "Vodu Pellamy!");
}

// A seat set to just watch is still played, by the computer: its turn marker shows whole
// beside the name, and the watching eyes show too.
TEST_F(BoardTest, TheWatchingEyesLeaveTheTurnMarkerInView) {
    state.seats[3].name = "Bob";
    feed("CMD_nextplayer+3");
    const QImage plain = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
    feed("CMD_justwatching+3+1");
    auto* eyes = find<QWidget>("image_eyes3");
    ASSERT_FALSE(eyes->isHidden());
    const QImage watched = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect marker = find<QWidget>("image_Turn")->geometry();
    EXPECT_EQ(watched.copy(marker), plain.copy(marker));
    const QRect name = find<QWidget>("label_playername3")->geometry();
    EXPECT_EQ(watched.copy(name), plain.copy(name));
    EXPECT_NE(watched.copy(eyes->geometry()), plain.copy(eyes->geometry()));
    // The eyes belong to seat 3's block: below its name, above seat 4's.
    EXPECT_GT(eyes->y(), name.bottom());
    EXPECT_LT(eyes->geometry().bottom(), find<QWidget>("label_playername4")->y());
    // Nine marks fit before them.
    EXPECT_GE(eyes->x(), find<QWidget>("image_points3")->x() + 9 * 11);
}

// Renders a board in the middle of a game for a person to look at.
TEST_F(BoardTest, RendersAGameInProgress) {
    state.seats[3].name = "Marguerite";
    state.seats[4].name = "Bob";
    feed("CMD_startgame+You+5+");
    feed("CMD_updatescores+1+12+2+2+7+4+3+0+1+4+0+0");
    feed("CMD_justwatching+4+1");
    feed("CMD_nextplayer+1");
    feed("CMD_placedice+1+5+2+3+");
    feed("CMD_closeit+2+6");
    QTest::mouseClick(view->tile(8), Qt::LeftButton);
    view->tile(8)->setPlay(false);
    ASSERT_TRUE(test::waitUntil([&] { return !view->tile(2)->play() && !view->tile(6)->play(); }));
    view->tile(8)->setFrame(4);
    const QImage game = panel.grab().toImage();
    state.ishost = true;
    feed("CMD_winner+2+");
    const QImage won = panel.grab().toImage();
    // The banner covers the dice panel's middle; the tiles below it stay as they were.
    EXPECT_NE(game.pixel(440, 47), won.pixel(440, 47));
    EXPECT_EQ(game.pixel(218, 200), won.pixel(218, 200));
    // Set PELLAMY_SHOTS to a folder to keep the pictures.
    if (const QString dir = qEnvironmentVariable("PELLAMY_SHOTS"); !dir.isEmpty()) {
        game.save(QDir(dir).filePath("board_game.png"));
        won.save(QDir(dir).filePath("board_winner.png"));
    }
}

} // namespace
} // namespace pellamy::client
