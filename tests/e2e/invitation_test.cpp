// Invitation links with the real programs: a start with a link joins the window-less host
// on the port the link names, and a second start hands its link to the running game.

#include "game_process.h"
#include "support/event_wait.h"
#include "x_desktop.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace pellamy;
using namespace pellamy::e2e;

namespace {

constexpr int kTablePort = 7790;

// pellamy-host on a port other than the game's own, with everything it printed.
class WindowlessHost {
public:
    WindowlessHost() {
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(PELLAMY_HOST_BINARY, {"--port", QString::number(kTablePort)});
        process_.waitForStarted(10000);
    }
    ~WindowlessHost() {
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
    }
    bool waitFor(const QString& text) {
        return test::waitUntil(
            [&] {
                printed_ += QString::fromUtf8(process_.readAll());
                return printed_.contains(text);
            },
            15000);
    }
    const QString& printed() const { return printed_; }

private:
    QProcess process_;
    QString printed_;
};

// The name the window and links use, as the settings file keeps it.
void rememberName(const Game& game, const char* name) {
    QFile settings(game.home() + "/orbecklobby.ini");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(QByteArray("[Pellamy]\nPlayername=") + name + "\n");
}

// The window-less table, listening, and the link to it.
class Invitation : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(table.waitFor(QString("Listening on port %1").arg(kTablePort)))
            << table.printed().toStdString();
    }

    WindowlessHost table;
    const QString link = QString("pellamy://127.0.0.1:%1").arg(kTablePort);
};

TEST_F(Invitation, AStartWithALinkJoinsTheTableOnItsPort) {
    Game game;
    rememberName(game, "Bob");
    game.start({link});
    ASSERT_TRUE(game.waitForChat("You are Connected.")) << game.report();
    EXPECT_TRUE(table.waitFor("Bob logged in to slot 1")) << table.printed().toStdString();
    game.terminate();
    EXPECT_TRUE(game.waitForExit());
}

TEST_F(Invitation, ASecondStartHandsItsLinkToTheRunningGame) {
    // A game at no table yet: it joins without asking.
    Game first;
    rememberName(first, "Ann");
    first.start({"Ann", "127.0.0.1"});
    ASSERT_TRUE(first.waitForChat("Loading Multi-player Game.. Please Wait.")) << first.report();

    Game second(first.tmp());
    second.start({link});
    ASSERT_TRUE(second.waitForExit());
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(second.chatLogExists()) << "the second start showed a window";

    EXPECT_TRUE(first.waitForChat("You are Connected.")) << first.report();
    EXPECT_TRUE(table.waitFor("Ann logged in to slot 1")) << table.printed().toStdString();
    EXPECT_TRUE(first.running());
    first.terminate();
    EXPECT_TRUE(first.waitForExit());
    EXPECT_EQ(first.exitCode(), 0);
}

// A link from a second start while a context menu of the game is open: the menu's loop
// runs inside the chat display (or the entry box), which moving to the new table would
// destroy under it. The game keeps running, stays where it is while the menu is open,
// and joins the table once the menu is closed.
TEST_F(Invitation, ALinkWhileAContextMenuIsOpenWaitsForTheMenuToClose) {
    struct Menu {
        const char* name;
        int fromBottom; // where to click, from the bottom of the window's inside
    };
    // The entry box is the last 24 pixels of the window; the chat display stands above it.
    for (const Menu menu : {Menu{"the chat's menu", 100}, Menu{"the entry box's menu", 12}}) {
        Game first;
        rememberName(first, "Ann");
        first.start({"Ann"}); // at no table
        ASSERT_TRUE(first.waitForChat("Loading Multi-player Game.. Please Wait."))
            << first.report();
        Desktop desktop;
        ASSERT_TRUE(desktop.open());
        ASSERT_TRUE(desktop.waitShown("Pellamy"));
        const Window window = desktop.shown("Pellamy");
        const Desktop::Area inside = desktop.area(window);
        desktop.click(window, inside.width / 2, inside.height - menu.fromBottom, 3);
        test::settle(500); // the menu opens

        Game second(first.tmp());
        second.start({link});
        ASSERT_TRUE(second.waitForExit()) << menu.name;
        EXPECT_EQ(second.exitCode(), 0) << menu.name;
        test::settle(1500);
        ASSERT_TRUE(first.running()) << menu.name << ": " << first.report();
        EXPECT_FALSE(first.chat().contains("You are Connected.")) << menu.name << ": the table "
                                                                  << "changed under the menu";

        desktop.press({XK_Escape});
        EXPECT_TRUE(first.waitForChat("You are Connected.")) << menu.name << ": " << first.report();
        first.terminate();
        EXPECT_TRUE(first.waitForExit()) << menu.name;
        EXPECT_EQ(first.exitCode(), 0) << menu.name;
    }
}

} // namespace
