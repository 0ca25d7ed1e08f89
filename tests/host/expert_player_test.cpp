// The expert's values and choices: figures worked out by hand on small boards, the full
// board's known optimum, and properties over every set of open tiles and every total.

#include "host/expert_player.h"
#include "open_tiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

namespace pellamy::host {
namespace {

using test::withOpen;

Tiles fromSet(TileSet open) {
    Tiles tiles = openTiles();
    for (int tile = 1; tile <= kTileCount; ++tile)
        if (!(open & (1U << (tile - 1))))
            tiles[static_cast<std::size_t>(tile)] = 'o';
    return tiles;
}

std::string listed(const Combination* c) {
    if (c == nullptr)
        return "none";
    std::string text;
    for (int tile : *c)
        text += (text.empty() ? "" : "+") + std::to_string(tile);
    return text;
}

const ExpertValues& values() {
    return ExpertValues::shared();
}

TEST(ExpertValues, TheFullBoardLeavesElevenPointOneFiveEightAtBest) {
    EXPECT_NEAR(values().expectedLeftover(kAllOpen), 11.158, 0.0005);
    EXPECT_EQ(values().expectedLeftover(0), 0.0);
    EXPECT_EQ(values().chanceAtMost(0, 0), 1.0);
}

struct SmallBoard {
    std::vector<int> open;
    double expected; // worked out by hand
    int score;       // and the chance of ending at or below it
    double chance;
};

TEST(ExpertValues, SmallBoardsMatchTheirValuesWorkedOutByHand) {
    // {2}: only a 2 (1 in 36) shuts it. {1,2}: a 2 leaves the 1, a 3 shuts both.
    // {1,8}: an 8 leaves the 1, a 9 shuts both. {3,6}: a 3 leaves {6} (5.1667 to come),
    // a 6 leaves {3} (2.8333), a 9 shuts both. {3,4} at most 4: a 3, a 4 or a 7.
    // {2,5} at most 4: a 5 or a 7, or a 2 and then a 5. A single tile t stays open unless
    // the dice show t.
    const SmallBoard boards[] = {
        {{1}, 1.0, 0, 0.0},
        {{1}, 1.0, 1, 1.0},
        {{2}, 2.0 * 35 / 36, 0, 1.0 / 36},
        {{1, 2}, 100.0 / 36, 0, 2.0 / 36},
        {{1, 8}, 248.0 / 36, 0, 4.0 / 36},
        {{3, 6}, (2 * 31.0 / 6 + 5 * 17.0 / 6 + 25 * 9) / 36, 0, 164.0 / 1296},
        {{3, 4}, (2 * 132.0 / 36 + 3 * 102.0 / 36 + 25 * 7) / 36, 4, 11.0 / 36},
        {{2, 5}, (1 * 160.0 / 36 + 4 * 70.0 / 36 + 25 * 7) / 36, 4, 364.0 / 1296},
        {{9}, 9.0 * 32 / 36, 8, 4.0 / 36},
        {{9}, 9.0 * 32 / 36, 9, 1.0},
    };
    for (const SmallBoard& b : boards) {
        const TileSet open = openSet(withOpen(b.open));
        EXPECT_NEAR(values().expectedLeftover(open), b.expected, 1e-12) << open;
        EXPECT_NEAR(values().chanceAtMost(open, b.score), b.chance, 1e-12) << open;
    }
    // Any turn ends with at most 45 points, and never below zero.
    EXPECT_EQ(values().chanceAtMost(kAllOpen, kMostPoints), 1.0);
    EXPECT_EQ(values().chanceAtMost(kAllOpen, 50), 1.0);
    EXPECT_EQ(values().chanceAtMost(kAllOpen, -1), 0.0);
}

struct Choice {
    std::vector<int> open;
    int total;
    std::optional<int> lowest;
    const char* expert;
    const char* table;
};

TEST(ExpertChoice, TheRightMoveForEachAimOnHandCheckedBoards) {
    const Choice choices[] = {
        // 3+6 leaves {1,8}: 6.889 points to come against 6.931 for {3,6}; but {3,6} shuts
        // the box with 12.65 % against 11.11 %.
        {{1, 3, 6, 8}, 9, std::nullopt, "3+6", "1+8"},
        {{1, 3, 6, 8}, 9, 0, "1+8", "1+8"},
        // At most 4: {3,4} gets there with 30.56 %, {2,5} with 28.09 %; on points {2,5}
        // is better (5.201 against 5.301).
        {{2, 3, 4, 5}, 7, std::nullopt, "3+4", "2+5"},
        {{2, 3, 4, 5}, 7, 4, "2+5", "2+5"},
        // {5,7} shuts with 6.48 %, {1,2,9} with 4.48 %; on points {1,2,9} is better.
        {{1, 2, 5, 7, 9}, 12, std::nullopt, "5+7", "5+7"},
        {{1, 2, 5, 7, 9}, 12, 0, "1+2+9", "5+7"},
        // A lowest score no turn can miss leaves only the points to choose by.
        {{1, 3, 6, 8}, 9, 50, "3+6", "1+8"},
        {{1, 3, 6, 8}, 9, 45, "3+6", "1+8"},
        // One way only, and none.
        {{1, 2, 3}, 2, 0, "2", "2"},
        {{1, 9}, 4, std::nullopt, "none", "none"},
    };
    for (const Choice& c : choices) {
        const Tiles tiles = withOpen(c.open);
        EXPECT_EQ(listed(expertChoice(tiles, c.total, c.lowest)), c.expert)
            << "total " << c.total << " lowest " << c.lowest.value_or(-1);
        EXPECT_EQ(listed(tableChoice(tiles, c.total)), c.table) << "total " << c.total;
    }
}

// The points a fixed way of choosing leaves on average, and its chance of shutting the box.
struct PolicyValue {
    std::array<double, 512> expected{};
    std::array<double, 512> shut{};
};

template <typename Choose> PolicyValue evaluate(Choose choose) {
    PolicyValue v;
    v.shut[0] = 1.0; // the box is shut
    for (unsigned open = 1; open < 512; ++open) {
        const auto set = static_cast<TileSet>(open);
        for (int total = 2; total <= 12; ++total) {
            const Combination* c = choose(fromSet(set), total);
            const double p = totalChance(total);
            if (c == nullptr) {
                v.expected[open] += p * points(set);
            } else {
                const unsigned after = open & ~static_cast<unsigned>(tileSet(*c));
                v.expected[open] += p * v.expected[after];
                v.shut[open] += p * v.shut[after];
            }
        }
    }
    return v;
}

TEST(ExpertValues, TheTablePlayerLeavesThirteenAndTheExpertIsNeverWorse) {
    const PolicyValue table = evaluate(tableChoice);
    EXPECT_NEAR(table.expected[kAllOpen], 13.00, 0.005);
    EXPECT_NEAR(table.shut[kAllOpen], 0.0597, 0.00005);
    const PolicyValue expert = evaluate(
        [](const Tiles& tiles, int total) { return expertChoice(tiles, total, std::nullopt); });
    const PolicyValue shutter =
        evaluate([](const Tiles& tiles, int total) { return expertChoice(tiles, total, 0); });
    for (unsigned open = 0; open < 512; ++open) {
        const auto set = static_cast<TileSet>(open);
        // Playing its own moves gives exactly the values it chose them by.
        ASSERT_NEAR(expert.expected[open], values().expectedLeftover(set), 1e-9) << open;
        ASSERT_NEAR(shutter.shut[open], values().chanceAtMost(set, 0), 1e-9) << open;
        ASSERT_LE(values().expectedLeftover(set), table.expected[open] + 1e-9) << open;
        ASSERT_GE(values().chanceAtMost(set, 0), table.shut[open] - 1e-9) << open;
    }
}

TEST(ExpertChoice, EveryChoiceIsLegalAndNoOtherLegalMoveIsBetter) {
    for (unsigned open = 0; open < 512; ++open) {
        const Tiles tiles = fromSet(static_cast<TileSet>(open));
        for (int total = 0; total <= 14; ++total) {
            for (int lowest = -1; lowest <= 46; ++lowest) {
                const std::optional<int> aim =
                    lowest < 0 ? std::nullopt : std::optional<int>(lowest);
                const Combination* chosen = expertChoice(tiles, total, aim);
                ASSERT_EQ(chosen != nullptr, canmove(tiles, total))
                    << "open " << open << " total " << total;
                if (chosen == nullptr)
                    continue;
                ASSERT_TRUE(fits(tiles, *chosen)) << open << " " << listed(chosen);
                ASSERT_TRUE(std::is_sorted(chosen->begin(), chosen->end()));
                ASSERT_TRUE(std::adjacent_find(chosen->begin(), chosen->end()) == chosen->end());
                ASSERT_EQ(std::accumulate(chosen->begin(), chosen->end(), 0), total);
                auto after = [&](const Combination& c) {
                    return static_cast<TileSet>(open & ~static_cast<unsigned>(tileSet(c)));
                };
                for (const Combination& other : preferences(total)) {
                    if (!fits(tiles, other))
                        continue;
                    if (aim) {
                        const double mine = values().chanceAtMost(after(*chosen), *aim);
                        const double theirs = values().chanceAtMost(after(other), *aim);
                        ASSERT_GE(mine, theirs - 1e-12) << open << " " << listed(chosen);
                        if (theirs > mine - 1e-12) {
                            ASSERT_LE(values().expectedLeftover(after(*chosen)),
                                      values().expectedLeftover(after(other)) + 1e-12);
                        }
                    } else {
                        ASSERT_LE(values().expectedLeftover(after(*chosen)),
                                  values().expectedLeftover(after(other)) + 1e-12)
                            << open << " " << listed(chosen);
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace pellamy::host
