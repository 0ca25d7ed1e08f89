#include "app/program.h"

#include "board_player.h"
#include "chat/chat_display.h"
#include "net/tsock.h"
#include "platform/error_report.h"
#include "program_fixture.h"
#include "support/event_wait.h"
#include "tally/tally_book.h"
#include "windows/gamestart_form.h"
#include "windows/spylist_form.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace pellamy;

namespace {

TEST(PickTiles, TakesTheFewestTilesThatMakeTheTotal) {
    EXPECT_EQ(test::pickTiles({1, 2, 3, 4, 5, 6, 7, 8, 9}, 9), std::vector<int>{9});
    EXPECT_EQ(test::pickTiles({1, 2, 3, 4}, 7), (std::vector<int>{3, 4}));
    EXPECT_EQ(test::pickTiles({1, 2, 4}, 7), (std::vector<int>{1, 2, 4}));
    EXPECT_TRUE(test::pickTiles({5, 6}, 4).empty());
}

using SoloGameTest = test::ProgramFixture;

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

    app::Program program(test::quickProgram());
    std::vector<std::string> errors;
    platform::setErrorSink([&](const std::string& e) { errors.push_back(e); });

    // The host's dice come from a fixed sequence, so every run plays the same game.
    std::mt19937 dice(20261212);
    program.server().setRandomSource(
        [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(dice); });

    client::Tchat& chat = program.chat();
    const client::ClientState& state = chat.state();
    test::BoardPlayer player(program);
    program.start();
    ASSERT_EQ(player.startGame(3), "");
    EXPECT_EQ(state.myseat, 1);
    EXPECT_EQ(state.seats[2].name, "Vodu");
    ASSERT_EQ(player.play(), "");
    ASSERT_TRUE(player.winnerShown());
    EXPECT_GT(player.moves(), 0);

    const std::string winnerLine =
        chat.board()->findChild<QLabel*>("label_winner1")->text().toStdString();
    const bool iWon = winnerLine == state.myname + " has Won the Game!";
    EXPECT_TRUE(iWon || winnerLine == "Vodu has Won the Game!") << winnerLine;
    EXPECT_EQ(state.seats[iWon ? 1 : 2].marks, 3);
    EXPECT_TRUE(chat.board()->findChild<QAbstractButton*>("button_start")->isVisible())
        << "the hosting player may start the next game";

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
    ASSERT_EQ(saved.records().listbox_tally(), std::vector<std::string>{"Vodu"});
    EXPECT_EQ(grid.cell(tally::column::kGames, 1), "1");
    EXPECT_EQ(grid.cell(tally::column::kHisWins, 1), iWon ? "0" : "1");
    EXPECT_EQ(grid.cell(tally::column::kMyWins, 1), iWon ? "1" : "0");
}

// "Expert Vodu" comes from the settings file when the player is seated, is handed to this
// instance's own host, and a change is written back at once.
TEST_F(SoloGameTest, ExpertVoduIsKeptInTheSettingsAndHandedToTheOwnHost) {
    const QString ini = home.path() + "/orbecklobby.ini";
    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Pellamy]\nExpertbot=true\n");
    }
    app::ProgramOptions options;
    options.hostPort = "0";
    options.processHooks = false;
    app::Program program(options);
    auto* box = program.gamestart().findChild<QCheckBox*>("check_expertbot");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(program.server().engine().expert());
    program.start();
    ASSERT_TRUE(test::waitUntil([&] { return program.chat().settings().loaded(); }));
    EXPECT_TRUE(program.server().engine().expert());
    EXPECT_TRUE(box->isChecked());
    EXPECT_FALSE(box->isHidden()) << "a hosting instance offers the choice";

    box->click();
    EXPECT_FALSE(program.server().engine().expert());
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("Expertbot=false"));
}

