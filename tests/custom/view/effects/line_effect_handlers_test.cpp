// The line family: hits by distance from the origin, the beams' turns, the merged tile's hold.

#include "custom/view/effects/line_effect_handlers.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "custom/rules/abilities/remove_abilities.h"
#include "custom/view/effects/effect_hits.h"
#include "effect_scene.h"

namespace {

using namespace effects_test;
using custom::view::RemoveCrossWithSpreadAbilityHandler;
using custom::view::RemoveLineWithSpreadAbilityHandler;
using custom::view::RemoveWideCrossWithSpreadAbilityHandler;

class LineEffects : public EffectScene {};

// The nine tiles of row y from left to right. The width is fixed at 9, so the board must be at
// least that wide, as kNineByNine is.
TileList Row(const rules_test::PlayBoard& board, int y) {
    TileList row;
    for (int x = 0; x < 9; ++x)
        row.push_back(host::RefOf(&board.At(x, y)));
    return row;
}

// The targets are row 4 for both directions: the direction only turns the beam, while the time of
// a hit depends on the distance to the origin alone.
TEST_F(LineEffects, ALineHitsOutwardFromItsPieceAndTurnsItsBeamWithItsDirection) {
    struct Case {
        LineDirection direction;
        float turn;
    };
    for (const Case c : {Case{LineDirection::HORIZONTAL, 90}, Case{LineDirection::VERTICAL, 0}}) {
        Load(kNineByNine);
        hits.clear();
        auto ability = host::MakeRef<custom::CustomRemoveLineAbility>(c.direction, ColorIndex(0), true);
        auto handler = host::MakeRef<RemoveLineWithSpreadAbilityHandler>();
        Start([&] {
            return handler->HandleAbility(*view, *ability, Tiles({{4, 4}}), Row(*board, 4), Recorder());
        });
        // The origin at once, in the call.
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].ms, 0);
        const auto beams = EffectsInUse("LinePieceEffect");
        ASSERT_EQ(beams.size(), 1u);
        // The turn may come back negative, so a full circle is added before the remainder is
        // taken: -270 becomes 90.
        EXPECT_NEAR(std::fmod(TurnOf(*beams[0]) + 360, 360), c.turn, 0.01);
        EXPECT_EQ(beams[0]->WorldPosition(), TileAt(4, 4).GetNode().WorldPosition());

        const int end = RunToEnd();
        // The farthest tiles are four steps away and hit at 4 * 50 = 200 ms, yet the effect lasts
        // 400 ms. That is its shortest length, which only more distant targets extend.
        EXPECT_NEAR(end, 400, kFrameMs);
        ASSERT_EQ(hits.size(), 9u);  // each tile once
        for (int x = 0; x < 9; ++x) {
            const Hit* hit = HitOf(x, 4);
            ASSERT_NE(hit, nullptr) << x;
            // One step costs 50 ms, so x 4 is hit at 0, x 3 and x 5 at 50, and x 0 and x 8 at 200
            // ms, each at most one frame late.
            EXPECT_GE(hit->ms, 50 * std::abs(x - 4)) << x;
            EXPECT_LE(hit->ms, 50 * std::abs(x - 4) + kFrameMs) << x;
        }
        Frames(30);  // the beam's own lifetime
        Leave();
    }
}

// From (0,0) to (8,8) is 8 + 8 = 16 steps, so the hit is due at 16 * 50 = 800 ms, twice the usual
// 400 ms. An effect of fixed length would either end before this hit or have to bring it forward.
TEST_F(LineEffects, TheEffectLastsUntilItsFarthestHitSoThatNoTileIsHitEarly) {
    Load(kNineByNine);
    auto ability =
        host::MakeRef<custom::CustomRemoveLineAbility>(LineDirection::HORIZONTAL, ColorIndex(0), true);
    auto handler = host::MakeRef<RemoveLineWithSpreadAbilityHandler>();
    Start([&] {
        return handler->HandleAbility(*view, *ability, Tiles({{0, 0}}), Tiles({{8, 8}}), Recorder());
    });
    const int end = RunToEnd();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_GE(hits[0].ms, 800);
    EXPECT_GE(end, hits[0].ms);
    EXPECT_LT(end, 800 + kFrameMs);
}

