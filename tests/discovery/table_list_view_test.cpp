// The list of tables as the lobby and the game show it: sorted rows of plain text, a
// selection that stays on its table while the list changes, a double click that picks a
// table, and a word for the empty list.

#include "discovery/table_list_view.h"

#include "support/event_wait.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace pellamy::discovery {
namespace {

TableRow row(const std::string& name, const std::string& host, int seated, int spectators = 0) {
    TableRow r;
    r.name = name;
    r.host = host;
    r.port = 7772;
    r.status.seated = seated;
    r.status.spectators = spectators;
    r.status.gameOn = false;
    r.status.marks = 5;
    return r;
}

QStringList column(const TableListView& view, int c) {
    QStringList texts;
    for (int i = 0; i < view.topLevelItemCount(); ++i)
        texts << view.topLevelItem(i)->text(c);
    return texts;
}

TEST(TableListView, RowsShowTheirTablesAsPlainTextByOpenSeats) {
    TableListView view;
    view.resize(700, 300);
    view.show();
    view.setRows({row("<b>Mallory</b>", "10.0.0.3", 5), row("Ann at alba", "10.0.0.1", 1, 2)});
    EXPECT_EQ(column(view, TableListView::NameColumn),
              (QStringList{"Ann at alba", "<b>Mallory</b>"}));
    EXPECT_EQ(column(view, TableListView::AddressColumn),
              (QStringList{"10.0.0.1:7772", "10.0.0.3:7772"}));
    EXPECT_EQ(column(view, TableListView::SeatedColumn), (QStringList{"1 of 6", "5 of 6"}));
    EXPECT_EQ(column(view, TableListView::SpectatorsColumn), (QStringList{"2 of 3", "0 of 3"}));
    EXPECT_EQ(column(view, TableListView::GameColumn), (QStringList{"waiting", "waiting"}));
    EXPECT_EQ(column(view, TableListView::MarksColumn), (QStringList{"5", "5"}));
    // Item views draw their texts as they are: the markup shows as typed, it is not bold.
    QTreeWidgetItem* item = view.topLevelItem(1);
    EXPECT_FALSE(item->font(TableListView::NameColumn).bold());
}

TEST(TableListView, TheSelectionStaysOnItsTableAndTellsWhenItGoes) {
    TableListView view;
    view.resize(700, 300);
    view.show();
    QSignalSpy chosen(&view, &TableListView::tableChosen);
    QSignalSpy changed(&view, &TableListView::currentTableChanged);
    view.setRows({row("Ann", "10.0.0.1", 1), row("Bob", "10.0.0.2", 2)});
    EXPECT_FALSE(view.current());
    ASSERT_TRUE(view.select("10.0.0.2", 7772));
    ASSERT_TRUE(view.current());
    EXPECT_EQ(view.current()->name, "Bob");
    EXPECT_EQ(chosen.count(), 1);

    // Bob's table fills up and moves down the list: the selection goes with it, and only
    // the changed counts are told, not a new choice.
    changed.clear();
    view.setRows({row("Ann", "10.0.0.1", 1), row("Bob", "10.0.0.2", 0), row("Cy", "10.0.0.4", 3)});
    ASSERT_TRUE(view.current());
    EXPECT_EQ(view.current()->name, "Bob");
    EXPECT_EQ(view.current()->status.seated, 0);
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(changed.count(), 1);

    // It closes.
    changed.clear();
    view.setRows({row("Ann", "10.0.0.1", 1)});
    EXPECT_FALSE(view.current());
    EXPECT_EQ(changed.count(), 1);
}

TEST(TableListView, ADoubleClickOrEnterActivatesTheTable) {
    TableListView view;
    view.resize(700, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.setRows({row("Ann", "10.0.0.1", 1), row("Bob", "10.0.0.2", 4)});
    QSignalSpy activated(&view, &TableListView::tableActivated);
    const QRect second = view.visualItemRect(view.topLevelItem(1));
    // As the window system delivers it: the first click, then the second as a double one.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, second.center());
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated[0][0].value<TableRow>().name, "Bob");
    view.select("10.0.0.1", 7772);
    QTest::keyClick(&view, Qt::Key_Return);
    ASSERT_EQ(activated.count(), 2);
    EXPECT_EQ(activated[1][0].value<TableRow>().name, "Ann");
}

TEST(TableListView, TheEmptyListSaysWhatItWaitsFor) {
    TableListView view;
    view.resize(500, 200);
    view.setEmptyText("Looking for tables on your network...");
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QImage empty = view.viewport()->grab().toImage();
    view.setEmptyText({});
    test::settle(50);
    const QImage blank = view.viewport()->grab().toImage();
    EXPECT_NE(empty, blank) << "the words are drawn";
    view.setEmptyText("Looking for tables on your network...");
    view.setRows({row("Ann", "10.0.0.1", 1)});
    test::settle(50);
    const QImage listed = view.viewport()->grab().toImage();
    EXPECT_NE(listed, empty);
    EXPECT_EQ(view.emptyText(), "Looking for tables on your network...");
}

} // namespace
} // namespace pellamy::discovery
