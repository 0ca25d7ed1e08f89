#pragma once
// The expert computer player: exact values over every set of open tiles, and the move
// they pick.
//
// A turn is a small game against the dice: 512 sets of open tiles, eleven totals, and
// from each set only sets with fewer tiles are reached. So the best play can be worked
// out once, backwards from the shut box, instead of searched for on every roll. Two
// aims are kept:
//   - the expected points left open at the end of the turn, played to keep it lowest;
//   - for each score s from 0 to 44, the chance of ending the turn with at most s points,
//     played to make it highest (any end is at most 45, so from 45 on the chance is 1).
// The table player's preference lists give the order among moves worth exactly the same.

#include "host/tile_combinations.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace pellamy::host {

// Open tiles as bits: bit t-1 stands for tile t.
using TileSet = std::uint16_t;
inline constexpr TileSet kAllOpen = 0x1FF;
inline constexpr int kMostPoints = 45; // 1 + 2 + ... + 9

TileSet openSet(const Tiles& tiles);
TileSet tileSet(const Combination& combination);
int points(TileSet open);

// The chance of each dice total 2 to 12 with two fair dice (index 0 and 1 unused).
double totalChance(int total);

class ExpertValues {
public:
    // Works every value out; a few milliseconds. The values take 190 KB, so they live on
    // the heap.
    static std::unique_ptr<ExpertValues> compute();
    // The values of this process, worked out on first use.
    static const ExpertValues& shared();

    // Expected points left when the turn is played from `open` to leave the fewest.
    double expectedLeftover(TileSet open) const { return expected_[open]; }
    // The best chance, from `open`, of ending the turn with at most `score` points.
    double chanceAtMost(TileSet open, int score) const;

private:
    ExpertValues() = default;
    std::array<double, 512> expected_{};
    std::array<std::array<double, 512>, kMostPoints> atMost_{}; // [score 0 to 44][set]
};

// The table player's move: the first fitting combination of its preference list, or
// nullptr when none fits.
const Combination* tableChoice(const Tiles& tiles, int total);

// The expert's move for the dice total, or nullptr when no combination fits. With
// `lowestSoFar` (the lowest score that will stand in this round) it plays for the best
// chance of a score at or below it, which gains a mark, ties included, and among moves
// with equal chances for the fewest expected points; without it, for the fewest expected
// points.
const Combination* expertChoice(const Tiles& tiles, int total, std::optional<int> lowestSoFar);

} // namespace pellamy::host
