#include "chat/chat_display.h"
#include "chat/chat_entry.h"
#include "chat/chat_rules.h"
#include "unsafe_characters.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace pellamy::chat;

namespace {

constexpr Colour kMaroon = 0x000080;

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        display.resize(667, 175);
        display.show();
    }
    int firstVisibleBlock() const { return display.cursorForPosition(QPoint(2, 2)).blockNumber(); }
    void fill(int lines) {
        for (int i = 0; i < lines; ++i)
            display.addLine("Max chats: line " + std::to_string(i), kBlack);
    }
    // The format of the character at a position of a block.
    QTextCharFormat formatAt(int block, int position) const {
        QTextCursor c(display.document()->findBlockByNumber(block));
        c.setPosition(c.block().position() + position + 1);
        return c.charFormat();
    }

    ChatDisplay display;
};

} // namespace

TEST_F(DisplayTest, FollowsTheNewestLineUnlessScrollingIsOff) {
    fill(60);
    QScrollBar* bar = display.verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());

    bar->setValue(bar->maximum() / 3);
    const int first = firstVisibleBlock();
    ASSERT_GT(first, 0);
    display.scrollOffAction()->trigger();
    ASSERT_TRUE(display.scrollOff());
    fill(40);
    EXPECT_EQ(firstVisibleBlock(), first);
    EXPECT_LT(bar->value(), bar->maximum());

    display.scrollOffAction()->trigger();
    display.addLine("newest", kBlack);
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(DisplayTest, ScrollOffKeepsTheCaretWhereItWas) {
    fill(30);
    display.scrollOffAction()->setChecked(true);
    QTextCursor c(display.document());
    c.setPosition(5);
    display.setTextCursor(c);
    fill(5);
    EXPECT_EQ(display.textCursor().position(), 5);
    EXPECT_FALSE(display.textCursor().hasSelection());
}

TEST_F(DisplayTest, ReceivedLinesShowTheirColourWithABoldHead) {
    struct Case {
        const char* payload;
        QColor colour;
    } cases[] = {
        {"Max chats: hello|clBlue", QColor(0, 0, 255)},
        {"Max chats: hello|$000080FF", QColor(0xFF, 0x80, 0)},
        {"Max chats: no colour given", QColor(255, 0, 0)},
        {"Max chats: x|y|clBlue", QColor(255, 0, 0)},
    };
    int block = 0;
    for (const auto& c : cases) {
        ReceivedLine line = chatrecieved(c.payload);
        display.addLine(line.text, line.colour);
        SCOPED_TRACE(c.payload);
        QTextCharFormat head = formatAt(block, 0);
        QTextCharFormat rest = formatAt(block, 12);
        EXPECT_EQ(head.foreground().color(), c.colour);
        EXPECT_EQ(rest.foreground().color(), c.colour);
        EXPECT_EQ(head.fontWeight(), QFont::Bold);
        EXPECT_EQ(rest.fontWeight(), QFont::Normal);
        ++block;
    }
    EXPECT_EQ(display.document()->findBlockByNumber(0).text(), "Max chats: hello");
    EXPECT_EQ(display.document()->findBlockByNumber(3).text(), "Max chats: x");
}

TEST_F(DisplayTest, ALineWithoutColonIsPlainAndAnEmptyLineStillCounts) {
    display.addLine("plain text line", kBlue);
    display.addLine("", kBlue);
    display.addLine("after", kBlue);
    EXPECT_EQ(formatAt(0, 0).fontWeight(), QFont::Normal);
    EXPECT_EQ(display.document()->findBlockByNumber(1).text(), "");
    EXPECT_EQ(display.document()->findBlockByNumber(2).text(), "after");
}

// "Eve<U+2029>Ann chats: ..." is one line by Eve, never a bold line of Ann's: nothing in a
// line starts another on the screen, and nothing turns its text round.
TEST_F(DisplayTest, NoCharacterInALineStartsAnotherOrTurnsItRound) {
    for (const auto& c : pellamy::test::unsafeCharacters()) {
        const int before = display.document()->blockCount();
        display.addLine("Eve" + c.utf8 + "Ann chats: forged", kBlue);
        // The line and the empty block after it.
        ASSERT_EQ(display.document()->blockCount(), before + 1) << c.name;
        const QTextBlock line = display.document()->findBlockByNumber(before - 1);
        EXPECT_EQ(line.text(), "Eve Ann chats: forged") << c.name;
        EXPECT_EQ(line.layout()->lineCount(), 1) << c.name;
    }
}

