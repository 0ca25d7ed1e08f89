#include "client/tchat.h"

#include "chat/chat_display.h"
#include "chat/chat_entry.h"
#include "chat/phrase_buttons.h"
#include "chat/unsafe_characters.h"
#include "client/board_pictures.h"
#include "host/tserver.h"
#include "net/frame_reader.h"
#include "net/message.h"
#include "net/receive_queue.h"
#include "net/tsock.h"
#include "platform/error_report.h"
#include "platform/network_addresses.h"
#include "platform/profile_file.h"
#include "support/event_wait.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <gtest/gtest.h>

using namespace pellamy;
using namespace pellamy::client;

namespace {

QByteArray slurp(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void store(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Each test keeps its settings in its own folder and collects what reaches the error box.
class TchatTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        qputenv("PELLAMY_HOME", home.path().toUtf8());
        previous = platform::setErrorSink([this](const std::string& e) { errors.push_back(e); });
    }
    void TearDown() override { platform::setErrorSink(previous); }

    QStringList chatLines(const Tchat& w) const {
        QStringList lines = w.mainchat()->toPlainText().split('\n');
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.pop_back();
        return lines;
    }
    QAction* action(Tchat& w, const char* name) { return w.findChild<QAction*>(name); }

    QTemporaryDir home;
    platform::ErrorSink previous;
    std::vector<std::string> errors;
};

// A host played by the test: one accepted connection whose messages are collected.
class ScriptedHost {
public:
    ScriptedHost() {
        listener.PortName = "0";
        listener.OnAccept = [this](net::TSock* l) {
            net::TSock* s = nullptr;
            if (l->Accept(s)) {
                peer = s;
                s->OnRead = [this](net::TSock* from, int) {
                    reader.feed(from->Receive(), queue);
                    while (!queue.empty())
                        received.push_back(queue.take());
                };
            }
        };
        listener.setListen(true);
        // The queue starts with one line that is not a message.
        queue.take();
    }
    std::string port() const { return std::to_string(listener.localPort()); }
    bool saw(const std::string& line) const {
        return std::find(received.begin(), received.end(), line) != received.end();
    }

    net::TSock listener;
    net::TSock* peer = nullptr;
    net::FrameReader reader;
    net::ReceiveQueue queue;
    std::vector<std::string> received;
};

} // namespace

