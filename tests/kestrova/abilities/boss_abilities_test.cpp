/*
 * Runs the boss jump and the shade-laying ability on small boards built from rows of text, then
 * reads the result back from the tiles. A jump is given a BossView whose flight stays pending
 * until the test completes it, so the state between take-off and landing can be inspected. The
 * same view can fail during preparation instead, before any flight starts. AnyLocked sweeps the
 * board afterwards for locks left behind, while the shade test follows the durability on its two
 * target tiles.
 */
#include "kestrova/abilities/boss_abilities.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/core/completion.h"
#include "kestrova/entities/floor/floor_entities.h"
#include "kestrova/support/board_fixture.h"
#include "kestrova/support/recording_view.h"
#include "support/log_capture.h"

namespace {

using namespace kestrova;
using test::Board;

class Boss final : public test::PlainEntity<Boss> {
  public:
    Boss() : PlainEntity(EntityIndex::BOSS_PIECE) {
        rules_.neverHidden = true;
        // The boss sits on its own layer, so it can share a tile with a piece.
        layer_ = Layer::BOSS;
    }
};

// The boss's own animation: its flight can be held open, its start can fail.
class BossView final : public IAbilityView {
  public:
    host::Task<> OnPrepareAbility(IPlayGameView&, Ability&, TileList, TileList, TileCallback) override {
        // The error travels inside a faulted task and is not thrown from the call itself.
        if (failPrepare)
            return host::Task<>::FromError(std::make_exception_ptr(std::runtime_error("no boss art")));
        return host::Task<>::Done();
    }
    host::Task<> OnRun(IPlayGameView&, Ability&, TileList, TileList) override {
        // Each call replaces the previous source with a fresh one, so the returned task stays
        // pending until the test completes flight.
        flight.emplace();
        return flight->GetTask();
    }
    host::Task<> OnAfterRun(IPlayGameView&, Ability&, TileList, TileList) override {
        return host::Task<>::Done();
    }

    bool failPrepare = false;
    // Empty until OnRun is called, so a test must check it before completing the flight.
    std::optional<host::CompletionSource<>> flight;
};

// Looks at the general and the drop lock separately, because a tile can hold one without the
// other.
bool AnyLocked(Board& board) {
    for (const auto& tile : board.controller->Tiles())
        if (tile->IsLocked() || tile->IsLockedDrop()) return true;
    return false;
}

TEST(JumpMove, TheBossMovesAtOnceAndItsLandingTilesWaitForTheLanding) {
    test::RecordingView playView;
    BossView bossView;
    auto board = Board::Build({"R G B"}, &playView);
    auto boss = host::MakeRef<Boss>();
    board.At(0, 0).AddOrUpdateEntity(boss);
    auto jump = host::MakeRef<JumpMoveAbility>(
        JumpMoveData(boss, host::RefOf(&board.At(0, 0)), host::RefOf(&board.At(2, 0)), Direction::RIGHT),
        nullptr, nullptr, &bossView);
    // The target list can be empty because the tiles come from the JumpMoveData. The run is done
    // even though the flight is still open.
    auto run = jump->Run(*board.controller, {});
    EXPECT_TRUE(run.IsDone());
    // The boss has already changed tiles while the view is still flying it. Only the lock on the
    // landing tile shows that the landing is yet to come.
    EXPECT_FALSE(board.At(0, 0).HasLayer(Layer::BOSS));
    EXPECT_EQ(board.At(2, 0).GetEntity(Layer::BOSS), boss.Get());
    EXPECT_TRUE(board.At(2, 0).IsLocked());
    ASSERT_TRUE(bossView.flight);
    // Completing the source carries out the landing within this call, so the checks below need no
    // frame or wait.
    bossView.flight->TrySetResult();
    EXPECT_FALSE(AnyLocked(board));
    // The piece under the landing boss is hidden; the tile it left gets its hidden ones back.
    EXPECT_FALSE(board.At(2, 0).Piece());
    EXPECT_EQ(board.At(2, 0).GetEntity(Layer::BOSS), boss.Get());
}

TEST(JumpMove, AFailedJumpReleasesEveryLockItTookThenLogs) {
    test::RecordingView playView;
    BossView bossView;
    bossView.failPrepare = true;
    auto board = Board::Build({"R G B"}, &playView);
    auto boss = host::MakeRef<Boss>();
    board.At(0, 0).AddOrUpdateEntity(boss);
    auto jump = host::MakeRef<JumpMoveAbility>(
        JumpMoveData(boss, host::RefOf(&board.At(0, 0)), host::RefOf(&board.At(1, 0)), Direction::RIGHT),
        nullptr, nullptr, &bossView);
    // Must exist before Run, because the jump fails and logs within that call.
    test::LogCapture log;
    auto run = jump->Run(*board.controller, {});
    EXPECT_TRUE(run.IsDone());
    // A failed animation does not fault the run; it shows up only as the single logged error.
    EXPECT_FALSE(run.IsFaulted());
    EXPECT_FALSE(AnyLocked(board));
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST(JumpMove, ANewSpawnHasNoStartingTiles) {
    auto board = Board::Build({"R G"});
    auto boss = host::MakeRef<Boss>();
    // The null start tile is what makes this a new spawn.
    JumpMoveData spawn(boss, nullptr, host::RefOf(&board.At(1, 0)), Direction::LEFT);
    EXPECT_TRUE(spawn.IsNewSpawn());
    EXPECT_TRUE(spawn.ComeFromOutOfBoard());
    EXPECT_FALSE(spawn.IsOutAndIn());
    EXPECT_FALSE(spawn.CalculateFromTiles(*board.controller));
    auto jump = host::MakeRef<JumpMoveAbility>(spawn);
    (void)jump->Run(*board.controller, {});
    EXPECT_EQ(board.At(1, 0).GetEntity(Layer::BOSS), boss.Get());
    EXPECT_FALSE(AnyLocked(board));
}

TEST(AddShade, LaysAndThickensShadeUpToItsMaximum) {
    auto board = Board::Build({"R X G"});
    // The maximum is 3 and each run adds 2: the first run gives 2, and the second would give 4 but
    // stops at 3.
    auto shade = host::MakeRef<AddShadeAbility>(3, 2, TileList{});
    const TileList tiles{host::RefOf(&board.At(0, 0)), host::RefOf(&board.At(2, 0))};
    // The ability was built without targets, and tiles passed to this check do not count until a
    // run has adopted them.
    EXPECT_FALSE(shade->CanUseAbility(*board.controller, tiles));
    (void)shade->Run(*board.controller, tiles);  // adopts the targets for good
    ASSERT_TRUE(shade->CanUseAbility(*board.controller, {}));
    auto durability = [&](int x) {
        // A tile without shade reads as 0.
        auto* laid = board.At(x, 0).GetEntity<NormalShade>();
        return laid ? laid->Durability() : 0;
    };
    EXPECT_EQ(durability(0), 2);
    (void)shade->Run(*board.controller, {});
    EXPECT_EQ(durability(0), 3);
    EXPECT_EQ(durability(2), 3);

    // A maximum of 0 and a step of 0 are each rejected by the constructor.
    EXPECT_THROW(AddShadeAbility(0, 1, {}), std::invalid_argument);
    EXPECT_THROW(AddShadeAbility(2, 0, {}), std::invalid_argument);
}

}  // namespace
