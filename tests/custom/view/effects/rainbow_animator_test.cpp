// The book's beams: one per target in a random order on the tuning's timetable, the targets
// handed back once at the end, and the book and beams given back however the effect ends.

#include "custom/view/effects/rainbow_animator.h"

#include <gtest/gtest.h>

#include <set>

#include "custom/rules/entities/pieces.h"
#include "effect_scene.h"

namespace {

using namespace effects_test;
using custom::view::RainbowAnimator;

class RainbowEffects : public EffectScene {
  protected:
    void SetUp() override {
        Load(kNineByNine, {.configure = [](test::TestInitializer& init) {
                 init.entityTemplates[EntityIndex::RAINBOW_PIECE] =
                     host::MakeRef<custom::CustomRainbowPiece>(ColorIndex::RANDOM);
             }});
    }
    std::size_t InUse() const {
        return EffectsInUse("CustomRainbowPiece").size() + EffectsInUse("RainbowBeam_Red").size();
    }
    // The red pieces of the board's first two rows.
    TileList Reds() const { return Tiles({{0, 0}, {4, 0}, {8, 0}, {0, 1}, {4, 1}}); }
};

TEST_F(RainbowEffects, BeamsFireInTurnThenTheStartAndEveryTargetAreHandedBackOnce) {
    auto animator = host::MakeRef<RainbowAnimator>();
    const TileList targets = Reds();
    Start([&] { return animator->Animate(*view, host::RefOf(&board->At(4, 4)), targets, Recorder()); });
    EXPECT_EQ(EffectsInUse("CustomRainbowPiece").size(), 1u);
    EXPECT_EQ(animator->BeamCount(), 1u);  // the first at once, the others 50 ms apart
    while (NowMs() < 5 * 50 - kFrameMs)
        Frame();
    EXPECT_EQ(animator->BeamCount(), 5u);
    EXPECT_TRUE(hits.empty());
    // Five pauses of 50 ms, the 400 ms of beam travel, the 400 ms after the book disappears.
    const int end = RunToEnd();
    EXPECT_NEAR(end, 5 * 50 + 400 + 400, 6 * kFrameMs);
    ASSERT_EQ(hits.size(), 6u);
    EXPECT_EQ(std::pair(hits[0].x, hits[0].y), std::pair(4, 4));
    std::set<std::pair<int, int>> handed;
    for (std::size_t i = 1; i < hits.size(); ++i)
        handed.insert({hits[i].x, hits[i].y});
    EXPECT_EQ(handed.size(), 5u);
    EXPECT_EQ(InUse(), 0u);
}

TEST_F(RainbowEffects, TwoShowingsOfOneMoveFireInTheirOwnOrders) {
    // Over a few showings at least two orders differ (five targets: 120 orders).
    std::set<std::vector<std::pair<int, int>>> orders;
    for (int showing = 0; showing < 4; ++showing) {
        hits.clear();
        auto animator = host::MakeRef<RainbowAnimator>();
        Start([&] { return animator->Animate(*view, host::RefOf(&board->At(4, 4)), Reds(), Recorder()); });
        RunToEnd();
        std::vector<std::pair<int, int>> order;
        for (const auto& hit : hits)
            order.emplace_back(hit.x, hit.y);
        orders.insert(order);
    }
    EXPECT_GT(orders.size(), 1u);
}

TEST_F(RainbowEffects, NoTargetsFireNoBeamAndHandBackOnlyTheStart) {
    auto animator = host::MakeRef<RainbowAnimator>();
    Start([&] { return animator->Animate(*view, host::RefOf(&board->At(4, 4)), {}, Recorder()); });
    EXPECT_EQ(EffectsInUse("CustomRainbowPiece").size(), 0u);
    const int end = RunToEnd();
    EXPECT_NEAR(end, 400 + 400, 3 * kFrameMs);
    EXPECT_FALSE(effect.IsFaulted());
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(std::pair(hits[0].x, hits[0].y), std::pair(4, 4));
}

TEST_F(RainbowEffects, AnEffectDroppedMidWayGivesBackTheBookAndBeamsAndHandsBackNothing) {
    auto animator = host::MakeRef<RainbowAnimator>();
    Start([&] { return animator->Animate(*view, host::RefOf(&board->At(4, 4)), Reds(), Recorder()); });
    Frames(8);
    ASSERT_GT(InUse(), 1u);
    effect = host::Task<>::Done();  // the level is left
    Frames(90);
    EXPECT_EQ(InUse(), 0u);
    EXPECT_TRUE(hits.empty());
}

TEST_F(RainbowEffects, ATargetWithoutColourFailsBeforeAnythingIsDrawn) {
    auto animator = host::MakeRef<RainbowAnimator>();
    board->At(2, 2).RemoveEntity(Layer::PIECE);
    Start(
        [&] { return animator->Animate(*view, host::RefOf(&board->At(4, 4)), Tiles({{2, 2}}), Recorder()); });
    EXPECT_TRUE(effect.IsFaulted());
    EXPECT_EQ(InUse(), 0u);
    EXPECT_TRUE(hits.empty());
}

}  // namespace
