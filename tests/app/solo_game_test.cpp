#include "app/program.h"

#include "client/t_animated.h"
#include "client/table_view.h"
#include "platform/error_report.h"
#include "support/event_wait.h"
#include "tally/tally_book.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

using namespace pellamy;

namespace {

// What a person picks for a roll: the open tiles that make the total with as few tiles as
// possible, the highest numbers first. Empty when no open tiles make it.
std::vector<int> pickTiles(const std::vector<int>& open, int total) {
    std::vector<int> best;
    const unsigned subsets = 1u << open.size();
    for (unsigned mask = 1; mask < subsets; ++mask) {
        std::vector<int> chosen;
        int sum = 0;
        for (std::size_t i = 0; i < open.size(); ++i)
            if (mask & (1u << i)) {
                chosen.push_back(open[i]);
                sum += open[i];
            }
        if (sum != total)
            continue;
        if (best.empty() || chosen.size() < best.size() ||
            (chosen.size() == best.size() && chosen.back() > best.back()))
            best = chosen;
    }
    return best;
}

TEST(PickTiles, TakesTheFewestTilesThatMakeTheTotal) {
    EXPECT_EQ(pickTiles({1, 2, 3, 4, 5, 6, 7, 8, 9}, 9), std::vector<int>{9});
    EXPECT_EQ(pickTiles({1, 2, 3, 4}, 7), (std::vector<int>{3, 4}));
    EXPECT_EQ(pickTiles({1, 2, 4}, 7), (std::vector<int>{1, 2, 4}));
    EXPECT_TRUE(pickTiles({5, 6}, 4).empty());
}

class SoloGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        qputenv("PELLAMY_HOME", home.path().toUtf8());
        app::Program::prepareApplication();
    }

    QTemporaryDir home;
};