TEST_F(TchatTest, TheWindowHasItsMenusAndTheChatInTheBoardPanel) {
    Tchat w({"Ann", "10.0.0.5"});
    EXPECT_EQ(w.windowTitle(), "Pellamy");
    EXPECT_EQ(w.board()->size(), QSize(702, 502));
    EXPECT_EQ(w.mainchat()->parentWidget(), w.board());
    EXPECT_EQ(w.mainchat()->geometry(), QRect(27, 301, 667, 175));
    EXPECT_EQ(w.mychat()->geometry(), QRect(27, 478, 667, 22));
    QStringList menus;
    for (QAction* a : w.menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Options", "&Help"}));
    EXPECT_TRUE(action(w, "PlaySounds1")->isChecked());
    EXPECT_FALSE(action(w, "PlayChatterSounds1")->isChecked());
    EXPECT_EQ(action(w, "ScrollChatOff2")->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_EQ(action(w, "QuickInstructions1")->shortcut(), QKeySequence("Ctrl+I"));
    w.viewMenu();
    menus.clear();
    for (QAction* a : w.menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Options", "&View", "&Help"}));
}

TEST_F(TchatTest, TwoArgumentsShowTheLoadingLineAndConnectNowhere) {
    Tchat w({"Ann", "10.0.0.5"});
    w.show();
    ASSERT_TRUE(test::waitUntil([&] { return !chatLines(w).isEmpty(); }));
    test::settle(50);
    EXPECT_EQ(chatLines(w), QStringList{"Loading Multi-player Game.. Please Wait."});
    EXPECT_EQ(w.state().myname, "Ann");
    EXPECT_FALSE(w.state().ishost);

    // Enter before the login sends nothing and keeps the text.
    QTest::keyClicks(w.mychat(), "hello");
    QTest::keyClick(w.mychat(), Qt::Key_Return);
    EXPECT_EQ(w.mychat()->text(), "hello");
    EXPECT_TRUE(errors.empty());
}

TEST_F(TchatTest, QuickInstructionsAddSevenBlueLines) {
    Tchat w({"Ann", "10.0.0.5"});
    action(w, "QuickInstructions1")->trigger();
    QStringList lines = chatLines(w);
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "Roll the dice.");
    EXPECT_EQ(lines[6], "The first player to reach the number of marks selected by the host wins.");
}

TEST_F(TchatTest, JoinsLogsInChatsAndClosesWhenTheHostGoes) {
    ScriptedHost host;
    Tchat w({"Max", "127.0.0.1", "True"});
    w.setHostPort(host.port());
    w.show();
    ASSERT_TRUE(test::waitUntil([&] { return host.peer != nullptr; }));
    EXPECT_FALSE(w.state().ishost);

    host.peer->Send(net::compose("CMD_sendlogininfo", {2}));
    ASSERT_TRUE(test::waitUntil([&] { return host.saw("CMD_logininfo+2+1.0.2+Max"); }));
    host.peer->Send(net::composeRaw("CMD_newplayerinfo", "2+Max"));
    host.peer->Send(net::composeRaw("CMD_existingplayers", "1+Ann"));
    ASSERT_TRUE(test::waitUntil([&] { return chatLines(w).contains("Ann is Connected."); }));
    EXPECT_TRUE(chatLines(w).contains("You are Connected."));
    EXPECT_EQ(w.state().seats[1].name, "Ann");
    EXPECT_TRUE(w.settings().loaded());
    EXPECT_FALSE(action(w, "StartGame1")->isEnabled()) << "only slot 1 starts games";
    // Nothing queued and the phrase allowance full: the queue timer sleeps.
    EXPECT_TRUE(test::waitUntil([&] { return !w.timer1Active(); }));
    w.core().allowance().consume();
    w.wakeTimer();
    EXPECT_TRUE(w.timer1Active());
    EXPECT_TRUE(test::waitUntil([&] { return !w.timer1Active(); }));
    EXPECT_TRUE(w.core().allowance().allowed());

    QTest::keyClicks(w.mychat(), "hello+there");
    QTest::keyClick(w.mychat(), Qt::Key_Return);
    EXPECT_EQ(w.mychat()->text(), "");
    QTest::keyClicks(w.mychat(), "/me waves");
    QTest::keyClick(w.mychat(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return host.saw("CMD_action+2+waves|clBlack"); }));
    EXPECT_TRUE(host.saw("CMD_chat+2+hello+there|clBlack"));

    // The last words before the close are still shown, then the window goes.
    host.peer->Send(net::composeRaw("CMD_chat", "Ann chats: bye|clBlue"));
    host.peer->Close();
    ASSERT_TRUE(test::waitUntil([&] { return !w.isVisible(); }));
    EXPECT_EQ(chatLines(w).back(), "Ann chats: bye");
    EXPECT_TRUE(errors.empty());
}

TEST_F(TchatTest, TheFirstPlayerAtAWindowlessHostGetsTheHostingPlayersControls) {
    host::TServer server("0", host::TServerTimings{1, 20});
    server.listen();
    const std::string port = std::to_string(server.listeningPort());
    Tchat first({"Ann", "127.0.0.1", "join"});
    first.setHostPort(port);
    int granted = 0;
    QObject::connect(&first, &Tchat::hostingStarted, [&] { ++granted; });
    first.show();
    ASSERT_TRUE(test::waitUntil([&] { return first.settings().loaded(); }));
    Tchat second({"Bob", "127.0.0.1", "join"});
    second.setHostPort(port);
    second.show();
    ASSERT_TRUE(test::waitUntil([&] { return second.state().seats[2].name == "Bob"; }));
    ASSERT_TRUE(test::waitUntil([&] { return first.state().seats[2].name == "Bob"; }));

    EXPECT_FALSE(first.state().ishost);
    EXPECT_EQ(first.state().myseat, 1);
    EXPECT_TRUE(action(first, "StartGame1")->isEnabled());
    EXPECT_TRUE(first.table().startVisible());
    EXPECT_TRUE(first.table().label_playername1ContextPopup(2).removeFromGame);
    EXPECT_EQ(granted, 1) << "granted once, not on every message";

    EXPECT_EQ(second.state().myseat, 2);
    EXPECT_FALSE(action(second, "StartGame1")->isEnabled());
    EXPECT_FALSE(second.table().startVisible());
    EXPECT_FALSE(second.table().label_playername1ContextPopup(1).removeFromGame);

    // The host honours the first player's start and kick.
    first.send(net::composeRaw("CMD_startgame", "Ann+3+"));
    ASSERT_TRUE(
        test::waitUntil([&] { return chatLines(second).contains("Ann has started a game."); }));
    first.table().kicking(2);
    EXPECT_TRUE(test::waitUntil([&] { return !second.isVisible(); }));
    server.closeAll();
    EXPECT_TRUE(test::waitUntil([&] { return !first.isVisible(); }));
}

TEST_F(TchatTest, ARefusedHostIsReportedInTheChatAndTheWindowStays) {
    std::string port;
    {
        ScriptedHost gone; // a port that nobody listens on once it is closed
        port = gone.port();
    }
    Tchat w({"Max", "127.0.0.1", "join"});
    w.setHostPort(port);
    w.show();
    ASSERT_TRUE(test::waitUntil([&] { return chatLines(w).size() >= 2; }));
    EXPECT_EQ(chatLines(w)[1].toStdString(),
              "Could not connect to the host at 127.0.0.1: Connection refused. "
              "Error #111 (ECONNREFUSED)");
    test::settle(50);
    EXPECT_TRUE(w.isVisible());
}

// A name that does not resolve is a table that cannot be reached, told as a refused one is:
// in the chat, with the reason for the window that offers the way on, and no error box.
TEST_F(TchatTest, AnUnknownHostNameIsReportedInTheChatAndTheWindowStays) {
    net::TSock::setNameLookup([](const std::string&) { return net::HostAddresses{}; });
    Tchat w({"Max", "no.such.host", "join"});
    QString reason;
    QObject::connect(&w, &Tchat::connectFailed, [&](const QString& r) { reason = r; });
    w.show();
    ASSERT_TRUE(test::waitUntil([&] { return chatLines(w).size() >= 2; }));
    EXPECT_EQ(chatLines(w)[1].toStdString(),
              "Could not connect to the host at no.such.host: No computer of that name was "
              "found. Host Lookup - Could Not Find Host Entry");
    EXPECT_EQ(reason, "No computer of that name was found");
    test::settle(50);
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(w.isVisible());
    net::TSock::setNameLookup({});
}

// An address in a form the system would read as another ("0x7f.1" is 127.0.0.1) is no
// table: nothing is looked up or connected, and the chat says why.
TEST_F(TchatTest, ACommandLineAddressInAnOldNumberFormConnectsNowhere) {
    int lookups = 0;
    net::TSock::setNameLookup([&](const std::string&) {
        ++lookups;
        return net::HostAddresses{};
    });
    ScriptedHost local; // would be reached through 127.0.0.1
    Tchat w({"Max", "0x7f.1:" + local.port(), "join"});
    QString reason;
    QObject::connect(&w, &Tchat::connectFailed, [&](const QString& r) { reason = r; });
    w.show();
    ASSERT_TRUE(test::waitUntil([&] { return chatLines(w).size() >= 2; }));
    const QString said =
        QString::fromStdString("Could not connect to the host at 0x7f.1:" + local.port() +
                               ": An IP address is four numbers");
    EXPECT_TRUE(chatLines(w)[1].startsWith(said)) << chatLines(w)[1].toStdString();
    EXPECT_TRUE(reason.startsWith("An IP address is four numbers")) << reason.toStdString();
    test::settle(100);
    EXPECT_EQ(local.peer, nullptr);
    EXPECT_EQ(lookups, 0);
    EXPECT_TRUE(errors.empty()) << errors.front();
    net::TSock::setNameLookup({});
}

TEST_F(TchatTest, LoadedSettingsShapeTheWindowAndAnUnmovedCloseWritesNothing) {
    const QString path = home.filePath("orbecklobby.ini");
    const QByteArray stored = "[Lobby]\nName=x\n[pellamy]\nTop=30\nLeft=40\nWidth=800\n"
                              "Height=600\nTextsize=11\nTextcolor=clRed\nPlaysounds=FALSE\n"
                              "ChatterSounds=false\n";
    store(path, stored);
    Tchat w({"Ann", "10.0.0.5"});
    w.show();
    w.loadinifile();
    EXPECT_EQ(w.placement(), (Bounds{40, 30, 800, 600}));
    EXPECT_EQ(w.mainchat()->textSize(), 11);
    for (const char* n : {"N8", "N10", "N12", "N14"})
        EXPECT_FALSE(action(w, n)->isChecked()) << n;
    EXPECT_EQ(w.textColour(), 0x0000FFu);
    EXPECT_EQ(w.mychat()->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_TRUE(action(w, "PlaySounds1")->isChecked());
    EXPECT_FALSE(action(w, "PlayChatterSounds1")->isChecked());
    w.close();
    EXPECT_EQ(slurp(path), stored);
}

// Settings that would hurt: a window of 2000000000 pixels (32767 by 32767 on the screen
// and gigabytes of memory at every start), one out of reach, a font of that size. Each
// is taken within its bounds, and the window lands on the screen where it can be taken.
TEST_F(TchatTest, StoredSettingsKeepTheWindowOnTheScreenAndTheFontSensible) {
    const QString path = home.filePath("orbecklobby.ini");
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QByteArray cases[] = {
        "Width=2000000000\nHeight=2000000000\nTextsize=2000000000\n",
        "Top=-90000\nLeft=-90000\n",
        "Top=90000\nLeft=90000\n",
        "Top=2147483647\nLeft=-2147483648\nWidth=-5\nHeight=-5\n",
    };
    for (const QByteArray& entries : cases) {
        store(path, "[Pellamy]\n" + entries);
        Tchat w({"Ann", "10.0.0.5"});
        w.show();
        w.loadinifile();
        const QRect placed = w.geometry();
        EXPECT_LE(placed.width(), std::max(area.width(), w.minimumSizeHint().width()))
            << entries.toStdString();
        EXPECT_LE(placed.height(), std::max(area.height(), w.minimumSizeHint().height()))
            << entries.toStdString();
        // The title bar's start is on the screen.
        EXPECT_TRUE(area.contains(w.frameGeometry().topLeft() + QPoint(8, 8)) ||
                    area.contains(w.frameGeometry().topRight() + QPoint(-8, 8)))
            << entries.toStdString() << ": " << w.frameGeometry().x() << ","
            << w.frameGeometry().y();
        EXPECT_LE(w.mainchat()->textSize(), 72) << entries.toStdString();
    }
}

TEST_F(TchatTest, AMovedWindowIsSavedOnCloseAndResetGoesBackToTheCorner) {
    const QString path = home.filePath("orbecklobby.ini");
    Tchat w({"Ann", "10.0.0.5"});
    w.show();
    w.loadinifile();
    w.applyPlacement({100, 50, 760, 580});
    w.close();
    platform::ProfileFile ini(path);
    EXPECT_EQ(ini.read("Pellamy", "Left"), "100");
    EXPECT_EQ(ini.read("Pellamy", "Top"), "50");
    EXPECT_EQ(ini.read("Pellamy", "Width"), "760");
    EXPECT_EQ(ini.read("Pellamy", "Height"), "580");
    EXPECT_EQ(ini.read("Pellamy", "Textsize"), "8");

    action(w, "ResetScreenLocation1")->trigger();
    EXPECT_EQ(w.pos(), QPoint(3, 3));
    EXPECT_GE(w.width(), 716);
    EXPECT_EQ(ini.read("Pellamy", "Left"), "100") << "a reset alone saves nothing";
}

TEST_F(TchatTest, TheClientAreaNeverShrinksBelowTheBoard) {
    Tchat w({"Ann", "10.0.0.5"});
    w.show();
    w.resize(300, 200);
    EXPECT_GE(w.centralWidget()->width(), 717);
    EXPECT_GE(w.centralWidget()->height(), 514);
    EXPECT_EQ(w.board()->size(), w.centralWidget()->size());
}

// No plain band anywhere: at its first size and when made larger, the board fills the
// client area, its frame runs along every edge, and the chat takes the room left over,
// out to the right and bottom, with the sound button beside the entry box.
TEST_F(TchatTest, TheBoardAndTheChatReachTheWindowsEdgesAtAnySize) {
    Tchat w({"Ann", "10.0.0.5"});
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    for (const QSize size : {QSize(716, 555), QSize(1000, 760)}) {
        SCOPED_TRACE(size.width());
        w.resize(size);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return w.height() == size.height() && w.width() >= size.width(); }));
        const QRect area = w.centralWidget()->rect();
        EXPECT_EQ(w.board()->geometry(), area);
        const QRect chat = w.mainchat()->geometry(), entry = w.mychat()->geometry();
        EXPECT_EQ(chat.topLeft(), QPoint(27, 301));
        EXPECT_EQ(chat.right(), area.right() - 8);
        EXPECT_EQ(entry.right(), chat.right());
        EXPECT_EQ(entry.top(), chat.bottom() + 3);
        EXPECT_EQ(entry.bottom(), area.bottom() - 2);
        EXPECT_LE(
            std::abs(w.phraseButtons()->button(10)->geometry().center().y() - entry.center().y()),
            2);

        const QImage shown =
            w.centralWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage board = pictures::boardAt(area.size()).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(board.size(), shown.size());
        for (int x = 0; x < shown.width(); ++x)
            for (int y : {0, shown.height() - 1})
                ASSERT_EQ(shown.pixel(x, y), board.pixel(x, y)) << x << "," << y;
        for (int y = 0; y < shown.height(); ++y)
            for (int x : {0, shown.width() - 1})
                ASSERT_EQ(shown.pixel(x, y), board.pixel(x, y)) << x << "," << y;
        if (const QString dir = qEnvironmentVariable("PELLAMY_SHOTS"); !dir.isEmpty())
            shown.save(QDir(dir).filePath(QString("main-%1.png").arg(size.width())));
    }
}