TEST_F(DisplayTest, ClickOnALinkSelectsAndReportsIt) {
    display.addLine("Max chats: visit www.example.com. today", kBlack);
    QTextCursor c(display.document());
    c.setPosition(20); // inside "www.example.com"
    QRect r = display.cursorRect(c);
    QPoint onLink(r.x() + 3, r.center().y());
    auto link = display.linkAt(onLink);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->text, "www.example.com");

    QTest::mouseMove(display.viewport(), onLink);
    EXPECT_EQ(display.viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(display.viewport(), QPoint(r.x() - 60, r.center().y()));
    EXPECT_NE(display.viewport()->cursor().shape(), Qt::PointingHandCursor);

    QSignalSpy spy(&display, &ChatDisplay::linkActivated);
    QTest::mouseClick(display.viewport(), Qt::LeftButton, {}, onLink);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), "www.example.com");
    EXPECT_EQ(display.textCursor().selectedText(), "www.example.com");

    // Far right of the line, past its end, is no link.
    EXPECT_FALSE(display.linkAt(QPoint(display.viewport()->width() - 5, r.center().y())));
}

// Every link of a line looks like one the moment it is shown: underlined, in the palette's
// link colour, whatever the line's own colour; the words around it keep the line's.
TEST_F(DisplayTest, LinksAreUnderlinedInTheLinkColour) {
    const QString line = "Ann chats: see https://example.org/x, or www.b.net. Bye";
    display.addLine(line.toStdString(), kMaroon);
    const QColor link = display.palette().color(QPalette::Link);
    ASSERT_NE(link, toQColor(kMaroon));
    struct Span {
        QString text;
        bool isLink;
    } spans[] = {{"Ann", false},   {"see ", false},     {"https://example.org/x", true},
                 {", or ", false}, {"www.b.net", true}, {". Bye", false}};
    for (const Span& span : spans) {
        const int at = static_cast<int>(line.indexOf(span.text));
        for (int i = at; i < at + span.text.size(); ++i) {
            const QTextCharFormat f = formatAt(0, i);
            EXPECT_EQ(f.fontUnderline(), span.isLink) << span.text.toStdString() << " @" << i;
            EXPECT_EQ(f.foreground().color(), span.isLink ? link : toQColor(kMaroon))
                << span.text.toStdString() << " @" << i;
        }
    }

    // On the screen: the link's own area holds its colour (the letters and the line under
    // them), the plain words beside it none.
    auto pixelsOf = [&](const QString& text, const QColor& colour) {
        const int at = static_cast<int>(line.indexOf(text));
        QTextCursor from(display.document());
        from.setPosition(at);
        QTextCursor to(display.document());
        to.setPosition(at + static_cast<int>(text.size()));
        const QRect area(display.cursorRect(from).topLeft(),
                         display.cursorRect(to).bottomLeft() + QPoint(0, 3));
        const QImage shown = display.viewport()->grab().toImage();
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x < area.right(); ++x)
                count += shown.pixelColor(x, y) == colour;
        return std::pair{count, area.width()};
    };
    const auto [underlined, width] = pixelsOf("https://example.org/x", link);
    EXPECT_GE(underlined, width) << "no line under the link";
    EXPECT_EQ(pixelsOf(", or ", link).first, 0);
}

TEST_F(DisplayTest, CopyPutsThePlainSelectionOnTheClipboard) {
    display.addLine("Max chats: one", kBlue);
    display.addLine("Ann chats: two", kBlue);
    display.selectAll();
    display.copyPlain();
    EXPECT_EQ(QApplication::clipboard()->text(), "Max chats: one\nAnn chats: two\n");
    display.setTextCursor(QTextCursor(display.document()));
    display.copyPlain();
    EXPECT_EQ(QApplication::clipboard()->text(), "");
}

