/*
 * Checks how shades get onto a board, how they take hits, and what keeps a spawner or a blocker
 * counting towards a goal. Each test builds a small board from text rows, puts the entity under
 * test on a tile, hits it, and reads the tiles back. Coordinates are column then row, with row 0
 * at the bottom, so the last text row is y = 0. The spawner test also drives a scheduler by hand,
 * because its shade arrives over several ticks and not within the hit.
 */
#include "custom/rules/entities/spreaders.h"

#include <gtest/gtest.h>

#include "custom/rules/entities/obstacles.h"
#include "custom/rules/entities/pieces.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "kestrova/model/hit_pipeline.h"
#include "kestrova/model/tile.h"
#include "kestrova/support/board_fixture.h"

namespace {

using namespace kestrova;
using namespace custom;

// Counts tiles and not shades, so a tile with two would add one. Every entry of Tiles() is
// dereferenced, so the board must have no empty places.
int BubblesOn(const test::Board& board) {
    int count = 0;
    for (const auto& tile : board.controller->Tiles())
        count += tile->HasEntity(EntityIndex::NORMAL_SHADE) ? 1 : 0;
    return count;
}

// Runs while the board is being built and replaces the template stored under NORMAL_SHADE, so that
// a shade made from that template is a CustomNormalShade.
void UseGameBubbles(test::TestInitializer& initializer) {
    initializer.entityTemplates[EntityIndex::NORMAL_SHADE] = host::MakeRef<CustomNormalShade>(1, 0);
}

TEST(GameSpreaders, TheBubbleBlockerLaysBubblesAtItsDestructionOnABoardWithoutAView) {
    // The blocker stands in the middle; around it a lock, a group blocker, a 2x2 blocker and a
    // piece that already has a bubble take none.
    auto board = test::Board::Build(UseGameBubbles, {
                                                        "LR R G .",
                                                        "R  R Q .",
                                                        "B  R . .",
                                                    });
    Put(board, 1, 1, host::MakeRef<CustomMovableDestroyWithShadeBlockerPiece>(1));
    Put(board, 1, 2, host::MakeRef<CustomGroupBlockerPiece>(1, 0));
    board.At(0, 1).AddEntity(host::MakeRef<CustomNormalShade>(1, 0));

    // The hit reaches (1, 1) and its eight neighbours. The lock at (0, 2), the group blocker at
    // (1, 2) and the 2x2 blocker over (2, 1) and (2, 0) stay bare, and (0, 1) is already covered,
    // which leaves the four tiles checked below.
    play_tile::Hit(board.At(1, 1), *board.controller, HitType::ABILITY, nullptr, false);

    EXPECT_FALSE(board.At(1, 1).HasEntity(EntityIndex::MOVABLE_DESTROY_WITH_SHADE_BLOCKER_PIECE));
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {1, 1}, {2, 2}}) {
        Entity* bubble = board.At(x, y).GetEntity(EntityIndex::NORMAL_SHADE);
        ASSERT_NE(bubble, nullptr) << "no bubble at " << x << "," << y;
        EXPECT_EQ(bubble->GetLayer(), Layer::LOCK);
    }
    EXPECT_EQ(BubblesOn(board), 5) << "four new ones and the bubble that was there";
    // A second shade must not add to the one already there: its durability is still the 1 it was
    // made with.
    EXPECT_EQ(dynamic_cast<IDurability*>(board.At(0, 1).GetEntity(EntityIndex::NORMAL_SHADE))->Durability(),
              1);
}

TEST(GameSpreaders, ABubbleTakesTheHitsOfThePieceItCoversButNoSplashes) {
    auto board = test::Board::Build({"R X"});
    auto bubble = host::MakeRef<CustomNormalShade>(1, 0);
    EXPECT_EQ(bubble->GetLayer(), Layer::LOCK);
    EXPECT_EQ(bubble->GetRelatedMissionEntity(), EntityIndex::MOVABLE_DESTROY_WITH_SHADE_BLOCKER_PIECE);
    Put(board, 0, 0, host::MakeRef<CustomNormalPiece>(ColorIndex(0)));
    board.At(0, 0).AddEntity(bubble);

    EXPECT_EQ(bubble->SplashHit(*board.controller, board.At(1, 0), HitType::MATCH, nullptr, board.At(0, 0),
                                nullptr),
              HitResult::NONE);
    // While the moving flag is set the shade ignores even a direct hit, so the flag has to be
    // cleared before the same hit can count below.
    bubble->SetMoving(true);
    EXPECT_EQ(bubble->Hit(*board.controller, board.At(0, 0), HitType::MATCH, nullptr), HitResult::NONE)
        << "still flying to its tile";
    bubble->SetMoving(false);
    EXPECT_EQ(bubble->Hit(*board.controller, board.At(0, 0), HitType::MATCH, nullptr),
              (HitResult{true, true, false}))
        << "the hit goes on to the piece";

    auto overBlocker = host::MakeRef<CustomNormalShade>(1, 0);
    board.At(1, 0).AddEntity(overBlocker);
    // Over this tile four hit types are refused, and of the five tried only CHAIN_MERGE gets
    // through.
    for (const HitType type : {HitType::MATCH, HitType::LINE, HitType::ABILITY, HitType::RAINBOW})
        EXPECT_FALSE(overBlocker->CanHitBubble(board.At(1, 0), type));
    EXPECT_TRUE(overBlocker->CanHitBubble(board.At(1, 0), HitType::CHAIN_MERGE));
}

