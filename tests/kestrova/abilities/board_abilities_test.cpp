/*
 * Runs abilities that change a board and checks what they leave behind: pieces, panels, tile
 * locks, the move count and resistance marks. Each test builds a board, starts Run with the
 * controller and its targets, and then reads the tiles. Most tests drop the task Run returns and
 * expect the effect at once; the delayed creation keeps it, because there the view's own task
 * decides when the run ends. CountingState and MakeView stand in for a game state and a view so
 * that a test can observe or steer those calls.
 */
#include "kestrova/abilities/board_abilities.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/core/completion.h"
#include "kestrova/entities/floor/paths.h"
#include "kestrova/model/game_state.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/support/board_fixture.h"
#include "kestrova/support/recording_view.h"

namespace {

using namespace kestrova;
using test::Board;

TileList On(Tile& tile) {
    return {host::RefOf(&tile)};
}

// Counts, per board, how often a state object was set up for it.
class CountingState final : public GameState {
  public:
    // The map is shared, not owned by one state, so the test and every clone of this state see the
    // same counts.
    explicit CountingState(std::shared_ptr<std::map<const IPlayGameController*, int>> counts)
        : GameState(GameStateIndex::READY), counts_(std::move(counts)) {}
    void OnEnterState(IPlayGameController&, StateParam*) override {}
    void OnRestoreState(IPlayGameController&, GameStateIndex, StateParam*) override {}
    void OnLeaveState(IPlayGameController&) override {}
    void HandleUserInput(IPlayGameController&, const TileList&) override {}
    // Counts under the controller's address, which tells a set-up for the copied board from one
    // for the real board even when the states are clones of each other.
    void InitializeAfterLoad(IPlayGameController& controller) override { ++(*counts_)[&controller]; }
    // Copying the state copies the shared pointer, so a clone adds to the same map.
    host::Ref<GameState> Clone() const override { return host::MakeRef<CountingState>(*this); }

  private:
    std::shared_ptr<std::map<const IPlayGameController*, int>> counts_;
};

// Goes from the highest y down, so the first string is the top row and the last is y 0, matching
// the rows given to Board::Fill.
std::vector<std::string> Panels(IPlayGameController& controller) {
    std::vector<std::string> rows;
    for (int y = controller.Height() - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < controller.Width(); ++x)
            row += controller.GetTile(x, y)->GetEntity<ReverseGravityPanel>() ? 'P' : '.';
        rows.push_back(row);
    }
    return rows;
}

TEST(BoardAbilities, FillingReverseGravityOnACopySetsUpOnlyTheCopysStates) {
    auto counts = std::make_shared<std::map<const IPlayGameController*, int>>();
    test::TestInitializer initializer;
    initializer.states[GameStateIndex::READY] = host::MakeRef<CountingState>(counts);
    auto real = host::MakeRef<test::TestPlayController>(initializer);
    Board::Fill(*real, {"R R R", "R R R", "R R R"});
    real->GlobalSettings().push_back(host::MakeRef<ReverseGravityGlobalSetting>(initializer));
    for (int x = 0; x < 3; ++x)
        real->GetTile(x, 0)->SetEntity(host::MakeRef<ReverseGravityPanel>());
    // Drops whatever building the board counted.
    counts->clear();

    host::Ref<IPlayGameController> copy = real->Clone();
    // Cleared again after Clone, so that set-ups made while copying are not taken for the
    // ability's own.
    counts->clear();
    auto fill = host::MakeRef<FillReverseGravityAbility>();
    (void)fill->Run(*copy, On(*copy->GetTile(1, 1)));
    EXPECT_EQ((*counts)[copy.Get()], 1);
    // Indexing a missing key yields 0, so this also holds when the real board was never counted.
    EXPECT_EQ((*counts)[real.Get()], 0);
    // The target is (1, 1), so the copy gains panels across row 1 above those in row 0. The real
    // board keeps only row 0, which shows that the two share no tiles.
    EXPECT_EQ(Panels(*copy), (std::vector<std::string>{"...", "PPP", "PPP"}));
    EXPECT_EQ(Panels(*real), (std::vector<std::string>{"...", "...", "PPP"}));
}

// The second run targets a tile that already holds the first run's piece. Each run must place a
// new object in the prototype's colour, never the prototype itself.
TEST(BoardAbilities, CreateEntityPlacesAFreshCopyEachTime) {
    auto board = Board::Build({"R G"});
    auto prototype = host::MakeRef<test::TestPiece>(ColorIndex(2));
    auto create = host::MakeRef<CreateEntityAbility>(prototype);
    (void)create->Run(*board.controller, On(board.At(0, 0)));
    Entity* first = board.At(0, 0).Piece();
    (void)create->Run(*board.controller, On(board.At(0, 0)));
    EXPECT_NE(board.At(0, 0).Piece(), first);
    EXPECT_NE(board.At(0, 0).Piece(), prototype.Get());
    EXPECT_EQ(board.At(0, 0).Piece()->GetColor(), ColorIndex(2));
}

