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
    EXPECT_EQ(entry.text(), QString(1365, QChar(0x20AC)));
}

TEST(Entry, PasteReplacesTheWholeText) {
    ChatEntry entry;
    entry.show();
    QTest::keyClicks(&entry, "abc");
    QApplication::clipboard()->setText("pasted");
    entry.setCursorPosition(1);
    QTest::keyClick(&entry, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(entry.text(), "pasted");
}
