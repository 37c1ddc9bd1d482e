/*
 * Tests abilities that hit an area of tiles: which tiles each one selects, when it may be used,
 * and how its hits are timed by a view. Without a view all hits land inside Run. With PacingView
 * the affected tiles stay locked until the test reports them one by one, ends the animation, or
 * closes the board's tasks. Boards are written as rows of text with the top row first, so the last
 * row is Y 0.
 */
#include "kestrova/abilities/hit_abilities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/completion.h"
#include "kestrova/abilities/paced_by_view.h"
#include "kestrova/model/parameters/setting_parameters.h"
#include "kestrova/support/board_fixture.h"
#include "kestrova/support/recording_view.h"

namespace {

using namespace kestrova;
using test::Board;

// A view whose ability animation reports tiles only when the test says so, and ends when the test
// says so.
class PacingView : public test::RecordingView {
  public:
    // Keeps everything it is handed and returns a pending task, which leaves the test in charge of
    // when tiles land and when the animation is over.
    host::Task<> OnPrepareAbility(Ability&, TileList targets, TileList affected,
                                  TileCallback onTileComplete) override {
        lastTargets = std::move(targets);
        lastAffected = std::move(affected);
        report = std::move(onTileComplete);
        animation.emplace();
        return animation->GetTask();
    }
    // Report and End need an earlier OnPrepareAbility, since until then there is neither a
    // callback nor an animation.
    void Report(Tile& tile) { report(tile); }
    void End() { animation->TrySetResult(); }

