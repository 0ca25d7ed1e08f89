/*
 * Holds, for each dice total 2 to 12, the computer's ordered list of combinations of distinct
 * tiles, and answers whether one combination, or any combination for a total, can be played on the
 * present tiles. preferences() reads a static table built once on first use. fits() checks one
 * combination against the open ('u') tiles, and canmove() tries each entry of the list in turn.
 */
#include "host/tile_combinations.h"

#include <algorithm>

namespace pellamy::host {

namespace {

// The order within each total is the computer's taste, not a rule: for 6 it prefers 2+4
// to the single 6, and from 10 on some quadruples come before some triples.
const std::array<std::vector<Combination>, 13>& table() {
    // Indexed by total, so entries 0 and 1 are empty and every list uses only tiles 1 to 9.
    static const std::array<std::vector<Combination>, 13> combos = {{
        {},
        {},
        {{2}},
        {{3}, {1, 2}},
        {{4}, {1, 3}},
        {{5}, {1, 4}, {2, 3}},
        {{2, 4}, {6}, {1, 5}, {1, 2, 3}},
        {{7}, {1, 6}, {2, 5}, {3, 4}, {1, 2, 4}},
        {{8}, {1, 7}, {2, 6}, {3, 5}, {1, 3, 4}, {1, 2, 5}},
        {{9}, {1, 8}, {2, 7}, {3, 6}, {4, 5}, {1, 2, 6}, {1, 3, 5}, {2, 3, 4}},
        {{1, 9}, {2, 8}, {3, 7}, {4, 6}, {1, 2, 7}, {1, 3, 6}, {1, 4, 5}, {1, 2, 3, 4}, {2, 3, 5}},
        {{2, 9},
         {3, 8},
         {4, 7},
         {5, 6},
         {1, 2, 8},
         {1, 3, 7},
         {1, 4, 6},
         {1, 2, 3, 5},
         {2, 3, 6},
         {2, 4, 5}},
        {{3, 9},
         {4, 8},
         {5, 7},
         {1, 2, 9},
         {1, 2, 3, 6},
         {1, 2, 4, 5},
         {1, 3, 8},
         {1, 4, 7},
         {1, 5, 6},
         {2, 3, 7},
         {2, 4, 6},
         {3, 4, 5}},
    }};
    return combos;
}

} // namespace

Tiles openTiles() {
    Tiles tiles;
    tiles.fill('u');
    return tiles;
}

std::span<const Combination> preferences(int total) {
    // A total outside 2 to 12 gives an empty list, so canmove() answers false instead of indexing
    // past the table.
    if (total < 2 || total > 12)
        return {};
    return table()[static_cast<std::size_t>(total)];
}

bool fits(const Tiles& tiles, const Combination& combination) {
    return std::all_of(combination.begin(), combination.end(), [&](int tile) {
        return tile >= 1 && tile <= kTileCount && tiles[static_cast<std::size_t>(tile)] == 'u';
    });
}

bool canmove(const Tiles& tiles, int total) {
    auto list = preferences(total);
    return std::any_of(list.begin(), list.end(),
                       [&](const Combination& c) { return fits(tiles, c); });
}

} // namespace pellamy::host
