/*
 * Checks the window-free rules behind the side windows: how a start request is spelled, how the
 * marks to play to are held between 3 and 10, and how a seat number is read from a spy list entry.
 */
#include "windows/side_window_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pellamy::windows {
namespace {

TEST(SideWindowRulesTest, StartRequestCarriesNameMarksAndTerminator) {
    // Name and marks are joined by plus signs and closed by the 0xFF byte, which is dropped from
    // the name.
    EXPECT_EQ(startgameMessage("You", 5), std::string("CMD_startgame+You+5+\xFF"));
    // A stray terminator in a name cannot cut the request short.
    EXPECT_EQ(startgameMessage("A\xFF"
                               "B",
                               10),
              std::string("CMD_startgame+AB+10+\xFF"));
}

TEST(SideWindowRulesTest, MarksStopAtThreeAndTen) {
    EXPECT_EQ(clampMarks(2), 3);
    EXPECT_EQ(clampMarks(3), 3);
    EXPECT_EQ(clampMarks(10), 10);
    EXPECT_EQ(clampMarks(11), 10);
    struct Case {
        const char* text;
        std::optional<int> marks;
    };
    // Out-of-range numbers are clamped, but any stray character, even a trailing space, gives no
    // value.
    const Case cases[] = {{"7", 7},           {"12", 10},          {"-4", 3},
                          {"", std::nullopt}, {"x", std::nullopt}, {"5 ", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(playtoscoreFromText(c.text), c.marks) << '"' << c.text << '"';
}

TEST(SideWindowRulesTest, SpyEntryNamesItsSeatBeforeTheColon) {
    struct Case {
        const char* entry;
        std::optional<int> seat;
    };
    // Only the digits before the first colon count.
    const Case cases[] = {{"8: Bob", 8},
                          {"9:", 9},
                          {"7: a: b", 7},
                          {"x: Bob", std::nullopt},
                          {"no colon", std::nullopt},
                          {": Bob", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(spyEntrySeat(c.entry), c.seat) << c.entry;
}

} // namespace
} // namespace pellamy::windows
