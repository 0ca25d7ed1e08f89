// The tally window over real records: following and dropping opponents, the questions it
// asks, the counters it shows, and a tally read back from its file.

#include "tally/tally_book.h"
#include "windows/tallylist_form.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace pellamy::tally {
namespace {

using windows::Ttallylist;

// Six seats, two of them waiting; the checklist is expected to list only Vodu, Ann and Bob,
// leaving out the own name and the <Waiting> seats.
const std::array<std::string, 6> kSeats = {"You", "Vodu", "Ann", "<Waiting>", "Bob", "<Waiting>"};

class TallyWindowTest : public ::testing::Test {
protected:
    // records is declared before window, so it exists when the window is built over it.
    TallyWindowTest() : window(records) {
        // Each question is kept in order and answered with the next queued answer; a question with
        // none queued fails the test and is answered no.
        window.setConfirm([this](const QString& question) {
            questions.push_back(question.toStdString());
            EXPECT_FALSE(answers.empty()) << "unexpected question " << question.toStdString();
            if (answers.empty())
                return false;
            bool yes = answers.front();
            answers.pop_front();
            return yes;
        });
        window.loadchecklist(kSeats, 1);
    }

    QListWidget* list(const char* name) { return window.findChild<QListWidget*>(name); }
    QString label(const QString& name) { return window.findChild<QLabel*>(name)->text(); }

    std::vector<std::string> items(const char* name) {
        std::vector<std::string> out;
        for (int i = 0; i < list(name)->count(); ++i)
            out.push_back(list(name)->item(i)->text().toStdString());
        return out;
    }
    std::vector<bool> ticks(const char* name) {
        std::vector<bool> out;
        for (int i = 0; i < list(name)->count(); ++i)
            out.push_back(list(name)->item(i)->checkState() == Qt::Checked);
        return out;
    }
    // A click on an item's tick box, and the handling that follows it.
    void clickTick(const char* name, int row) {
        QListWidgetItem* item = list(name)->item(row);
        ASSERT_NE(item, nullptr);
        // Flipping the state from code stands in for the click, and processing events gives the
        // window's handling its turn before results are read.
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        QCoreApplication::processEvents();
    }
    void select(int row) { list("listbox_tally")->setCurrentRow(row); }
    std::vector<std::string> gridNames() {
        std::vector<std::string> names;
        const StringGrid& grid = records.stringgrid_scores();
        // Row 0 holds the own counters, as the tests that remove everyone leave one row, so
        // opponent names start at row 1.
        for (int r = 1; r < grid.rowCount(); ++r)
            names.push_back(grid.cell(column::kName, r));
        return names;
    }
    std::vector<std::string> panel() {
        std::vector<std::string> values;
        for (int i = 1; i <= 8; ++i)
            values.push_back(label(QString("label_%1").arg(i)).toStdString());
        return values;
    }