TEST(GameSpreaders, ASpawnerThrowsOnlyWhileItsGoalNeedsMoreThanTheBoardHolds) {
    host::App app{{.virtualClock = true}};  // the throw's timings come from the tuning asset
    // Declared before the board, so that destruction in reverse order takes the board down while
    // the scheduler still exists.
    host::Scheduler scheduler;
    host::Scheduler::Use use(scheduler);
    auto board = test::Board::Build(UseGameBubbles, {
                                                        ". R G",
                                                        "B R G",
                                                    });
    // The spawner and the mission share this one prototype, so what is thrown is what the goal
    // asks for.
    auto prototype = host::MakeRef<CustomNormalShade>(1, 0);
    auto& spawner = Put(board, 0, 1,
                        host::MakeRef<CustomMissionEntitySpreader>(
                            CustomMissionEntitySpreader::DISPLAY_BUBBLE_SPAWNER, prototype));
    spawner.OnCreateAfterLoad(*board.controller, board.At(0, 1));
    EXPECT_EQ(spawner.controller, board.controller.Get());
    // A goal of one. At the first hit the board holds none, so a shade is thrown; at the second it
    // holds one, so nothing more is needed.
    auto mission = host::MakeRef<test::TestMission>(prototype, 1);
    board.controller->Missions().push_back(mission);

    const auto hit = [&] {
        return spawner.Hit(*board.controller, board.At(0, 1), HitType::ABILITY, nullptr);
    };
    EXPECT_EQ(hit(), (HitResult{true, false, true}));
    // Thirty ticks of 1/60 make half a second of scheduler time, enough for the thrown shade to be
    // on its tile when it is counted.
    for (int i = 0; i < 30; ++i)
        scheduler.Tick(1.0 / 60);
    EXPECT_EQ(BubblesOn(board), 1);

    EXPECT_EQ(hit(), (HitResult{true, false, true})) << "still answers the hit";
    // The same wait again, so that an unwanted second throw would have landed and would show in
    // the count.
    for (int i = 0; i < 30; ++i)
        scheduler.Tick(1.0 / 60);
    EXPECT_EQ(BubblesOn(board), 1) << "the goal already has its bubble on the board";
    EXPECT_FALSE(spawner.CanDestroy());
}

TEST(GameSpreaders, ACloudBlockerCountsForCloudGoalsWhileItStands) {
    const CustomMovableBlockerPiece cloud(1, CustomMovableBlockerPiece::TYPE::CLOUD);
    const CustomMovableBlockerPiece magicBall(1, CustomMovableBlockerPiece::TYPE::MAGICBALL);
    // The blocker carries a cloud piece of its own, and its match with a goal follows that piece's
    // type: CLOUD matches, MAGICBALL does not.
    CustomMovableDestroyWithMissionEntitySpreader blocker(1, host::MakeRef<CustomMovableBlockerPiece>(cloud));
    EXPECT_TRUE(blocker.IsValidMission(nullptr, cloud));
    EXPECT_FALSE(blocker.IsValidMission(nullptr, magicBall));

    auto board = test::Board::Build({". . .", ". . ."});
    // The board gets a copy, so the hit below leaves the local blocker as it was.
    auto& placed = Put(board, 1, 1, host::MakeRef<CustomMovableDestroyWithMissionEntitySpreader>(blocker));
    EXPECT_TRUE(placed.Hit(*board.controller, board.At(1, 1), HitType::ABILITY, nullptr).destroyed);
    // After the destroying hit the same entity no longer matches the cloud goal.
    EXPECT_FALSE(placed.IsValidMission(nullptr, cloud));
}

}  // namespace