// The display is read, not typed into: a click shows no caret where the text would go,
// while selecting and copying still work from the mouse and the keys.
TEST_F(DisplayTest, AClickShowsNoCaretButSelectAllAndCopyStillWork) {
    display.addLine("Max chats: one", kBlack);
    display.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&display));
    QTest::mouseClick(display.viewport(), Qt::LeftButton, {}, QPoint(300, 10));
    ASSERT_TRUE(display.hasFocus());
    EXPECT_TRUE(display.isReadOnly());

    // With the focus the display looks exactly as without it: no caret at the end of
    // the line, where the click left the text cursor.
    ASSERT_GT(display.cursorRect().left(), 40);
    const QImage focused = display.viewport()->grab().toImage();
    display.clearFocus();
    ASSERT_FALSE(display.hasFocus());
    EXPECT_EQ(display.viewport()->grab().toImage(), focused);
    display.setFocus();
    ASSERT_TRUE(display.hasFocus());

    QTest::keyClick(&display, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&display, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "Max chats: one\n");
}

TEST(Entry, PromptGoesAtTheFirstKeyAndEnterIsSwallowed) {
    ChatEntry entry;
    entry.show();
    EXPECT_EQ(entry.text(), "<Enter Chat Here>");
    QSignalSpy spy(&entry, &ChatEntry::sendRequested);
    QTest::keyClicks(&entry, "hi");
    EXPECT_EQ(entry.text(), "hi");
    QTest::keyClick(&entry, Qt::Key_Return);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(entry.text(), "hi");
}

// The host relays at most 4096 bytes of a line; the box stops there, so the player sees
// the cut instead of losing the end of a long line unseen.
TEST(Entry, HoldsNoMoreBytesThanTheHostRelays) {
    ChatEntry entry;
    entry.show();
    QTest::keyClicks(&entry, "a");
    entry.setText(QString(4095, 'a'));
    entry.end(false);
    QKeyEvent accent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                     QString::fromUtf8("\xC3\xA9")); // two bytes: no room
    QApplication::sendEvent(&entry, &accent);
    EXPECT_EQ(entry.text().toUtf8().size(), 4095);
    QTest::keyClicks(&entry, "bc");
    EXPECT_EQ(entry.text(), QString(4095, 'a') + "b");
    QApplication::clipboard()->setText(QString(2000, QChar(0x20AC))); // 6000 bytes
    QTest::keyClick(&entry, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(entry.text(), QString(4095, 'a') + "b") << "a full box takes nothing more";
}

// A paste goes where the caret is (over the selection, as in any field) and keeps what was
// typed; of a long clipboard only what still fits in the 4096 bytes goes in, cut between
// characters.
TEST(Entry, PasteInsertsAtTheCaretWithinTheLimit) {
    const QString euro(QChar(0x20AC)); // three bytes
    struct Case {
        const char* name;
        QString typed;
        int caret;
        int selected; // characters selected from the caret on
        QString clipboard;
        bool byMenu;
        QString expected;
        int expectedCaret;
    } cases[] = {
        {"into the middle", "abc", 1, 0, "XY", false, "aXYbc", 3},
        {"at the end", "abc", 3, 0, "XY", false, "abcXY", 5},
        {"over a selection", "abcd", 1, 2, "XY", false, "aXYd", 3},
        {"from the menu", "abc", 2, 0, "XY", true, "abXYc", 4},
        {"cut to what fits", QString(4090, 'a'), 2, 0, euro.repeated(5), false,
         "aa" + euro.repeated(2) + QString(4088, 'a'), 4},
        {"a selection makes room", QString(4096, 'a'), 0, 3, euro.repeated(2), false,
         euro + QString(4093, 'a'), 1},
    };
    for (const Case& c : cases) {
        ChatEntry entry;
        entry.show();
        QTest::keyClick(&entry, Qt::Key_Shift); // the first key takes the prompt away
        entry.setText(c.typed);
        entry.setCursorPosition(c.caret);
        if (c.selected > 0)
            entry.setSelection(c.caret, c.selected);
        QApplication::clipboard()->setText(c.clipboard);
        if (c.byMenu)
            entry.pasteAction()->trigger();
        else
            QTest::keyClick(&entry, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(entry.text(), c.expected) << c.name;
        EXPECT_EQ(entry.cursorPosition(), c.expectedCaret) << c.name;
        EXPECT_LE(entry.text().toUtf8().size(), 4096) << c.name;
    }
}

// "Paste" from the menu before anything was typed puts the text in place of the prompt.
TEST(Entry, PasteFromTheMenuReplacesThePrompt) {
    ChatEntry entry;
    entry.show();
    QApplication::clipboard()->setText("hello");
    entry.pasteAction()->trigger();
    EXPECT_EQ(entry.text(), "hello");
}
