// A rainbow merged with a line piece or a bomb: each target is handed back as its beam lands and
// once more at the end, never the rainbow's own tile; other abilities are refused.

#include "custom/view/effects/rainbow_convert_handler.h"

#include <gtest/gtest.h>

#include <map>

#include "custom/rules/abilities/rainbow_abilities.h"
#include "custom/rules/abilities/remove_abilities.h"
#include "custom/rules/entities/pieces.h"
#include "effect_scene.h"

namespace {

using namespace effects_test;
using custom::view::RainbowConvertAbilityHandler;

class RainbowConvertEffects : public EffectScene {
  protected:
    void SetUp() override {
        Load(kNineByNine, {.configure = [](test::TestInitializer& init) {
                 init.entityTemplates[EntityIndex::RAINBOW_PIECE] =
                     host::MakeRef<custom::CustomRainbowPiece>(ColorIndex::RANDOM);
             }});
    }
    // Two red pieces next to the rainbow, whose beams land within the pauses, and one across the
    // board, whose beam is still on its way when the beams are cleared.
    TileList Reds() const { return Tiles({{4, 3}, {0, 0}, {4, 5}}); }
};

TEST_F(RainbowConvertEffects, EachTargetIsHandedBackAsItsBeamLandsAndOnceMoreAtTheEnd) {
    auto handler = host::MakeRef<RainbowConvertAbilityHandler>();
    for (host::Ref<Ability> ability :
         {host::Ref<Ability>(host::MakeRef<custom::CustomRainbowLineAbility>()),
          host::Ref<Ability>(host::MakeRef<custom::CustomRainbowBombAbility>())}) {
        hits.clear();
        Start([&] { return handler->HandleAbility(*view, *ability, Tiles({{4, 4}}), Reds(), Recorder()); });
        const int end = RunToEnd();
        ASSERT_GT(end, 0);
        std::map<std::pair<int, int>, std::vector<int>> byTile;
        for (const auto& hit : hits)
            byTile[{hit.x, hit.y}].push_back(hit.ms);
        EXPECT_FALSE(byTile.contains({4, 4}));  // the rainbow's own tile is not handed back
        ASSERT_EQ(byTile.size(), 3u);
        for (const std::pair<int, int> near : {std::pair{4, 3}, std::pair{4, 5}}) {
            const auto& times = byTile[near];
            ASSERT_EQ(times.size(), 2u) << near.first << "," << near.second;
            // Under its beam, before the book disappears (400 ms before the end), then at the end.
            EXPECT_LT(times[0], end - 400) << near.first << "," << near.second;
            EXPECT_NEAR(times[1], end, kFrameMs) << near.first << "," << near.second;
        }
        // The far beam never lands: its target goes back once, with the others at the end.
        const auto& far = byTile[std::pair{0, 0}];
        ASSERT_EQ(far.size(), 1u);
        EXPECT_NEAR(far[0], end, kFrameMs);
        Frames(30);
        EXPECT_TRUE(EffectsInUse("CustomRainbowPiece").empty());
    }
}

TEST_F(RainbowConvertEffects, AnotherAbilityOrNoStartTileIsRefusedBeforeAnythingIsDrawn) {
    auto handler = host::MakeRef<RainbowConvertAbilityHandler>();
    auto bomb = host::MakeRef<custom::CustomRemoveSquareBombAbility>(1);
    auto line = host::MakeRef<custom::CustomRainbowLineAbility>();
    Start([&] { return handler->HandleAbility(*view, *bomb, Tiles({{4, 4}}), Reds(), Recorder()); });
    EXPECT_TRUE(effect.IsFaulted());
    Start([&] { return handler->HandleAbility(*view, *line, {}, Reds(), Recorder()); });
    EXPECT_TRUE(effect.IsFaulted());
    Frames(30);
    EXPECT_TRUE(hits.empty());
    EXPECT_TRUE(EffectsInUse("CustomRainbowPiece").empty());
}

}  // namespace
