// The game options window and the spy list as a user works them.

#include "discovery/table_list_view.h"
#include "windows/connect_form.h"
#include "windows/gamestart_form.h"
#include "windows/spylist_form.h"

#include "client/client_state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellamy::windows {
namespace {

// Keeps every message sent, in order, so tests can compare whole requests; chat lines and sounds
// are ignored.
struct Recorder : client::ClientOutput {
    std::vector<std::string> sent;
    void send(const std::string& message) override { sent.push_back(message); }
    void addlinetochat(const std::string&, client::Colour) override {}
    void playsound(client::GameSound) override {}
};

class GamestartTest : public ::testing::Test {
protected:
    // state and out are declared before window, so both exist when window is built from them;
    // myname is set only afterwards, yet each expected request carries You.
    GamestartTest() : window(state, out) { state.myname = "You"; }
    client::ClientState state;
    Recorder out;
    Tgamestart window;
};

// Left untouched, the window starts with five marks and hides itself once the request is sent.
TEST_F(GamestartTest, DefaultSoloStartSendsFiveMarks) {
    window.show();
    QTest::mouseClick(window.findChild<QPushButton*>("button_start"), Qt::LeftButton);
    EXPECT_EQ(out.sent, std::vector<std::string>{std::string("CMD_startgame+You+5+\xFF")});
    EXPECT_TRUE(window.isHidden());
    // With PELLAMY_SHOTS naming a folder, pictures of this window with its expert box and of a
    // two-entry spy list are saved there.
    if (const QString dir = qEnvironmentVariable("PELLAMY_SHOTS"); !dir.isEmpty()) {
        window.setExpertShown(true); // as a hosting instance shows it
        window.grab().save(QDir(dir).filePath("gamestart.png"));
        Tspylist spies;
        spies.setEntries({"7: Ann", "8: Bob"});
        spies.grab().save(QDir(dir).filePath("spylist.png"));
    }
}

TEST_F(GamestartTest, ExpertVoduIsOfferedOnlyToTheHostAndOnlyAClickReportsIt) {
    auto* box = window.findChild<QCheckBox*>("check_expertbot");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Expert Vodu");
    window.show();
    EXPECT_FALSE(box->isVisible()) << "a joined instance has no host of its own";
    // The size with the box hidden is kept to check that showing the box enlarges the window.
    const QSize joined = window.size();

    // Records each expertbotChosen emission with its bool argument.
    QSignalSpy chosen(&window, &Tgamestart::expertbotChosen);
    window.setExpertbot(true); // a stored setting: nothing to save again
    EXPECT_TRUE(window.expertbot());
    EXPECT_TRUE(chosen.isEmpty());

    window.setExpertShown(true);
    EXPECT_TRUE(box->isVisible());
    EXPECT_GT(window.height(), joined.height()) << "the window grows to show the box";
    // The box starts ticked from setExpertbot(true), so the click unticks it and the one emission
    // carries false.
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_FALSE(chosen.front().front().toBool());
    EXPECT_FALSE(window.expertbot());
    // The start request is the same either way.
    QTest::mouseClick(window.findChild<QPushButton*>("button_start"), Qt::LeftButton);
    EXPECT_EQ(out.sent, std::vector<std::string>{std::string("CMD_startgame+You+5+\xFF")});
}

TEST_F(GamestartTest, StepperStopsAtThreeAndTenAndCannotBeTyped) {
    auto* stepper = window.findChild<QSpinBox*>("UpDown1");
    auto* edit = window.findChild<QLineEdit*>("edit_playtoscore");
    ASSERT_NE(stepper, nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isReadOnly());
    // From the default 5, ten steps down would reach -5 but stop at 3; twenty steps up stop at 10.
    stepper->stepBy(-10);
    EXPECT_EQ(edit->text(), "3");
    stepper->stepBy(20);
    EXPECT_EQ(edit->text(), "10");
    EXPECT_EQ(window.playtoscore(), 10);

    // Values set from code are clamped too, and unreadable stored text leaves the marks at 3.
    window.setPlaytoscore(1);
    EXPECT_EQ(window.playtoscore(), 3);
    window.loadPlaytoscore("seven");
    EXPECT_EQ(window.playtoscore(), 3);
    window.loadPlaytoscore("7");
    // Called directly, the click handler sends the same request a button press would.
    window.button_startClick();
    EXPECT_EQ(out.sent.back(), std::string("CMD_startgame+You+7+\xFF"));
}

class SpylistTest : public ::testing::Test {
protected:
    SpylistTest() {
        window.setEntries({"7: Ann", "8: Bob"});
        // Each seat the window asks to remove is recorded rather than acted on.
        window.setKicking([this](int seat) { kicked.push_back(seat); });
        window.show();
        list = window.findChild<QListWidget*>("listbox_spys");
    }

