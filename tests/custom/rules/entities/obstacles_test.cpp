/*
 * Puts each obstacle on a board of a few tiles, hits it and compares the answer with the exact
 * HitResult. In that result the first flag tells that the piece changed and the second that it was
 * destroyed. Most tests call Hit or SplashHit on the piece itself, so layers, match state and the
 * source of the hit are set by the test. Effects that wait for time run on a scheduler that the
 * test ticks by hand. The other tests cover missions, editor placement, loading and score colours.
 */
#include "custom/rules/entities/obstacles.h"

#include <gtest/gtest.h>

#include "custom/rules/abilities/rainbow_abilities.h"
#include "custom/rules/abilities/remove_abilities.h"
#include "custom/rules/entities/pieces.h"
#include "host/core/scheduler.h"
#include "kestrova/abilities/fly_away_abilities.h"
#include "kestrova/abilities/hit_abilities.h"
#include "kestrova/model/game_controller.h"
#include "kestrova/model/hit_pipeline.h"
#include "kestrova/model/tile.h"
#include "kestrova/rules/play_fixture.h"
#include "kestrova/support/board_fixture.h"

namespace {

using namespace kestrova;
using namespace custom;

// Advances time by count sixtieths of a second without real waiting, so 3 frames are 0.05 seconds
// and 30 are half a second.
void Frames(host::Scheduler& scheduler, int count) {
    for (int i = 0; i < count; ++i)
        scheduler.Tick(1.0 / 60);
}

TEST(GameObstacles, AChainObstacleSendsItsChainOnceAndOnlyWhileLayersAreLeft) {
    host::Scheduler scheduler;
    // The scheduler is in use before the board exists, so whatever a hit starts waits for the
    // ticks below.
    host::Scheduler::Use use(scheduler);
    auto board = test::Board::Build({". . ."});
    auto& chain = Put(board, 0, 0, host::MakeRef<CustomChainObstaclePiece>(3));
    auto& neighbour = Put(board, 1, 0, host::MakeRef<CustomChainObstaclePiece>(3));
    EXPECT_TRUE(chain.CanMove());
    EXPECT_FALSE(chain.PreventMatch());
    // The chain is prepared from the start and sits in the ability member. Once it has run, that
    // member is null, which the checks below use as the sign of a spent chain.
    ASSERT_NE(dynamic_cast<CustomRemoveSameAdjacentPieceAbility*>(chain.ability.Get()), nullptr);

    EXPECT_EQ(chain.Hit(*board.controller, board.At(0, 0), HitType::LINE, nullptr),
              (HitResult{true, false, true}));
    // 3 frames are 0.05 seconds, short of the wait of a tenth. The next 30 bring the total to 0.55
    // seconds, enough for both chains to run one after the other.
    Frames(scheduler, 3);
    EXPECT_NE(chain.ability, nullptr) << "it waits a tenth of a second";
    Frames(scheduler, 30);
    // Each chain ran once: the neighbour lost a layer and answered with its own chain, which took
    // a layer back here without starting this spent chain again.
    EXPECT_EQ(chain.ability, nullptr);
    EXPECT_EQ(neighbour.ability, nullptr);
    // The neighbour goes from 3 to 2 by the first chain. The hit piece goes from 3 to 2 by the
    // line and to 1 by the answer, so one more hit destroys it.
    EXPECT_EQ(neighbour.Durability(), 2);
    EXPECT_EQ(chain.Durability(), 1);
    EXPECT_EQ(chain.Hit(*board.controller, board.At(0, 0), HitType::LINE, nullptr),
              (HitResult{true, true, true}));
}

TEST(GameObstacles, AnotherChainNeverRemovesAChainObstaclesLastLayer) {
    auto board = test::Board::Build({". ."});
    auto& chain = Put(board, 0, 0, host::MakeRef<CustomChainObstaclePiece>(1));
    // Passed as the source of the hit, it makes the hit look like one sent by a neighbouring chain
    // obstacle.
    CustomRemoveSameAdjacentPieceAbility neighboursChain(EntityIndex::CHAIN_OBSTACLE_PIECE);
    EXPECT_EQ(chain.Hit(*board.controller, board.At(0, 0), HitType::ABILITY, &neighboursChain),
              HitResult::NONE);
    EXPECT_EQ(chain.Durability(), 1);
    // The same last layer gives way to a splash that has no chain behind it, so the refusal above
    // depends on the source and not on the layer.
    EXPECT_EQ(chain.SplashHit(*board.controller, board.At(1, 0), HitType::RAINBOW, nullptr, board.At(0, 0),
                              nullptr),
              (HitResult{true, true, true}));
}

TEST(GameObstacles, AFollowerBanksWeightedMovesUpToFive) {
    FlyAwayWithEntityAbility flyer;
    HitOneTileAbility hammer(false);
    CustomHitAllAbility sweep(CustomHitAllAbility::Type::HIT_ALL);
    CustomHitAllAbility doubleRainbow(CustomHitAllAbility::Type::RAINBOW_DOUBLE);
    test::TestAbility other;
    struct Case {
        HitType type;
        const Ability* ability;
        int weight;
    };
    // The weight depends on the hit type and the ability together. The hammer counts 5 as an
    // ability hit but 2 as a line hit, and two abilities of one class count 1 and 4 by their Type.
    // A null ability is allowed and leaves the hit type to decide.
    const Case cases[] = {
        {HitType::LINE, &flyer, 2},
        {HitType::ABILITY, &hammer, 5},
        {HitType::LINE, &hammer, 2},
        {HitType::MATCH, nullptr, 1},
        {HitType::FLY_AWAY, nullptr, 1},
        {HitType::ABILITY, &sweep, 1},
        {HitType::ABILITY, &doubleRainbow, 4},
        {HitType::LINE, &other, 2},
        {HitType::ABILITY, nullptr, 2},
        {HitType::ARRIVED, nullptr, 1},
    };
    for (const auto& each : cases)
        EXPECT_EQ(CustomFollowerBlockerPiece::CalculateHitCount(each.type, each.ability), each.weight)
            << "hit type " << ToInt(each.type);

    auto board = test::Board::Build({"."});
    auto& follower = Put(board, 0, 0, host::MakeRef<CustomFollowerBlockerPiece>());
    // With the table's weight of two for a line, 4 + 2 = 6 is cut to the cap of five.
    follower.hitCount = 4;
    // Other pieces refuse a second hit in this state. The follower has to bank it all the same.
    follower.SetMatchState(MatchState::HIT);
    EXPECT_EQ(follower.Hit(*board.controller, board.At(0, 0), HitType::LINE, nullptr),
              (HitResult{true, false, true}))
        << "taken in any state";
    EXPECT_EQ(follower.hitCount, CustomFollowerBlockerPiece::MAX_HIT_COUNT);
}

TEST(GameObstacles, RainbowsSplashTheBlockersThatTheEngineLeavesToMatches) {
    EXPECT_TRUE(CustomGroupBlockerPiece(1, CustomGroupBlockerPiece::DISPLAY_MINT)
                    .CanSplashHitByHitType(HitType::RAINBOW));
    EXPECT_TRUE(CustomRegenerateBlockerPiece(RegenerateType::RegenerateByOne, 2)
                    .CanSplashHitByHitType(HitType::RAINBOW));
    const CustomMovableBlockerPiece cloud(1, CustomMovableBlockerPiece::TYPE::CLOUD);
    EXPECT_TRUE(cloud.CanSplashHitByHitType(HitType::RAINBOW));
    EXPECT_TRUE(cloud.SeparateSpawnSettingByDisplayType());
    // The look is the TYPE as a number, and CLOUD is 3.
    EXPECT_EQ(cloud.displayType, 3);
}

TEST(GameObstacles, ASpecialPiecePanelGivesEverySpecialPieceTheSameChanceAfterALoad) {
    // The setup function fills the initializer before the board is built, so the panel below finds
    // three special pieces to offer.
    auto board = test::Board::Build(
        [](test::TestInitializer& initializer) {
            for (int i = 0; i < 3; ++i)
                initializer.creatorEntities.push_back({"special", host::MakeRef<test::TestPiece>(), 0, ""});
        },
        {"."});
    auto& panel = Put(board, 0, 0, host::MakeRef<CustomCreateSpecialPiecePanel>(*board.initializer));
    // A copy of the panel's parameter plays the part of one stored with a level, with uneven
    // weights of 7 and 900 that the load step must level out.
    auto stored = *panel.GetParameter();
    stored.generatableEntities[0].probability = 7;
    stored.generatableEntities[2].probability = 900;
    panel.SetParameter(&stored);

    panel.OnCreateAfterLoad(*board.controller, board.At(0, 0));
    const auto& entries = panel.GetParameter()->generatableEntities;
    // The size is settled first because the loop uses the same index for the entries and for the
    // creators' list.
    ASSERT_EQ(entries.size(), 3u);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].probability, CustomCreateSpecialPiecePanel::kWeight);
        // Compared by pointer: only the weights are reset, while the entities and their order stay
        // those of the initializer.
        EXPECT_EQ(entries[i].GetEntity(), board.initializer->creatorEntities[i].entity);
    }
    EXPECT_FALSE(panel.IsInert());
}

