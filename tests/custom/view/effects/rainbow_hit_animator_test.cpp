// A coloured rainbow's blast: beams in a random order, then every target hit together in the
// ability's order, and the book gone in that same frame.

#include "custom/view/effects/rainbow_hit_animator.h"

#include <gtest/gtest.h>

#include "custom/rules/abilities/rainbow_abilities.h"
#include "custom/rules/abilities/remove_abilities.h"
#include "custom/rules/config/colors.h"
#include "custom/rules/entities/pieces.h"
#include "effect_scene.h"

namespace {

using namespace effects_test;
using custom::view::RainbowTargetColorAbilityHandler;

class RainbowHitEffects : public EffectScene {
  protected:
    // The rainbow piece's template has to be registered while the level is being set up, as the
    // book shown by these effects is that piece.
    void SetUp() override {
        Load(kNineByNine, {.configure = [](test::TestInitializer& init) {
                 init.entityTemplates[EntityIndex::RAINBOW_PIECE] =
                     host::MakeRef<custom::CustomRainbowPiece>(ColorIndex::RANDOM);
             }});
    }
    std::size_t BooksInUse() const { return EffectsInUse("CustomRainbowPiece").size(); }
};

TEST_F(RainbowHitEffects, EveryTargetIsHitTogetherInListOrderAfterTheBeamsAndTheBookLeavesThen) {
    auto ability = host::MakeRef<custom::CustomRainbowTargetColorAbility>(custom::CustomColorIndex::RED);
    auto handler = host::MakeRef<RainbowTargetColorAbilityHandler>();
    const TileList targets = Tiles({{0, 0}, {4, 0}, {8, 0}, {0, 1}});
    Start([&] { return handler->HandleAbility(*view, *ability, Tiles({{4, 4}}), targets, Recorder()); });
    EXPECT_EQ(BooksInUse(), 1u);
    // A count that is never reached in practice, so the check for 0 below fails if the loop ends
    // without having seen a hit.
    std::size_t booksAtHit = 99;
    int frames = 0;
    // Steps frame by frame because the books must be counted in the very frame of the hits. The
    // limit of 200 frames keeps a missing hit from looping forever.
    while (hits.empty() && frames++ < 200) {
        Frame();
        if (!hits.empty()) booksAtHit = BooksInUse();
    }
    ASSERT_EQ(hits.size(), 4u);
    for (std::size_t i = 0; i < hits.size(); ++i) {
        EXPECT_EQ(std::pair(hits[i].x, hits[i].y), std::pair(targets[i]->X(), targets[i]->Y()));
        EXPECT_EQ(hits[i].ms, hits[0].ms);
    }
    // Four beams 50 ms apart and 400 ms of travel make 600 ms. Each of these five waits may run
    // over by up to a frame, hence the tolerance of five frames.
    EXPECT_NEAR(hits[0].ms, 4 * 50 + 400, 5 * kFrameMs);
    EXPECT_EQ(booksAtHit, 0u);
    // No frame has run since the hits, so the effect must have finished together with them.
    EXPECT_TRUE(effect.IsDone());
    EXPECT_FALSE(effect.IsFaulted());
}

// With no beams to space out only the 400 ms of travel remain. The book is still shown, unlike
// with RainbowAnimator, which draws none for an empty list.
TEST_F(RainbowHitEffects, NoTargetsStillOpenTheBookAndEndWithoutAHit) {
    auto ability = host::MakeRef<custom::CustomRainbowTargetColorAbility>(custom::CustomColorIndex::BLUE);
    auto handler = host::MakeRef<RainbowTargetColorAbilityHandler>();
    Start([&] { return handler->HandleAbility(*view, *ability, Tiles({{4, 4}}), {}, Recorder()); });
    EXPECT_EQ(BooksInUse(), 1u);
    EXPECT_NEAR(RunToEnd(), 400, 3 * kFrameMs);
    EXPECT_FALSE(effect.IsFaulted());
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(BooksInUse(), 0u);
}

// The refusal comes back as a faulted task, and the book must not have been opened even for the
// moment before it.
TEST_F(RainbowHitEffects, AnotherAbilityIsRefusedBeforeAnythingIsDrawn) {
    auto bomb = host::MakeRef<custom::CustomRemoveSquareBombAbility>(1);
    auto handler = host::MakeRef<RainbowTargetColorAbilityHandler>();
    Start([&] { return handler->HandleAbility(*view, *bomb, Tiles({{4, 4}}), Tiles({{0, 0}}), Recorder()); });
    EXPECT_TRUE(effect.IsFaulted());
    EXPECT_EQ(BooksInUse(), 0u);
}

}  // namespace
