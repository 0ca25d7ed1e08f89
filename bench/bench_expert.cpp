// The expert computer player.
//
// BM_ExpertValues: the time to work out every value the expert plays by (once per run of
// the host).
//
// BM_HeadToHead: two computer players play one million two-player rounds with a fixed
// seed, the first named player first in each round (as seat 1 is), the second knowing
// the first's score (as seat 2 does). Counters, in percent: the rounds in which each
// gains a mark (a tie gains both one), and the share of 100,000 games to 5 marks each
// wins. One iteration; the time is the simulation's.
//
//   ./build/bench/bench_expert --benchmark_counters_tabular=true

#include "host/expert_player.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <random>

using namespace pellamy::host;

namespace {

using Chooser = const Combination* (*)(const Tiles&, int, std::optional<int>);

const Combination* table(const Tiles& tiles, int total, std::optional<int>) {
    return tableChoice(tiles, total);
}

const Combination* expert(const Tiles& tiles, int total, std::optional<int> lowest) {
    return expertChoice(tiles, total, lowest);
}

class Dice {
public:
    explicit Dice(std::uint64_t seed) : engine_(seed) {}
    int total() { return face_(engine_) + face_(engine_); }

private:
    std::mt19937_64 engine_;
    std::uniform_int_distribution<int> face_{1, 6};
};

int playTurn(Chooser choose, std::optional<int> lowest, Dice& dice) {
    Tiles tiles = openTiles();
    int open = 45;
    for (;;) {
        const Combination* chosen = choose(tiles, dice.total(), lowest);
        if (chosen == nullptr)
            return open;
        for (int tile : *chosen) {
            tiles[static_cast<std::size_t>(tile)] = 'o';
            open -= tile;
        }
        if (open == 0)
            return 0;
    }
}

struct Round {
    bool firstMarks;
    bool secondMarks;
};

Round playRound(Chooser first, Chooser second, Dice& dice) {
    const int a = playTurn(first, std::nullopt, dice);
    const int b = playTurn(second, a, dice);
    return {a <= b, b <= a};
}

void BM_ExpertValues(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ExpertValues::compute());
}
BENCHMARK(BM_ExpertValues)->Unit(benchmark::kMillisecond);

void headToHead(benchmark::State& state, Chooser first, Chooser second) {
    ExpertValues::shared(); // worked out before the clock runs
    constexpr int kRounds = 1'000'000;
    constexpr int kGames = 100'000;
    constexpr int kMarksToWin = 5;
    for (auto _ : state) {
        Dice dice(20261213);
        long firstMarks = 0;
        long secondMarks = 0;
        for (int i = 0; i < kRounds; ++i) {
            const Round r = playRound(first, second, dice);
            firstMarks += r.firstMarks;
            secondMarks += r.secondMarks;
        }
        long firstGames = 0;
        for (int g = 0; g < kGames; ++g) {
            int marks1 = 0;
            int marks2 = 0;
            // A tie at the top plays another round.
            while (!((marks1 >= kMarksToWin || marks2 >= kMarksToWin) && marks1 != marks2)) {
                const Round r = playRound(first, second, dice);
                marks1 += r.firstMarks;
                marks2 += r.secondMarks;
            }
            firstGames += marks1 > marks2;
        }
        state.counters["first_marks_%"] = 100.0 * firstMarks / kRounds;
        state.counters["second_marks_%"] = 100.0 * secondMarks / kRounds;
        state.counters["first_games_%"] = 100.0 * firstGames / kGames;
        state.counters["second_games_%"] = 100.0 * (kGames - firstGames) / kGames;
    }
}

BENCHMARK_CAPTURE(headToHead, expert_then_table, &expert, &table)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(headToHead, table_then_expert, &table, &expert)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(headToHead, table_then_table, &table, &table)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(headToHead, expert_then_expert, &expert, &expert)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