TEST(GameObstacles, ASpecialRectBlockerCountsOnceAtItsOriginWithItsLastLayer) {
    // The first argument is the number of layers, here two. The blocker is never put on the board,
    // so its origin is set by hand to (1, 1).
    CustomFixedSpecialRectBlockerPiece blocker(2, 2, 2, 2);
    blocker.SetX(1);
    blocker.SetY(1);
    const CustomFixedSpecialRectBlockerPiece mission(1, 2, 2, 2);
    auto board = test::Board::Build({". . .", ". . .", ". . ."});
    // The blocker covers 2x2 tiles from (1, 1). Counting each of them would credit one blocker
    // four times, so only the origin answers.
    EXPECT_TRUE(blocker.IsAchievableMission(&board.At(1, 1), mission));
    EXPECT_FALSE(blocker.IsAchievableMission(&board.At(2, 1), mission));
    EXPECT_FALSE(blocker.IsAchievableMission(&board.At(1, 2), mission));

    EXPECT_FALSE(blocker.IsValidMission(&board.At(1, 1), mission)) << "two layers left";
    blocker.SetDurability(1);
    EXPECT_TRUE(blocker.IsValidMission(&board.At(1, 1), mission));
    // Same size and layer as the goal, so only the different displayType can make it fail.
    CustomFixedSpecialRectBlockerPiece otherLook(1, 2, 2, 2);
    otherLook.displayType = 1;
    EXPECT_FALSE(blocker.IsValidMission(&board.At(1, 1), otherLook));
}