    TileList lastTargets;
    TileList lastAffected;
    TileCallback report;
    std::optional<host::CompletionSource<>> animation;
};

std::vector<std::string> Positions(const TileList& tiles) {
    std::vector<std::string> out;
    for (const auto& tile : tiles)
        out.push_back(std::to_string(tile->X()) + "," + std::to_string(tile->Y()));
    return out;
}

TileList Targets(Board& board, int x, int y) {
    return {host::Ref<Tile>(&board.At(x, y))};
}

TEST(HitAbilities, HitAllClearsEveryPlayingTileAtOnceWithoutAView) {
    auto board = Board::Build({"R G", "B Y"});
    auto ability = host::MakeRef<HitAllAbility>();
    ASSERT_TRUE(ability->CanUseAbility(*board.controller, Targets(board, 0, 0)));
    // The order is part of the check: along X first, starting with the row at Y 0.
    EXPECT_EQ(Positions(ability->CalculateAffectedTiles(*board.controller, board.At(0, 0))),
              (std::vector<std::string>{"0,0", "1,0", "0,1", "1,1"}));
    auto run = ability->Run(*board.controller, Targets(board, 0, 0));
    EXPECT_TRUE(run.IsDone());
    EXPECT_EQ(board.Render(), (std::vector<std::string>{". .", ". ."}));
    // The run remembers the first target as the tile it was activated on.
    EXPECT_EQ(ability->tileOnActivated, &board.At(0, 0));
}

TEST(HitAbilities, HitAllSeesOnlyTheCurrentCamera) {
    auto board = Board::Build({"R G B", "B Y R"});
    CameraDetailParameter window;
    // Both ends count: X from 1 to 2 with Y at 0 covers exactly (1, 0) and (2, 0).
    window.x = MinMax(1, 2);
    window.y = MinMax(0, 0);
    board.controller->ChangeCamera(&window);
    auto ability = host::MakeRef<HitAllAbility>();
    EXPECT_EQ(Positions(ability->CalculateAffectedTiles(*board.controller, board.At(1, 0))),
              (std::vector<std::string>{"1,0", "2,0"}));
    // Tile (0, 1) is on the board but outside the window, so it cannot activate the ability.
    EXPECT_FALSE(ability->CanUseAbility(*board.controller, Targets(board, 0, 1)));
    // The window is declared after the board and is destroyed before it, so the camera is reset
    // while the window still exists.
    board.controller->ChangeCamera(nullptr);
}

TEST(HitAbilities, SameColourTakesOnlyMovableDestroyablePiecesOfThatColour) {
    // The top row is Y 1, so the R tiles are (0, 1) and (1, 0), and LR puts a lock above a red
    // piece at (2, 1).
    auto board = Board::Build({"R G LR", "X R B"});
    auto ability = host::MakeRef<HitSameColorAbility>(ColorIndex(0));
    // The lock stands above a red piece: the piece layer is what counts.
    EXPECT_EQ(Positions(ability->CalculateAffectedTiles(*board.controller, board.At(0, 0))),
              (std::vector<std::string>{"1,0", "0,1", "2,1"}));
    EXPECT_TRUE(
        ability->CanUseAbility(*board.controller, Targets(board, 1, 1)));  // green: any colour will do
    EXPECT_FALSE(ability->CanUseAbility(*board.controller, Targets(board, 0, 0)));  // a blocker has no colour
    EXPECT_FALSE(ability->CanUseAbility(*board.controller, {}));
    EXPECT_TRUE(ability->CanHit(test::TestPiece(ColorIndex(0))));
    EXPECT_FALSE(ability->CanHit(test::TestPiece(ColorIndex(1))));
}

TEST(HitAbilities, OneTileNeedsAPieceAndNoCreator) {
    auto board = Board::Build({"C R", ". G"});
    auto ability = host::MakeRef<HitOneTileAbility>(false, HitType::LINE);
    EXPECT_FALSE(ability->CanUseAbility(*board.controller, Targets(board, 0, 1)));  // creator
    EXPECT_FALSE(ability->CanUseAbility(*board.controller, Targets(board, 0, 0)));  // no piece
    EXPECT_FALSE(ability->CanUseAbility(*board.controller, {}));
    ASSERT_TRUE(ability->CanUseAbility(*board.controller, Targets(board, 1, 0)));
    // A run without targets completes and hits nothing; the board below has lost only the piece
    // hit by the second run.
    EXPECT_TRUE(ability->Run(*board.controller, {}).IsDone());
    (void)ability->Run(*board.controller, Targets(board, 1, 0));
    EXPECT_EQ(board.Render(), (std::vector<std::string>{"C R", ". ."}));
}

TEST(HitAbilities, AViewThatReportsLateHoldsTheTilesLockedUntilEachLands) {
    PacingView view;
    auto board = Board::Build({"R G B"}, &view);
    auto ability = host::MakeRef<HitAllAbility>();
    auto run = ability->Run(*board.controller, Targets(board, 0, 0));
    // The run does not wait for the view. From here on the hits are driven by the callback and by
    // the end of the animation.
    EXPECT_TRUE(run.IsDone());
    ASSERT_EQ(view.lastAffected.size(), 3u);
    EXPECT_EQ(view.lastTargets.size(), 1u);
    for (int x = 0; x < 3; ++x)
        EXPECT_TRUE(board.At(x, 0).IsLocked());

    // Landing is per tile: this one is hit and unlocked while the other two stay as they were.
    view.Report(board.At(2, 0));
    EXPECT_FALSE(board.At(2, 0).IsLocked());
    EXPECT_EQ(board.Render(), (std::vector<std::string>{"R G ."}));
    view.Report(board.At(2, 0));  // a second report of a landed tile changes nothing
    EXPECT_EQ(board.Render(), (std::vector<std::string>{"R G ."}));

    // The animation ends with two tiles unreported: they land now, and no lock is left.
    view.End();
    EXPECT_EQ(board.Render(), (std::vector<std::string>{". . ."}));
    for (int x = 0; x < 3; ++x)
        EXPECT_FALSE(board.At(x, 0).IsLocked());
    view.Report(board.At(0, 0));  // too late: ignored
    EXPECT_FALSE(board.At(0, 0).IsLocked());
}

TEST(HitAbilities, OneTilePassesNoTargetsToTheView) {
    PacingView view;
    auto board = Board::Build({"R G"}, &view);
    auto ability = host::MakeRef<HitOneTileAbility>(false);
    (void)ability->Run(*board.controller, Targets(board, 1, 0));
    // The list would also be empty if the view had not been called. The lock and the working
    // report below show that it was.
    EXPECT_TRUE(view.lastTargets.empty());
    EXPECT_TRUE(board.At(1, 0).IsLocked());
    view.Report(board.At(1, 0));
    EXPECT_FALSE(board.At(1, 0).IsLocked());
    EXPECT_EQ(board.Render(), (std::vector<std::string>{"R ."}));
}

TEST(HitAbilities, ClosingTheBoardWhileTheViewIsBusyReleasesTheLocks) {
    PacingView view;
    auto board = Board::Build({"R G"}, &view);
    auto ability = host::MakeRef<HitAllAbility>();
    (void)ability->Run(*board.controller, Targets(board, 0, 0));
    // Closing releases the locks but does not land the hits, unlike the end of the animation,
    // which does both.
    board.controller->Tasks().Close();
    EXPECT_FALSE(board.At(0, 0).IsLocked());
    EXPECT_FALSE(board.At(1, 0).IsLocked());
    EXPECT_EQ(board.Render(), (std::vector<std::string>{"R G"}));  // nothing landed after the close
}

TEST(HitAbilities, ClosingTheBoardReleasesTheCounterThatWasTaken) {
    // An effect paced by drop locks gives back drop locks, not general ones.
    PacingView view;
    auto board = Board::Build({"R G"}, &view);
    auto ability = host::MakeRef<HitAllAbility>();
    int landed = 0;
    // Called directly so that the kind of lock can be chosen. The effect only counts, which shows
    // whether any tile landed.
    PaceByView(
        *board.controller, *ability, nullptr, Targets(board, 0, 0), [&](Tile&) { ++landed; }, PaceLock::Drop);
    ASSERT_TRUE(board.At(0, 0).IsLockedDrop());
    // The two locks are separate counters, so giving back the wrong one would leave the drop lock
    // held.
    EXPECT_FALSE(board.At(0, 0).IsLocked());
    board.controller->Tasks().Close();
    EXPECT_FALSE(board.At(0, 0).IsLockedDrop());
    EXPECT_FALSE(board.At(0, 0).IsLocked());
    // The effect must not run for tiles that were still waiting when the board closed.
    EXPECT_EQ(landed, 0);
}

class SpreadMark final : public test::PlainEntity<SpreadMark> {
  public:
    // The mark has its own layer, so it lies on the tile together with the piece.
    SpreadMark() : PlainEntity(EntityIndex::SPREAD) { layer_ = Layer::SPREAD; }
};

// An area that cannot be used.
class NoArea final : public HitAbility {
  public:
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    std::optional<TileList> GetAffectedTiles(IPlayGameController&, const TileList&) override {
        // No value means the ability has no usable area at all, which is why CanUseAbility refuses
        // it.
        return std::nullopt;
    }
};

TEST(HitAbilities, WithoutAnAreaNothingIsHitAndNoSpreadIsTaken) {
    auto board = Board::Build({"R G"});
    board.At(0, 0).AddOrUpdateEntity(host::MakeRef<SpreadMark>());
    // Confirms that the tile has a spread to give, so hasSpread staying false below is due to the
    // missing area.
    ASSERT_TRUE(board.At(0, 0).CanInfectSpread());
    auto ability = host::MakeRef<NoArea>();
    EXPECT_FALSE(ability->CanUseAbility(*board.controller, Targets(board, 0, 0)));
    EXPECT_TRUE(ability->CalculateAffectedTiles(*board.controller, board.At(0, 0)).empty());
    (void)ability->Run(*board.controller, Targets(board, 0, 0));
    EXPECT_FALSE(ability->hasSpread);
    // The neighbour still has its G, so the run hit nothing there.
    EXPECT_EQ(board.At(1, 0).Piece()->GetColor(), ColorIndex(1));

    // With an area, the first target's spread goes with the run.
    auto all = host::MakeRef<HitAllAbility>();
    (void)all->Run(*board.controller, Targets(board, 0, 0));
    EXPECT_TRUE(all->hasSpread);
}

}  // namespace