// A solo start builds only the windows it shows (the board and the lobby offer); each side
// window is built when first opened and then shows what happened before it existed: the
// settings read at the login, the hosting player's controls, a spectator who came, the
// phrases, the tally.
TEST_F(SoloGameTest, SideWindowsOpenedLateShowWhatHappenedBeforeTheyExisted) {
    {
        QFile file(home.path() + "/orbecklobby.ini");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Pellamy]\nPlaytoscore=7\nExpertbot=true\nPhrase1=Well rolled\n");
    }
    {
        tally::TallyBook earlier(home.path());
        earlier.records().follow("Vodu");
        ASSERT_FALSE(earlier.save().has_value());
    }
    app::Program program(test::quickProgram());
    client::Tchat& chat = program.chat();
    program.start();
    ASSERT_TRUE(test::waitUntil([&] { return chat.settings().loaded(); }));
    ASSERT_TRUE(test::waitUntil([&] { return program.built("Tdownload"); }))
        << "a solo start offers the lobby";
    for (const char* window :
         {"Ttallylist", "Tabout", "Tgamestart", "Thelp", "Tphrases", "Tspylist", "Tconnect"})
        EXPECT_FALSE(program.built(window)) << window << " was built before it was opened";

    // A spectator arrives while the spy list does not exist yet.
    chat.core().receivedlist().push("CMD_newplayerinfo+7+Eve");
    chat.wakeTimer();
    ASSERT_TRUE(test::waitUntil([&] { return chat.state().spylist.size() == 1; }));

    // "Start Game": the options window, with the stored marks and Expert Vodu offered.
    chat.findChild<QAction*>("StartGame1")->trigger();
    windows::Tgamestart& options = program.gamestart();
    EXPECT_TRUE(options.isVisible());
    EXPECT_EQ(options.playtoscore(), 7);
    auto* expert = options.findChild<QCheckBox*>("check_expertbot");
    ASSERT_NE(expert, nullptr);
    EXPECT_TRUE(expert->isChecked());
    EXPECT_FALSE(expert->isHidden()) << "the hosting player is offered Expert Vodu";
    expert->click();
    EXPECT_FALSE(program.server().engine().expert()) << "the window's box reaches the host";
    options.hide();

    QAction* spyList = nullptr;
    for (QAction* action : chat.viewMenu()->actions())
        if (action->text() == "Spy List")
            spyList = action;
    ASSERT_NE(spyList, nullptr);
    spyList->trigger();
    windows::Tspylist& spies = program.spylist();
    EXPECT_TRUE(spies.isVisible());
    EXPECT_EQ(spies.entries(), std::vector<std::string>{"7: Eve"});
    EXPECT_TRUE(spies.removeEnabled()) << "the hosting player may remove a spectator";

    chat.findChild<QAction*>("PhraseList1")->trigger();
    ASSERT_TRUE(program.phrases().isVisible());
    EXPECT_EQ(program.phrases().field(1)->text(), "Well rolled");

    chat.findChild<QAction*>("ViewTally1")->trigger();
    auto* followed = program.tallylist().findChild<QListWidget*>("listbox_tally");
    ASSERT_NE(followed, nullptr);
    ASSERT_EQ(followed->count(), 1);
    EXPECT_EQ(followed->item(0)->text(), "Vodu");

    chat.findChild<QAction*>("About1")->trigger();
    EXPECT_TRUE(program.about().isVisible());
}

// Nothing of the sounds is prepared at the start; the first sound asked for after it plays
// (here without an audio device, so only its state shows it), and so does the next.
TEST_F(SoloGameTest, TheFirstSoundsAfterTheStartPlay) {
    app::Program program(test::quickProgram());
    program.start();
    ASSERT_TRUE(test::waitUntil([&] { return program.chat().state().loggedin; }));
    QSignalSpy started(&program.sounds(), &platform::SoundPlayer::started);
    program.chat().playsound(client::GameSound::Dice);
    EXPECT_EQ(program.sounds().current(), platform::SoundPlayer::sourceFor("dice"));
    program.chat().playsound(client::GameSound::Slide);
    ASSERT_EQ(started.count(), 2);
    EXPECT_EQ(started.at(1).at(0).toUrl(), platform::SoundPlayer::sourceFor("slide"));
}