TEST(GameObstacles, TheCarpetTileBeforeARolledEndBecomesTheEndWithoutAChangeReport) {
    // Declared before the board that reports to it, so it outlives the board.
    rules_test::SlowView view(0);
    auto board = test::Board::Build({". . ."}, &view);
    // Hands back the carpet it laid, so the test can follow the middle one after its neighbour is
    // gone.
    const auto lay = [&](int x, PathType type) {
        auto carpet = host::MakeRef<CustomRollUp>(type, Direction::LEFT, Direction::RIGHT);
        board.At(x, 0).SetEntity(carpet);
        return carpet;
    };
    lay(0, PathType::BEGIN);
    auto middle = lay(1, PathType::MIDDLE);
    lay(2, PathType::END);

    // Read after the carpet is laid, so that only reports caused by the hit can change it.
    const int updatesBefore = view.updates;
    // Nothing is awaited before the checks, so the end must have left its tile and the middle must
    // have taken over its role by the time the call returns.
    auto hit = play_tile::HitAsync(board.At(2, 0), *board.controller, HitType::ABILITY, nullptr, false);
    EXPECT_FALSE(board.At(2, 0).HasEntity(EntityIndex::ROLL_UP));
    EXPECT_EQ(middle->Type(), PathType::END);
    EXPECT_EQ(view.updates, updatesBefore);
}

TEST(GameObstacles, AMovableCaptureLockPlacedInTheEditorStandsOnlyOverACapturePiece) {
    test::TestInitializer initializer;
    auto editor = host::MakeRef<EditGameController>(initializer, nullptr);
    // The editor board is put together by hand in loading order: the step before the load, the
    // size, one tile for each position, then the step after the load.
    editor->InitializeBeforeLoad();
    editor->SetWidth(2);
    editor->SetHeight(1);
    for (int x = 0; x < 2; ++x)
        editor->Tiles().push_back(editor->CreateTile(x, 0));
    editor->InitializeAfterLoad();
    Tile& onPiece = *editor->GetTile(0, 0);
    Tile& onCapture = *editor->GetTile(1, 0);
    onPiece.SetEntity(host::MakeRef<CustomNormalPiece>(ColorIndex(0)));
    onCapture.SetEntity(host::MakeRef<CustomCapturePiece>(CustomCapturePiece::DISPLAY_DUCK));

    const auto lock = host::MakeRef<CustomMovableCaptureLock>(1);
    // Over an ordinary piece the lock takes that piece's place. Over a capture piece both stay on
    // the tile, as the checks below show.
    lock->Apply(*editor, &onPiece);
    lock->Apply(*editor, &onCapture);
    EXPECT_TRUE(onPiece.HasEntity(EntityIndex::MOVABLE_CAPTURE_LOCK));
    EXPECT_EQ(onPiece.Piece(), nullptr);
    EXPECT_TRUE(onCapture.HasEntity(EntityIndex::MOVABLE_CAPTURE_LOCK));
    EXPECT_TRUE(onCapture.HasEntity(EntityIndex::CAPTURE_PIECE));
}

TEST(GameObstacles, ScoreColoursOfTheObstacles) {
    // A kind without a colour of its own answers with a default Rgba, and so does a normal piece
    // with NO_COLOR.
    EXPECT_EQ(CustomBlockerLock(1).GetScoreColor(), Rgb255(210, 253, 255));
    EXPECT_EQ(CustomGroupBlockerPiece(1, 0).GetScoreColor(), Rgb255(117, 0, 236));
    EXPECT_EQ(CustomSpread().GetScoreColor(), Rgb255(237, 187, 255));
    EXPECT_EQ(CustomFixedBlockerPiece(1).GetScoreColor(), Rgba{}) << "the engine's white";
    EXPECT_EQ(CustomNormalPiece(ColorIndex(0)).GetScoreColor(), Rgb255(255, 56, 35));
    EXPECT_EQ(CustomNormalPiece(ColorIndex::NO_COLOR).GetScoreColor(), Rgba{});
}

}  // namespace