// The first target is the origin. The tile held is whichever of the others differs from it, be it
// second or third in the list, and a list with the origin alone holds none.
TEST_F(LineEffects, TwoLinesMergedShowBothBeamsAndHoldTheMergedTileForAMoment) {
    struct Case {
        std::initializer_list<std::pair<int, int>> targets;
        std::optional<std::pair<int, int>> held;
    };
    const Case cases[] = {
        {{{4, 4}, {5, 4}, {4, 4}}, std::pair{5, 4}},
        {{{4, 4}, {4, 4}, {4, 5}}, std::pair{4, 5}},
        {{{4, 4}}, std::nullopt},
    };
    for (const auto& c : cases) {
        Load(kNineByNine);
        hits.clear();
        auto ability = host::MakeRef<custom::CustomRemoveCrossAbility>(
            true, kestrova::RemoveCrossWithSpreadAbility::DISPLAY_COMBINATION);
        ability->colors = std::vector<ColorIndex>{ColorIndex(0), ColorIndex(1)};
        auto handler = host::MakeRef<RemoveCrossWithSpreadAbilityHandler>();
        Start([&] {
            return handler->HandleAbility(*view, *ability, Tiles(c.targets), Row(*board, 4), Recorder());
        });
        const auto beams = EffectsInUse("LinePieceEffect");
        ASSERT_EQ(beams.size(), 2u);
        // One beam stands at 0 and the other at 90 degrees. Checking their sum leaves open which
        // of the two is drawn first.
        EXPECT_NEAR(std::fmod(TurnOf(*beams[0]) + 360, 360) + std::fmod(TurnOf(*beams[1]) + 360, 360), 90,
                    0.01);
        // Counts over the whole board, so that a lock on a wrong tile shows up as well as a
        // missing one.
        auto lockedTiles = [&] {
            int locked = 0;
            for (const auto& tile : board->controller->Tiles())
                locked += tile->IsLocked() ? 1 : 0;
            return locked;
        };
        // Stops at 300 ms, while the 400 ms effect is still running and the merged tile must still
        // be held.
        while (NowMs() < 300)
            Frame();
        EXPECT_EQ(lockedTiles(), c.held ? 1 : 0);
        if (c.held) EXPECT_TRUE(board->At(c.held->first, c.held->second).IsLocked());
        RunToEnd();
        EXPECT_EQ(lockedTiles(), 0);
        EXPECT_EQ(hits.size(), 9u);
        Frames(30);
        Leave();
    }
}

// A booster's cross keeps the timing and the hits of a merged one and only leaves out the beams.
// Without colours the combination fails before its first hit, even the one on the origin that
// would otherwise come at once.
TEST_F(LineEffects, ABoosterCrossDrawsNothingAndACrossWithoutColoursHitsNothing) {
    Load(kNineByNine);
    auto handler = host::MakeRef<RemoveCrossWithSpreadAbilityHandler>();
    auto booster = host::MakeRef<custom::CustomRemoveCrossAbility>(
        true, kestrova::RemoveCrossWithSpreadAbility::DISPLAY_BOOSTER);
    booster->colors = std::vector<ColorIndex>{ColorIndex(0)};
    Start(
        [&] { return handler->HandleAbility(*view, *booster, Tiles({{4, 4}}), Row(*board, 4), Recorder()); });
    EXPECT_TRUE(EffectsInUse("LinePieceEffect").empty());
    EXPECT_NEAR(RunToEnd(), 400, kFrameMs);
    EXPECT_EQ(hits.size(), 9u);

    hits.clear();
    auto colourless = host::MakeRef<custom::CustomRemoveCrossAbility>(
        true, kestrova::RemoveCrossWithSpreadAbility::DISPLAY_COMBINATION);
    Start([&] {
        return handler->HandleAbility(*view, *colourless, Tiles({{4, 4}, {5, 4}, {4, 4}}), Row(*board, 4),
                                      Recorder());
    });
    // The failure arrives through the task and is not thrown out of HandleAbility. This is an
    // ASSERT because rethrow_exception below must not be given a null exception.
    ASSERT_TRUE(effect.IsFaulted());
    try {
        std::rethrow_exception(effect.Error());
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "RemoveCrossWithSpreadAbility's Color Must Exist");
    }
    // Gives any hit that was scheduled before the failure the time to show itself.
    Frames(30);
    EXPECT_TRUE(hits.empty());
    EXPECT_FALSE(board->At(5, 4).IsLocked());
}

