// Bonus coins on a shipped level: each flies from its destroyed special to the goal panel's coin
// counter, counts on landing with a flash, and goes back to its pool however its flight ends.

#include <gtest/gtest.h>

#include "custom/view/mission/mission_holder.h"
#include "custom/view/play/level_board_scene.h"
#include "foundation/scene/asset_pool.h"
#include "host/text/label.h"
#include "kestrova/model/tile.h"

namespace {

using namespace custom_view_test;
using custom::view::MissionHolder;

std::size_t Coins() {
    return foundation::Pool::GetUsingItems("CoinBonus").size();
}

class BonusCoinTest : public LevelBoardScene {
  protected:
    MissionHolder& Holder() const { return *playView->missionHolder; }
    std::string CoinsShown() const { return Holder().bonusCoinCountText->GetText(); }
    kestrova::Tile& Corner() const { return *controller->Tiles().front(); }
};

TEST_F(BonusCoinTest, ACoinFliesFromItsTileToTheCounterAndCountsOnLanding) {
    Load(1);
    ASSERT_TRUE(Settle());
    playView->OnStartBonusTime(3);
    host::Task<> first = playView->OnDestroyBonusPiece(Corner(), 4);
    host::Task<> second = playView->OnDestroyBonusPiece(*controller->Tiles().back(), 5);
    ASSERT_EQ(Coins(), 2u);
    const auto coins = foundation::Pool::GetUsingItems("CoinBonus");
    const glm::vec3 start = coins[0]->WorldPosition();
    const glm::vec3 tile = playView->GetTileView(Corner())->GetNode().WorldPosition();
    EXPECT_NEAR(start.x, tile.x, 1e-4f);
    EXPECT_NEAR(start.y, tile.y, 1e-4f);
    Seconds(1.0);
    EXPECT_FALSE(first.IsDone());
    EXPECT_EQ(CoinsShown(), "3");
    Seconds(0.3);
    EXPECT_TRUE(first.IsDone());
    EXPECT_TRUE(second.IsDone());
    EXPECT_EQ(CoinsShown(), "5");  // the later total last
    EXPECT_TRUE(custom::view::MissionGetEffectHandler::IsShowing());
    EXPECT_EQ(Coins(), 0u);
}

TEST_F(BonusCoinTest, LeavingMidFlightLandsTheCoinAtOnceAndReturnsIt) {
    Load(1);
    ASSERT_TRUE(Settle());
    playView->OnStartBonusTime(3);
    host::Task<> flight = playView->OnDestroyBonusPiece(Corner(), 9);
    Seconds(0.3);
    ASSERT_EQ(Coins(), 1u);
    controller->DestroySelf();  // the level is left: its token is cancelled
    for (int frame = 0; frame < 3; ++frame)
        app.RunFrame();
    EXPECT_TRUE(flight.IsDone());
    EXPECT_FALSE(flight.IsFaulted());
    EXPECT_EQ(CoinsShown(), "9");
    EXPECT_EQ(Coins(), 0u);
}

}  // namespace
