// The single-instance guard of the real program.

#include "game_process.h"
#include "support/event_wait.h"

#include <gtest/gtest.h>

using namespace pellamy;
using namespace pellamy::e2e;

TEST(SingleInstance, ASecondStartRaisesTheFirstAndEndsWithoutAWindow) {
    Game first;
    first.start({"Ann", "127.0.0.1"});
    ASSERT_TRUE(first.waitForChat("Loading Multi-player Game.. Please Wait.")) << first.report();

    // Sharing the first game's temporary folder makes the second start meet the first's
    // single-instance guard.
    Game second(first.tmp());
    second.start({});
    ASSERT_TRUE(second.waitForExit());
    EXPECT_EQ(second.exitCode(), 0);
    // With no chat log, the second start never opened a game window.
    EXPECT_FALSE(second.chatLogExists()) << "the second start showed a window";
    // The first game reports the request on standard error. errors() accumulates, so repeated
    // polling loses nothing.
    ASSERT_TRUE(test::waitUntil(
        [&] { return first.errors().contains("a second start asked for this window"); }));
    EXPECT_TRUE(first.running());
    // Raising the first window adds no chat line, so only its loading line remains.
    EXPECT_EQ(first.chat().size(), 1);

    first.terminate();
    ASSERT_TRUE(first.waitForExit());
    EXPECT_EQ(first.exitCode(), 0);

    // Once the first has ended, a new start runs on its own.
    Game third(first.tmp());
    // The guard is released when the first game ends, so this start is not redirected.
    third.start({"Cy", "127.0.0.1"});
    EXPECT_TRUE(third.waitForChat("Loading Multi-player Game.. Please Wait.")) << third.report();
    third.terminate();
    EXPECT_TRUE(third.waitForExit());
}