    // A negative row points near the viewport's bottom-left corner, where no entry is expected;
    // otherwise the pointer goes to the centre of that row's item.
    void pointAt(int row) {
        const QPoint at = row < 0 ? QPoint(5, list->viewport()->height() - 3)
                                  : list->visualItemRect(list->item(row)).center();
        QTest::mouseMove(list->viewport(), at);
    }

    Tspylist window;
    QListWidget* list = nullptr;
    std::vector<int> kicked;
};

TEST_F(SpylistTest, RemovesTheEntryUnderThePointerNotTheSelectedOne) {
    window.setRemoveEnabled(true);
    list->setCurrentRow(0);
    // Row 0 is selected but the pointer rests on Bob's row, so removal must use the hovered seat
    // 8.
    pointAt(1);
    EXPECT_EQ(window.hoverIndex(), 1);
    window.popup_kickhimClick();
    EXPECT_EQ(kicked, std::vector<int>{8});

    // With no entry under the pointer, the handler removes nothing.
    pointAt(-1);
    EXPECT_EQ(window.hoverIndex(), -1);
    window.popup_kickhimClick();
    EXPECT_EQ(kicked.size(), 1u);
}

TEST_F(SpylistTest, JoinedProgramCannotRemove) {
    // Removal is off until setRemoveEnabled(true), so pointing at an entry is not enough.
    EXPECT_FALSE(window.removeEnabled());
    pointAt(0);
    window.popup_kickhimClick();
    EXPECT_TRUE(kicked.empty());
}

TEST_F(SpylistTest, FollowsTheClientsList) {
    window.setEntries({"8: Bob", "9: Cy"});
    EXPECT_EQ(window.entries(), (std::vector<std::string>{"8: Bob", "9: Cy"}));
    // An entry without a number before its colon names no seat, so even with removal on nothing is
    // kicked.
    window.setEntries({"x: broken"});
    window.setRemoveEnabled(true);
    pointAt(0);
    window.popup_kickhimClick();
    EXPECT_TRUE(kicked.empty());
}

// The Host or Join window grows with what it has to say: a problem of any length is shown
// whole below the fields, and no field or line is squeezed to make room for it.
TEST(HostOrJoinWindow, GrowsToShowItsProblemAndNeverSquashesItsFields) {
    Tconnect window;
    window.setChoice("Ann", {"192.168.1.20"});
    window.setInvitations({"pellamy://192.168.1.20", "pellamy://[2001:db8::20]:7772"},
                          "pellamy://127.0.0.1");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // No problem, a short one, and a long one with its tail repeated eight times so it must wrap
    // over several lines.
    const QString problems[] = {
        {},
        "Enter your name: the other players see it at the table.",
        "Could not connect to the table at 192.168.1.20: Connection refused. Check the "
        "address, or ask the host whether the table is open. " +
            QString("A long reason, again and again. ").repeated(8),
    };
    for (const QString& problem : problems) {
        window.setProblem(problem);
        // Lets the layout settle after the new text before any size is read.
        QCoreApplication::processEvents();
        auto* shown = window.findChild<QLabel*>("label_problem");
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->isVisible(), !problem.isEmpty());
        for (QLabel* label : window.findChildren<QLabel*>()) {
            if (!label->isVisible() || !label->wordWrap())
                continue;
            // A wrapped label lower than the height it needs at its own width would cut off its
            // last lines.
            EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                << "cut: \"" << label->text().left(40).toStdString() << "\"";
        }
        // Each field must be at least as tall as both its minimum size hint and any minimum height
        // set on it.
        for (QWidget* field : {static_cast<QWidget*>(window.findChild<QLineEdit*>("edit_name")),
                               static_cast<QWidget*>(window.findChild<QComboBox*>("combo_address")),
                               static_cast<QWidget*>(window.tableList())}) {
            ASSERT_NE(field, nullptr);
            EXPECT_GE(field->height(),
                      std::max(field->minimumSizeHint().height(), field->minimumHeight()))
                << field->objectName().toStdString() << " squashed with problem \""
                << problem.left(30).toStdString() << "\"";
        }
        // The problem stands inside its panel, above the buttons.
        const QRect inWindow(shown->mapTo(&window, QPoint(0, 0)), shown->size());
        const QRect buttons(window.findChild<QPushButton*>("button_join")->pos(),
                            window.findChild<QPushButton*>("button_join")->size());
        if (!problem.isEmpty()) {
            // Only a shown problem has to end at or above the top of the join button.
            EXPECT_LE(inWindow.bottom(), buttons.top());
        }
        // The buttons must not run past the bottom of the window.
        EXPECT_LE(buttons.bottom(), window.height());
    }
}

} // namespace
} // namespace pellamy::windows