// A window made larger keeps the table as it is, centred in the wood with as much wood
// at its left as at its right, and gives the chat what is left: its full width below the
// table and all the height. The table's pixels are the same at every size.
TEST_F(TchatTest, ALargerWindowCentresTheTableAndGivesTheChatTheRest) {
    Tchat w({"Ann", "10.0.0.5"});
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QWidget* table = w.board()->findChild<QWidget*>("panel_table");
    ASSERT_NE(table, nullptr);
    QImage first;
    for (const QSize size : {QSize(716, 555), QSize(1000, 760), QSize(1400, 900)}) {
        SCOPED_TRACE(size.width());
        w.resize(size);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return w.height() == size.height() && w.width() >= size.width(); }));
        const QRect area = w.centralWidget()->rect();
        const QRect placed = table->geometry();
        EXPECT_EQ(placed.size(), QSize(702, 301));
        EXPECT_EQ(placed.top(), 0);
        EXPECT_LE(std::abs(placed.left() - (area.right() - placed.right())), 1)
            << "as much wood at the table's left as at its right";
        // Every element of the table stands inside it.
        for (const char* name : {"label_playername1", "panel_dicepanel", "number_1", "number_9",
                                 "label_rounds", "Image1"}) {
            QWidget* element = w.board()->findChild<QWidget*>(name);
            ASSERT_NE(element, nullptr) << name;
            EXPECT_EQ(element->parentWidget(), table) << name;
        }
        const QRect chat = w.mainchat()->geometry();
        EXPECT_EQ(chat.top(), placed.bottom() + 1);
        EXPECT_EQ(chat.left(), 27);
        EXPECT_EQ(chat.right(), area.right() - 8);
        EXPECT_EQ(w.mychat()->geometry().bottom(), area.bottom() - 2);

        const QImage shown =
            w.centralWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Below the window's frame, which runs along the whole top edge at any width.
        const QImage inside = shown.copy(placed.adjusted(8, 6, -8, 0));
        if (first.isNull())
            first = inside;
        int differing = 0;
        for (int y = 0; y < inside.height(); ++y)
            for (int x = 0; x < inside.width(); ++x)
                if (inside.pixel(x, y) != first.pixel(x, y) && differing++ < 5)
                    ADD_FAILURE() << "the table changed at " << x << "," << y;
        EXPECT_EQ(differing, 0) << "the table keeps its look at every size";
        if (const QString dir = qEnvironmentVariable("PELLAMY_SHOTS"); !dir.isEmpty())
            shown.save(QDir(dir).filePath(QString("centred-%1.png").arg(size.width())));
    }
}

