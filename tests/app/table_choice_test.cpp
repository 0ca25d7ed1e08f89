// Into a multi-player game from the running program: the "Host or Join a Table" window and
// invitation links, with the real host of each program on a free loopback port.

#include "app/launcher.h"
#include "app/table_choice.h"
#include "chat/chat_display.h"
#include "chat/chat_entry.h"
#include "discovery/table_browser.h"
#include "discovery/table_list_view.h"
#include "platform/error_report.h"
#include "program_fixture.h"
#include "support/event_wait.h"
#include "support/http_test_server.h"
#include "support/loopback_peer.h"
#include "tally/tally_book.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace pellamy;

namespace {

class TableChoiceTest : public test::ProgramFixture {
protected:
    // Logged in, and the host's news of the own seat handled (the settings are read then).
    static bool seated(app::Program& program) {
        return test::waitUntil(
            [&] { return program.chat().state().loggedin && program.chat().settings().loaded(); },
            10000);
    }

    // Ann's table, hosted from the command line, once she is seated; its port.
    static QString hostAsAnn(app::Launcher& table) {
        table.start({"Ann", "127.0.0.1", "true"});
        seated(table.program());
        return QString::number(table.program().server().listeningPort());
    }

    // File > "Host or Join a Table...", as the player opens it.
    static windows::Tconnect& openWindow(app::Program& program) {
        QAction* action = program.chat().fileMenu()->findChild<QAction*>("HostOrJoin1");
        EXPECT_NE(action, nullptr);
        if (action)
            action->trigger();
        return program.connectWindow();
    }

    static void fill(windows::Tconnect& window, const QString& name, const QString& address) {
        window.findChild<QLineEdit*>("edit_name")->setText(name);
        window.findChild<QComboBox*>("combo_address")->setCurrentText(address);
    }

    static void press(windows::Tconnect& window, const char* button) {
        window.findChild<QPushButton*>(button)->click();
    }

    // Waits for the launcher to put a new program in place.
    static bool replaced(app::Launcher& launcher) {
        bool done = false;
        QObject::connect(&launcher, &app::Launcher::programReplaced, [&] { done = true; });
        return test::waitUntil([&] { return done; }, 10000);
    }

    // The state a seated player's table shows, to compare two launches.
    static std::vector<std::string> tableOf(app::Program& program) {
        const client::ClientState& s = program.chat().state();
        std::vector<std::string> out{s.myname, std::to_string(s.myseat),
                                     s.ishost ? "host" : "guest",
                                     program.chat().table().startVisible() ? "start" : "-"};
        for (int seat = 1; seat <= 6; ++seat)
            out.push_back(s.seats[static_cast<std::size_t>(seat)].name);
        return out;
    }
};

// Answers the next message box with `button` once it shows, and keeps its text.
class BoxAnswer {
public:
    explicit BoxAnswer(QMessageBox::StandardButton button) {
        QObject::connect(&poll_, &QTimer::timeout, [this, button] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                text = box->text();
                poll_.stop();
                box->button(button)->click();
            }
        });
        poll_.start(10);
    }
    QString text;

private:
    QTimer poll_;
};

// Types `text` into the next input dialog once it shows, and accepts it.
class NameAnswer {
public:
    explicit NameAnswer(const QString& text) {
        QObject::connect(&poll_, &QTimer::timeout, [this, text] {
            if (auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
                offered = dialog->textValue();
                poll_.stop();
                dialog->setTextValue(text);
                dialog->accept();
            }
        });
        poll_.start(10);
    }
    std::optional<QString> offered;

private:
    QTimer poll_;
};

