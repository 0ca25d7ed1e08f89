/*
 * Drives the local seat through the board's widgets with QTest clicks and reads the results from
 * the client's state and table model. The constructor counts dice throws by watching the first die
 * move. myLiveRoll compares that count with the one takeRoll last handled, so each throw is acted
 * on only once. play keeps waiting for a live roll and calls takeRoll, until the winner panel
 * shows, the pause predicate holds or the time limit passes.
 */
#include "board_player.h"

#include "app/program.h"
#include "client/t_animated.h"
#include "client/table_view.h"
#include "support/event_wait.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace pellamy::test {

std::vector<int> pickTiles(const std::vector<int>& open, int total) {
    std::vector<int> best;
    // Tries every non-empty subset as a bitmask, which is 511 masks for nine open tiles.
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
        // Fewer tiles win. Among equal counts, the larger last element wins, which is the highest
        // tile when open is ascending. Example: open 1 to 6 with total 7 finds {3,4}, then {2,5},
        // then {1,6}, and keeps {1,6}.
        if (best.empty() || chosen.size() < best.size() ||
            (chosen.size() == best.size() && chosen.back() > best.back()))
            best = chosen;
    }
    return best;
}

BoardPlayer::BoardPlayer(app::Program& program) : program_(program) {
    client::Tchat& chat = program_.chat();
    // The lambda keeps a copy of die 1 through the shared pointer, so each table change is
    // compared with the previous position. Any change of left or top counts as one throw.
    auto last = std::make_shared<client::Die>(chat.table().die(1));
    QObject::connect(&chat, &client::Tchat::tableChanged, &chat, [this, &chat, last] {
        const client::Die& d = chat.table().die(1);
        if (d.left != last->left || d.top != last->top)
            ++throws_;
        *last = d;
    });
}

bool BoardPlayer::winnerShown() const {
    return program_.chat().board()->findChild<QWidget*>("panel_winner")->isVisible();
}

bool BoardPlayer::myLiveRoll() const {
    const client::ClientState& state = program_.chat().state();
    // actedOn_ starts at -1, so the first roll counts as live even before any throw is counted.
    return state.turnseat == state.myseat && state.myroll && throws_ != actedOn_;
}

std::string BoardPlayer::startGame(int marks) {
    client::Tchat& chat = program_.chat();
    auto* start = chat.board()->findChild<QAbstractButton*>("button_start");
    if (!waitUntil([&] { return chat.settings().loaded() && start->isVisible(); }, 10000))
        return "the solo launch never logged in";
    QTest::mouseClick(start, Qt::LeftButton);

    windows::Tgamestart& options = program_.gamestart();
    if (!options.isVisible())
        return "\"Start Game\" did not open the game options window";
    auto* stepper = options.findChild<QSpinBox*>("UpDown1");
    // Uses at most ten key presses toward marks. For example, going from 5 to 3 takes two Down
    // presses.
    for (int presses = 0; presses < 10 && stepper->value() != marks; ++presses)
        QTest::keyClick(stepper, stepper->value() > marks ? Qt::Key_Down : Qt::Key_Up);
    if (stepper->value() != marks)
        return "the stepper does not reach " + std::to_string(marks);
    QTest::mouseClick(options.findChild<QPushButton*>("button_start"), Qt::LeftButton);
    if (options.isVisible())
        return "the game options window stayed open after its \"Start Game\"";
    if (!waitUntil([&] { return chat.table().pointsToWin() == marks; }, 10000))
        return "the game did not start";
    return {};
}

std::string BoardPlayer::takeRoll() {
    client::Tchat& chat = program_.chat();
    const client::TableModel& table = chat.table();
    // Recorded before anything else, so a roll with no possible move is also marked as handled and
    // is not taken again.
    actedOn_ = throws_;
    std::vector<int> open;
    for (int t = 1; t <= 9; ++t)
        if (table.tile(t).state == 'u')
            open.push_back(t);
    const std::vector<int> pick = pickTiles(open, table.die(1).face + table.die(2).face);
    if (pick.empty())
        return {}; // no move: the host ends the turn on its own
    for (int t : pick)
        QTest::mouseClick(chat.tableView()->tile(t), Qt::LeftButton);
    ++moves_;
    auto* roll = chat.board()->findChild<QAbstractButton*>("button_roll");
    // When the pick lowers every open tile, no "Roll Dice" is expected, and one that still shows
    // is reported.
    if (pick.size() == open.size())
        return roll->isVisible() ? "\"Roll Dice\" still shown after the last open tile" : "";
    if (!roll->isVisible())
        return "no \"Roll Dice\" after lowering tiles";
    QTest::mouseClick(roll, Qt::LeftButton);
    return {};
}

std::string BoardPlayer::play(const std::function<bool()>& pause, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    auto stalled = [this](const char* what) {
        return std::string(what) + " after " + std::to_string(moves_) +
               " moves; status: " + program_.chat().table().status();
    };
    while (!winnerShown()) {
        if (pause && pause())
            return {};
        if (std::chrono::steady_clock::now() > deadline)
            return stalled("no winner in time");
        if (!waitUntil([&] { return winnerShown() || myLiveRoll() || (pause && pause()); }, 20000))
            return stalled("the game stalled");
        // Checked again after the wait, because the wait may have ended only because pause became
        // true.
        if (pause && pause())
            return {};
        if (myLiveRoll() && !winnerShown())
            if (std::string fault = takeRoll(); !fault.empty())
                return fault;
    }
    return {};
}

} // namespace pellamy::test
