#pragma once
// A board on which only the listed tiles are open.

#include "host/tile_combinations.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace pellamy::host::test {

inline Tiles withOpen(const std::vector<int>& open) {
    Tiles tiles = openTiles();
    for (int tile = 1; tile <= kTileCount; ++tile)
        if (std::find(open.begin(), open.end(), tile) == open.end())
            tiles[static_cast<std::size_t>(tile)] = 'o';
    return tiles;
}

} // namespace pellamy::host::test