TEST_F(TableChoiceTest, HostingThroughTheWindowReachesTheCommandLinesTableAndClosesTheOldOne) {
    std::vector<std::string> fromCommandLine;
    {
        app::Launcher launcher(test::quickProgram());
        launcher.start({"Ann", "127.0.0.1", "true"});
        ASSERT_TRUE(seated(launcher.program()));
        fromCommandLine = tableOf(launcher.program());
    }

    app::Launcher launcher(test::quickProgram());
    launcher.start({}); // a solo game
    ASSERT_TRUE(seated(launcher.program()));
    // A player at the old table learns that it closed.
    test::LoopbackPeer other(launcher.program().server().listeningPort());
    ASSERT_TRUE(test::waitUntil([&] { return other.sock.connected(); }));

    windows::Tconnect& window = openWindow(launcher.program());
    ASSERT_TRUE(window.isVisible());
    fill(window, "  Ann  ", "");
    press(window, "button_host");
    ASSERT_TRUE(replaced(launcher));
    ASSERT_TRUE(seated(launcher.program()));
    EXPECT_EQ(tableOf(launcher.program()), fromCommandLine);
    EXPECT_TRUE(test::waitUntil([&] { return other.closed; }));

    // The hosting window offers the links to the new table: loopback for this computer
    // when it has no other address.
    windows::Tconnect& now = openWindow(launcher.program());
    ASSERT_FALSE(now.invitations().empty());
    const std::string port = std::to_string(launcher.program().server().listeningPort());
    for (const QString& link : now.invitations())
        EXPECT_TRUE(link.startsWith("pellamy://") &&
                    link.endsWith(":" + QString::fromStdString(port)))
            << link.toStdString();
    EXPECT_EQ(app::rememberedChoice().playername, "Ann");
}

TEST_F(TableChoiceTest, JoiningThroughTheWindowSeatsThePlayerAndRemembersTheChoice) {
    app::Launcher table(test::quickProgram());
    const QString address = "127.0.0.1:" + hostAsAnn(table);
    ASSERT_TRUE(table.program().chat().state().loggedin);

    app::Launcher guest(test::quickProgram());
    guest.start({});
    ASSERT_TRUE(seated(guest.program()));
    windows::Tconnect& window = openWindow(guest.program());
    // An address that names no table is refused in the window; nothing is left.
    fill(window, "Bob", "127.0.0.1:99999");
    press(window, "button_join");
    EXPECT_TRUE(window.problem().contains("from 1 to 65535")) << window.problem().toStdString();
    EXPECT_TRUE(window.isVisible());
    // Opened again from the menu, it keeps what was typed.
    openWindow(guest.program());
    EXPECT_EQ(window.address(), "127.0.0.1:99999");

    fill(window, "Bob", address);
    press(window, "button_join");
    ASSERT_TRUE(replaced(guest));
    ASSERT_TRUE(seated(guest.program()));
    EXPECT_FALSE(guest.program().chat().state().ishost);
    EXPECT_EQ(guest.program().chat().state().myname, "Bob");
    ASSERT_TRUE(test::waitUntil([&] {
        const auto& seats = table.program().chat().state().seats;
        return seats[1].name == "Ann" && seats[2].name == "Bob";
    }));

    // The window opens with the choice made.
    windows::Tconnect& again = openWindow(guest.program());
    EXPECT_EQ(again.playerName(), "Bob");
    EXPECT_EQ(again.address(), address);
}

