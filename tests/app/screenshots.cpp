// Plays a solo game at the program's own pace and saves pictures of every window into
// <folder>: download-window.png (the lobby download window over the solo game being set
// up), main-window.png (the board after the login, at the window's first size),
// phrase-editor.png and game-options.png before the game; game-in-progress.png (the
// computer's turn, some tiles shut, scores and marks on the board) and game-winner.png
// (the winner banner at the end); then the side windows opened from the menus:
// tally-window.png (Vodu followed through the game), spy-list.png, help-window.png,
// about-window.png and host-or-join.png (with the links to the open table, and the tables
// of the network when it runs where an Avahi daemon sees some).
//
//     pellamy-screenshots docs

#include "app/program.h"
#include "board_player.h"
#include "discovery/table_list_view.h"
#include "support/event_wait.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <random>

using namespace pellamy;

namespace {

bool save(QWidget& window, const QString& path) {
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// The offscreen platform draws no desktop: the picture is the main window with the
// download window laid over its middle, as a start without arguments shows them.
bool saveDownloadOverGame(app::Program& program, const QString& path) {
    client::Tchat& chat = program.chat();
    windows::Tdownload& download = program.download();
    if (!test::waitUntil([&] { return chat.state().loggedin && download.isVisible(); }, 10000)) {
        std::fprintf(stderr, "the solo launch did not show the download window\n");
        return false;
    }
    QTest::qWait(300);
    QImage picture = chat.grab().toImage();
    const QImage over = download.grab().toImage();
    QPainter painter(&picture);
    const QPoint at((picture.width() - over.width()) / 2, (picture.height() - over.height()) / 2);
    for (int shadow = 6; shadow > 0; --shadow)
        painter.fillRect(QRect(at + QPoint(shadow, shadow), over.size()), QColor(0, 0, 0, 18));
    painter.drawImage(at, over);
    painter.setPen(QColor(0x20, 0x10, 0x04));
    painter.drawRect(QRect(at, over.size()).adjusted(-1, -1, 0, 0));
    painter.end();
    if (!picture.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir home;
    qputenv("PELLAMY_HOME", home.path().toUtf8());
    app::Program::prepareApplication();

    // The tiles slide at their real pace; the computer waits long enough between its steps
    // for a slide to finish before the picture is taken.
    app::ProgramOptions options;
    options.hostPort = "0";
    options.hostTimings = host::TServerTimings{10, 600};
    options.processHooks = false;
    app::Program program(options);
    std::mt19937 dice(20261212);
    program.server().setRandomSource(
        [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(dice); });

    client::Tchat& chat = program.chat();
    const client::ClientState& state = chat.state();
    const client::TableModel& table = chat.table();
    test::BoardPlayer player(program);
    program.tally().records().follow("Vodu");
    program.tallylist().refresh();
    program.start();
    if (!saveDownloadOverGame(program, folder.filePath("download-window.png")))
        return 1;
    program.download().Button1Click();
    if (!QTest::qWaitFor([&] { return chat.settings().loaded(); }, 10000)) {
        std::fprintf(stderr, "the solo launch never logged in\n");
        return 1;
    }
    QTest::qWait(300);
    if (!save(chat, folder.filePath("main-window.png")))
        return 1;
    chat.findChild<QAction*>("PhraseList1")->trigger();
    QTest::qWait(200);
    if (!save(program.phrases(), folder.filePath("phrase-editor.png")))
        return 1;
    program.phrases().close();
    QTest::mouseClick(chat.board()->findChild<QAbstractButton*>("button_start"), Qt::LeftButton);
    QTest::qWait(200);
    if (!save(program.gamestart(), folder.filePath("game-options.png")))
        return 1;
    program.gamestart().close();
    if (std::string fault = player.startGame(5); !fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        return 1;
    }

    // Vodu in the middle of a turn, after a round or two has given out marks.
    auto midTurn = [&] {
        int shut = 0;
        for (int t = 1; t <= 9; ++t) {
            if (table.tile(t).state == 'd')
                return false;
            shut += table.tile(t).state == 'o';
        }
        return state.turnseat == 2 && table.status() == "VODU'S TURN." && shut >= 3 &&
               state.seats[1].score > 0 && state.seats[1].marks + state.seats[2].marks >= 3 &&
               !player.winnerShown();
    };
    const auto limit = std::chrono::minutes(10);
    std::string fault = player.play(midTurn, limit);
    if (fault.empty() && !player.winnerShown()) {
        QTest::qWait(450);
        if (!save(chat, folder.filePath("game-in-progress.png")))
            return 1;
        fault = player.play({}, limit);
    }
    if (!fault.empty() || !player.winnerShown()) {
        std::fprintf(stderr, "%s\n",
                     fault.empty() ? "the game ended without a winner" : fault.c_str());
        return 1;
    }
    QTest::qWait(600);
    if (!save(chat, folder.filePath("game-winner.png")))
        return 1;

    // The side windows as the menus open them; the tally has followed Vodu all game.
    chat.findChild<QAction*>("ViewTally1")->trigger();
    program.tallylist().findChild<QListWidget*>("listbox_tally")->setCurrentRow(0);
    chat.findChild<QAction*>("Content1")->trigger();
    chat.findChild<QAction*>("About1")->trigger();
    for (QAction* action : chat.viewMenu()->actions())
        if (action->text() == "Spy List")
            action->trigger();
    // A solo table has no spectators; two stand in for the picture.
    program.spylist().setEntries({"7: Ann", "8: Bob"});
    QTest::qWait(300);
    if (!save(program.tallylist(), folder.filePath("tally-window.png")) ||
        !save(program.spylist(), folder.filePath("spy-list.png")) ||
        !save(program.help(), folder.filePath("help-window.png")) ||
        !save(program.about(), folder.filePath("about-window.png")))
        return 1;
    // The table is open: the window offers its links. A name and earlier tables stand in
    // for a player's own.
    // With an Avahi daemon (tools/make_lobby_screenshot.sh runs this on a machine of the
    // test network), the tables of the network are listed under the address.
    program.showConnect();
    program.connectWindow().setChoice("Ann", {"192.168.1.20", "gamebox.lan:7790"});
    (void)QTest::qWaitFor(
        [&] { return program.connectWindow().tableList()->topLevelItemCount() >= 3; }, 3000);
    QTest::qWait(300);
    if (!save(program.connectWindow(), folder.filePath("host-or-join.png")))
        return 1;
    chat.close();
    program.finish();
    return 0;
}