// Holds the make-entity animation open, or fails it.
class MakeView : public test::RecordingView {
  public:
    // Either returns a task that has already failed, or opens a new completion source and returns
    // its pending task, which ends when the test completes the source.
    host::Task<> OnMakeEntity(Tile&, Entity&, MakeEntityReason) override {
        if (fail) return host::Task<>::FromError(std::make_exception_ptr(std::runtime_error("no animation")));
        shown.emplace();
        return shown->GetTask();
    }
    bool fail = false;
    // Empty until the view is first asked for an animation without fail set; a test may
    // dereference it only after that.
    std::optional<host::CompletionSource<>> shown;
};

TEST(BoardAbilities, ADelayedCreationHoldsItsTileUntilShownHoweverTheViewEnds) {
    // Declared before the board that is given its address, so it is destroyed after it.
    MakeView view;
    auto board = Board::Build({"R G"}, &view);
    auto create = host::MakeRef<CreateEntityAbilityWithDelay>(host::MakeRef<test::TestPiece>(ColorIndex(3)));
    auto run = create->Run(*board.controller, On(board.At(1, 0)));
    EXPECT_FALSE(run.IsDone());
    EXPECT_TRUE(board.At(1, 0).IsLocked());
    // Completing the source must finish the run within this call, as nothing is pumped or awaited
    // before the next check.
    view.shown->TrySetResult();
    EXPECT_TRUE(run.IsDone());
    EXPECT_FALSE(board.At(1, 0).IsLocked());

    view.fail = true;
    auto failed = create->Run(*board.controller, On(board.At(0, 0)));
    // The view's error reaches the caller through the task, and the tile must still be unlocked,
    // or a failed animation would leave it locked for good.
    EXPECT_TRUE(failed.IsFaulted());
    EXPECT_FALSE(board.At(0, 0).IsLocked());
}

TEST(BoardAbilities, MovesAndResistance) {
    auto board = Board::Build({"R G B Y", "G B Y R", "B Y R G"});
    board.controller->SetAllowedMove(5);
    (void)host::MakeRef<AddMoveAbility>(3)->Run(*board.controller, On(board.At(0, 0)));
    EXPECT_EQ(board.controller->GetAllowedMove(), 8);

    // A line hit from the left breaks a resistance piece at (1, 1): the row to its right resists it.
    auto line = host::MakeRef<HitOneTileAbility>(false);
    // The start tile gives the direction of the hit: from (0, 1) to (1, 1) is one step right, so
    // (2, 1) and (3, 1) resist. The start, the hit tile and other rows do not. Run gets no targets
    // because the hit tile went to the constructor.
    line->tileOnActivated = &board.At(0, 1);
    (void)host::MakeRef<AddResistanceOnTileAbility>(line, board.At(1, 1))->Run(*board.controller, {});
    EXPECT_TRUE(board.At(2, 1).HasResistanceFromAbility(line.Get()));
    EXPECT_TRUE(board.At(3, 1).HasResistanceFromAbility(line.Get()));
    EXPECT_FALSE(board.At(0, 1).HasResistanceFromAbility(line.Get()));
    EXPECT_FALSE(board.At(1, 1).HasResistanceFromAbility(line.Get()));
    EXPECT_FALSE(board.At(2, 2).HasResistanceFromAbility(line.Get()));

    // From a diagonal start the column and the diagonal beyond resist as well.
    auto diagonal = host::MakeRef<HitOneTileAbility>(false);
    // Resistance is looked up per ability, so a new one is not confused by the marks left above.
    // From (0, 0) to (1, 1) the step is right and up, so (3, 1), (1, 2) and (2, 2) resist, while
    // (1, 0), below the hit tile, does not.
    diagonal->tileOnActivated = &board.At(0, 0);
    (void)host::MakeRef<AddResistanceOnTileAbility>(diagonal, board.At(1, 1))->Run(*board.controller, {});
    EXPECT_TRUE(board.At(1, 2).HasResistanceFromAbility(diagonal.Get()));
    EXPECT_TRUE(board.At(2, 2).HasResistanceFromAbility(diagonal.Get()));
    EXPECT_TRUE(board.At(3, 1).HasResistanceFromAbility(diagonal.Get()));
    EXPECT_FALSE(board.At(1, 0).HasResistanceFromAbility(diagonal.Get()));
}

// The swap needs two tiles whose entities can both move: one tile is refused, and so is a pair
// that includes the X cell.
TEST(BoardAbilities, SwitchSwapsTheMovableEntitiesOfTwoTiles) {
    auto board = Board::Build({"R G X"});
    auto swap = host::MakeRef<SwitchAbility>();
    EXPECT_FALSE(swap->CanUseAbility(*board.controller, On(board.At(0, 0))));
    EXPECT_FALSE(
        swap->CanUseAbility(*board.controller, {host::RefOf(&board.At(0, 0)), host::RefOf(&board.At(2, 0))}));
    ASSERT_TRUE(
        swap->CanUseAbility(*board.controller, {host::RefOf(&board.At(0, 0)), host::RefOf(&board.At(1, 0))}));
    (void)swap->Run(*board.controller, {host::RefOf(&board.At(0, 0)), host::RefOf(&board.At(1, 0))});
    EXPECT_EQ(board.Render(), (std::vector<std::string>{"G R X"}));
}

}  // namespace
