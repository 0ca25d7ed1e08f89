// The Orbeck Lobby's window as a player uses it: tables on other networks played by real
// status answerers on loopback, the game played by a script on PATH that notes how it
// was started, the settings file and data folder the test's own. The tests have no
// system bus, so the network's own tables cannot be seen here (tests/e2e sees them).

#include "lobby/add_table_dialog.h"
#include "lobby/lobby_window.h"

#include "discovery/status_answerer.h"
#include "discovery/table_list_view.h"
#include "platform/single_instance.h"
#include "support/event_wait.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace pellamy::lobby {
namespace {

using test::settle;
using test::waitUntil;

class Environment {
public:
    Environment(const char* name, const QString& value) : name_(name), saved_(qgetenv(name)) {
        qputenv(name, value.toLocal8Bit());
    }
    ~Environment() {
        if (saved_.isNull())
            qunsetenv(name_);
        else
            qputenv(name_, saved_);
    }

private:
    const char* name_;
    QByteArray saved_;
};

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(text);
}

// As the window system delivers a double click: the first click, then the second as a
// double one.
void doubleClick(QWidget* widget, QPoint at) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
}

// A table on another network: only its answer to the status question.
struct RemoteTable {
    explicit RemoteTable(const discovery::TableStatus& status) : answerer("Dora at alba") {
        EXPECT_TRUE(answerer.listen(0));
        answerer.setStatus(status);
    }
    QString address() const { return QString("127.0.0.1:%1").arg(answerer.port()); }
    client::TableAddress table() const { return {"127.0.0.1", answerer.port()}; }
    discovery::StatusAnswerer answerer;
};

