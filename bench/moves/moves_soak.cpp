// The long random-tap run over the shipped levels, run by hand:
//   moves_soak --plays 30000 [--seed S] [--taps T]
// Plays the levels in turn, each with random taps until it ends; prints one line per fault (a tap
// that never comes to rest, a tile or the input left locked, a logged error) and a summary, and
// fails when there was any. The summary ends with a signature of every play's outcome and end board:
// a change to the engine that must not change play keeps it.

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "custom/rules/config/rules_data.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "level_player.h"

int main(int argc, char** argv) {
    CLI::App cli{"Random taps over every shipped level"};
    int plays = 30000;
    std::int32_t seed = 1;
    int tapLimit = 2000;
    cli.add_option("--plays", plays, "Plays in all")->check(CLI::Range(1, 10000000))->capture_default_str();
    cli.add_option("--seed", seed, "Seed of the first play; the next count up")->capture_default_str();
    cli.add_option("--taps", tapLimit, "Taps after which a play counts as hung")->capture_default_str();
    CLI11_PARSE(cli, argc, argv);

    host::App app({.name = "moves_soak", .virtualClock = true});
    try {
        levels_test::LoadRulesTables();  // as the game's start-up does
    } catch (const std::exception& error) {
        fmt::print(stderr, "moves_soak: {}\n", error.what());
        return EXIT_FAILURE;
    }
    int errors = 0;
    std::string lastError;
    auto previous = host::SetLogSink(
        [&](host::LogLevel level, std::string_view category, std::string_view text) {
            if (level < host::LogLevel::Error || level == host::LogLevel::Silent) return;
            ++errors;
            lastError = fmt::format("{}: {}", category, text);
        },
        host::LogLevel::Error);
    custom::CustomGameInitializer initializer;
    std::vector<int> numbers = levels_test::LevelNumbers();
    std::vector<std::string> levels;
    for (const int number : numbers)
        levels.push_back(levels_test::ReadLevel(number));

    levels_test::Signature signature;
    int faults = 0, won = 0;
    long long moves = 0, taps = 0;
    for (int i = 0; i < plays; ++i) {
        const std::size_t at = static_cast<std::size_t>(i) % levels.size();
        const std::int32_t playSeed =
            static_cast<std::int32_t>((static_cast<std::uint32_t>(seed) + i) & 0x7fffffffu);
        const int errorsBefore = errors;
        levels_test::PlayEnd end;
        bool ended = false;
        {
            levels_test::LevelPlay play(initializer, levels[at], playSeed);
            end = play.PlayRandomly(tapLimit);
            ended = play.Ended();
            signature.AddBoard(play.Controller());
        }
        for (const std::int64_t part : {std::int64_t{end.won}, std::int64_t{end.moves},
                                        std::int64_t{end.taps}, std::int64_t{end.score}})
            signature.Add(part);
        std::string fault = end.fault;
        if (fault.empty() && !ended) fault = fmt::format("still running after {} taps", end.taps);
        if (fault.empty() && errors > errorsBefore) fault = "logged: " + lastError;
        if (!fault.empty()) {
            ++faults;
            fmt::print("level {} seed {}: {}\n", numbers[at], playSeed, fault);
        }
        won += end.won ? 1 : 0;
        moves += end.moves;
        taps += end.taps;
        if ((i + 1) % 1000 == 0) {
            fmt::print(stderr, "{} plays, {} faults\n", i + 1, faults);
            std::fflush(stderr);
        }
    }
    host::SetLogSink(std::move(previous));
    fmt::print("{} plays, {} won, {} moves, {} taps, {} faults, signature {:016x}\n", plays, won, moves, taps,
               faults, signature.value);
    return faults == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
