#include <gtest/gtest.h>

#include "kestrova/entities/rect/boss_piece.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/rules/missions/missions.h"
#include "kestrova/rules/steps/boss_step.h"
#include "kestrova/support/board_fixture.h"
#include "support/log_capture.h"

namespace {

using namespace kestrova;
using test::Board;

// A row of five pieces with a one-tile boss on the right end facing left.
struct BossBoard {
    explicit BossBoard(bool withSetting) {
        board.initializer = std::make_unique<test::TestInitializer>();
        board.initializer->creatorEntities.push_back({"attack", host::MakeRef<test::TestBlocker>(), 1, ""});
        if (withSetting) {
            auto setting = host::MakeRef<BossGlobalSetting>(*board.initializer);
            BossGlobalSettingParameter parameter = BossGlobalSettingParameter::Defaults();
            parameter.moveTiles = 2;
            parameter.moveInterval = 0;
            parameter.abilityInterval = 99;
            parameter.attackEntityIndex = 0;
            setting->SetParameter(parameter);
            board.initializer->globalSettings.push_back(setting);
        }
        board.controller = host::MakeRef<test::TestPlayController>(*board.initializer);
        Board::Fill(*board.controller, {"R G B Y R"});
        boss = host::MakeRef<BossPiece>(ColorIndex(0), 1, 1);
        boss->SetDirection(Direction::LEFT);
        boss->SetX(4);
        boss->SetY(0);
        board.At(4, 0).entities.Add(boss);
        auto open = host::MakeRef<DestroyEntityMission>(host::MakeRef<test::TestBlocker>());
        open->SetGoal(5);
        board.controller->Missions().push_back(open);
    }
    Board board;
    host::Ref<BossPiece> boss;
};

TEST(BossStep, ABossJumpsItsMoveTilesAndPassesOverATileItCannotLandOn) {
    BossBoard b(true);
    b.board.At(2, 0).Lock();
    auto step = host::MakeRef<CheckBossStep>(nullptr, nullptr);
    ASSERT_TRUE(step->Activate(*b.board.controller, false).IsDone());
    EXPECT_EQ(b.boss->X(), 1);
    EXPECT_TRUE(b.board.At(1, 0).HasEntity(b.boss.Get()));
    EXPECT_FALSE(b.board.At(4, 0).HasEntity(b.boss.Get()));
    b.board.At(2, 0).Unlock();
    // A paused turn moves nothing.
    (void)step->Activate(*b.board.controller, true).Result();
    EXPECT_EQ(b.boss->X(), 1);
}

TEST(BossStep, ALevelWithoutABossSettingLeavesItsBossesStill) {
    BossBoard b(false);
    test::LogCapture log;
    auto step = host::MakeRef<CheckBossStep>(nullptr, nullptr);
    (void)step->Activate(*b.board.controller, false).Result();
    EXPECT_EQ(b.boss->X(), 4);
    EXPECT_FALSE(log.Errors().empty());
}

TEST(BossStep, AClonedBoardMovesItsOwnBossesOnly) {
    BossBoard b(true);
    auto step = host::MakeRef<CheckBossStep>(nullptr, nullptr);
    (void)step->Activate(*b.board.controller, false).Result();
    ASSERT_EQ(b.boss->X(), 2);
    auto clone = b.board.controller->Clone();
    auto copy = step->Clone();
    (void)copy->Activate(*clone, false).Result();
    EXPECT_EQ(b.boss->X(), 2);
    auto* clonedBoss = clone->GetTile(0, 0)->GetEntity<BossPiece>();
    ASSERT_NE(clonedBoss, nullptr);
    EXPECT_EQ(clonedBoss->X(), 0);
    clone->DestroySelf();
}

}  // namespace