class Lobby : public ::testing::Test {
protected:
    Lobby()
        : homeVar_("PELLAMY_HOME", home_.path()), pathVar_("PATH", bin_.path()),
          runtimeVar_("XDG_RUNTIME_DIR", runtime_.path()) {
        QFile::setPermissions(runtime_.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The game: notes its arguments, one a line.
        writeFile(gameScript(), "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + startedFile().toUtf8() +
                                    ".part'\n/bin/mv '" + startedFile().toUtf8() + ".part' '" +
                                    startedFile().toUtf8() + "'\n");
        QFile::setPermissions(gameScript(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void settings(const QByteArray& text) { writeFile(home_.filePath("orbecklobby.ini"), text); }
    QByteArray savedSettings() const { return readFile(home_.filePath("orbecklobby.ini")); }
    QString gameScript() const { return QDir(bin_.path()).filePath("pellamy"); }
    QString startedFile() const { return home_.filePath("started"); }
    // How the game was started, once it was.
    QStringList started() const {
        if (!waitUntil([&] { return QFile::exists(startedFile()); }, 10000))
            return {};
        return QString::fromUtf8(readFile(startedFile())).split('\n', Qt::SkipEmptyParts);
    }

    std::unique_ptr<TLobby> open(int answerWaitMs = 400) {
        LobbyOptions options;
        options.linkPort = 0;
        options.answerWaitMs = answerWaitMs;
        options.repeatMs = 100;
        auto lobby = std::make_unique<TLobby>(options);
        lobby->show();
        lobby->start();
        return lobby;
    }
    QPushButton* button(TLobby& lobby, const char* name) {
        return lobby.findChild<QPushButton*>(name);
    }
    bool waitForRow(TLobby& lobby, const std::string& game) {
        return waitUntil([&] {
            const auto& rows = lobby.tableList()->rows();
            return !rows.empty() && discovery::gameColumn(rows[0]) == game;
        });
    }

    QTemporaryDir home_;
    QTemporaryDir bin_;
    QTemporaryDir runtime_;
    Environment homeVar_;
    Environment pathVar_;
    Environment runtimeVar_;
};

TEST_F(Lobby, TablesAddedByAddressAreAskedHowTheyAreAndJoinStartsTheGameThere) {
    RemoteTable quiet({"1.0.2", 2, 0, false, 5, false});
    RemoteTable busy({"1.0.2", 4, 0, true, 7, false});
    settings("[Pellamy]\nPlayername=Bob\n[OrbeckLobby]\nTables=" + busy.address().toUtf8() + "," +
             quiet.address().toUtf8() + "\n");
    auto lobby = open();
    EXPECT_EQ(lobby->nameField()->text(), "Bob");
    discovery::TableListView* list = lobby->tableList();
    ASSERT_TRUE(waitUntil([&] {
        return list->rows().size() == 2 && discovery::gameColumn(list->rows()[1]) == "game on";
    }));
    // The table with the most open seats first, and chosen while the player has not.
    EXPECT_EQ(list->rows()[0].port, quiet.answerer.port());
    EXPECT_EQ(list->rows()[0].name, "Dora at alba");
    EXPECT_EQ(discovery::seatedColumn(list->rows()[0]), "2 of 6");
    ASSERT_TRUE(list->current());
    EXPECT_EQ(list->current()->port, quiet.answerer.port());
    EXPECT_TRUE(button(*lobby, "button_join")->isEnabled());
    // The network's own tables cannot be seen here, and the line says why.
    EXPECT_TRUE(lobby->status().startsWith("Tables on your network cannot be seen: no Avahi "
                                           "daemon"))
        << lobby->status().toStdString();

    // A click on the other row chooses that table (the buttons follow at once).
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(1)).center());
    ASSERT_TRUE(list->current());
    EXPECT_EQ(list->current()->port, busy.answerer.port());
    EXPECT_TRUE(button(*lobby, "button_join")->isEnabled());
    EXPECT_FALSE(button(*lobby, "button_watch")->isEnabled()) << "a seat is open";
    QTest::mouseClick(button(*lobby, "button_join"), Qt::LeftButton);
    EXPECT_EQ(started(), (QStringList{"Bob", busy.address(), "join"}));
    EXPECT_TRUE(lobby->status().startsWith("Starting Pellamy at \"Dora at alba\""));
    // The name and the table are remembered as the game's own window remembers them.
    EXPECT_TRUE(savedSettings().contains("Playername=Bob\n"));
    EXPECT_TRUE(savedSettings().contains("Lastaddresses=" + busy.address().toUtf8()));
}

TEST_F(Lobby, ADoubleClickJoinsAndAFullTableIsOnlyWatchedOrNotAtAll) {
    RemoteTable seatsTaken({"1.0.2", 6, 1, true, 7, false});
    settings("[Pellamy]\nPlayername=Bob\n[OrbeckLobby]\nTables=" + seatsTaken.address().toUtf8() +
             "\n");
    auto lobby = open();
    ASSERT_TRUE(waitForRow(*lobby, "game on"));
    ASSERT_TRUE(lobby->tableList()->select("127.0.0.1", seatsTaken.answerer.port()));
    EXPECT_FALSE(button(*lobby, "button_join")->isEnabled());
    EXPECT_TRUE(button(*lobby, "button_watch")->isEnabled());
    // A double click on a table whose seats are taken watches it.
    discovery::TableListView* list = lobby->tableList();
    const QRect first = list->visualItemRect(list->topLevelItem(0));
    doubleClick(list->viewport(), first.center());
    EXPECT_EQ(started(), (QStringList{"Bob", seatsTaken.address(), "join"}));
    EXPECT_TRUE(lobby->status().startsWith("Starting Pellamy to watch"));

    // Full: nothing starts, and the line says why.
    QFile::remove(startedFile());
    seatsTaken.answerer.setStatus({"1.0.2", 6, 3, true, 7, true});
    lobby->prober().probeNow();
    ASSERT_TRUE(waitForRow(*lobby, "game on, full"));
    EXPECT_FALSE(button(*lobby, "button_join")->isEnabled());
    EXPECT_FALSE(button(*lobby, "button_watch")->isEnabled());
    doubleClick(list->viewport(), list->visualItemRect(list->topLevelItem(0)).center());
    EXPECT_EQ(lobby->status().toStdString(), "The table \"Dora at alba\" is full.");
    settle(200);
    EXPECT_FALSE(QFile::exists(startedFile()));
}

TEST_F(Lobby, HostATableStartsTheGameAsTheHostUnderThePlayersName) {
    settings("[Pellamy]\nPlayername=Ann\n");
    auto lobby = open();
    lobby->nameField()->setText("  Ann\tMarie ");
    QTest::mouseClick(button(*lobby, "button_host"), Qt::LeftButton);
    EXPECT_EQ(started(), (QStringList{"Ann Marie", "127.0.0.1", "true"}));
    EXPECT_TRUE(savedSettings().contains("Playername=Ann Marie\n"));
}

TEST_F(Lobby, WhatCannotBeDoneIsSaidInTheLineUnderTheList) {
    RemoteTable table({"1.0.2", 1, 0, false, 5, false});
    settings("[OrbeckLobby]\nTables=" + table.address().toUtf8() + "\n");
    auto lobby = open();
    ASSERT_TRUE(waitForRow(*lobby, "waiting"));

    // No name.
    lobby->nameField()->setText(" \t");
    lobby->hostClick();
    EXPECT_EQ(lobby->status(), "Enter your name first: the other players see it at the table.");
    // No game to start.
    QFile::remove(gameScript());
    lobby->nameField()->setText("Bob");
    lobby->hostClick();
    EXPECT_TRUE(lobby->status().startsWith("Pellamy cannot be started: the program pellamy is "
                                           "neither beside the lobby nor on the PATH"))
        << lobby->status().toStdString();
    // A game that runs already is handed the table's link instead (it asks whether to
    // leave its table), and cannot be made to host.
    writeFile(gameScript(),
              "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + startedFile().toUtf8() + "'\n");
    QFile::setPermissions(gameScript(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    platform::NamedMarker running;
    lobby->hostClick();
    EXPECT_TRUE(lobby->status().startsWith("Pellamy is running already"));
    settle(200);
    EXPECT_FALSE(QFile::exists(startedFile()));
    ASSERT_TRUE(lobby->tableList()->select("127.0.0.1", table.answerer.port()));
    lobby->joinClick();
    EXPECT_EQ(started(), (QStringList{"pellamy://" + table.address()}));
}

TEST_F(Lobby, AddedTablesAreRememberedAskedAgainAndForgotten) {
    settings("[Pellamy]\nPlayername=Bob\n");
    auto lobby = open(300);
    auto table =
        std::make_unique<RemoteTable>(discovery::TableStatus{"1.0.2", 0, 0, false, 0, false});
    const client::TableAddress address = table->table();
    lobby->setAddDialogRunner([&](QWidget*) { return std::optional(address); });
    QTest::mouseClick(button(*lobby, "button_add"), Qt::LeftButton);
    EXPECT_TRUE(savedSettings().contains("[OrbeckLobby]\nTables=" + table->address().toUtf8()));
    ASSERT_TRUE(waitForRow(*lobby, "waiting"));
    EXPECT_EQ(lobby->tableList()->current()->name, "Dora at alba") << "the new table is selected";

    // Twice is once.
    QTest::mouseClick(button(*lobby, "button_add"), Qt::LeftButton);
    EXPECT_EQ(lobby->tableList()->rows().size(), 1u);
    EXPECT_TRUE(lobby->status().endsWith("is in the list already."));

    // A table that stops answering is shown as unreachable at the next round.
    const std::uint16_t port = address.port;
    table.reset();
    lobby->prober().probeNow();
    ASSERT_TRUE(waitForRow(*lobby, "unreachable"));
    EXPECT_EQ(lobby->tableList()->rows()[0].name, "127.0.0.1:" + std::to_string(port));

    // The Delete key forgets it.
    lobby->tableList()->select("127.0.0.1", port);
    lobby->tableList()->setFocus();
    QTest::keyClick(lobby->tableList(), Qt::Key_Delete);
    EXPECT_TRUE(lobby->tableList()->rows().empty());
    EXPECT_TRUE(savedSettings().contains("[OrbeckLobby]\nTables=\n")) << savedSettings().data();
    EXPECT_FALSE(lobby->prober().busy()) << "nothing is asked while there is nothing to ask";
}

TEST_F(Lobby, TheAddDialogTakesAnAddressOrALinkAndSaysWhyNotOtherwise) {
    AddTableDialog dialog;
    dialog.show();
    dialog.field()->setText("not an address at all");
    dialog.addClick();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.problem().isEmpty());
    EXPECT_FALSE(dialog.address());
    dialog.field()->setText("pellamy://box.example.org:7790");
    dialog.addClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.address(), (client::TableAddress{"box.example.org", 7790}));
}

TEST_F(Lobby, TheGameConnectingBackIsTold) {
    auto lobby = open();
    ASSERT_NE(lobby->starter().linkPort(), 0);
    QTcpSocket game;
    game.connectToHost(QHostAddress::LocalHost, lobby->starter().linkPort());
    ASSERT_TRUE(waitUntil([&] { return lobby->starter().linked(); }));
    EXPECT_EQ(lobby->status(), "Pellamy has started and is on its way to the table.");
    // A second connection is no game of the lobby's: it is closed.
    QTcpSocket other;
    other.connectToHost(QHostAddress::LocalHost, lobby->starter().linkPort());
    EXPECT_TRUE(waitUntil([&] { return other.state() == QAbstractSocket::UnconnectedState; }));
    game.write(QByteArray(100000, 'x'));
    game.disconnectFromHost();
    EXPECT_TRUE(waitUntil([&] { return lobby->status() == "Pellamy has ended."; }));
    EXPECT_FALSE(lobby->starter().linked());
}

} // namespace
} // namespace pellamy::lobby
