// Blockers going off: the direction-clear blocker's hits on its drive's timetable and the tile it
// drives to; the group blocker's rings.

#include "custom/view/effects/blocker_effect_handlers.h"

#include <gtest/gtest.h>

#include "custom/rules/abilities/remove_abilities.h"
#include "custom/rules/config/colors.h"
#include "custom/rules/config/game_parameters.h"
#include "custom/view/blockers/direction_clear_view.h"
#include "effect_scene.h"
#include "kestrova/abilities/board_abilities.h"
#include "kestrova/entities/rect/colour_collectors.h"

namespace {

using namespace effects_test;
using custom::view::DestroyGroupBlockerPieceAbilityHandler;
using custom::view::DirectionClearAbilityHandler;

const std::vector<std::string> kMowerRow = {
    "R G B Y R G B Y R", "R G B Y R G B Y R", "R G B Y R G B Y R", "R G B Y R G B Y R", ". G B Y R G B Y R",
    "R G B Y R G B Y R", "R G B Y R G B Y R", "R G B Y R G B Y R", "R G B Y R G B Y R",
};

class BlockerEffects : public EffectScene {
  protected:
    // A tank car on the left end of the middle row, facing right.
    void LoadMower() {
        Load(kMowerRow, {.beforeLoad = [](PlayGameController& controller) {
                 controller.GetTile(0, 4)->AddEntity(host::MakeRef<kestrova::DirectionClearBlockerPiece>(
                     4, custom::CustomColorIndex::GREEN, Direction::RIGHT, 1, 1));
             }});
    }
    custom::view::CustomDirectionClearBlockerPieceView* Mower() const {
        return dynamic_cast<custom::view::CustomDirectionClearBlockerPieceView*>(
            TileAt(0, 4).GetEntityView(*board->At(0, 4).Piece()));
    }
};

TEST_F(BlockerEffects, TheMowerHitsEachTileAheadOfItByDistanceAndDrivesToTheFarthestListedFirst) {
    LoadMower();
    ASSERT_NE(Mower(), nullptr);
    const int p =
        static_cast<int>(custom::GameParametersManager::Instance().lawnMowerMoveDurationPerTile * 1000);
    auto ability = host::MakeRef<kestrova::DirectionClearAbility>(Direction::RIGHT);
    auto handler = host::MakeRef<DirectionClearAbilityHandler>();
    // Out of distance order, and (0,0) as far as (4,4) but listed after it.
    const TileList affected = Tiles({{3, 4}, {1, 4}, {4, 4}, {2, 4}, {0, 0}});
    Start([&] { return handler->HandleAbility(*view, *ability, Tiles({{0, 4}}), affected, Recorder()); });
    const int end = RunToEnd(5000);
    ASSERT_GT(end, 0);
    ASSERT_EQ(hits.size(), 5u);
    // The first hit comes 2p after the jump, each further tile p later.
    const int jump = HitOf(1, 4)->ms - 2 * p;
    EXPECT_GE(jump, 0);
    for (int x = 1; x <= 4; ++x)
        EXPECT_NEAR(HitOf(x, 4)->ms, jump + (x + 1) * p, kFrameMs) << x;
    EXPECT_NEAR(HitOf(0, 0)->ms, jump + 5 * p, kFrameMs);
    // The drive waits 1.7p, then runs 4 tiles at p each: every hit is before its end.
    EXPECT_NEAR(end, jump + (17 * p) / 10 + 4 * p, 2 * kFrameMs);
    const glm::vec3 at = Mower()->GetNode().WorldPosition();
    const glm::vec3 target = TileAt(4, 4).GetNode().WorldPosition();
    EXPECT_NEAR(at.x, target.x, 0.01f);
    EXPECT_NEAR(at.y, target.y, 0.01f);
}

TEST_F(BlockerEffects, AMowerWithNothingToClearEndsAfterItsJumpAndAnotherViewIsRefused) {
    LoadMower();
    auto ability = host::MakeRef<kestrova::DirectionClearAbility>(Direction::RIGHT);
    auto handler = host::MakeRef<DirectionClearAbilityHandler>();
    const glm::vec3 before = Mower()->GetNode().WorldPosition();
    Start([&] { return handler->HandleAbility(*view, *ability, Tiles({{0, 4}}), {}, Recorder()); });
    EXPECT_GT(RunToEnd(), 0);
    EXPECT_FALSE(effect.IsFaulted());
    EXPECT_EQ(Mower()->GetNode().WorldPosition(), before);

    // A normal piece's view is no tank car.
    Start([&] {
        return handler->HandleAbility(*view, *ability, Tiles({{1, 4}}), Tiles({{2, 4}}), Recorder());
    });
    EXPECT_TRUE(effect.IsFaulted());
    Frames(30);
    EXPECT_TRUE(hits.empty());
}

TEST_F(BlockerEffects, TheGroupBlockerHitsItsTileAndNeighboursInTheCallThenRingByRing) {
    Load(kNineByNine);
    auto ability = host::MakeRef<custom::CustomRemoveSquareBombAbility>(1);  // the class is not read
    auto handler = host::MakeRef<DestroyGroupBlockerPieceAbilityHandler>();
    const TileList affected = Tiles({{7, 4}, {4, 4}, {4, 5}, {6, 4}, {3, 4}, {8, 8}});
    Start([&] { return handler->HandleAbility(*view, *ability, Tiles({{4, 4}}), affected, Recorder()); });
    ASSERT_EQ(hits.size(), 3u);  // (4,4), (4,5), (3,4), in list order
    EXPECT_EQ(std::pair(hits[0].x, hits[0].y), std::pair(4, 4));
    EXPECT_EQ(std::pair(hits[2].x, hits[2].y), std::pair(3, 4));
    const int end = RunToEnd();
    ASSERT_EQ(hits.size(), 6u);
    for (const auto& [x, y, distance] : {std::tuple{6, 4, 2}, std::tuple{7, 4, 3}, std::tuple{8, 8, 8}})
        EXPECT_NEAR(HitOf(x, y)->ms, distance * 100 - 100, kFrameMs) << x << "," << y;
    EXPECT_NEAR(end, 700, kFrameMs);
}

}  // namespace