// The board picture grown to a larger panel keeps the picture where it stands and its
// walnut frame along the new edges.
TEST(BoardPicture, GrownItKeepsThePictureAndMovesTheFrameOut) {
    const QImage base = pictures::board().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(pictures::boardAt(QSize(300, 200)), pictures::board());
    const QImage grown = pictures::boardAt(QSize(900, 640)).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(grown.size(), QSize(900, 640));
    // The seat card and the tiles, unmoved.
    for (const QPoint at : {QPoint(60, 60), QPoint(300, 200), QPoint(690, 490)})
        EXPECT_EQ(grown.pixel(at), base.pixel(at)) << at.x() << "," << at.y();
    // The lower right corner of the frame, now at the panel's corner.
    EXPECT_EQ(grown.pixel(899, 639), base.pixel(701, 501));
    EXPECT_EQ(grown.pixel(897, 637), base.pixel(699, 499));
}

TEST_F(TchatTest, OptionsChangedBeforeTheLoginKeepTheStoredSettings) {
    const QString path = home.filePath("orbecklobby.ini");
    store(path, "[Pellamy]\nTextsize=14\nTextcolor=clRed\nTop=30\nLeft=40\nWidth=800\n"
                "Height=600\nPlaysounds=true\n");
    Tchat w({"Ann", "10.0.0.5"});
    w.show();
    action(w, "PlaySounds1")->trigger();
    action(w, "N12")->trigger();
    EXPECT_FALSE(action(w, "N12")->isChecked()) << "choosing a size does not move the mark";
    w.close();
    platform::ProfileFile ini(path);
    EXPECT_EQ(ini.read("Pellamy", "Playsounds"), "false");
    EXPECT_EQ(ini.read("Pellamy", "Textsize"), "12");
    EXPECT_EQ(ini.read("Pellamy", "Textcolor"), "clRed");
    EXPECT_EQ(ini.read("Pellamy", "Left"), "40");
    EXPECT_EQ(ini.read("Pellamy", "Width"), "800");
}

