#include <gtest/gtest.h>

#include <string>

#include "host/core/app.h"
#include "kestrova/entities/pieces/normal_pieces.h"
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
    explicit BossBoard(bool withSetting, int abilityInterval = 99) {
        board.initializer = std::make_unique<test::TestInitializer>();
        board.initializer->creatorEntities.push_back({"attack", host::MakeRef<test::TestBlocker>(), 1, ""});
        if (withSetting) {
            auto setting = host::MakeRef<BossGlobalSetting>(*board.initializer);
            BossGlobalSettingParameter parameter = BossGlobalSettingParameter::Defaults();
            parameter.moveTiles = 2;
            parameter.moveInterval = 0;
            parameter.abilityInterval = abilityInterval;
            parameter.abilityTargetTileCount = 2;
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
        board.At(4, 0).AddEntity(boss);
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

// The row as text: `n` a normal piece, `X` an attack piece, `@` after the piece a boss stands on
// (and hides).
std::string Row(const Board& board) {
    std::string row;
    for (int x = 0; x < 5; ++x) {
        Tile& tile = board.At(x, 0);
        const Entity* piece = tile.Piece();
        for (const auto& hidden : tile.HiddenEntities())
            if (!piece && hidden && hidden->GetLayer() == Layer::PIECE) piece = hidden.Get();
        row += !piece ? '.' : piece->Index() == EntityIndex::NORMAL_PIECE ? 'n' : 'X';
        if (tile.GetEntity<BossPiece>()) row += '@';
    }
    return row;
}

// A throw waits its 0.1 s after its last batch, as after every batch: frames until the step ends.
bool Finishes(host::Task<StepResult> step, host::App& app) {
    for (int frame = 0; frame < 60 && !step.IsDone(); ++frame)
        app.RunFrame();
    return step.IsDone();
}

TEST(BossStep, ABossThrowsItsAttackPiecesOntoTheNearestPiecesThenJumps) {
    host::App app({.virtualClock = true});
    BossBoard b(true, 0);
    for (int x = 0; x < 5; ++x)
        b.board.At(x, 0).AddOrUpdateEntity(host::MakeRef<NormalPiece>(ColorIndex(x % 3)));
    auto step = host::MakeRef<CheckBossStep>(nullptr, nullptr);
    ASSERT_TRUE(Finishes(step->Activate(*b.board.controller, false), app));
    // Two throws beside the boss's tile, then a jump of two tiles onto the first of them.
    EXPECT_EQ(Row(b.board), "nnX@Xn");
    for (const auto& tile : b.board.controller->Tiles())
        EXPECT_FALSE(tile->IsLocked() || tile->IsLockedDrop());

    // At most three attack pieces on the board: the next turn throws one, nearest to the boss.
    b.board.controller->GetGlobalSetting<BossGlobalSetting>(GlobalSettingIndex::BOSS)
        ->parameter->maxAttackEntityOnScreen = 3;
    ASSERT_TRUE(Finishes(step->Activate(*b.board.controller, false), app));
    EXPECT_EQ(Row(b.board), "n@XXXn");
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