TEST_F(TableChoiceTest, TheWindowListsTheTablesOfTheNetworkAndADoubleClickJoinsOne) {
    app::Launcher table(test::quickProgram());
    const QString port = hostAsAnn(table);
    ASSERT_TRUE(table.program().chat().state().loggedin);
    // A table hosted for others is announced; these tests have no daemon to announce it
    // through, so the lobbies of the network are played by the list itself below.
    ASSERT_NE(table.program().announcement(), nullptr);

    app::Launcher guest(test::quickProgram());
    guest.start({});
    ASSERT_TRUE(seated(guest.program()));
    EXPECT_EQ(guest.program().announcement(), nullptr) << "a solo game is announced to nobody";
    windows::Tconnect& window = openWindow(guest.program());
    discovery::TableListView* list = window.tableList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(window.tableBrowser()->started()) << "looking while the window shows";
    EXPECT_TRUE(list->emptyText().startsWith("Tables on your network cannot be seen: no Avahi"))
        << list->emptyText().toStdString();

    discovery::TableRow ann;
    ann.name = "Ann at here";
    ann.host = "127.0.0.1";
    ann.port = static_cast<std::uint16_t>(port.toInt());
    ann.status.seated = 1;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    list->setRows({ann});
    const QPoint row = list->visualItemRect(list->topLevelItem(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
    EXPECT_EQ(window.address(), "127.0.0.1:" + port) << "a click puts the table in the field";
    window.close();
    EXPECT_FALSE(window.tableBrowser()->started()) << "nothing is looked for once it is closed";
    openWindow(guest.program());
    EXPECT_TRUE(window.tableBrowser()->started());

    window.findChild<QLineEdit*>("edit_name")->setText("Bob");
    list->setRows({ann});
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
    ASSERT_TRUE(replaced(guest));
    ASSERT_TRUE(seated(guest.program()));
    EXPECT_EQ(guest.program().chat().state().myname, "Bob");
}

TEST_F(TableChoiceTest, LeavingATableThroughTheWindowSavesTheTally) {
    app::Launcher launcher(test::quickProgram());
    launcher.start({});
    ASSERT_TRUE(seated(launcher.program()));
    launcher.program().tally().records().follow("Vodu");

    windows::Tconnect& window = openWindow(launcher.program());
    fill(window, "Ann", "");
    press(window, "button_host");
    ASSERT_TRUE(replaced(launcher));

    tally::TallyBook saved(home.path());
    ASSERT_FALSE(saved.load().has_value());
    EXPECT_EQ(saved.records().listbox_tally(), std::vector<std::string>{"Vodu"});
    // The new program read it at its start.
    EXPECT_TRUE(launcher.program().tally().records().isTallied("Vodu"));
}

TEST_F(TableChoiceTest, ATableThatCannotBeReachedIsReportedAndTheWindowComesBack) {
    // A port nothing listens on: taken and let go again.
    std::uint16_t closedPort = 0;
    {
        net::TSock probe;
        probe.PortName = "0";
        probe.setListen(true);
        closedPort = probe.localPort();
    }
    app::Launcher launcher(test::quickProgram());
    launcher.start({});
    ASSERT_TRUE(seated(launcher.program()));
    windows::Tconnect& window = openWindow(launcher.program());
    fill(window, "Bob", QString("127.0.0.1:%1").arg(closedPort));
    press(window, "button_join");
    ASSERT_TRUE(replaced(launcher));

    windows::Tconnect& back = launcher.program().connectWindow();
    ASSERT_TRUE(test::waitUntil([&] { return back.isVisible(); }, 10000));
    EXPECT_TRUE(back.problem().contains("Could not connect to the table at 127.0.0.1"))
        << back.problem().toStdString();
    EXPECT_EQ(back.address(), QString("127.0.0.1:%1").arg(closedPort));
    EXPECT_EQ(back.playerName(), "Bob");
}

// A name that does not resolve is a table that cannot be reached: the window comes back with
// the reason, as for an address that refuses, and no box stands in the way. The name is
// looked up off the user-interface thread with the system's own resolver (".invalid"
// never resolves).
TEST_F(TableChoiceTest, ANameThatDoesNotResolveBringsTheWindowBackWithTheReason) {
    std::vector<std::string> errors;
    app::Launcher launcher(test::quickProgram());
    launcher.start({});
    ASSERT_TRUE(seated(launcher.program()));
    windows::Tconnect& window = openWindow(launcher.program());
    fill(window, "Bob", "nosuchhost.invalid");
    press(window, "button_join");
    ASSERT_TRUE(replaced(launcher));
    // What would reach an error box (the new program hands the sink back when it goes).
    platform::setErrorSink([&](const std::string& e) { errors.push_back(e); });

    windows::Tconnect& back = launcher.program().connectWindow();
    ASSERT_TRUE(test::waitUntil([&] { return back.isVisible(); }, 20000));
    const QString problem = back.problem();
    EXPECT_TRUE(problem.startsWith("Could not connect to the table at nosuchhost.invalid: "))
        << problem.toStdString();
    EXPECT_TRUE(problem.contains("No computer of that name was found") ||
                problem.contains("The name lookup got no answer in time"))
        << problem.toStdString();
    EXPECT_EQ(back.address(), "nosuchhost.invalid");
    const QString chat = launcher.program().chat().mainchat()->toPlainText();
    EXPECT_TRUE(chat.contains("Could not connect to the host at nosuchhost.invalid: "))
        << chat.toStdString();
    test::settle(50);
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(TableChoiceTest, AnInvitationAsksBeforeLeavingTheTableAndABadOneSaysWhy) {
    app::Launcher table(test::quickProgram());
    const QString link = "pellamy://127.0.0.1:" + hostAsAnn(table);
    ASSERT_TRUE(table.program().chat().state().loggedin);
    app::rememberChoice("Cy");

    app::Launcher guest(test::quickProgram());
    guest.start({});
    ASSERT_TRUE(seated(guest.program()));
    app::Program* solo = &guest.program();
    {
        BoxAnswer refuse(QMessageBox::Ok);
        // Clicked in the chat, where another player may have put anything.
        emit guest.program().chat().mainchat()->linkActivated("pellamy://10.0.0.1/table");
        ASSERT_TRUE(test::waitUntil([&] { return !refuse.text.isEmpty(); }));
        EXPECT_TRUE(refuse.text.contains("only the table's address")) << refuse.text.toStdString();
    }
    {
        BoxAnswer stay(QMessageBox::No);
        guest.openInvitation(link);
        ASSERT_TRUE(test::waitUntil([&] { return !stay.text.isEmpty(); }));
        EXPECT_TRUE(stay.text.startsWith("Leave this table and join the table at 127.0.0.1:"))
            << stay.text.toStdString();
    }
    test::settle(100);
    EXPECT_EQ(&guest.program(), solo) << "answered No, the player stays";
    EXPECT_TRUE(guest.program().chat().state().ishost);

    BoxAnswer go(QMessageBox::Yes);
    guest.openInvitation(link);
    ASSERT_TRUE(replaced(guest));
    ASSERT_TRUE(seated(guest.program()));
    EXPECT_EQ(guest.program().chat().state().myname, "Cy");
    EXPECT_FALSE(guest.program().chat().state().ishost);
}

TEST_F(TableChoiceTest, AnInvitationWithoutARememberedNameAsksForOneAndKeepsIt) {
    app::Launcher table(test::quickProgram());
    const QString link = "pellamy://127.0.0.1:" + hostAsAnn(table);
    ASSERT_TRUE(table.program().chat().state().loggedin);

    app::Launcher guest(test::quickProgram());
    guest.start({"Dee", "127.0.0.1"}); // at no table: nothing to ask about leaving
    ASSERT_TRUE(app::rememberedChoice().playername.empty());
    NameAnswer name("  Dee\n ");
    guest.openInvitation(link);
    ASSERT_TRUE(replaced(guest));
    ASSERT_TRUE(seated(guest.program()));
    ASSERT_TRUE(name.offered.has_value());
    EXPECT_EQ(guest.program().chat().state().myname, "Dee");
    EXPECT_EQ(app::rememberedChoice().playername, "Dee");
    EXPECT_EQ(app::rememberedChoice().lastaddresses,
              std::vector<std::string>{link.mid(10).toStdString()});
}

// A nested event loop of the program: how it is opened (the call returns when the loop
// has ended) and how the player ends it.
struct NestedLoop {
    const char* name;
    std::function<void(app::Program&)> open;
    std::function<void(app::Program&)> end;
};

void sendContextMenu(QWidget* target) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                            target->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(target, &event);
}

void closePopup(app::Program&) {
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

void rejectModal(app::Program&) {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        dialog->reject();
}

// Every kind of loop the program runs inside one of its own handlers: the chat's and the
// entry box's context menus, a question box, the colour chooser, and the lobby download's
// wait for the server.
std::vector<NestedLoop> nestedLoops(test::HttpTestServer& lobby) {
    return {
        {"the chat's context menu",
         [](app::Program& p) { sendContextMenu(p.chat().mainchat()->viewport()); }, closePopup},
        {"the entry box's context menu",
         [](app::Program& p) { sendContextMenu(p.chat().mychat()); }, closePopup},
        {"the tally's reset question", [](app::Program& p) { p.tallylist().button_resetClick(); },
         rejectModal},
        {"the text colour chooser",
         [](app::Program& p) { p.chat().findChild<QAction*>("TextColor1")->trigger(); },
         rejectModal},
        {"the lobby download",
         [&lobby](app::Program& p) {
             lobby.serveHeld(std::string(100000, 'x'), 1000);
             p.download().findChild<QPushButton*>("getbutton")->click();
         },
         [](app::Program& p) { p.download().abortbuttonClick(); }},
    };
}

// Nothing replaces the program while one of its loops runs: the old program's code is on
// the stack inside it (a menu's exec() returns into the chat display that opened it). An
// invitation link from a second start, and "Host a Table" in the window, each wait for
// the loop's end and then take the player to the new table; leaving a table stops a
// download under way instead of waiting for it.
TEST_F(TableChoiceTest, NoTableChangesWhileALoopOfTheProgramRuns) {
    app::Launcher table(test::quickProgram());
    const QString link = "pellamy://127.0.0.1:" + hostAsAnn(table);
    ASSERT_TRUE(table.program().chat().state().loggedin);
    app::rememberChoice("Cy");
    test::HttpTestServer lobby;
    {
        QFile ini(home.filePath("orbecklobby.ini"));
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write("LobbyServer=127.0.0.1:" + QByteArray::number(lobby.port()) + "\n");
    }

    enum class Request { Link, HostATable };
    for (const NestedLoop& loop : nestedLoops(lobby))
        for (Request request : {Request::Link, Request::HostATable}) {
            const std::string what =
                std::string(loop.name) + (request == Request::Link ? ", a link" : ", Host a Table");
            app::Launcher guest(test::quickProgram());
            guest.start({"Cy"}); // at no table, as after a failed join
            ASSERT_TRUE(test::waitUntil([&] { return guest.program().chat().isVisible(); }));
            test::settle(50);
            app::Program* before = &guest.program();
            if (request == Request::HostATable)
                fill(openWindow(*before), "Cy", "");
            bool looping = false;
            bool replaced = false;
            bool replacedInside = false;
            QObject::connect(&guest, &app::Launcher::programReplaced, [&] {
                replaced = true;
                replacedInside = replacedInside || looping;
            });

            bool ranInside = false;
            QTimer::singleShot(50, &guest, [&] {
                ranInside = QThread::currentThread()->loopLevel() > 0;
                if (request == Request::Link)
                    guest.openInvitation(link);
                else
                    press(before->connectWindow(), "button_host");
                // The loop goes on a while with the change waiting, unless the change
                // itself ends it.
                QTimer::singleShot(300, &guest, [&] {
                    if (looping && !replaced)
                        loop.end(*before);
                });
            });
            looping = true;
            loop.open(*before);
            looping = false;
            EXPECT_TRUE(ranInside) << what << ": the request came inside the loop";
            EXPECT_FALSE(replacedInside) << what;
            ASSERT_TRUE(test::waitUntil([&] { return replaced; }, 10000)) << what;
            ASSERT_TRUE(seated(guest.program())) << what;
            EXPECT_EQ(guest.program().chat().state().myname, "Cy") << what;
            EXPECT_EQ(guest.program().chat().state().ishost, request == Request::HostATable)
                << what;
        }
}

} // namespace
