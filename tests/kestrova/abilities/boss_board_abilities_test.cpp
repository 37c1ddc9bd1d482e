/*
 * Checks three abilities that rework what lies on the board: covering normal pieces, moving a
 * treasure up a tile and turning specials back into normal pieces. Covers run without a view,
 * while the other two meet views that misbehave, one never reporting a tile and one failing during
 * preparation. In both cases the tiles must end unlocked. The tests with a view run under an App
 * with a virtual clock, so waiting is counted in frames and not in real time.
 */
#include "kestrova/abilities/boss_board_abilities.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "host/core/app.h"
#include "kestrova/entities/floor/floor_entities.h"
#include "kestrova/entities/pieces/normal_pieces.h"
#include "kestrova/entities/rect/goal_pieces.h"
#include "kestrova/support/board_fixture.h"
#include "kestrova/support/recording_view.h"

namespace {

using namespace kestrova;
using test::Board;

// Fails in the first phase. The later phases would succeed, so a fault in the run can only come
// from the preparation.
class FailingBossView final : public IAbilityView {
  public:
    host::Task<> OnPrepareAbility(IPlayGameView&, Ability&, TileList, TileList, TileCallback) override {
        return host::Task<>::FromError(std::make_exception_ptr(std::runtime_error("no boss art")));
    }
    host::Task<> OnRun(IPlayGameView&, Ability&, TileList, TileList) override { return host::Task<>::Done(); }
    host::Task<> OnAfterRun(IPlayGameView&, Ability&, TileList, TileList) override {
        return host::Task<>::Done();
    }
};

TEST(BossBoardAbilities, CoversAreLaidOnNormalPiecesAndThickenUpToTheMaximum) {
    auto board = Board::Build({". ."});
    board.At(0, 0).AddOrUpdateEntity(host::MakeRef<NormalPiece>(ColorIndex(0)));
    auto cover = host::MakeRef<AddCoverAbility>(2);
    const TileList both{host::RefOf(&board.At(0, 0)), host::RefOf(&board.At(1, 0))};
    // Three runs against a maximum of 2 show the cap holding, as the durability read below is
    // still 2.
    for (int run = 0; run < 3; ++run)
        (void)cover->Run(*board.controller, both);
    ASSERT_TRUE(board.At(0, 0).GetEntity<DurableCover>());
    EXPECT_EQ(board.At(0, 0).GetEntity<DurableCover>()->Durability(), 2);
    EXPECT_FALSE(board.At(1, 0).GetEntity<DurableCover>());  // no normal piece there
}

// Shows the start at once and keeps the per-tile callback without calling it.
class SilentBossView final : public IAbilityView {
  public:
    host::Task<> OnPrepareAbility(IPlayGameView&, Ability&, TileList, TileList,
                                  TileCallback onTileComplete) override {
        // Keeping the callback without calling it means no tile is ever reported, so the ability
        // has to release its locks without that help.
        kept = std::move(onTileComplete);
        return host::Task<>::Done();
    }
    host::Task<> OnRun(IPlayGameView&, Ability&, TileList, TileList) override { return host::Task<>::Done(); }
    host::Task<> OnAfterRun(IPlayGameView&, Ability&, TileList, TileList) override {
        return host::Task<>::Done();
    }
    TileCallback kept;
};

TEST(BossBoardAbilities, ATreasureMovesUpOneTileAndNoLockOutlivesTheShowing) {
    // Declared first and therefore destroyed last, so the app outlives the board and the run that
    // depend on it.
    host::App app(host::AppOptions{.virtualClock = true});
    test::RecordingView playView;
    SilentBossView bossView;
    // Rows are listed from the top, so R is at (0, 1) and the empty tile at (0, 0) is where the
    // treasure starts.
    auto board = Board::Build({"R", "."}, &playView);
    auto treasure = host::MakeRef<TreasurePiece>();
    board.At(0, 0).SetEntity(treasure);
    auto rise = host::MakeRef<TreasureMoveUpAbility>(&bossView);
    auto run = rise->Run(*board.controller, {});
    // The limit of ten frames keeps a run that never finishes from hanging the test; the assertion
    // below then fails instead.
    for (int frame = 0; frame < 10 && !run.IsDone(); ++frame)
        app.RunFrame();
    ASSERT_TRUE(run.IsDone());
    EXPECT_TRUE(board.At(0, 1).HasEntity(treasure.Get()));
    // The two tiles have swapped contents: the R that was above the treasure is now below it.
    EXPECT_EQ(board.At(0, 0).Piece()->GetColor(), ColorIndex(0));
    for (const auto& tile : board.controller->Tiles())
        EXPECT_FALSE(tile->IsLocked()) << tile->ToString();
}

TEST(BossBoardAbilities, SpecialsTurnBackIntoNormalPiecesEvenWhenTheAnimationFails) {
    host::App app(host::AppOptions{.virtualClock = true});
    test::RecordingView playView;
    FailingBossView bossView;
    auto board = Board::Build({". . R"}, &playView);
    board.At(0, 0).AddOrUpdateEntity(host::MakeRef<BombPiece>(ColorIndex(3)));
    board.At(1, 0).AddOrUpdateEntity(host::MakeRef<CrossPiece>(ColorIndex(1)));
    auto calm = host::MakeRef<ConvertSpecialToNormalAbility>(&bossView, 1);
    auto run = calm->Run(*board.controller, {});
    // Here the animation's failure reaches the caller through the run, yet the locks must be gone
    // all the same.
    EXPECT_TRUE(run.IsFaulted());
    for (const auto& tile : board.controller->Tiles())
        EXPECT_FALSE(tile->IsLocked());
    int normal = 0;
    for (int x = 0; x < 2; ++x)
        normal += dynamic_cast<NormalPiece*>(board.At(x, 0).Piece()) != nullptr;
    EXPECT_EQ(normal, 0);  // the failed animation converted nothing, and holds nothing

    // Without a boss view the conversion happens within Run. The count of 5 exceeds the two
    // specials present, and both are converted.
    auto quiet = host::MakeRef<ConvertSpecialToNormalAbility>(nullptr, 5);
    (void)quiet->Run(*board.controller, {});
    // The bomb's colour 3 survives its change into a normal piece.
    EXPECT_EQ(board.At(0, 0).Piece()->GetColor(), ColorIndex(3));
    EXPECT_TRUE(dynamic_cast<NormalPiece*>(board.At(0, 0).Piece()));
    EXPECT_TRUE(dynamic_cast<NormalPiece*>(board.At(1, 0).Piece()));
}

}  // namespace