// The brand banner below the board opens the about window's link, and the help window's
// "About" shows the about window.
TEST_F(SoloGameTest, TheBrandBannerOpensTheMakersPageAndHelpLeadsToAbout) {
    app::ProgramOptions options;
    options.hostPort = "0";
    options.processHooks = false;
    app::Program program(options);
    std::vector<std::string> opened;
    program.about().setOpener([&](const QString& url) {
        opened.push_back(url.toStdString());
        return false; // a page that cannot be opened is passed over in silence
    });
    std::vector<std::string> errors;
    platform::setErrorSink([&](const std::string& e) { errors.push_back(e); });

    auto* banner = program.chat().board()->findChild<QAbstractButton*>("Image1");
    ASSERT_NE(banner, nullptr);
    QTest::mouseClick(banner, Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<std::string>{program.about().url().url()});
    EXPECT_TRUE(program.about().isHidden()) << "the banner opens the page, not the window";
    EXPECT_TRUE(errors.empty());

    program.chat().findChild<QAction*>("Content1")->trigger();
    ASSERT_TRUE(program.help().isVisible());
    QTest::mouseClick(program.help().findChild<QPushButton*>("button_about"), Qt::LeftButton);
    EXPECT_TRUE(program.about().isVisible());
}

// The player follows Vodu from the tally window, closes it and plays: the game shows in the
// window, unopened meanwhile, as soon as the game ends.
TEST_F(SoloGameTest, AnOpponentFollowedInTheTallyWindowHasThePlayedGameCountedThere) {
    app::Program program(test::quickProgram());
    std::mt19937 dice(7);
    program.server().setRandomSource(
        [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(dice); });
    client::Tchat& chat = program.chat();
    test::BoardPlayer player(program);
    program.start();
    ASSERT_EQ(player.startGame(3), "");

    chat.findChild<QAction*>("ViewTally1")->trigger();
    windows::Ttallylist& window = program.tallylist();
    ASSERT_TRUE(window.isVisible());
    auto* seated = window.findChild<QListWidget*>("checklist");
    auto* followed = window.findChild<QListWidget*>("listbox_tally");
    ASSERT_EQ(seated->count(), 1);
    ASSERT_EQ(seated->item(0)->text(), "Vodu");
    seated->item(0)->setCheckState(Qt::Checked);
    ASSERT_TRUE(test::waitUntil([&] { return followed->count() == 1; }));
    followed->setCurrentRow(0);
    QTest::mouseClick(window.findChild<QPushButton*>("button_done"), Qt::LeftButton);
    ASSERT_TRUE(window.isHidden());

    ASSERT_EQ(player.play(), "");
    ASSERT_TRUE(player.winnerShown());
    const bool iWon = chat.board()->findChild<QLabel*>("label_winner1")->text().toStdString() ==
                      chat.state().myname + " has Won the Game!";
    auto shows = [&](const char* label) {
        return window.findChild<QLabel*>(label)->text().toStdString();
    };
    EXPECT_EQ(shows("mylabel_1"), "1");
    EXPECT_EQ(shows("mylabel_2"), iWon ? "1" : "0");
    EXPECT_EQ(shows("label_hisname"), "Vodu Wins:");
    EXPECT_EQ(shows("label_1"), "1");
    EXPECT_EQ(shows("label_2"), iWon ? "0" : "1");
    EXPECT_EQ(shows("label_3"), iWon ? "1" : "0");
    EXPECT_EQ(shows("label_5"), "1");
    EXPECT_EQ(shows("label_6"), iWon ? "0" : "1");
    EXPECT_EQ(shows("label_7"), iWon ? "1" : "0");
}

