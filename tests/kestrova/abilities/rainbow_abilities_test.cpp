#include "kestrova/abilities/rainbow_abilities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrova/support/board_fixture.h"
#include "kestrova/support/recording_view.h"

namespace {

using namespace kestrova;
using test::Board;

// A coloured special in the piece layer that breaks on one hit.
class Special final : public test::PlainEntity<Special>, public IColor {
  public:
    explicit Special(ColorIndex color = ColorIndex::RANDOM)
        : PlainEntity(EntityIndex::BOMB_PIECE), color_(color) {
        layer_ = Layer::PIECE;
    }
    ColorIndex GetColor() const override { return color_; }
    void SetColor(ColorIndex color) override {
        color_ = color;
        CountColourChange();
    }
    IColor* AsColor() override { return this; }
    const IColor* AsColor() const override { return this; }
    bool CanMatch() const override { return true; }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override {
        if (GetMatchState() != MatchState::READY) return HitResult::NONE;
        return {true, true, false};
    }

  private:
    ColorIndex color_;
};

class Rainbow final : public test::PlainEntity<Rainbow> {
  public:
    Rainbow() : PlainEntity(EntityIndex::RAINBOW_PIECE) { layer_ = Layer::PIECE; }
};

// Reports every affected tile once, at once, then ends: a view without an animation of its own.
class OnceView final : public test::RecordingView {
  public:
    host::Task<> OnPrepareAbility(Ability&, TileList, TileList affected,
                                  TileCallback onTileComplete) override {
        for (const auto& tile : affected)
            onTileComplete(*tile);
        return host::Task<>::Done();
    }
};

bool AnyLocked(IPlayGameController& controller) {
    for (const auto& tile : controller.Tiles())
        if (tile->IsLocked() || tile->IsLockedDrop()) return true;
    return false;
}

int Specials(IPlayGameController& controller) {
    int count = 0;
    for (const auto& tile : controller.Tiles())
        if (dynamic_cast<Special*>(tile->Piece())) ++count;
    return count;
}

// Partner bomb (red) at (3, 0), rainbow at (4, 0), two red and one green piece to the left.
Board ConvertBoard(IPlayGameView* view) {
    auto board = Board::Build({}, view);
    board.initializer->entityTemplates[EntityIndex::BOMB_PIECE] = host::MakeRef<Special>();
    Board::Fill(*board.controller, {"R R G . P"});
    board.At(3, 0).AddOrUpdateEntity(host::MakeRef<Special>(ColorIndex(0)));
    return board;
}

TileList ConvertTargets(Board& board) {
    return {host::RefOf(&board.At(3, 0)), host::RefOf(&board.At(3, 0)), host::RefOf(&board.At(4, 0))};
}

TEST(RainbowAbilities, AConvertingMergeWithoutAViewLeavesItsSpecialsUnfired) {
    auto board = ConvertBoard(nullptr);
    auto rainbow = host::MakeRef<RainbowBombAbility>();
    ASSERT_TRUE(rainbow->CanUseAbility(*board.controller, ConvertTargets(board)));
    auto run = rainbow->Run(*board.controller, ConvertTargets(board));
    EXPECT_TRUE(run.IsDone());
    EXPECT_FALSE(run.IsFaulted());
    EXPECT_EQ(Specials(*board.controller), 2);  // the two red pieces, now bombs; the partner went off
    EXPECT_FALSE(board.At(4, 0).Piece());       // the rainbow is gone
    EXPECT_FALSE(AnyLocked(*board.controller));
}

TEST(RainbowAbilities, AViewThatReportsEachTileOnceStillFiresTheConvertedTilesAndLeavesNoLock) {
    OnceView view;
    auto board = ConvertBoard(&view);
    auto rainbow = host::MakeRef<RainbowBombAbility>();
    auto run = rainbow->Run(*board.controller, ConvertTargets(board));
    EXPECT_TRUE(run.IsDone());
    EXPECT_FALSE(AnyLocked(*board.controller));
    EXPECT_EQ(Specials(*board.controller), 0);  // converted, then fired when the animation ended
    EXPECT_TRUE(rainbow->affectedTilesForConvert.empty());
    EXPECT_EQ(board.At(2, 0).Piece()->GetColor(), ColorIndex(1));  // the green piece is untouched
}

TEST(RainbowAbilities, TheUsabilityCheckEndsWhenNoColourHasTiles) {
    // The partner has no colour, so colours are drawn; none has a convert or a hit tile.
    auto board = Board::Build({"X X X"});
    auto rainbow = host::MakeRef<RainbowLineAbility>();
    const TileList targets{host::RefOf(&board.At(0, 0)), host::RefOf(&board.At(1, 0)),
                           host::RefOf(&board.At(2, 0))};
    EXPECT_FALSE(rainbow->CanUseAbility(*board.controller, targets));
    EXPECT_FALSE(rainbow->CanUseAbility(*board.controller, targets, {ColorIndex(0), ColorIndex(1)}));
}

TEST(RainbowAbilities, ARainbowOnItsOwnColourAndARainbowAlone) {
    auto board = Board::Build({"R G R", "G R B"});
    auto own = host::MakeRef<RainbowHitAbility>();
    const TileList red{host::RefOf(&board.At(0, 1))};
    ASSERT_TRUE(own->CanUseAbility(*board.controller, red));
    (void)own->Run(*board.controller, red);
    // The rainbow's own tile is held while the others are hit, so it is left to its holder.
    EXPECT_EQ(board.Render(), (std::vector<std::string>{"R G .", "G . B"}));
    EXPECT_FALSE(AnyLocked(*board.controller));

    // Alone, the rainbow removes itself and clears one colour drawn from what is left.
    auto alone = Board::Build({"P R R", "G G B"});
    auto random = host::MakeRef<RainbowRandomAbility>(false);
    const TileList self{host::RefOf(&alone.At(0, 1))};
    ASSERT_TRUE(random->CanUseAbility(*alone.controller, self));
    (void)random->Run(*alone.controller, self);
    const auto rows = alone.Render();
    EXPECT_EQ(rows[0].substr(0, 1), ".");
    const bool redGone = rows[0] == ". . .", greenGone = rows[1] == ". . B", blueGone = rows[1] == "G G .";
    EXPECT_EQ(int(redGone) + int(greenGone) + int(blueGone), 1) << rows[0] << " / " << rows[1];

    auto empty = Board::Build({"X X"});
    EXPECT_FALSE(host::MakeRef<RainbowRandomAbility>(false)->CanUseAbility(*empty.controller,
                                                                           {host::RefOf(&empty.At(0, 0))}));
}

TEST(RainbowAbilities, AMergedRainbowClearsThePartnersColour) {
    auto board = Board::Build({"R G R B"});
    board.At(3, 0).RemoveEntity(Layer::PIECE);
    board.At(3, 0).AddOrUpdateEntity(host::MakeRef<Rainbow>());
    auto merged = host::MakeRef<RainbowByMergeAbility>();
    merged->SetColor(ColorIndex(0));
    const TileList targets{host::RefOf(&board.At(0, 0)), host::RefOf(&board.At(0, 0)),
                           host::RefOf(&board.At(3, 0))};
    ASSERT_TRUE(merged->CanUseAbility(*board.controller, targets));
    EXPECT_FALSE(merged->CanUseAbility(*board.controller, {targets[0], targets[1]}));
    (void)merged->Run(*board.controller, targets);
    EXPECT_EQ(board.Render(), (std::vector<std::string>{". G . ."}));
}

}  // namespace
