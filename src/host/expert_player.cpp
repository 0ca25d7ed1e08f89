/*
 * Works out, once per process, two values for each of the 512 sets of open tiles: the expected
 * points left at the turn's end and, for each score, the best chance of ending at or below it.
 * Tile states and combinations become nine-bit sets, and points sums the tiles of a set. compute
 * fills both tables from set 0 upwards, so a move's result is always ready when read. shared keeps
 * them in a function-local static, and expertChoice ranks each fitting combination by the set it
 * leaves.
 */
#include "host/expert_player.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace pellamy::host {

namespace {

// Values closer than this are the same value reached along different sums of floats.
constexpr double kSame = 1e-12;

} // namespace

// Only tiles in state 'u' count as open; with tiles 1 and 3 open the set is 0b101, which is 5.
TileSet openSet(const Tiles& tiles) {
    TileSet open = 0;
    for (int tile = 1; tile <= kTileCount; ++tile)
        if (tiles[static_cast<std::size_t>(tile)] == 'u')
            open |= static_cast<TileSet>(1U << (tile - 1));
    return open;
}

// Entries outside 1 to 9 add no bit.
TileSet tileSet(const Combination& combination) {
    TileSet set = 0;
    for (int tile : combination)
        if (tile >= 1 && tile <= kTileCount)
            set |= static_cast<TileSet>(1U << (tile - 1));
    return set;
}

int points(TileSet open) {
    int sum = 0;
    for (int tile = 1; tile <= kTileCount; ++tile)
        if (open & (1U << (tile - 1)))
            sum += tile;
    return sum;
}

double totalChance(int total) {
    if (total < 2 || total > 12)
        return 0.0;
    // Counts the dice pairs for the total: 4 has 3 ways (3/36), 10 has 13 - 10 = 3, and 7 has the
    // most, 6.
    const int ways = total <= 7 ? total - 1 : 13 - total;
    return ways / 36.0;
}

std::unique_ptr<ExpertValues> ExpertValues::compute() {
    // The combinations of each total as bit sets, in the table player's order.
    std::array<std::vector<TileSet>, 13> moves;
    for (int total = 2; total <= 12; ++total)
        for (const Combination& c : preferences(total))
            moves[static_cast<std::size_t>(total)].push_back(tileSet(c));

    std::unique_ptr<ExpertValues> made(new ExpertValues);
    ExpertValues& v = *made;
    // A move shuts tiles, so it always leads to a smaller number: going upwards, every
    // set's successors are done before the set itself.
    for (unsigned open = 0; open < 512; ++open) {
        const int left = points(static_cast<TileSet>(open));
        double expected = 0.0;
        std::array<double, kMostPoints> atMost{};
        for (int total = 2; total <= 12; ++total) {
            const double p = totalChance(total);
            double best = -1.0;
            std::array<double, kMostPoints> bestChance{};
            for (TileSet move : moves[static_cast<std::size_t>(total)]) {
                if ((move & open) != move)
                    continue;
                const unsigned after = open & ~static_cast<unsigned>(move);
                const double e = v.expected_[after];
                // The lowest expected value and each score's highest chance are taken separately,
                // so different moves may give the best for different scores.
                if (best < 0.0 || e < best)
                    best = e;
                for (std::size_t s = 0; s < bestChance.size(); ++s)
                    bestChance[s] = std::max(bestChance[s], v.atMost_[s][after]);
            }
            // When no combination fits, the turn ends with `left` points, which counts toward
            // every score s at or above it.
            if (best < 0.0) { // the turn ends here
                expected += p * left;
                for (std::size_t s = 0; s < atMost.size(); ++s)
                    atMost[s] += left <= static_cast<int>(s) ? p : 0.0;
            } else {
                expected += p * best;
                for (std::size_t s = 0; s < atMost.size(); ++s)
                    atMost[s] += p * bestChance[s];
            }
        }
        if (open == 0) { // the box is shut: nothing left, no more rolls
            expected = 0.0;
            atMost.fill(1.0);
        }
        v.expected_[open] = expected;
        for (std::size_t s = 0; s < atMost.size(); ++s)
            v.atMost_[s][open] = atMost[s];
    }
    return made;
}

const ExpertValues& ExpertValues::shared() {
    static const std::unique_ptr<ExpertValues> values = compute();
    return *values;
}

// No ending is below 0 points and none is above 45; masking keeps a stray upper bit from reading
// past the 512 sets.
double ExpertValues::chanceAtMost(TileSet open, int score) const {
    if (score < 0)
        return 0.0;
    if (score >= kMostPoints)
        return 1.0;
    return atMost_[static_cast<std::size_t>(score)][open & kAllOpen];
}

const Combination* tableChoice(const Tiles& tiles, int total) {
    for (const Combination& combination : preferences(total))
        if (fits(tiles, combination))
            return &combination;
    return nullptr;
}

const Combination* expertChoice(const Tiles& tiles, int total, std::optional<int> lowestSoFar) {
    const ExpertValues& values = ExpertValues::shared();
    const TileSet open = openSet(tiles);
    const Combination* chosen = nullptr;
    double bestChance = -1.0;
    double bestExpected = 0.0;
    for (const Combination& combination : preferences(total)) {
        if (!fits(tiles, combination))
            continue;
        const auto after = static_cast<TileSet>(open & ~tileSet(combination));
        // Without a lowest score the chance is 0 for every move, so the expected leftover alone
        // decides.
        const double chance = lowestSoFar ? values.chanceAtMost(after, *lowestSoFar) : 0.0;
        const double expected = values.expectedLeftover(after);
        // Strictly better only: among equal moves the earlier in the list stays.
        const bool better = chosen == nullptr || chance > bestChance + kSame ||
                            (chance > bestChance - kSame && expected < bestExpected - kSame);
        if (better) {
            chosen = &combination;
            bestChance = chance;
            bestExpected = expected;
        }
    }
    return chosen;
}

} // namespace pellamy::host