TEST_F(TchatTest, AFullTableIsToldInABoxAndTheWindowClosesAfterIt) {
    ScriptedHost host;
    Tchat w({"Max", "127.0.0.1", "join"});
    w.setHostPort(host.port());
    w.show();
    ASSERT_TRUE(test::waitUntil([&] { return host.peer != nullptr; }));
    QString shown;
    bool visibleUnderBox = false;
    bool timerAwakeUnderBox = true;
    // The box is modal: answer it from a timer, as a user would, once it is up and the
    // host's close has arrived behind it.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && w.connectionLost()) {
            shown = box->text();
            visibleUnderBox = w.isVisible();
            timerAwakeUnderBox = w.timer1Active();
            box->accept();
        }
    });
    poll.start(10);
    host.peer->Send("CMD_full+\xFF");
    host.peer->Close();
    ASSERT_TRUE(test::waitUntil([&] { return !w.isVisible(); }));
    EXPECT_EQ(shown, "Game is full");
    EXPECT_TRUE(visibleUnderBox) << "the lost connection closed the window before the notice";
    EXPECT_FALSE(timerAwakeUnderBox) << "Timer1 sleeps while the box waits";
}

// A client joined to a scripted host, logged in to the given slot.
class JoinedClient : public TchatTest {
protected:
    void join(int slot) {
        w.setHostPort(host.port());
        w.show();
        ASSERT_TRUE(test::waitUntil([&] { return host.peer != nullptr; }));
        host.peer->Send(net::compose("CMD_sendlogininfo", {slot}));
        host.peer->Send(net::composeRaw("CMD_newplayerinfo", std::to_string(slot) + "+Max"));
        ASSERT_TRUE(test::waitUntil([&] { return w.settings().loaded(); }));
    }
    // Sends raw bytes and waits until the marker line behind them is in the chat; each
    // marker is a line of its own, so the next one is waited for too.
    void sendThenMark(const std::string& bytes) {
        const std::string marker = "Ann chats: marker " + std::to_string(++markers);
        host.peer->Send(bytes + net::composeRaw("CMD_chat", marker + "|clBlue"));
        ASSERT_TRUE(
            test::waitUntil([&] { return chatLines(w).contains(QString::fromStdString(marker)); }));
    }
    int markers = 0;

    ScriptedHost host;
    Tchat w{{"Max", "127.0.0.1", "join"}};
};

TEST_F(JoinedClient, PeerNamesAreShownAsTextNeverAsMarkup) {
    join(1);
    sendThenMark(net::composeRaw("CMD_newplayerinfo", "3+<b>Max</b>") +
                 net::composeRaw("CMD_newplayerinfo", "4+<span style='color:red'>Vodu</span>"));
    for (const char* name : {"label_playername3", "label_playername4", "label_status",
                             "label_winner1", "label_winner2"}) {
        auto* label = w.board()->findChild<QLabel*>(name);
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << name;
    }
    EXPECT_EQ(w.board()->findChild<QLabel*>("label_playername3")->text(), "<b>Max</b>");
}

