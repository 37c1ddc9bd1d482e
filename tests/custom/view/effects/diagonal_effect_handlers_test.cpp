// The diagonal family: the beams' turns, the hits by distance, and which neighbours each hit
// pushes with its shock wave.

#include "custom/view/effects/diagonal_effect_handlers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "custom/rules/config/colors.h"
#include "custom/view/support/game_board_views.h"
#include "effect_scene.h"
#include "kestrova_view/board/tile_view.h"
#include "kestrova_view/entity/entity_view.h"

namespace {

using namespace effects_test;
using custom::view::RemoveDiagonalCrossWithColorAbilityHandler;
using custom::view::RemoveLineAndDiagonalCrossWithColorAbilityHandler;
using custom::view::RemoveWideDiagonalCrossWithColorAbilityHandler;
using Cells = std::set<std::pair<int, int>>;

// Adds readings of the two things a diagonal effect shows besides its hits: the turns of its beams
// and the tiles its shock waves push. Tests that read Pushed must start from LoadBoard, not from a
// bare Load.
class DiagonalEffects : public EffectScene {
  protected:
    DiagonalEffects() {
        // The game's tile and piece views, whose shock waves hold their tile's drop while they push.
        view_test::UseGameBoardViews();
    }
    void LoadBoard() {
        Load(kNineByNine);
        // The board has to be at rest first, so that a drop lock seen later comes from a shock
        // wave. A failed assertion here leaves LoadBoard but not the test that called it.
        ASSERT_TRUE(Settle());
        // Views that hold a move strategy stay still on a wave: these hold none.
        for (const auto& tile : board->controller->Tiles())
            if (auto* piece = tile->GetEntity(Layer::PIECE))
                view->GetTileView(*tile)->GetEntityView(*piece)->OnCreate(tile.Get(), *piece, DrawMode::GAME,
                                                                          Layer::END, nullptr);
    }
    // The beams out of the pool, their turns in 0..360.
    std::multiset<int> BeamTurns() const {
        // A multiset, because parallel beams share a turn and each must count. Adding 360 before
        // fmod makes negative turns positive, so -45 becomes 315; the last % 360 catches rounding,
        // so 359.7 rounds to 360 and becomes 0.
        std::multiset<int> turns;
        for (auto* beam : EffectsInUse("LinePieceEffect"))
            turns.insert(static_cast<int>(std::lround(std::fmod(TurnOf(*beam) + 360, 360))) % 360);
        return turns;
    }
    // Tiles whose pieces a shock wave is pushing now.
    Cells Pushed() const {
        // Reads the drop lock as the sign of a push, which holds only while the wave is running,
        // so call it soon after the hit.
        Cells pushed;
        for (const auto& tile : board->controller->Tiles())
            if (tile->IsLockedDrop()) pushed.insert({tile->X(), tile->Y()});
        return pushed;
    }
    void RunUntil(int ms) {
        // Stops on the first frame at or past `ms`, so the clock may read up to a frame more.
        while (NowMs() < ms)
            Frame();
    }
};

TEST_F(DiagonalEffects, TheBeamsLieAlongBothDiagonalsOfTheGamesSquareTiles) {
    EXPECT_FLOAT_EQ(custom::view::DiagonalAngle(), -45.0f);
    Load(kNineByNine);
    auto ability = host::MakeRef<kestrova::RemoveDiagonalCrossAbility>(custom::CustomColorIndex::RED);
    auto handler = host::MakeRef<RemoveDiagonalCrossWithColorAbilityHandler>();
    Start([&] { return handler->HandleAbility(*view, *ability, Tiles({{4, 4}}), {}, Recorder()); });
    EXPECT_EQ(BeamTurns(), (std::multiset<int>{45, 315}));
    // The beams are still out at this point, so the task tracks the hits and not the drawing.
    EXPECT_TRUE(effect.IsDone());  // nothing to hit: over in the call
}

TEST_F(DiagonalEffects, EachHitPushesTheNeighboursThatLieAwayFromTheOrigin) {
    struct Case {
        std::pair<int, int> tile;
        Cells pushed;
    };
    // The four outer tiles are each 2 + 2 = 4 steps from (4, 4) and due at 200 ms; the origin is
    // due at 0 ms. A push goes one tile further along each axis on which the hit lies off the
    // origin, hence none for the origin itself.
    const Case cases[] = {
        {{6, 6}, {{6, 7}, {7, 6}}},  // up-right: up, right
        {{6, 2}, {{7, 2}, {6, 1}}},  // down-right: right, down
        {{2, 6}, {{2, 7}, {1, 6}}},  // up-left: up, left
        {{2, 2}, {{1, 2}, {2, 1}}},  // down-left: left, down
        {{4, 4}, {}},                // the origin
    };
    auto ability = host::MakeRef<kestrova::RemoveDiagonalCrossAbility>(custom::CustomColorIndex::RED);
    auto handler = host::MakeRef<RemoveDiagonalCrossWithColorAbilityHandler>();
    for (const Case& c : cases) {
        LoadBoard();
        hits.clear();
        Start([&] {
            return handler->HandleAbility(*view, *ability, Tiles({{4, 4}}), Tiles({c.tile}), Recorder());
        });
        const int distance = std::abs(c.tile.first - 4) + std::abs(c.tile.second - 4);
        RunToEnd();
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_NEAR(hits[0].ms, 50 * distance, kFrameMs) << c.tile.first << "," << c.tile.second;
        // The task ends with the last hit while the push is still running, so the locks can be
        // read now; a second later they must all be released.
        EXPECT_EQ(Pushed(), c.pushed) << c.tile.first << "," << c.tile.second;
        Frames(60);
        EXPECT_TRUE(Pushed().empty());
        Leave();
    }
}

TEST_F(DiagonalEffects, TheLineAndDiagonalCrossAddsItsLinesBeamsAndPushesAlongThem) {
    struct Case {
        kestrova::FlagLineDirection lines;
        std::multiset<int> turns;
        std::pair<int, int> tile;
        Cells pushed;
    };
    // HORIZONTAL adds the beam at 270 and VERTICAL the one at 0 to the diagonal pair. A hit on a
    // line pushes the neighbours on either side of that line: (6, 4) on the row pushes (6, 3) and
    // (6, 5). With ALL the origin lies on both lines and pushes all four neighbours, unlike in the
    // plain diagonal cross.
    const Case cases[] = {
        {kestrova::FlagLineDirection::HORIZONTAL, {45, 270, 315}, {6, 4}, {{6, 3}, {6, 5}}},
        {kestrova::FlagLineDirection::VERTICAL, {0, 45, 315}, {4, 6}, {{3, 6}, {5, 6}}},
        {kestrova::FlagLineDirection::ALL, {0, 45, 270, 315}, {4, 4}, {{4, 3}, {4, 5}, {3, 4}, {5, 4}}},
    };
    auto handler = host::MakeRef<RemoveLineAndDiagonalCrossWithColorAbilityHandler>();
    for (const Case& c : cases) {
        LoadBoard();
        auto ability = host::MakeRef<kestrova::RemoveLineAndDiagonalCrossAbility>(
            custom::CustomColorIndex::RED, c.lines);
        Start([&] {
            return handler->HandleAbility(*view, *ability, Tiles({{4, 4}}), Tiles({c.tile}), Recorder());
        });
        // Read before any frame: the added beams start in the call together with the diagonal
        // ones.
        EXPECT_EQ(BeamTurns(), c.turns);
        RunToEnd();
        EXPECT_EQ(Pushed(), c.pushed);
        Frames(60);
        Leave();
    }
}

TEST_F(DiagonalEffects, TheWideCrossHitsItsFallingBandHalfASecondLaterWithItsSecondBeams) {
    Load(kNineByNine);
    auto ability = host::MakeRef<kestrova::RemoveWideDiagonalCrossAbility>(custom::CustomColorIndex::RED);
    auto handler = host::MakeRef<RemoveWideDiagonalCrossWithColorAbilityHandler>();
    // The origin (4, 4) is listed twice on purpose of the check: beams and distances are still
    // measured from it once, and (5, 4) is the tile merged into it.
    Start([&] {
        return handler->HandleAbility(*view, *ability, Tiles({{4, 4}, {5, 4}, {4, 4}}),
                                      Tiles({{5, 3}, {5, 4}, {3, 5}, {5, 5}}), Recorder());
    });
    EXPECT_EQ(BeamTurns(), (std::multiset<int>{315, 315, 315}));
    // Side by side along the rising diagonal, 0.7 world units (about a tile) apart.
    const glm::vec3 origin = TileAt(4, 4).GetNode().WorldPosition();
    // Offsets are rounded to tenths of a world unit, so 0.7 is compared as the whole number 7 and
    // float noise drops out. The pairs (-7, 7) and (7, -7) lie across the beams, one on each side
    // of the middle one.
    std::set<std::pair<int, int>> offsets;
    for (auto* beam : EffectsInUse("LinePieceEffect")) {
        const glm::vec3 at = beam->WorldPosition() - origin;
        offsets.insert({static_cast<int>(std::lround(at.x * 10)), static_cast<int>(std::lround(at.y * 10))});
    }
    EXPECT_EQ(offsets, (std::set<std::pair<int, int>>{{0, 0}, {-7, 7}, {7, -7}}));
    EXPECT_TRUE(board->At(5, 4).IsLocked());  // the merged tile's hold
    // The two stops bracket the 500 ms at which the falling beams, turned to 45, come in.
    RunUntil(480);
    EXPECT_EQ(BeamTurns().count(45), 0u);
    RunUntil(520);
    EXPECT_EQ(BeamTurns().count(45), 3u);
    const int end = RunToEnd();
    ASSERT_EQ(hits.size(), 4u);
    // Each hit comes 50 ms per step from (4, 4), and the falling band adds 500 ms: (5, 5) is 2
    // steps away and due at 100, (5, 3) is also 2 steps away but due at 500 + 100 = 600. A tile is
    // in the falling band when its x and y offsets have opposite signs; a zero offset counts as
    // rising.
    EXPECT_NEAR(HitOf(5, 4)->ms, 50, kFrameMs);   // on the origin's row: rising
    EXPECT_NEAR(HitOf(5, 5)->ms, 100, kFrameMs);  // up-right: rising
    EXPECT_NEAR(HitOf(5, 3)->ms, 600, kFrameMs);  // down-right: falling
    EXPECT_NEAR(HitOf(3, 5)->ms, 600, kFrameMs);  // up-left: falling
    EXPECT_NEAR(end, 600, kFrameMs);
    // The hold taken in the call must be given back by the end of the effect, or the tile would
    // stay locked.
    EXPECT_FALSE(board->At(5, 4).IsLocked());
    Frames(60);
    Leave();
}

TEST_F(DiagonalEffects, LeavingMidEffectStopsTheHitsToCome) {
    Load(kNineByNine);
    auto ability = host::MakeRef<kestrova::RemoveDiagonalCrossAbility>(custom::CustomColorIndex::RED);
    auto handler = host::MakeRef<RemoveDiagonalCrossWithColorAbilityHandler>();
    Start([&] {
        return handler->HandleAbility(*view, *ability, Tiles({{4, 4}}), Tiles({{5, 5}, {8, 8}}), Recorder());
    });
    // (5, 5) is 2 steps away and was hit at about 100 ms; (8, 8) is 8 steps away and not due
    // before 400 ms.
    RunUntil(120);
    ASSERT_EQ(hits.size(), 1u);
    // Overwriting the handle destroys the running task, and its pending hits must go with it.
    effect = host::Task<>::Done();  // the level's scope drops the effect
    // Forty frames are about 667 ms, well past the 400 ms at which (8, 8) would have been
    // reported.
    Frames(40);
    EXPECT_EQ(hits.size(), 1u);
}

}  // namespace
