// Solver plays a second over the 60 shipped levels, with the solver the runner builds from the
// default settings (the game's hint scoring, moves when the board is ready, the best pick) and the
// levels' own move limits. Loading a level is left out of the time. "OneCore" plays level after
// level in this process; "AllCores" starts one process a core, each playing every level five times
// with seeds of its own, and times them from the first start to the last exit.

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "custom/rules/config/game_initializer.h"
#include "custom/rules/config/rules_data.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "devtools/solver/solver_handler.h"
#include "foundation/utility/random.h"
#include "host/core/app.h"
#include "kestrova/serializer/json_serializer.h"
#include "level_player.h"

namespace {

std::vector<std::string> ReadLevels() {
    std::vector<std::string> levels;
    for (const int number : levels_test::LevelNumbers())
        levels.push_back(levels_test::ReadLevel(number));
    return levels;
}

// One seeded play of a loaded level; false when the solver waited (it never does without a view).
bool Solve(kestrova::IPlayGameController& controller) {
    auto solver = devtools::SolverHandler::GetSolver();
    auto run = solver->StartSolver(controller, host::CancellationToken());
    return run.IsDone();
}

host::Ref<custom::CustomPlayGameController> Load(custom::CustomGameInitializer& initializer,
                                                 const std::string& level, std::int32_t seed) {
    foundation::SharedRandom() = foundation::Random(seed);
    auto controller = host::MakeRef<custom::CustomPlayGameController>(initializer, nullptr, seed);
    kestrova::json_level::Load(*controller, level);
    controller->SetAllowedMove(controller->InitialAllowedMove());
    controller->StartGame();
    return controller;
}

void SolverPlaysOneCore(benchmark::State& state) {
    host::App app({.name = "solver_bench", .virtualClock = true});
    if (!custom::LoadRulesTables()) {
        state.SkipWithError("the rules' score tables are missing beside the program");
        return;
    }
    custom::CustomGameInitializer initializer;
    const auto levels = ReadLevels();
    std::size_t next = 0;
    std::int32_t seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        auto controller = Load(initializer, levels[next], seed++);
        next = (next + 1) % levels.size();
        state.ResumeTiming();
        if (!Solve(*controller)) state.SkipWithError("the solver waited on a board without a view");
        state.PauseTiming();
        controller->DestroySelf();
        state.ResumeTiming();
    }
    state.counters["plays/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(SolverPlaysOneCore)->Unit(benchmark::kMillisecond)->MinTime(5.0);

// Rounds of every level a process plays, so that its start weighs little.
constexpr int kRounds = 5;

// A child's share: every level kRounds times; exits with 0 when all ran.
[[noreturn]] void PlayEveryLevel(int child) {
    int failed = 0;
    {
        host::App app({.name = "solver_bench", .virtualClock = true});
        if (!custom::LoadRulesTables()) _exit(1);
        custom::CustomGameInitializer initializer;
        const auto levels = ReadLevels();
        for (int round = 0; round < kRounds; ++round) {
            for (std::size_t i = 0; i < levels.size(); ++i) {
                const auto seed = static_cast<std::int32_t>(100000 * (child + 1) + 1000 * round + i);
                auto controller = Load(initializer, levels[i], seed);
                failed += Solve(*controller) ? 0 : 1;
                controller->DestroySelf();
            }
        }
    }
    _exit(failed == 0 ? 0 : 1);
}

void SolverPlaysAllCores(benchmark::State& state) {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const auto levelCount = static_cast<double>(levels_test::LevelNumbers().size());
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        std::vector<pid_t> children;
        for (int child = 0; child < cores; ++child) {
            const pid_t pid = fork();
            if (pid == 0) PlayEveryLevel(child);
            children.push_back(pid);
        }
        bool ok = true;
        for (const pid_t pid : children) {
            int status = 0;
            ok = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        if (!ok) state.SkipWithError("a process failed");
    }
    state.counters["processes"] = cores;
    state.counters["plays/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * cores * levelCount * kRounds, benchmark::Counter::kIsRate);
}
// Each process also pays its start (rules tables, reading the levels), as a split run does.
BENCHMARK(SolverPlaysAllCores)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