// A host that is not ours may put anything into names and chat lines: nothing of it starts
// a line of its own in the chat (so "Eve<U+2029>Ann chats: ..." is no line of Ann's), in
// the chat log, or on a label, and nothing turns text round.
TEST_F(JoinedClient, NothingAHostSendsStartsALineOrTurnsTextRound) {
    join(1);
    sendThenMark(net::composeRaw("CMD_newplayerinfo", "2+Bob")); // no Vodu to answer
    for (const auto& c : test::unsafeCharacters()) {
        const qsizetype before = chatLines(w).size();
        const std::string forged = "Eve" + c.utf8 + "Ann";
        sendThenMark(net::composeRaw("CMD_newplayerinfo", "3+" + forged) +
                     net::composeRaw("CMD_chat", forged + " chats: hi|clBlue") +
                     net::composeRaw("CMD_action", "Eve" + c.utf8 + "waves|clBlue") +
                     net::composeRaw("CMD_havewrongversion", forged) +
                     net::composeRaw("CMD_startgame", forged + "+3+") +
                     net::composeRaw("CMD_playerdisconnected", "3+" + forged));
        EXPECT_EQ(chatLines(w).mid(before).join(" / ").toStdString(),
                  "Eve Ann is Connected. / Eve Ann chats: hi / Eve waves / Eve Ann has a "
                  "different version of the game then you. / Eve Ann has started a game. / "
                  "Eve Ann disconnected. / Ann chats: marker " +
                      std::to_string(markers))
            << c.name;
    }
    // The seat label and the spy list take the name as shown.
    sendThenMark(net::composeRaw("CMD_newplayerinfo", "4+Eve\xe2\x80\xae"
                                                      "Ann") +
                 net::composeRaw("CMD_newplayerinfo", "8+Eve\nAnn"));
    EXPECT_EQ(w.board()->findChild<QLabel*>("label_playername4")->text(), "Eve Ann");
    EXPECT_EQ(w.state().seats[4].name, "Eve Ann");
    EXPECT_EQ(w.state().spylist, std::vector<std::string>{"8: Eve Ann"});
}

// A host that is not ours sent a 30 KB name: the client keeps the 64 bytes a host keeps,
// so the name and the status line that holds it are fitted at once.
TEST_F(JoinedClient, ANameLongerThanAHostKeepsIsCutWhenItArrives) {
    join(1);
    const std::string huge(30000, 'W');
    sendThenMark(net::composeRaw("CMD_newplayerinfo", "3+" + huge) +
                 net::compose("CMD_nextplayer", {3}) +
                 net::composeRaw("CMD_roundwinner", "3+3+3+3+3+3+3+3"));
    EXPECT_EQ(w.state().seats[3].name, std::string(64, 'W'));
    EXPECT_TRUE(chatLines(w).contains(QString(64, 'W') + " is Connected."));
    // The round's winner is named once, however often the host lists him.
    EXPECT_EQ(w.table().status(), std::string(64, 'W') + " GAINED A MARK.");
    auto* status = w.board()->findChild<QLabel*>("label_status");
    EXPECT_LE(status->fontMetrics().horizontalAdvance(status->text()),
              status->contentsRect().width());
}

// Inherited in the middle of a game, slot 1's start button waits for the winner, as the
// hosting player's does; the menu entry is there at once.
TEST_F(JoinedClient, SlotOneInheritedMidGameShowsStartGameWhenTheGameIsOver) {
    join(1);
    sendThenMark(net::composeRaw("CMD_gamestats", "3+2+5+3+") +
                 net::composeRaw("CMD_updatescores", "1+0+0+2+0+1+3+4+0"));
    EXPECT_TRUE(action(w, "StartGame1")->isEnabled());
    EXPECT_FALSE(w.table().startVisible());
    host.peer->Send(net::compose("CMD_winner", {3, ""}));
    EXPECT_TRUE(test::waitUntil([&] { return w.table().startVisible(); }));
}

// A broken or hostile host once made one modal box per malformed number, each waiting
// behind the last; they are notes in the log now, and the game goes on.
TEST_F(JoinedClient, MalformedNumbersFromTheHostAreLoggedNeverBoxed) {
    join(2);
    std::string garbage;
    for (int i = 0; i < 300; ++i)
        garbage += net::composeRaw("CMD_nextplayer", "x" + std::to_string(i));
    sendThenMark(garbage);
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(w.isVisible());
}

TEST_F(JoinedClient, AHostThatFloodsTheQueueIsDroppedAsALostConnection) {
    join(2);
    std::string flood;
    std::size_t lines = 0;
    for (; flood.size() < 400 * 1024; ++lines)
        flood += net::composeRaw("CMD_chat", "Ann chats: flood|clBlue");
    host.peer->Send(flood);
    ASSERT_TRUE(test::waitUntil([&] { return !w.isVisible(); }, 20000));
    EXPECT_LT(static_cast<std::size_t>(chatLines(w).size()), lines / 2)
        << "the queued flood is dropped, not shown line by line";
    EXPECT_TRUE(errors.empty());
}

TEST_F(TchatTest, ACancelledActionColourBeforeTheLoginKeepsTheStoredOne) {
    const QString path = home.filePath("orbecklobby.ini");
    store(path, "[Pellamy]\nActioncolor=clRed\n");
    Tchat w({"Ann", "10.0.0.5"});
    w.show();
    QTimer::singleShot(0, [] {
        QTimer* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll] {
            if (auto* dialog = QApplication::activeModalWidget()) {
                dialog->close();
                poll->deleteLater();
            }
        });
        poll->start(10);
    });
    action(w, "ActionColor1")->trigger();
    w.close();
    EXPECT_EQ(platform::ProfileFile(path).read("Pellamy", "Actioncolor"), "clRed");
}

