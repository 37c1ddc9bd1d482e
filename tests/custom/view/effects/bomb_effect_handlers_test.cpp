// Bomb explosions: the square bomb's whole square at once, the rhombus bomb ring by ring, and
// the explosion each one shows.

#include "custom/view/effects/bomb_effect_handlers.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "custom/rules/abilities/remove_abilities.h"
#include "custom/rules/config/colors.h"
#include "effect_scene.h"
#include "kestrova/abilities/spread_abilities.h"

namespace {

using namespace effects_test;
using custom::view::RemoveRhombusBombWithSpreadAbilityHandler;
using custom::view::RemoveSquareBombAbilityHandler;

// Adds the tile list a square bomb would affect, as the handlers are given their tiles and the
// tests compare against that list.
class BombEffects : public EffectScene {
  protected:
    TileList Square(int cx, int cy, int range) const {
        TileList tiles;
        // Tiles off the nine by nine board are left out. Around (4, 4) nothing is cut: ranges 1, 2
        // and 3 give 9, 25 and 49 tiles.
        for (int y = cy - range; y <= cy + range; ++y)
            for (int x = cx - range; x <= cx + range; ++x)
                if (x >= 0 && y >= 0 && x < 9 && y < 9) tiles.push_back(host::RefOf(&board->At(x, y)));
        return tiles;
    }
};

TEST_F(BombEffects, ASquareBombHitsItsWholeSquareTogetherAndShowsTheExplosionOfItsRange) {
    struct Case {
        int range;
        const char* effect;
    };
    for (const Case c : {Case{1, "CrashBomb"}, Case{2, "CrashBomb"}, Case{3, "CrashBombBig"}}) {
        Load(kNineByNine);
        // Hits pile up in the fixture across loop passes, and the size check below counts this
        // case's alone.
        hits.clear();
        auto ability = host::MakeRef<custom::CustomRemoveSquareBombAbility>(c.range);
        auto handler = host::MakeRef<RemoveSquareBombAbilityHandler>();
        const TileList square = Square(4, 4, c.range);
        Start([&] { return handler->HandleAbility(*view, *ability, Tiles({{4, 4}}), square, Recorder()); });
        // Read before any frame has run, so the explosion has to be drawn inside the call, ahead
        // of the hits.
        const auto effects = EffectsInUse(c.effect);
        ASSERT_EQ(effects.size(), 1u) << c.range;
        EXPECT_EQ(effects[0]->WorldPosition(), TileAt(4, 4).GetNode().WorldPosition());
        EXPECT_TRUE(log.Contains(fmt::format("DrawBombEffect : {}, {}", c.effect, c.range))) << c.range;
        // Stops on the first frame at or past 90 ms, to show that no tile is reported early.
        while (NowMs() < 90)
            Frame();
        EXPECT_TRUE(hits.empty()) << c.range;
        const int end = RunToEnd();
        ASSERT_EQ(hits.size(), square.size()) << c.range;
        for (const auto& hit : hits)
            EXPECT_EQ(hit.ms, hits[0].ms);
        EXPECT_NEAR(hits[0].ms, 100, kFrameMs);
        // The task ends on the very frame of the hits and does not wait for the explosion to fade.
        EXPECT_EQ(end, hits[0].ms);
        // Ranges 1 and 2 use the same effect name, so the first explosion must be gone before the
        // second case counts exactly one.
        Frames(60);  // the explosion's own lifetime
        EXPECT_TRUE(EffectsInUse(c.effect).empty());
        Leave();
    }
}

TEST_F(BombEffects, ARhombusBombSpreadsRingByRingInItsColourAndHitsWithoutOne) {
    struct Case {
        ColorIndex color;
        int range;
        const char* effect;  // null: none drawn
    };
    // Range 3 takes the "Big" effect and the smaller ranges the plain one, while NO_COLOR draws
    // nothing yet must still hit its tiles.
    const Case cases[] = {
        {custom::CustomColorIndex::RED, 3, "CrashBombRedBig"},
        {custom::CustomColorIndex::RED, 2, "CrashBombRed"},
        {custom::CustomColorIndex::ORANGE, 1, "CrashBombOrange"},
        {ColorIndex::NO_COLOR, 3, nullptr},
    };
    for (const auto& c : cases) {
        Load(kNineByNine);
        hits.clear();
        auto ability =
            host::MakeRef<kestrova::RemoveRhombusBombWithSpreadAbility>(c.color, c.range, true, true);
        auto handler = host::MakeRef<RemoveRhombusBombWithSpreadAbilityHandler>();
        // Explosions of an earlier case may still be in use, so the test compares the count before
        // and after the call instead of expecting a total.
        std::size_t drawn = 0;
        for (const char* name : {"CrashBombRedBig", "CrashBombRed", "CrashBombOrange"})
            drawn += EffectsInUse(name).size();
        Start([&] {
            return handler->HandleAbility(*view, *ability, Tiles({{4, 4}}),
                                          Tiles({{4, 4}, {6, 4}, {4, 1}, {5, 5}}), Recorder());
        });
        std::size_t after = 0;
        for (const char* name : {"CrashBombRedBig", "CrashBombRed", "CrashBombOrange"})
            after += EffectsInUse(name).size();
        EXPECT_EQ(after - drawn, c.effect ? 1u : 0u);
        // The null check comes first because a null name cannot be turned into the string
        // EffectsInUse takes.
        if (c.effect) EXPECT_FALSE(EffectsInUse(c.effect).empty());
        const int end = RunToEnd();
        // The length is the same for all ranges and outlasts the last hit, which comes at about
        // 150 ms.
        EXPECT_NEAR(end, 1000, kFrameMs);
        ASSERT_EQ(hits.size(), 4u);
        for (const auto& hit : hits) {
            // Rings are counted in steps along rows and columns: (5, 5) is 1 + 1 = 2 away and due
            // at 100 ms, (4, 1) is 3 away and due at 150 ms. A hit may be up to one frame late but
            // not early. The orange bomb of range 1 hits (4, 1) too, so the tile list decides what
            // is hit, not the range.
            const int distance = std::abs(hit.x - 4) + std::abs(hit.y - 4);
            EXPECT_GE(hit.ms, 50 * distance);
            EXPECT_LE(hit.ms, 50 * distance + kFrameMs);
        }
        Leave();
    }
}

}  // namespace
