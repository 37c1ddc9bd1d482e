// A jar's throw: fragments of its colour fly to every target, which are hit together a second
// later; a wand shows nothing and hits at once.

#include "custom/view/effects/hit_same_color_handler.h"

#include <gtest/gtest.h>

#include <cmath>

#include "custom/rules/abilities/rainbow_abilities.h"
#include "custom/rules/config/colors.h"
#include "effect_scene.h"

namespace {

using namespace effects_test;
using custom::CustomHitSameColorAbility;
using custom::view::HitSameColorAbilityHandler;

class JarEffects : public EffectScene {};

// The checks fall into two groups: the fragments are examined straight after Start, before they
// have flown, and the hits only once the effect has run to its end.
TEST_F(JarEffects, FragmentsLeaveTheJarTogetherAndTheirTargetsAreHitInListOrderASecondLater) {
    Load(kNineByNine);
    auto ability = host::MakeRef<CustomHitSameColorAbility>(custom::CustomColorIndex::BLUE,
                                                            CustomHitSameColorAbility::TYPE::JAMJAR);
    auto handler = host::MakeRef<HitSameColorAbilityHandler>();
    // The order of the list is neither sorted by position nor by distance from the jar, so hits
    // that followed either of those would fail the comparison below.
    const TileList targets = Tiles({{8, 8}, {0, 0}, {3, 7}});
    Start([&] { return handler->HandleAbility(*view, *ability, Tiles({{4, 4}}), targets, Recorder()); });
    const auto fragments = EffectsInUse("Fragments");
    ASSERT_EQ(fragments.size(), 3u);
    const glm::vec3 jar = TileAt(4, 4).GetNode().WorldPosition();
    for (const auto* fragment : fragments) {
        // An ASSERT, because the sprite is dereferenced for its name below and a null one would
        // crash the test instead of failing it.
        ASSERT_NE(fragment->Find("Sprite")->GetComponent<host::render::SpriteRenderer>()->sprite, nullptr);
        // A fragment may start up to 50 units to either side of the jar, so only x is compared,
        // and with that tolerance.
        EXPECT_LE(std::abs(fragment->WorldPosition().x - jar.x), 50.0f);
        EXPECT_EQ(fragment->Find("Sprite")->GetComponent<host::render::SpriteRenderer>()->sprite->name,
                  "block_candyjar_particle_blue");
    }
    const int end = RunToEnd();
    ASSERT_EQ(hits.size(), 3u);
    for (std::size_t i = 0; i < hits.size(); ++i) {
        EXPECT_EQ(std::pair(hits[i].x, hits[i].y), std::pair(targets[i]->X(), targets[i]->Y()));
        // Times are compared exactly with the first hit, since all targets must be reported in one
        // frame.
        EXPECT_EQ(hits[i].ms, hits[0].ms);
    }
    EXPECT_NEAR(hits[0].ms, 1000, kFrameMs);
    // The effect ends in the very frame of the hits, with nothing left to wait for.
    EXPECT_EQ(end, hits[0].ms);
    EXPECT_TRUE(EffectsInUse("Fragments").empty());
}

// No frame is run after Start, so both hits must be recorded inside the HandleAbility call and its
// task must come back already finished.
TEST_F(JarEffects, AWandShowsNothingAndHitsAtOnce) {
    Load(kNineByNine);
    auto ability = host::MakeRef<CustomHitSameColorAbility>(custom::CustomColorIndex::RED,
                                                            CustomHitSameColorAbility::TYPE::MAGIC_WAND);
    auto handler = host::MakeRef<HitSameColorAbilityHandler>();
    Start([&] {
        return handler->HandleAbility(*view, *ability, Tiles({{4, 4}}), Tiles({{0, 0}, {1, 1}}), Recorder());
    });
    EXPECT_TRUE(effect.IsDone());
    EXPECT_EQ(hits.size(), 2u);
    EXPECT_TRUE(EffectsInUse("Fragments").empty());
}

TEST_F(JarEffects, AThrowDroppedMidFlightGivesItsFragmentsBack) {
    Load(kNineByNine);
    auto ability = host::MakeRef<CustomHitSameColorAbility>(custom::CustomColorIndex::GREEN,
                                                            CustomHitSameColorAbility::TYPE::JAMJAR);
    auto handler = host::MakeRef<HitSameColorAbilityHandler>();
    Start([&] {
        return handler->HandleAbility(*view, *ability, Tiles({{4, 4}}), Tiles({{0, 0}, {8, 8}}), Recorder());
    });
    Frames(20);
    ASSERT_EQ(EffectsInUse("Fragments").size(), 2u);
    // Replacing the task destroys the running one, so giving the fragments back must hang on its
    // destruction and not on a later step of the throw.
    effect = host::Task<>::Done();  // the level is left
    Frame();
    EXPECT_TRUE(EffectsInUse("Fragments").empty());
    EXPECT_TRUE(hits.empty());
}

// NO_COLOR and RAINBOW have no fragment of their own and fall back to red. Blue is covered by the
// sprite name in the first test.
TEST(JarColours, EachGameColourNamesItsFragmentAndAnyOtherIsRed) {
    EXPECT_EQ(HitSameColorAbilityHandler::ColorToString(custom::CustomColorIndex::ORANGE), "orange");
    EXPECT_EQ(HitSameColorAbilityHandler::ColorToString(custom::CustomColorIndex::PURPLE), "purple");
    EXPECT_EQ(HitSameColorAbilityHandler::ColorToString(kestrova::ColorIndex::NO_COLOR), "red");
    EXPECT_EQ(HitSameColorAbilityHandler::ColorToString(custom::CustomColorIndex::RAINBOW), "red");
}

}  // namespace