// A solo table seats the player under the name he last played under, so that a player who
// joins reads "ROSALIND'S TURN.", never "YOU'S TURN."; on his own board it is still his
// turn in the game's words.
TEST_F(TchatTest, ASoloGameWithTheRealHostBringsVoduAndTheFirstTurn) {
    store(home.filePath("orbecklobby.ini"), "[Pellamy]\nPlayername=Rosalind\n");
    host::TServer server("0", host::TServerTimings{1, 20});
    TchatHooks hooks;
    hooks.startHost = [&] {
        server.listen();
        return server.listeningPort();
    };
    Tchat w({}, hooks);
    w.show();
    ASSERT_TRUE(test::waitUntil([&] { return w.settings().loaded(); }));
    EXPECT_TRUE(w.state().ishost);
    EXPECT_EQ(w.state().myname, "Rosalind");
    EXPECT_EQ(w.state().seats[1].name, "Rosalind");
    EXPECT_TRUE(action(w, "StartGame1")->isEnabled());
    Tchat guest({"Bob", "127.0.0.1", "join"});
    guest.setHostPort(std::to_string(server.listeningPort()));
    guest.show();
    ASSERT_TRUE(test::waitUntil([&] { return guest.state().seats[1].name == "Rosalind"; }));
    // The guest holds seat 2: this table has no Vodu, and the solo player still starts.
    ASSERT_TRUE(test::waitUntil([&] { return w.state().seats[2].name == "Bob"; }));

    // What the game options window sends when the hosting player starts.
    w.send(net::composeRaw("CMD_startgame", w.state().myname + "+3+"));
    ASSERT_TRUE(
        test::waitUntil([&] { return chatLines(w).contains("Rosalind has started a game."); }));
    ASSERT_TRUE(test::waitUntil([&] { return w.state().turnseat != 0; }));
    auto* status = w.board()->findChild<QLabel*>("label_status");
    auto* guestStatus = guest.board()->findChild<QLabel*>("label_status");
    ASSERT_NE(status, nullptr);
    ASSERT_NE(guestStatus, nullptr);
    // Whoever the random first seat is, each board names the turn in its own words.
    const bool mine = w.state().turnseat == 1;
    EXPECT_TRUE(
        test::waitUntil([&] { return status->text() == (mine ? "YOUR TURN." : "BOB'S TURN."); }));
    EXPECT_TRUE(test::waitUntil(
        [&] { return guestStatus->text() == (mine ? "ROSALIND'S TURN." : "YOUR TURN."); }));

    QTest::keyClicks(w.mychat(), "hello Bob");
    QTest::keyClick(w.mychat(), Qt::Key_Return);
    EXPECT_TRUE(
        test::waitUntil([&] { return chatLines(guest).contains("Rosalind chats: hello Bob"); }));
    server.closeAll();
    EXPECT_TRUE(test::waitUntil([&] { return !w.isVisible(); }));
}

// Without a remembered name, the solo table seats the player under his login name.
TEST_F(TchatTest, ASoloGameWithNoRememberedNameSeatsTheLoginName) {
    host::TServer server("0", host::TServerTimings{1, 20});
    TchatHooks hooks;
    hooks.startHost = [&] {
        server.listen();
        return server.listeningPort();
    };
    Tchat w({}, hooks);
    w.show();
    ASSERT_TRUE(test::waitUntil([&] { return w.settings().loaded(); }));
    const std::string login = soloPlayerName("", platform::loginName());
    EXPECT_NE(login, "You");
    EXPECT_EQ(w.state().myname, login);
    EXPECT_EQ(w.state().seats[1].name, login);
    // Vodu comes with the game, and the first turn is told on the board.
    w.send(net::composeRaw("CMD_startgame", login + "+3+"));
    ASSERT_TRUE(test::waitUntil([&] { return chatLines(w).contains("Hi ya, I'm Vodu the Bot!"); }));
    EXPECT_EQ(w.state().seats[2].name, "Vodu");
    server.closeAll();
    EXPECT_TRUE(test::waitUntil([&] { return !w.isVisible(); }));
}

TEST_F(TchatTest, GameSoundsPlayOnlyWhilePlaySoundsIsChecked) {
    std::vector<std::string> played;
    TchatHooks hooks;
    hooks.playSound = [&](const std::string& name) { played.push_back(name); };
    Tchat w({"Ann", "10.0.0.5"}, hooks);
    w.playsound(GameSound::Dice);
    action(w, "PlaySounds1")->trigger();
    w.playsound(GameSound::Slide);
    action(w, "PlaySounds1")->trigger();
    w.playsound(GameSound::Entered);
    EXPECT_EQ(played, (std::vector<std::string>{"dice", "entered"}));
}

namespace {

// Keys go where a keyboard sends them: to the widget with the focus.
QWidget* focused() {
    return QApplication::focusWidget();
}

void press(Qt::Key key) {
    ASSERT_NE(focused(), nullptr);
    QTest::keyClick(focused(), key);
}

void type(const QString& text) {
    for (const QChar c : text) {
        ASSERT_NE(focused(), nullptr);
        QTest::keyClicks(focused(), QString(c));
    }
}

} // namespace

