/*
 * Sets up a playable board for the rules tests and runs it frame by frame. The constructor
 * installs the tap rules, builds the controller and fills the board; Settle starts the game if
 * needed and calls Frame until play rests or ends. Frame updates the controller and then ticks the
 * scheduler. A test therefore normally settles the board, taps a tile and settles again.
 */
#include "kestrova/rules/play_fixture.h"

#include "kestrova/rules/missions/missions.h"

namespace rules_test {

namespace {

host::Task<> WaitFrames(int frames) {
    for (int i = 0; i < frames; ++i)
        co_await host::NextFrame();
}

}  // namespace

// With a latency of zero or less the task is already done, so the view costs no frame; otherwise
// it takes that many.
host::Task<> SlowView::Wait() const {
    if (latency <= 0) return host::Task<>::Done();
    return WaitFrames(latency);
}

// The initializer keeps only a raw pointer to the strategy, so the caller must hold the returned
// owner for as long as the initializer's pointer is used.
std::unique_ptr<AdjacentMergeInteractionStrategy> InstallTapRules(
    test::TestInitializer& initializer, std::vector<host::Ref<AfterMatchStep>> steps) {
    auto strategy = std::make_unique<AdjacentMergeInteractionStrategy>();
    initializer.interactionStrategy = strategy.get();
    initializer.matchConditions = {host::MakeRef<SameMatchCondition>(true)};
    initializer.states[GameStateIndex::READY] = host::MakeRef<ReadyGameState>();
    initializer.states[GameStateIndex::PLAY] = host::MakeRef<SameMatchPlayGameState>();
    initializer.states[GameStateIndex::AFTER_PLAY] = host::MakeRef<AfterPlayGameState>(std::move(steps));
    initializer.states[GameStateIndex::FAIL] = host::MakeRef<FailGameState>();
    initializer.states[GameStateIndex::SUCCESS] = host::MakeRef<SuccessGameState>();
    initializer.states[GameStateIndex::SHOW_COMBO] = host::MakeRef<ShowComboGameState>();
    return strategy;
}

PlayBoard::PlayBoard(std::vector<std::string> rows, PlayOptions options) {
    initializer =
        options.makeInitializer ? options.makeInitializer() : std::make_unique<test::TestInitializer>();
    strategy = InstallTapRules(*initializer, options.steps);
    // Runs after the tap rules so that a test can replace any of them, and before the controller
    // is built from the initializer.
    if (options.configure) options.configure(*initializer);

    controller = host::MakeRef<test::TestPlayController>(*initializer, options.view, options.seed);
    controller->solverListener = &outcome;
    test::Board::Fill(*controller, rows, options.beforeLoad);
    for (const auto& tile : controller->Tiles()) {
        if (!tile->HasCreator()) continue;
        tile->RemoveEntity(Layer::CREATOR);
        // Each column starts at its own place in the cycle, so that a row of new pieces is not one colour.
        auto creator = host::MakeRef<CyclingCreator>(options.creatorCycle);
        // The column in x = 2, for example, starts with next at 2.
        creator->next = static_cast<std::size_t>(tile->X());
        tile->AddEntity(creator);
    }
    controller->SetAllowedMove(options.moves);
    controller->SubjectManager().SubscribeSubjectSpecific<IPlayGameStartNewTurnEvent>(outcome);
}

void PlayBoard::Start() {
    // A level without missions is won at its first decision; this one keeps the level open.
    if (controller->Missions().empty()) {
        auto open = host::MakeRef<DestroyEntityMission>(host::MakeRef<test::TestPiece>(ColorIndex(4)));
        open->SetGoal(99);
        AddMission(open);
    }
    // The mission has to be in the list before the game starts.
    controller->StartGame();
}

PlayBoard::~PlayBoard() {
    controller->SubjectManager().UnsubscribeSubjectSpecific<IPlayGameStartNewTurnEvent>(outcome);
    controller->solverListener = nullptr;
    controller->DestroySelf();
}

void PlayBoard::AddMission(host::Ref<Mission> mission) {
    mission->AfterInitialize(*controller, controller->Tiles());
    controller->Missions().push_back(std::move(mission));
}

std::vector<std::string> PlayBoard::Render() const {
    test::Board view;
    view.controller = controller;
    auto rows = view.Render();
    // The temporary board only borrows the controller for drawing, so it lets go of it before it
    // is destroyed.
    view.controller.Reset();
    return rows;
}

void PlayBoard::Frame() {
    if (controller->CanPlay()) controller->Update();
    scheduler.Tick(1.0 / 60);
}

// The board is checked before each frame, so one already at rest returns true without spending
// any. READY alone is not enough, since tiles may still be locked; an ended game counts as settled
// whatever the state.
bool PlayBoard::Settle(int limit) {
    if (!controller->CanPlay()) Start();
    for (int frame = 0; frame < limit; ++frame) {
        const GameStateIndex top = Top();
        if (!outcome.ends.empty() || (top == GameStateIndex::READY && LockedTiles() == 0)) return true;
        Frame();
    }
    return false;
}

bool PlayBoard::Tap(int x, int y) {
    return controller->HandleUserInput({host::RefOf(At(x, y))});
}

// A tile locked in both ways counts once.
int PlayBoard::LockedTiles() const {
    int locked = 0;
    for (const auto& tile : controller->Tiles())
        if (tile->IsLocked() || tile->IsLockedDrop()) ++locked;
    return locked;
}

}  // namespace rules_test
