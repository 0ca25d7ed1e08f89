#pragma once
// The tiles of a turn and the combinations of distinct tiles that make up each dice total.

#include <array>
#include <span>
#include <vector>

namespace pellamy::host {

inline constexpr int kTileCount = 9;

// Tile letters for tiles 1 to 9 (index 0 unused): 'u' open, 'o' shut.
using Tiles = std::array<char, kTileCount + 1>;

Tiles openTiles();

using Combination = std::vector<int>; // tile numbers in ascending order

// The computer's preference list for a dice total 2 to 12, in the order it tries them; it
// holds every combination of distinct tiles for that total. Empty for any other total.
std::span<const Combination> preferences(int total);

// True when every tile of the combination is open.
bool fits(const Tiles& tiles, const Combination& combination);

// Whether some set of distinct open tiles adds up to the total.
bool canmove(const Tiles& tiles, int total);

} // namespace pellamy::host
