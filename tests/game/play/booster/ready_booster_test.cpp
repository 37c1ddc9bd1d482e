// The ready-booster row of the ready and fail popups: what each button draws, taps on it, and an
// unlimited booster that stays chosen while its countdown runs out.

#include <gtest/gtest.h>

#include "game/economy/booster/infinite_boosters.h"
#include "game/economy/economy_run.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/store/wallet.h"
#include "game/play/booster/booster_holder.h"
#include "game/play/booster/booster_setup.h"
#include "game/play/booster/ready_booster_handler.h"
#include "host/prefab/driver.h"
#include "host/prefab/prefab.h"
#include "host/text/label.h"
#include "ui/components.h"

namespace {

using game::BoosterData;
using game::BoosterType;
using game::ReadyBoosterHandler;
using Draw = game::ReadyBoosterHandler::DRAW_TYPE;

class ReadyBoosterTest : public ::testing::Test {
  protected:
    ReadyBoosterTest() {
        auto& library = run.App().Service<host::prefab::PrefabLibrary>();
        ui::RegisterComponents(library.GetRegistry());
        game::InstallBoosters(run.App());
    }
    // The row set up as a ready popup does, for the level of `levelIndex`.
    void ShowRow(int levelIndex) {
        row = driver.Show("booster/ready_booster_row");
        ASSERT_NE(row, nullptr) << driver.Error();
        row->GetComponent<game::BoosterHolder>()->UpdateBoosters(levelIndex, true);
        driver.Frames(2);
    }
    ReadyBoosterHandler& Button(const char* name) {
        return *row->Find(name)->GetComponent<ReadyBoosterHandler>();
    }
    std::string Tapped(const char* name) {
        return std::string("Canvas/ReadyBoosters/") + name + "/Background";
    }
    void Hold(const std::string& item, int count) {
        game::Wallet::Gain(item, count - game::Wallet::GetItemCount(item));
    }

    test::EconomyRun run;
    host::drive::Driver driver{run.App()};
    host::Node* row = nullptr;
};

TEST_F(ReadyBoosterTest, EachButtonDrawsItsStateAndTapsToggleTheSelection) {
    Hold("rocket", 2);
    Hold("bomb", 0);
    Hold("spell_book", 1);
    ShowRow(4);
    EXPECT_EQ(Button("Rocket").Status, Draw::AVAILABLE_COUNT);
    EXPECT_EQ(Button("Bomb").Status, Draw::AVAILABLE_PLUS);
    EXPECT_TRUE(Button("Bomb").unavailablePlus->IsActiveSelf());

    ASSERT_TRUE(driver.Tap(Tapped("Rocket"))) << driver.Error();
    EXPECT_EQ(Button("Rocket").Status, Draw::SELECTED);
    EXPECT_EQ(BoosterData::CloneReadyBoosters(), std::vector{kestrova::BoosterIndex::START_WITH_LINE_PIECE});
    ASSERT_TRUE(driver.Tap(Tapped("Rocket")));
    EXPECT_EQ(Button("Rocket").Status, Draw::AVAILABLE_COUNT);
    EXPECT_EQ(BoosterData::GetSelectedReadyBoosterCount(), 0);
    // With none held a tap offers the booster in the store and selects nothing yet.
    ASSERT_TRUE(driver.Tap(Tapped("Bomb")));
    driver.Seconds(0.6);
    EXPECT_NE(driver.Find("Popup Parent/BoosterStoreUnlockPopup"), nullptr);
    EXPECT_FALSE(BoosterData::IsReadyBoosterSelected(BoosterType::BOMB));
}

TEST_F(ReadyBoosterTest, LockedBeforeLevelFour) {
    Hold("rocket", 2);
    game::PlayerInfo::SetHighestClearedLevelIndex(1);
    ShowRow(1);
    EXPECT_EQ(Button("Rocket").Status, Draw::LOCKED);
    EXPECT_TRUE(Button("Rocket").lockSprite->GetNode().IsActiveSelf());
    ASSERT_TRUE(driver.Tap(Tapped("Rocket")));
    EXPECT_EQ(BoosterData::GetSelectedReadyBoosterCount(), 0);
}

TEST_F(ReadyBoosterTest, AnUnlimitedBoosterIsChosenForFreeUntilItsTimeRunsOut) {
    Hold("bomb", 1);
    game::InfiniteBoosters::AddInfiniteBoosterTime(BoosterType::BOMB, 1);
    ShowRow(10);
    auto& bomb = Button("Bomb");
    EXPECT_EQ(bomb.Status, Draw::INFINITE);
    EXPECT_TRUE(BoosterData::IsReadyBoosterSelected(BoosterType::BOMB));
    driver.Seconds(1.5);
    EXPECT_FALSE(bomb.infiniteTimerText->GetText().empty());

    // A tap only tells why it cannot be taken off.
    ASSERT_TRUE(driver.Tap(Tapped("Bomb")));
    EXPECT_TRUE(BoosterData::IsReadyBoosterSelected(BoosterType::BOMB));

    run.clock.Pass(61);
    driver.Seconds(1.5);
    EXPECT_EQ(bomb.Status, Draw::SELECTED);
    EXPECT_FALSE(bomb.infiniteRoot->IsActiveSelf());
    EXPECT_TRUE(BoosterData::IsReadyBoosterSelected(BoosterType::BOMB));
    // Placed at the level start, it is now paid for.
    BoosterData::ConsumeBooster(kestrova::BoosterIndex::START_WITH_BOMB_PIECE);
    EXPECT_EQ(game::Wallet::GetItemCount("bomb"), 0);
}

}  // namespace