    TallyRecords records;
    Ttallylist window;
    std::deque<bool> answers;
    std::vector<std::string> questions;
};

TEST_F(TallyWindowTest, SeatedOpponentsAreListedAndTickingOneFollowsHim) {
    EXPECT_EQ(items("checklist"), (std::vector<std::string>{"Vodu", "Ann", "Bob"}));
    EXPECT_EQ(ticks("checklist"), (std::vector<bool>{false, false, false}));

    // Ticking Ann follows her: one ticked entry and one grid row with every counter at 0, without
    // a question.
    clickTick("checklist", 1);
    EXPECT_EQ(items("listbox_tally"), std::vector<std::string>{"Ann"});
    EXPECT_EQ(ticks("listbox_tally"), std::vector<bool>{true});
    EXPECT_EQ(gridNames(), std::vector<std::string>{"Ann"});
    for (int c = 1; c < kTallyColumns; ++c)
        EXPECT_EQ(records.stringgrid_scores().cell(c, 1), "0") << "column " << c;
    EXPECT_EQ(ticks("checklist"), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(questions.empty());
}

TEST_F(TallyWindowTest, AFollowedPlayerTickedAgainGetsNoSecondRowAndUntickingHimThereKeepsHim) {
    // Followed in lower case, Vodu still shows ticked in the checklist, while the tally keeps the
    // spelling it was given.
    records.follow("vodu"); // the list matches names ignoring case
    window.refresh();
    EXPECT_EQ(ticks("checklist"), (std::vector<bool>{true, false, false}));

    clickTick("checklist", 0); // unticks Vodu here: nothing is removed
    EXPECT_EQ(items("listbox_tally"), std::vector<std::string>{"vodu"});
    EXPECT_EQ(gridNames(), std::vector<std::string>{"vodu"});
    EXPECT_EQ(ticks("checklist"), (std::vector<bool>{true, false, false}))
        << "the tick shows that he is still followed";

    // Loading the seats again keeps the tick of a followed player.
    window.loadchecklist(kSeats, 1);
    EXPECT_EQ(ticks("checklist"), (std::vector<bool>{true, false, false}));
}

TEST_F(TallyWindowTest, UntickingAFollowedOpponentAnsweredNoKeepsHimTicked) {
    for (const char* name : {"Vodu", "Ann", "Bob"})
        records.follow(name);
    // The game gives the grid non-zero counters, so a declined removal is checked by comparing the
    // saved form of the whole grid.
    records.addgame(Winner::opponent("Ann"), {"Vodu", "Ann", "Bob"});
    window.refresh();
    const StringGrid before = records.stringgrid_scores();

    answers = {false};
    // Row 1 of the tally list is Ann, and the question names her.
    clickTick("listbox_tally", 1);
    EXPECT_EQ(questions,
              std::vector<std::string>{"This will delete Ann's Tally, Are you want to delete it?"});
    EXPECT_EQ(ticks("listbox_tally"), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(items("listbox_tally"), (std::vector<std::string>{"Vodu", "Ann", "Bob"}));
    EXPECT_EQ(savegrid(records.stringgrid_scores()), savegrid(before));
}

TEST_F(TallyWindowTest, AnsweredYesOnlyThatOpponentGoesAndTheOneBelowMovesUp) {
    for (const char* name : {"Vodu", "Ann", "Bob"})
        records.follow(name);
    // Bob's only game is won by him, giving him counters to carry up into Ann's former row.
    records.addgame(Winner::opponent("Bob"), {"Bob"});
    window.refresh();

    answers = {true};
    clickTick("listbox_tally", 1);
    EXPECT_EQ(items("listbox_tally"), (std::vector<std::string>{"Vodu", "Bob"}));
    EXPECT_EQ(gridNames(), (std::vector<std::string>{"Vodu", "Bob"}));
    // Ann's checklist tick goes with her removal.
    EXPECT_EQ(ticks("checklist"), (std::vector<bool>{true, false, true}));

    // Bob's counters came up with him.
    select(1);
    EXPECT_EQ(label("label_hisnametop"), "Bob's Tally");
    EXPECT_EQ(label("label_hisname"), "Bob Wins:");
    EXPECT_EQ(panel(), (std::vector<std::string>{"1", "1", "0", "0", "1", "1", "0", "0"}));
}

TEST_F(TallyWindowTest, RemovingTheLastOpponentLeavesOnlyTheOwnRow) {
    records.follow("Ann");
    window.refresh();
    // Selecting the only opponent puts his counters in the panel, which must fall back to zeros
    // once he is removed.
    select(0);
    answers = {true};
    clickTick("listbox_tally", 0);
    EXPECT_TRUE(items("listbox_tally").empty());
    EXPECT_EQ(records.stringgrid_scores().rowCount(), 1);
    EXPECT_EQ(panel(), std::vector<std::string>(8, "0"));
}

TEST_F(TallyWindowTest, SelectingAnOpponentShowsHisCountersAndTheyFollowEachGame) {
    records.follow("Vodu");
    records.follow("Ann");
    window.refresh();
    // Before a choice the panel shows no placeholder name.
    for (const char* name : {"label_hisnametop", "label_hisname"})
        EXPECT_FALSE(label(name).contains("XX")) << label(name).toStdString();
    // Until an opponent is chosen, the captions ask for a choice and speak of him generally.
    EXPECT_EQ(label("label_hisnametop"), "Choose a Player Being Tallied");
    EXPECT_EQ(label("label_hisname"), "His Wins:");
    select(0);
    EXPECT_EQ(label("label_hisnametop"), "Vodu's Tally");

    // The game ends while the window is shut; opening it shows the count.
    records.addgame(Winner::localPlayer(), {"Vodu", "Ann"});
    records.addtomineincrease(column::kMyWins);
    // The counts reach the panel through refresh before show, as when the window is opened after a
    // game.
    window.refresh();
    window.show();
    EXPECT_EQ(panel(), (std::vector<std::string>{"1", "0", "1", "0", "1", "0", "1", "0"}));
    EXPECT_EQ(label("mylabel_1"), "1");
    EXPECT_EQ(label("mylabel_2"), "1");
    EXPECT_EQ(label("mylabel_3"), "1");
    // The fourth own counter and its caption stay hidden in this state.
    EXPECT_FALSE(window.findChild<QLabel*>("mylabel_4")->isVisible());
    EXPECT_FALSE(window.findChild<QLabel*>("mylabel_4caption")->isVisible());

    // A winner tallied under another case counts as neither.
    records.addgame(Winner::opponent("VODU"), {"Vodu"});
    window.refresh();
    // Against the panel above, labels 1 and 5 rise from 1 to 2 and labels 4 and 8 from 0 to 1,
    // while labels 2, 3, 6 and 7 stay.
    EXPECT_EQ(panel(), (std::vector<std::string>{"2", "0", "1", "1", "2", "0", "1", "1"}));
    // The picture is saved only when PELLAMY_SHOTS names a folder.
    if (const QString dir = qEnvironmentVariable("PELLAMY_SHOTS"); !dir.isEmpty())
        window.grab().save(QDir(dir).filePath("tally-window.png"));
}

TEST_F(TallyWindowTest, ResetAnsweredYesClearsEverythingAndNoChangesNothing) {
    records.follow("Vodu");
    records.addgame(Winner::opponent("Vodu"), {"Vodu"});
    window.refresh();
    select(0);
    const StringGrid before = records.stringgrid_scores();

    // Declined first: the grid keeps its saved form and the own counter still reads 1.
    answers = {false};
    QTest::mouseClick(window.findChild<QPushButton*>("button_reset"), Qt::LeftButton);
    EXPECT_EQ(questions, std::vector<std::string>{"Are you sure you want to reset the Tally?"});
    EXPECT_EQ(savegrid(records.stringgrid_scores()), savegrid(before));
    EXPECT_EQ(label("mylabel_1"), "1");

    answers = {true};
    // Accepted: the grid shrinks to the own row with every column 0, the list empties, the panel
    // and own counters read 0 and no checklist entry stays ticked.
    QTest::mouseClick(window.findChild<QPushButton*>("button_reset"), Qt::LeftButton);
    const StringGrid& grid = records.stringgrid_scores();
    ASSERT_EQ(grid.rowCount(), 1);
    for (int c = 0; c < kTallyColumns; ++c)
        EXPECT_EQ(grid.cell(c, 0), "0");
    EXPECT_TRUE(items("listbox_tally").empty());
    for (const char* mine : {"mylabel_1", "mylabel_2", "mylabel_3", "mylabel_4"})
        EXPECT_EQ(label(mine), "0") << mine;
    EXPECT_EQ(panel(), std::vector<std::string>(8, "0"));
    EXPECT_EQ(ticks("checklist"), (std::vector<bool>{false, false, false}));
}

TEST_F(TallyWindowTest, OkHidesTheWindowAndKeepsItsContents) {
    records.follow("Ann");
    window.refresh();
    window.show();
    // The done button only hides the window; what it lists stays.
    QTest::mouseClick(window.findChild<QPushButton*>("button_done"), Qt::LeftButton);
    EXPECT_TRUE(window.isHidden());
    EXPECT_EQ(items("listbox_tally"), std::vector<std::string>{"Ann"});
}

// A tally read back from its file, as at the next program start.
TEST(TallyWindowReload, SessionColumnsReadZeroAfterARestartWhileTotalsStay) {
    // A throwaway folder stands for the player's home, holding the tally file between the two
    // books.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    {
        TallyBook first(home.path());
        first.records().follow("Vodu");
        first.records().addgame(Winner::opponent("Vodu"), {"Vodu"});
        first.records().addgame(Winner::localPlayer(), {"Vodu"});
        ASSERT_FALSE(first.save().has_value());
    }
    TallyBook book(home.path());
    ASSERT_FALSE(book.load().has_value());
    // The window is built over the reloaded records, so the followed Vodu comes back ticked.
    Ttallylist window(book.records());
    window.refresh();
    auto* list = window.findChild<QListWidget*>("listbox_tally");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
    list->setCurrentRow(0);
    std::vector<std::string> shown;
    for (int i = 1; i <= 8; ++i)
        shown.push_back(
            window.findChild<QLabel*>(QString("label_%1").arg(i))->text().toStdString());
    // Labels 1 to 4 keep the two games (2, 1, 1, 0) while labels 5 to 8, the session counts, read
    // 0.
    EXPECT_EQ(shown, (std::vector<std::string>{"2", "1", "1", "0", "0", "0", "0", "0"}));
    // The own counters also keep the two games.
    EXPECT_EQ(window.findChild<QLabel*>("mylabel_1")->text(), "2");
    EXPECT_EQ(window.findChild<QLabel*>("mylabel_2")->text(), "1");
}

} // namespace
} // namespace pellamy::tally
