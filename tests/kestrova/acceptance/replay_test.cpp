/*
 * Checks that play is repeatable: the same seed and taps give the same result, and a clone
 * continues with the draws its source would have made. The boards' creators are swapped for ones
 * that take colours from the controller's generator, so refills depend on the seed. The swap comes
 * before the first Settle, so no piece is made by the old creators.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kestrova/model/random.h"
#include "kestrova/rules/play_fixture.h"

namespace {

using namespace kestrova;
using rules_test::PlayBoard;

// A creator that draws each new piece's colour from the board's own seeded generator.
class SeededCreator : public test::PlainEntity<SeededCreator> {
  public:
    SeededCreator() : PlainEntity(EntityIndex::DEFAULT_CREATOR) {
        rules_.preventMove = true;
        rules_.canPlacePiece = false;
        layer_ = Layer::CREATOR;
    }
    bool IsCreator() const override { return true; }
    bool IsExcludePiece() const override { return true; }
    host::Ref<Entity> GetOrCreateCanMoveEntity(IPlayGameController& controller, Tile&, Tile*, bool) override {
        // The generator belongs to the controller that asks, and the creator keeps no state of its
        // own, so a clone's refills draw from the clone's generator.
        return host::MakeRef<test::TestPiece>(ColorIndex(controller.Random().Next(0, 4)));
    }
};

const std::vector<std::string> kReplayRows{
    "C C C C C", "R G B Y R", "G G B Y Y", "B R R G B", "Y B G G R", "R R Y B B",
};

// Taps spread over the board; some of them find no group, as a player's would.
const std::vector<std::pair<int, int>> kReplayTaps{{0, 0}, {3, 1}, {2, 2}, {1, 4}, {4, 0},
                                                   {2, 0}, {0, 3}, {3, 3}, {1, 1}, {4, 4}};

struct Replay {
    std::vector<std::string> board;
    int moves;
    int score;
    // The defaulted comparison covers board, moves and score, so a replay that differs in just one
    // of them is unequal.
    bool operator==(const Replay&) const = default;
};

void UseSeededCreators(PlayBoard& board) {
    for (const auto& tile : board.controller->Tiles()) {
        if (!tile->HasCreator()) continue;
        tile->RemoveEntity(Layer::CREATOR);
        tile->AddEntity(host::MakeRef<SeededCreator>());
    }
}

// The checks here are EXPECT because gtest's ASSERT macros return without a value and cannot be
// used in a function that returns one.
Replay Play(std::int32_t seed) {
    PlayBoard board(kReplayRows, {.moves = 20, .seed = seed});
    UseSeededCreators(board);
    EXPECT_TRUE(board.Settle());
    for (auto [x, y] : kReplayTaps) {
        board.Tap(x, y);
        EXPECT_TRUE(board.Settle());
    }
    return {board.Render(), board.controller->AllowedMove(), board.controller->Score()};
}

TEST(Replay, TheSameSeedAndTapsGiveTheSameBoard) {
    const Replay first = Play(1234);
    // Without a spent move the two replays would match trivially, as no tap would have caused a
    // refill.
    EXPECT_LT(first.moves, 20) << "the taps played";
    EXPECT_EQ(Play(1234), first);
    // The refills come from the seed: another seed gives another board.
    EXPECT_NE(Play(98765).board, first.board);
}

// Runs a clone's turn: its update, then the clock, until it is ready again.
bool SettleClone(PlayBoard& board, PlayGameController& clone) {
    // The limit turns a turn that never ends into a failure after 600 ticks, ten seconds of
    // scheduler time. A clone that is already ready returns at once, without a tick.
    for (int frame = 0; frame < 600; ++frame) {
        if (clone.GetCurrentStateIndex() == GameStateIndex::READY) return true;
        if (clone.CanPlay()) clone.Update();
        board.scheduler.Tick(1.0 / 60);
    }
    return false;
}

std::vector<std::string> RenderOf(PlayGameController& controller) {
    test::Board view;
    // The cast is unchecked, so the controller passed in must really be a TestPlayController.
    view.controller = host::RefOf(static_cast<test::TestPlayController&>(controller));
    auto rows = view.Render();
    // The borrowed controller is let go before the temporary board is destroyed, so that board's
    // clean-up cannot reach a clone the test still uses.
    view.controller.Reset();
    return rows;
}

TEST(Replay, AClonePlaysOnWithTheSameDrawsAndLeavesItsSourceUntouched) {
    PlayBoard board(kReplayRows, {.moves = 20, .seed = 77});
    UseSeededCreators(board);
    ASSERT_TRUE(board.Settle());
    // Clearing the R pair at (0, 0) makes the creators draw, so the clone is taken with the
    // generator already part-way through its sequence, not at its seed.
    board.Tap(0, 0);
    ASSERT_TRUE(board.Settle());
    const auto before = board.Render();
    const int movesBefore = board.controller->AllowedMove();

    auto clone = board.controller->Clone().As<PlayGameController>();
    ASSERT_TRUE(SettleClone(board, *clone));
    // The first tap changed columns 0 and 1 only, so the G group around (3, 1) is still there. The
    // tile must be the clone's own, not the source's.
    clone->HandleUserInput({host::RefOf(*clone->GetTile(3, 1))});
    ASSERT_TRUE(SettleClone(board, *clone));
    EXPECT_EQ(clone->AllowedMove(), movesBefore - 1);
    EXPECT_NE(RenderOf(*clone), before) << "the clone's tap cleared a group";
    EXPECT_EQ(board.Render(), before);
    EXPECT_EQ(board.controller->AllowedMove(), movesBefore);

    // The source, tapped the same, refills with the same colours the clone drew.
    board.Tap(3, 1);
    ASSERT_TRUE(board.Settle());
    EXPECT_EQ(board.Render(), RenderOf(*clone));
    // The clone is ended while the board whose scheduler it ran on still exists.
    clone->DestroySelf();
}

}  // namespace