// The ability is handled twice, once per sweep, and both tasks run side by side. Each call brings
// its own explosion, and unlike the merged cross neither holds the second tile.
TEST_F(LineEffects, ALineAndBombShowsItsOwnExplosionForEachOfItsTwoSweeps) {
    Load(kNineByNine);
    auto ability = host::MakeRef<custom::CustomRemoveWideCrossAbility>();
    auto handler = host::MakeRef<RemoveWideCrossWithSpreadAbilityHandler>();
    std::vector<Hit> columns;
    auto rows = handler->HandleAbility(*view, *ability, Tiles({{4, 4}, {5, 4}, {4, 4}}),
                                       Tiles({{4, 4}, {3, 3}, {0, 3}}), Recorder());
    Start([&] {
        return handler->HandleAbility(*view, *ability, Tiles({{4, 4}, {5, 4}, {4, 4}}),
                                      Tiles({{3, 3}, {3, 8}}), Recorder());
    });
    EXPECT_EQ(EffectsInUse("LineBomb").size(), 2u);
    EXPECT_FALSE(board->At(5, 4).IsLocked());
    RunToEnd();
    // RunToEnd follows only the task given to Start, so the first sweep is run on here until it
    // has finished too.
    while (!rows.IsDone())
        Frame();
    // (4,4) once, (3,3) once by each sweep, (0,3) and (3,8) by distance.
    ASSERT_EQ(hits.size(), 5u);
    for (const auto& hit : hits) {
        // Distance counts steps along both axes: (3,3) is 1 + 1 = 2 steps away and due at 100 ms,
        // (0,3) and (3,8) are 5 steps away and due at 250 ms.
        const int distance = std::abs(hit.x - 4) + std::abs(hit.y - 4);
        EXPECT_GE(hit.ms, 50 * distance);
        EXPECT_LE(hit.ms, 50 * distance + kFrameMs);
    }
    Frames(60);  // the explosions' own lifetime
    Leave();
}

// At 120 ms the hits up to two steps out (0, 50 and 100 ms) are due, while those at 150 and 200 ms
// are still to come. Dropping the effect here therefore has both a held tile and pending hits to
// deal with.
TEST_F(LineEffects, LeavingMidEffectStopsTheHitsToComeAndFreesTheMergedTile) {
    Load(kNineByNine);
    auto ability = host::MakeRef<custom::CustomRemoveCrossAbility>(
        true, kestrova::RemoveCrossWithSpreadAbility::DISPLAY_COMBINATION);
    ability->colors = std::vector<ColorIndex>{ColorIndex(0)};
    auto handler = host::MakeRef<RemoveCrossWithSpreadAbilityHandler>();
    Start([&] {
        return handler->HandleAbility(*view, *ability, Tiles({{4, 4}, {5, 4}, {4, 4}}), Row(*board, 4),
                                      Recorder());
    });
    while (NowMs() < 120)
        Frame();
    ASSERT_TRUE(board->At(5, 4).IsLocked());
    const std::size_t before = hits.size();
    effect = host::Task<>::Done();  // the level's scope drops the effect
    // Checked without running a frame: the lock must be released by the destruction of the task
    // itself.
    EXPECT_FALSE(board->At(5, 4).IsLocked());
    Frames(40);
    EXPECT_EQ(hits.size(), before);
}

// A bomb's ability given to the line handler ends in a faulted task, with no beam drawn and not
// even the immediate hit on the origin.
TEST_F(LineEffects, AnAbilityOfAnotherClassIsRefused) {
    Load(kNineByNine);
    auto bomb = host::MakeRef<custom::CustomRemoveSquareBombAbility>(1);
    auto handler = host::MakeRef<RemoveLineWithSpreadAbilityHandler>();
    Start([&] { return handler->HandleAbility(*view, *bomb, Tiles({{4, 4}}), Row(*board, 4), Recorder()); });
    EXPECT_TRUE(effect.IsFaulted());
    Frames(30);
    EXPECT_TRUE(hits.empty());
    EXPECT_TRUE(EffectsInUse("LinePieceEffect").empty());
}

}  // namespace
