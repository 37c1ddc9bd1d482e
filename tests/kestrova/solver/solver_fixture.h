#pragma once
// A started level for the solver: the tap-a-group board of the rules tests, whose controller (and
// every copy of it) steps the virtual clock with each update, as a headless board of the game does.

#include <memory>
#include <string>
#include <vector>

#include "host/core/scheduler.h"
#include "kestrova/rules/play_fixture.h"
#include "kestrova/solver/solver.h"

namespace solver_test {

using namespace kestrova;

class TickingController : public test::TestPlayController {
  public:
    TickingController(IGameInitializer& initializer, IPlayGameView* view, std::int32_t seed,
                      host::Scheduler& clock)
        : TestPlayController(initializer, view, seed), clock_(&clock) {}
    TickingController(const TickingController&) = default;

    void Update() override {
        PlayGameController::Update();
        if (!View()) clock_->Tick(1.0 / 60);
    }

  protected:
    host::Ref<PlayGameController> CopyForClone() const override {
        return host::MakeRef<TickingController>(*this);
    }

  private:
    host::Scheduler* clock_;
};

struct SolverBoardOptions {
    int moves = 10;
    std::vector<int> creatorCycle{0, 1, 2};
    std::vector<host::Ref<AfterMatchStep>> steps;
    IPlayGameView* view = nullptr;
    // The engine's own creators, which a simulated copy turns to placeholders, instead of cycling ones.
    bool engineCreators = false;
};

class SolverBoard {
  public:
    SolverBoard(std::vector<std::string> rows, SolverBoardOptions options = {});
    ~SolverBoard();

    Tile& At(int x, int y) const { return *controller->GetTile(x, y); }
    std::vector<std::string> Render() const;
    // A destroy-entity mission on pieces of the colour.
    void AddGoal(int color, int goal);
    // Starts the level and lets it come to rest.
    void Start();
    // Runs the solver to its end; a board with a view is driven frame by frame.
    SolverResult Run(ISolver& solver, SolverSettings settings = {});

    host::Scheduler scheduler;
    host::Scheduler::Use use{scheduler};
    std::unique_ptr<test::TestInitializer> initializer;
    std::unique_ptr<AdjacentMergeInteractionStrategy> strategy;
    host::Ref<TickingController> controller;
};

// A solver of the stock strategies: simulation of the given depth, best pick, ready-state moves.
host::Ref<BasicSolver> SimulatingSolver(int dimension = 1);

}  // namespace solver_test