TEST_F(JoinedClient, ATurnIsPlayedWithKeysOnly) {
    join(1);
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto* entry = w.findChild<chat::ChatEntry*>("mychat");
    ASSERT_NE(entry, nullptr);
    entry->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return entry->hasFocus(); }));

    host.peer->Send(net::compose("CMD_nextplayer", {1}) +
                    net::compose("CMD_placedice", {1, 3, 2, 4, ""}));
    ASSERT_TRUE(test::waitUntil([&] { return w.table().liveTurn(); }));
    type("3");
    EXPECT_EQ(w.table().tile(3).state, 'u') << "keys typed in the chat line stay there";

    auto* rim = w.board()->findChild<QWidget*>("frame_keys");
    ASSERT_NE(rim, nullptr);
    EXPECT_FALSE(rim->isVisible());
    press(Qt::Key_Escape);
    EXPECT_TRUE(w.board()->hasFocus());
    EXPECT_TRUE(rim->isVisible()) << "the rim shows where the keys go";
    press(Qt::Key_Return); // nothing lowered yet: "Roll Dice" is hidden, so nothing goes
    type("3");
    type("5"); // lowered, then lifted again
    type("5");
    type("6");
    QKeyEvent held(QEvent::KeyPress, Qt::Key_6, Qt::NoModifier, "6", true);
    QApplication::sendEvent(focused(), &held); // a held key's repeat presses nothing
    type("6");
    type("4");
    EXPECT_TRUE(w.board()->hasFocus());
    press(Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return host.saw("CMD_closethem+1+3+4"); }));
    const std::vector<std::string> sent(host.received.end() - 7, host.received.end());
    EXPECT_EQ(sent, (std::vector<std::string>{"CMD_slide+1+down+3+", "CMD_slide+1+down+5+",
                                              "CMD_slide+1+up+5+", "CMD_slide+1+down+6+",
                                              "CMD_slide+1+up+6+", "CMD_slide+1+down+4+",
                                              "CMD_closethem+1+3+4"}));
    EXPECT_EQ(entry->text(), "3") << "the chat line kept its own key";
    type("x");
    EXPECT_TRUE(entry->hasFocus());
    EXPECT_FALSE(rim->isVisible());
}

TEST_F(JoinedClient, EveryPrintableKeyTypedOnTheBoardStartsOrGoesOnWithTheChatLine) {
    join(1);
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto* entry = w.findChild<chat::ChatEntry*>("mychat");
    ASSERT_NE(entry, nullptr);
    QString printable;
    for (char c = 0x20; c < 0x7F; ++c)
        printable += QChar(c);
    auto playKey = [](QChar c) { return (c >= '0' && c <= '9') || c == ' '; };

    // Outside the turn every printable key but the board's own (digits and space) is chat;
    // those do nothing, and the board keeps the keys.
    w.board()->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return w.board()->hasFocus(); }));
    QString chatted;
    for (const QChar c : printable) {
        QTest::keyClicks(w.board(), QString(c));
        if (playKey(c)) {
            ASSERT_TRUE(w.board()->hasFocus()) << "a play key stays on the board: " << c.toLatin1();
            continue;
        }
        chatted += c;
        ASSERT_TRUE(entry->hasFocus()) << "the entry box takes the focus at the first key";
        press(Qt::Key_Escape);
        ASSERT_TRUE(w.board()->hasFocus());
    }
    EXPECT_EQ(entry->text(), chatted);

    // On the turn, only the tile digits and the roll keys play; the rest is still chat.
    entry->clear();
    host.peer->Send(net::compose("CMD_nextplayer", {1}) +
                    net::compose("CMD_placedice", {1, 1, 2, 1, ""}));
    ASSERT_TRUE(test::waitUntil([&] { return w.table().liveTurn(); }));
    w.board()->setFocus();
    chatted.clear();
    for (const QChar c : printable) {
        if (playKey(c))
            continue;
        QTest::keyClicks(w.board(), QString(c));
        chatted += c;
        press(Qt::Key_Escape);
    }
    EXPECT_EQ(entry->text(), chatted);
    EXPECT_FALSE(std::any_of(host.received.begin(), host.received.end(), [](const std::string& m) {
        return m.rfind("CMD_slide", 0) == 0 || m.rfind("CMD_closethem", 0) == 0;
    })) << "no chat key pressed a tile";
}

// A "5" typed a moment before the dice land does nothing, and the keys stay on the board:
// the player's "3, Enter" that follows plays tile 3 instead of chatting "53".
TEST_F(JoinedClient, ADigitTypedBeforeTheTurnDoesNothingAndTheNextKeysPlay) {
    join(1);
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto* entry = w.findChild<chat::ChatEntry*>("mychat");
    ASSERT_NE(entry, nullptr);
    w.board()->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return w.board()->hasFocus(); }));

    host.peer->Send(net::compose("CMD_nextplayer", {1}));
    ASSERT_TRUE(test::waitUntil([&] { return w.state().turnseat == 1; }));
    type("5");
    EXPECT_TRUE(w.board()->hasFocus());
    EXPECT_EQ(w.table().tile(5).state, 'u');
    host.peer->Send(net::compose("CMD_placedice", {1, 1, 2, 2, ""}));
    ASSERT_TRUE(test::waitUntil([&] { return w.table().liveTurn(); }));
    type("3");
    press(Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return host.saw("CMD_closethem+1+3"); }));
    EXPECT_EQ(entry->text(), "<Enter Chat Here>");
    EXPECT_FALSE(std::any_of(host.received.begin(), host.received.end(), [](const std::string& m) {
        return m.rfind("CMD_chat", 0) == 0 || m.find("+5+") != std::string::npos;
    }));
}
