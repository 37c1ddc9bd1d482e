/*
 * Builds a playable board from text rows, starts it, and runs a solver on it while the clock is
 * moved by hand. The constructor fills the controller first, then swaps the creators it finds on
 * the tiles, and sets the move counts last. Goals go in before Start, which steps the level until
 * it is READY; Run then starts the solver's task and steps until that task is done.
 */
#include "kestrova/solver/solver_fixture.h"

#include "kestrova/entities/floor/creators.h"
#include "kestrova/rules/missions/missions.h"
#include "kestrova/solver/simulation.h"
#include "kestrova/solver/solver_executor.h"
#include "kestrova/solver/strategies.h"

namespace solver_test {

SolverBoard::SolverBoard(std::vector<std::string> rows, SolverBoardOptions options) {
    initializer = std::make_unique<test::TestInitializer>();
    strategy = rules_test::InstallTapRules(*initializer, options.steps);
    initializer->entityTemplates[EntityIndex::DUMMY] = host::MakeRef<DummyPiece>();

    controller = host::MakeRef<TickingController>(*initializer, options.view, 42, scheduler);
    test::Board::Fill(*controller, rows);
    for (const auto& tile : controller->Tiles()) {
        if (!tile->HasCreator()) continue;
        tile->RemoveEntity(Layer::CREATOR);
        if (options.engineCreators) {
            tile->AddEntity(host::MakeRef<DefaultCreator>(std::vector<CreatorDetail>{}));
            continue;
        }
        auto creator = host::MakeRef<rules_test::CyclingCreator>(options.creatorCycle);
        // The column offsets the cycle, so with the default 0, 1, 2 the creators over columns 0, 1
        // and 2 begin out of step with one another.
        creator->next = static_cast<std::size_t>(tile->X());
        tile->AddEntity(creator);
    }
    controller->SetAllowedMove(options.moves);
    controller->SetInitialAllowedMove(options.moves);
}

SolverBoard::~SolverBoard() {
    controller->DestroySelf();
}

std::vector<std::string> SolverBoard::Render() const {
    test::Board view;
    view.controller = controller;
    auto rows = view.Render();
    // The view only borrows the controller; letting go of it here keeps the view's destruction
    // from reaching the live board.
    view.controller.Reset();
    return rows;
}

void SolverBoard::AddGoal(int color, int goal) {
    auto mission = host::MakeRef<DestroyEntityMission>(host::MakeRef<test::TestPiece>(ColorIndex(color)));
    mission->SetGoal(goal);
    mission->AfterInitialize(*controller, controller->Tiles());
    controller->Missions().push_back(std::move(mission));
}

void SolverBoard::Start() {
    controller->StartGame();
    // The cap of 600 frames, ten seconds of virtual time, lets Start return even if the level does
    // not reach READY.
    for (int frame = 0; frame < 600 && controller->GetCurrentStateIndex() != GameStateIndex::READY; ++frame) {
        controller->Update();
        // Without a view the controller's own Update ticks the clock, so a tick here as well would
        // advance two frames at once.
        if (controller->View()) scheduler.Tick(1.0 / 60);
    }
}

SolverResult SolverBoard::Run(ISolver& solver, SolverSettings settings) {
    auto run = SolverUtility::Start(*controller, solver, host::CancellationToken(), std::move(settings));
    for (int frame = 0; frame < 100000 && !run.IsDone(); ++frame) {
        controller->Update();
        scheduler.Tick(1.0 / 60);
    }
    return run.Result();
}

host::Ref<BasicSolver> SimulatingSolver(int dimension) {
    return host::MakeRef<BasicSolver>(std::make_unique<GetScoreBySimulationStrategy>(dimension),
                                      std::make_unique<MoveReadyStateStrategy>(),
                                      std::make_unique<PickOnlyBestStrategy>());
}

}  // namespace solver_test
