// glimmerfall-levels: the level designer's tool.
//
//   glimmerfall-levels convert [--check] IN OUT     between .json (editor) and .bytes (shipped)
//   glimmerfall-levels verify FILE...               the game's level checks
//   glimmerfall-levels solve --plays N --seed S FILE...   CSV of solver plays on standard output
//
// The same seed gives the same CSV in every build: the solver's look-ahead is bounded by depth
// and never by time, and the whole run uses one thread.

#include <fmt/format.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "custom/rules/config/game_initializer.h"
#include "custom/rules/config/rules_data.h"
#include "host/core/app.h"
#include "host/core/resources.h"
#include "level_tool.h"

namespace {

constexpr int kUsageError = 2;

std::vector<std::filesystem::path> Paths(const std::vector<std::string>& names) {
    return {names.begin(), names.end()};
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Converts, checks and plays Glimmerfall levels"};
    cli.require_subcommand(1);

    std::string in, out;
    bool check = false;
    auto* convert = cli.add_subcommand("convert", "Convert a level between .json and .bytes");
    convert->add_option("IN", in, "Level to read (.json or .bytes)")->required();
    convert->add_option("OUT", out, "Level to write; its extension names the form")->required();
    convert->add_flag(
        "--check", check,
        "Fail, and write nothing, on any load warning or level check error (the content build)");

    std::vector<std::string> verifyFiles;
    auto* verify = cli.add_subcommand("verify", "Print the level checks' findings; fails on any error");
    verify->add_option("FILE", verifyFiles, "Levels to check")->required();

    std::vector<std::string> solveFiles;
    levels::LevelTool::SolveOptions solve;
    auto* solveCommand = cli.add_subcommand("solve", "Play levels with the solver; CSV on standard output");
    solveCommand->add_option("--plays", solve.plays, "Plays of each level")
        ->check(CLI::Range(1, 1000000))
        ->capture_default_str();
    solveCommand->add_option("--seed", solve.seed, "Seed of the first play; the next plays count up")
        ->capture_default_str();
    solveCommand->add_option("--depth", solve.depth, "Moves the solver looks ahead (1: none)")
        ->check(CLI::Range(1, 4))
        ->capture_default_str();
    solveCommand->add_option("FILE", solveFiles, "Levels to play")->required();

    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return cli.exit(help);
    } catch (const CLI::CallForAllHelp& help) {
        return cli.exit(help);
    } catch (const CLI::ParseError& error) {
        fmt::print(stderr, "glimmerfall-levels: {} (see --help)\n", error.what());
        return kUsageError;
    }

    // The game's tuning and tables come from the content beside the program.
    host::App app({.name = "glimmerfall-levels", .virtualClock = true});
    if (!custom::LoadRulesTables()) {
        fmt::print(stderr, "glimmerfall-levels: the rules' score tables are missing from {}\n",
                   app.Service<host::Resources>().Root().string());
        return EXIT_FAILURE;
    }
    custom::CustomGameInitializer initializer;
    levels::LevelTool tool(initializer);
    try {
        if (*convert) return tool.Convert(in, out, check, std::cerr) ? EXIT_SUCCESS : EXIT_FAILURE;
        if (*verify) return tool.Verify(Paths(verifyFiles), std::cout) ? EXIT_SUCCESS : EXIT_FAILURE;
        solve.progress = isatty(fileno(stderr)) != 0;
        return tool.Solve(Paths(solveFiles), solve, std::cout, std::cerr) ? EXIT_SUCCESS : EXIT_FAILURE;
    } catch (const std::exception& error) {
        fmt::print(stderr, "glimmerfall-levels: {}\n", error.what());
        return EXIT_FAILURE;
    }
}