// A host start on a port another program holds: the error is reported as before, and the
// chat then tells the player, in blue, which port it was, why and what to do. Nothing else
// of the launch happens.
TEST_F(SoloGameTest, ATakenPortIsReportedAndThenExplainedInTheChat) {
    net::TSock holder;
    holder.PortName = "0";
    holder.setListen(true);
    const std::string port = std::to_string(holder.localPort());

    app::ProgramOptions options;
    options.arguments = {"Max", "10.9.9.9", "true"};
    options.hostPort = port;
    options.processHooks = false;
    app::Program program(options);
    std::vector<std::string> errors;
    platform::setErrorSink([&](const std::string& e) { errors.push_back(e); });
    program.start();

    const QTextDocument* chat = program.chat().mainchat()->document();
    const QString advice = QString::fromStdString(
        "Port " + port +
        " is in use by another program, perhaps another Pellamy game; close it and start "
        "again, or join that table.");
    ASSERT_TRUE(test::waitUntil([&] { return chat->toPlainText().contains(advice); }))
        << chat->toPlainText().toStdString();
    EXPECT_EQ(errors, std::vector<std::string>{"Listen - Error Binding Socket"});
    test::settle(100);
    EXPECT_EQ(chat->toPlainText().split('\n', Qt::SkipEmptyParts),
              QStringList({"Loading Multi-player Game.. Please Wait.", advice}));
    const QTextBlock line = chat->findBlockByNumber(1);
    ASSERT_EQ(line.text(), advice);
    EXPECT_EQ(line.begin().fragment().charFormat().foreground().color(), QColor(0, 0, 255));
    EXPECT_FALSE(program.chat().state().ishost);
    EXPECT_FALSE(program.chat().board()->findChild<QAbstractButton*>("button_start")->isVisible());
}

// Before the first game the board tells the marks the game options would start one with,
// the stored choice included, and follows the stepper; from the start on it tells the
// game's own number, whatever the options say next.
TEST_F(SoloGameTest, MarksNeededToWinShowsTheOptionsUntilAGameIsAnnounced) {
    {
        QFile file(home.path() + "/orbecklobby.ini");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Pellamy]\nPlaytoscore=8\n");
    }
    app::Program program(test::quickProgram());
    client::Tchat& chat = program.chat();
    auto* label = chat.board()->findChild<QLabel*>("label_pointstowin");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Marks needed to win: 5") << "the options' own default";
    program.start();
    ASSERT_TRUE(test::waitUntil([&] { return chat.settings().loaded(); }));
    EXPECT_EQ(label->text(), "Marks needed to win: 8");

    auto* stepper = program.gamestart().findChild<QSpinBox*>("UpDown1");
    ASSERT_NE(stepper, nullptr);
    QTest::keyClick(stepper, Qt::Key_Down);
    EXPECT_EQ(label->text(), "Marks needed to win: 7");

    test::BoardPlayer player(program);
    ASSERT_EQ(player.startGame(4), "");
    EXPECT_EQ(label->text(), "Marks needed to win: 4");
    QTest::keyClick(stepper, Qt::Key_Up);
    EXPECT_EQ(stepper->value(), 5);
    EXPECT_EQ(label->text(), "Marks needed to win: 4") << "the game in play keeps its number";
}

// A player started with a name longer than the host keeps (64 bytes) logs in with the name
// the host will show, so his own turns read "YOUR TURN." like anybody's: the client used to
// compare its uncut name with the host's cut one and never found itself.
TEST_F(SoloGameTest, ANameLongerThanTheHostKeepsStillSeesItsOwnTurn) {
    std::string name; // 50 two-byte letters: 100 bytes, of which the host keeps 32 letters
    for (int i = 0; i < 50; ++i)
        name += "\xc3\xa4";
    app::ProgramOptions options = test::quickProgram();
    options.arguments = {name, "127.0.0.1", "true"};
    app::Program program(options);
    program.start();
    test::BoardPlayer player(program);
    ASSERT_EQ(player.startGame(3), "");
    const client::ClientState& state = program.chat().state();
    EXPECT_EQ(state.seats[1].name, name.substr(0, 64));
    EXPECT_EQ(state.myname, name.substr(0, 64));
    ASSERT_TRUE(test::waitUntil(
        [&] { return state.turnseat == state.myseat && program.chat().table().liveTurn(); },
        15000));
    EXPECT_EQ(program.chat().table().status(), "YOUR TURN.");
    EXPECT_EQ(program.chat().board()->findChild<QLabel*>("label_status")->text(), "YOUR TURN.");
}

} // namespace
