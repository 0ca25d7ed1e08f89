// The tally, help and about windows of the real program, opened as a user opens them:
// View › View Tally, Help › Content (F1) and Help › About, with keys pressed on the X
// server the program draws on.

#include "desktop.h"
#include "game_process.h"
#include "support/event_wait.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

using namespace pellamy;
using namespace pellamy::e2e;

namespace {

TEST(SideWindows, ViewTallyHelpContentAndAboutOpenTheirWindows) {
    Game game;
    game.start({});
    ASSERT_TRUE(game.waitForChat("To view Quick Instructions press ctrl-i")) << game.report();
    Desktop desktop;
    ASSERT_TRUE(desktop.open());
    ASSERT_TRUE(desktop.waitShown("Pellamy"));
    EXPECT_EQ(desktop.shown("Pellamy - Tally List"), 0u);
    EXPECT_EQ(desktop.shown("Pellamy - Help File"), 0u);
    EXPECT_EQ(desktop.shown("Pellamy - About"), 0u);

    // View › View Tally, the first entry of the View menu.
    desktop.type(desktop.shown("Pellamy"), {XK_v, XK_Return}, XK_Alt_L);
    EXPECT_TRUE(desktop.waitShown("Pellamy - Tally List")) << game.report();

    // Help › Content, by its key.
    desktop.type(desktop.shown("Pellamy"), {XK_F1});
    EXPECT_TRUE(desktop.waitShown("Pellamy - Help File")) << game.report();

    // Help › About, the last entry of the Help menu.
    desktop.type(desktop.shown("Pellamy"), {XK_h, XK_Up, XK_Return}, XK_Alt_L);
    EXPECT_TRUE(desktop.waitShown("Pellamy - About")) << game.report();

    game.terminate();
    ASSERT_TRUE(game.waitForExit()) << game.report();
    EXPECT_EQ(game.exitCode(), 0);
}

} // namespace
