// Whole moves a second: a random tap that is a move, up to the settled board, over the shipped
// levels in turn. Loading a level is left out of the time; one thread. Before timing it prints the
// signature of one seeded random play of every level, which a rules test holds: a faster engine
// plays the same.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <exception>
#include <memory>
#include <vector>

#include "custom/rules/config/rules_data.h"
#include "host/core/app.h"
#include "level_player.h"

namespace {

std::vector<std::string> ReadLevels() {
    std::vector<std::string> levels;
    for (const int number : levels_test::LevelNumbers())
        levels.push_back(levels_test::ReadLevel(number));
    return levels;
}

void PrintSignature() {
    host::App app({.name = "moves_bench", .virtualClock = true});
    levels_test::LoadRulesTables();
    custom::CustomGameInitializer initializer;
    const auto levels = ReadLevels();
    fmt::print("signature of {} plays: {:016x}\n", levels.size(),
               levels_test::SignRandomPlays(initializer, levels, 1, levels_test::kSignedPlayTaps));
}

void RandomMoves(benchmark::State& state) {
    host::App app({.name = "moves_bench", .virtualClock = true});
    custom::LoadRulesTables();  // as the game's start-up does
    custom::CustomGameInitializer initializer;
    const auto levels = ReadLevels();
    std::unique_ptr<levels_test::LevelPlay> play;
    std::size_t next = 0;
    std::int32_t seed = 1;
    std::int64_t moves = 0;
    std::int64_t taps = 0;
    for (auto _ : state) {
        if (!play || play->Ended()) {
            state.PauseTiming();
            play.reset();
            play = std::make_unique<levels_test::LevelPlay>(initializer, levels[next], seed++);
            next = (next + 1) % levels.size();
            state.ResumeTiming();
        }
        // Taps until one is a move; a tap on a lone piece costs little and is part of playing.
        const int before = play->Controller().AllowedMove();
        while (!play->Ended() && play->Controller().AllowedMove() == before) {
            ++taps;
            if (!play->Tap(play->RandomTile())) {
                state.SkipWithError("a tap never came to rest");
                return;
            }
        }
        moves += before - play->Controller().AllowedMove();
    }
    state.counters["moves/s"] = benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
    state.counters["taps/move"] = static_cast<double>(taps) / static_cast<double>(moves > 0 ? moves : 1);
}
BENCHMARK(RandomMoves)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    try {
        PrintSignature();
    } catch (const std::exception& error) {
        fmt::print(stderr, "moves_bench: {}\n", error.what());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
