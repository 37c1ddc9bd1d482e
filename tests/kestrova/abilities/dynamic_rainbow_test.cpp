/*
 * Exercises rainbows that act on a whole colour, either by hitting its pieces or by first
 * converting them into specials. BeamView logs the phases in order and finishes each at once, so a
 * run completes inside the Run call and its log can be compared as a list. Bomb counts its hits
 * across all instances, which lets the converting test count specials it never created itself.
 * Each test ends by checking that no general, drop or rainbow lock remains.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrova/abilities/dynamic_rainbow_abilities.h"
#include "kestrova/support/board_fixture.h"
#include "kestrova/support/recording_view.h"

namespace {

using namespace kestrova;
using test::Board;

class Rainbow final : public test::PlainEntity<Rainbow> {
  public:
    Rainbow() : PlainEntity(EntityIndex::RAINBOW_PIECE) { layer_ = Layer::PIECE; }
};

class Bomb final : public test::PlainEntity<Bomb>, public IColor {
  public:
    Bomb() : PlainEntity(EntityIndex::BOMB_PIECE) { layer_ = Layer::PIECE; }
    ColorIndex GetColor() const override { return color_; }
    // Counts a change on every call, even when the new colour equals the old one.
    void SetColor(ColorIndex color) override {
        color_ = color;
        CountColourChange();
    }
    IColor* AsColor() override { return this; }
    const IColor* AsColor() const override { return this; }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override {
        ++hits;
        return {true, true, false};
    }
    // Static because the bombs made during a run are separate objects from the template, and the
    // test has no pointer to them. It must be reset before each run that is counted.
    static inline int hits = 0;  // test bookkeeping only

  private:
    ColorIndex color_ = ColorIndex(0);
};

// A view with beams: it records them and finishes each at once.
class BeamView final : public test::RecordingView, public IDynamicRainbowAbilityHandler {
  public:
    host::Task<> OnAppearDynamicRainbow(Ability&) override {
        phases.push_back("appear");
        return host::Task<>::Done();
    }
    host::Task<> OnRainbowBeam(RainbowBeamData beam) override {
        phases.push_back("beam " + std::to_string(beam.targetTile->X()) + "," + std::to_string(beam.order));
        // The target has to be rainbow-locked by the time its beam starts; the tests check the
        // release at the end.
        EXPECT_TRUE(beam.targetTile->IsLockedRainbow());
        return host::Task<>::Done();
    }
    host::Task<> OnDisappearDynamicRainbow(Ability&) override {
        phases.push_back("disappear");
        return host::Task<>::Done();
    }
    std::vector<std::string> phases;
};

// Covers the rainbow lock as well, which the beams' targets hold during a run.
bool AnyLocked(IPlayGameController& controller) {
    for (const auto& tile : controller.Tiles())
        if (tile->IsLocked() || tile->IsLockedDrop() || tile->IsLockedRainbow()) return true;
    return false;
}

TileList Three(Board& board, int a, int b, int c) {
    return {host::RefOf(&board.At(a, 0)), host::RefOf(&board.At(b, 0)), host::RefOf(&board.At(c, 0))};
}

TEST(DynamicRainbow, AMergedRainbowBeamsAtEachPieceOfTheColourThenHitsThemAll) {
    BeamView view;
    auto board = Board::Build({"R G R R"}, &view);
    board.At(3, 0).RemoveEntity(Layer::PIECE);
    board.At(3, 0).AddOrUpdateEntity(host::MakeRef<Rainbow>());
    auto rainbow = host::MakeRef<DynamicRainbowByMergeAbility>(false);
    rainbow->SetColor(ColorIndex(0));
    // Tile 2 appears twice in the target list but gets only one beam.
    auto run = rainbow->Run(*board.controller, Three(board, 2, 2, 3));
    EXPECT_TRUE(run.IsDone());
    EXPECT_FALSE(run.IsFaulted());
    // With the rainbow on tile 3, colour 0 is left on tiles 0 and 2, so they get beams 0 and 1 and
    // the G on tile 1 is skipped.
    EXPECT_EQ(view.phases, (std::vector<std::string>{"appear", "beam 0,0", "beam 2,1", "disappear"}));
    // The rainbow's own tile is emptied too, although no beam was aimed at it.
    EXPECT_EQ(board.Render(), (std::vector<std::string>{". G . ."}));
    EXPECT_FALSE(AnyLocked(*board.controller));
}

TEST(DynamicRainbow, AColourlessMergeFailsItsRunAndLeavesNoLock) {
    BeamView view;
    auto board = Board::Build({"R G R R"}, &view);
    board.At(3, 0).RemoveEntity(Layer::PIECE);
    board.At(3, 0).AddOrUpdateEntity(host::MakeRef<Rainbow>());
    auto rainbow = host::MakeRef<DynamicRainbowByMergeAbility>(false);  // no colour set
    auto run = rainbow->Run(*board.controller, Three(board, 2, 2, 3));
    // The missing colour is reported through the faulted task, not by an exception out of Run.
    EXPECT_TRUE(run.IsFaulted());
    EXPECT_FALSE(AnyLocked(*board.controller));
}

TEST(DynamicRainbow, AConvertingRainbowFiresEveryMadeSpecialWithOrWithoutAView) {
    // The outcome must not depend on a view, so both passes share the same expectations.
    for (bool withView : {false, true}) {
        BeamView view;
        auto board = Board::Build({}, withView ? &view : nullptr);
        // Registered before the run, so the specials it makes are counting Bombs.
        board.initializer->entityTemplates[EntityIndex::BOMB_PIECE] = host::MakeRef<Bomb>();
        Board::Fill(*board.controller, {"R G R . P"});
        board.At(3, 0).AddOrUpdateEntity(host::MakeRef<Bomb>());
        Bomb::hits = 0;
        auto rainbow = host::MakeRef<DynamicRainbowBombAbility>();
        ASSERT_TRUE(rainbow->CanUseAbility(*board.controller, Three(board, 3, 3, 4)));
        auto run = rainbow->Run(*board.controller, Three(board, 3, 3, 4));
        EXPECT_TRUE(run.IsDone());
        EXPECT_FALSE(run.IsFaulted());
        // The pieces on tiles 0 and 2 become bombs and tile 3 already holds one, so 3 means each
        // was fired exactly once.
        EXPECT_EQ(Bomb::hits, 3) << withView;  // two made from the red pieces, and the partner
        EXPECT_EQ(board.At(1, 0).Piece()->GetColor(), ColorIndex(1));
        EXPECT_FALSE(AnyLocked(*board.controller));
    }
}

}  // namespace