// A whole solo game against the computer, played through the board as a person plays it:
// "Start Game", the options window, tiles and "Roll Dice", until a winner is shown; then
// "Exit", and the tally written at the end holds the game.
TEST_F(SoloGameTest, APlayedGameEndsWithAWinnerAndIsCountedInTheSavedTally) {
    // A tally from an earlier run that follows Vodu: the program reads it at start.
    {
        tally::TallyBook earlier(home.path());
        earlier.records().follow("Vodu");
        ASSERT_FALSE(earlier.save().has_value());
    }

    app::ProgramOptions options;
    options.hostPort = "0";
    options.hostTimings = host::TServerTimings{1, 5};
    options.tileIntervalMs = 2;
    options.processHooks = false;
    app::Program program(options);
    std::vector<std::string> errors;
    platform::setErrorSink([&](const std::string& e) { errors.push_back(e); });

    // The host's dice come from a fixed sequence, so every run plays the same game.
    std::mt19937 dice(20261212);
    program.server().setRandomSource(
        [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(dice); });

    client::Tchat& chat = program.chat();
    const client::TableModel& table = chat.table();
    const client::ClientState& state = chat.state();
    QWidget* board = chat.board();
    auto* startButton = board->findChild<QAbstractButton*>("button_start");
    auto* rollButton = board->findChild<QAbstractButton*>("button_roll");
    auto* banner = board->findChild<QWidget*>("panel_winner");
    auto* bannerText = board->findChild<QLabel*>("label_winner1");
    ASSERT_TRUE(startButton && rollButton && banner && bannerText);

    // Every throw moves the first die; counting moves tells a new roll from the same faces.
    int throws = 0;
    client::Die lastDie = table.die(1);
    QObject::connect(&chat, &client::Tchat::tableChanged, [&] {
        const client::Die& d = table.die(1);
        if (d.left != lastDie.left || d.top != lastDie.top)
            ++throws;
        lastDie = d;
    });

    program.start();
    ASSERT_TRUE(test::waitUntil([&] {
        return chat.settings().loaded() && startButton->isVisible();
    })) << "the solo launch never logged in";
    EXPECT_EQ(state.myseat, 1);

    QTest::mouseClick(startButton, Qt::LeftButton);
    windows::Tgamestart& options_window = program.gamestart();
    ASSERT_TRUE(options_window.isVisible());
    auto* stepper = options_window.findChild<QSpinBox*>("UpDown1");
    ASSERT_NE(stepper, nullptr);
    for (int presses = 0; presses < 10 && stepper->value() > 3; ++presses)
        QTest::keyClick(stepper, Qt::Key_Down);
    ASSERT_EQ(stepper->value(), 3);
    QTest::mouseClick(options_window.findChild<QPushButton*>("button_start"), Qt::LeftButton);
    EXPECT_FALSE(options_window.isVisible());
    ASSERT_TRUE(test::waitUntil([&] { return table.pointsToWin() == 3; }));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int actedOn = -1;
    int moves = 0;
    while (!banner->isVisible()) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline)
            << "no winner after " << moves << " moves; status: " << table.status();
        const bool ready = test::waitUntil(
            [&] {
                return banner->isVisible() ||
                       (state.turnseat == state.myseat && state.myroll && throws != actedOn);
            },
            20000);
        ASSERT_TRUE(ready) << "the game stalled after " << moves
                           << " moves; status: " << table.status();
        if (banner->isVisible())
            break;
        actedOn = throws;

        std::vector<int> open;
        for (int t = 1; t <= 9; ++t)
            if (table.tile(t).state == 'u')
                open.push_back(t);
        const int total = table.die(1).face + table.die(2).face;
        const std::vector<int> pick = pickTiles(open, total);
        if (pick.empty())
            continue; // no move: the host ends the turn on its own
        for (int t : pick)
            QTest::mouseClick(chat.tableView()->tile(t), Qt::LeftButton);
        ++moves;
        if (pick.size() == open.size()) {
            // Lowering the last open tile hands the selection over without "Roll Dice".
            EXPECT_FALSE(rollButton->isVisible());
            continue;
        }
        ASSERT_TRUE(rollButton->isVisible());
        QTest::mouseClick(rollButton, Qt::LeftButton);
    }
    ASSERT_GT(moves, 0);

    const std::string winnerLine = bannerText->text().toStdString();
    const bool iWon = winnerLine == "You has Won the Game!";
    EXPECT_TRUE(iWon || winnerLine == "Vodu has Won the Game!") << winnerLine;
    EXPECT_TRUE(startButton->isVisible()) << "the host may start the next game";
    int marksOfWinner = 0;
    for (int seat = 1; seat <= 2; ++seat)
        marksOfWinner = std::max(marksOfWinner, state.seats[static_cast<std::size_t>(seat)].marks);
    EXPECT_EQ(marksOfWinner, 3);

    // "Exit" closes the window; the program then ends the way main() ends it.
    chat.findChild<QAction*>("Exit1")->trigger();
    ASSERT_TRUE(test::waitUntil([&] { return !chat.isVisible(); }));
    program.finish();
    EXPECT_TRUE(errors.empty()) << errors.front();

    tally::TallyBook saved(home.path());
    ASSERT_FALSE(saved.load().has_value());
    const tally::StringGrid& grid = saved.records().stringgrid_scores();
    EXPECT_EQ(grid.cell(tally::column::kGames, 0), "1");
    EXPECT_EQ(grid.cell(tally::column::kHisWins, 0), iWon ? "1" : "0");
    ASSERT_EQ(saved.records().listbox_tally(), std::vector<std::string>{"Vodu"})
        << "the followed opponent survives the run";
    EXPECT_EQ(grid.cell(tally::column::kGames, 1), "1");
    EXPECT_EQ(grid.cell(tally::column::kHisWins, 1), iWon ? "0" : "1");
    EXPECT_EQ(grid.cell(tally::column::kMyWins, 1), iWon ? "1" : "0");
}

} // namespace
