// Boosters on the play page, through the pointer as the player uses them: the unlock gift before
// its level, arming, aiming, spending and cancelling an in-level booster, buying one in the store,
// and ready boosters that start the level with their pieces on the board.

#include <gtest/gtest.h>

#include "game/economy/booster/booster_data.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/store/ombrick.h"
#include "game/economy/store/wallet.h"
#include "game/play/booster/booster_handler.h"
#include "game/play/booster/booster_setup.h"
#include "game/play/booster/ingame_booster_handler.h"
#include "game/play/page/play_page_fixture.h"
#include "host/core/preferences.h"
#include "host/text/label.h"
#include "kestrova/model/entity.h"

namespace {

using game::BoosterData;
using game::BoosterType;
using game::IngameBoosterHandler;
using game::Wallet;

class BoosterPlayTest : public play_page_test::PlayPageFixture {
  protected:
    // The preferences service is set before the two calls that follow, so that what they read or
    // store through it goes to a file in this test's own data folder.
    BoosterPlayTest() {
        app.SetService(
            std::make_shared<host::Preferences>(std::filesystem::path(data.path) / "preferences.sqlite"));
        game::OmbrickInstance::Context().Initialize();
        game::InstallBoosters(app);
    }
    // Gains the difference to the wanted count, which is negative when too many are held.
    void Hold(const std::string& item, int count) { Wallet::Gain(item, count - Wallet::GetItemCount(item)); }
    std::string BarButton(const char* name) {
        return std::string("UICanvas/BottomUI/BoosterSlot/BoosterBar/") + name + "/Slot";
    }
    // Returns false both when the slot is not on the page and when the tap fails; the null check
    // has to come first, as the node is dereferenced to find its screen point.
    bool TapBar(const char* name) {
        auto* node =
            Page()->GetNode().Find(std::string("UICanvas/BottomUI/BoosterSlot/BoosterBar/") + name + "/Slot");
        return node && driver.TapAt(driver.ScreenPoint(*node));
    }
    // Counts tiles, not entities: a tile holding the index is counted once.
    int Count(kestrova::EntityIndex index) const {
        int found = 0;
        for (const auto& tile : Controller()->PlayingTiles())
            if (tile->HasEntity(index)) ++found;
        return found;
    }
    // A tile with a plain piece, away from the edges.
    kestrova::Tile* Target() const {
        // Takes the first match in the controller's order, skipping column 0 and row 0. The result
        // is null when no tile fits, so tests assert on it before tapping.
        for (const auto& tile : Controller()->PlayingTiles())
            if (tile->HasEntity(kestrova::EntityIndex::NORMAL_PIECE) && tile->X() > 0 && tile->Y() > 0)
                return tile.Get();
        return nullptr;
    }
};

TEST_F(BoosterPlayTest, TheFireballUnlocksOnItsLevelWithAGiftAndIsUnlimitedThere) {
    Hold("fire_ball", 0);
    // Level index 5 is the fireball's unlock level and the gift is unclaimed, so the popup has to
    // be answered before the board can be used. The test waits for that popup instead of for a
    // playable board.
    ui::PageUtility::Change(game::PlayPage::kPageName, LevelParam(5));
    ASSERT_TRUE(RunUntil([this] { return PopupShown("BoosterStoreUnlockPopup"); })) << "no unlock gift";
    ASSERT_TRUE(driver.Tap("Popup Parent/BoosterStoreUnlockPopup/Root/Claim")) << driver.Error();
    ASSERT_TRUE(WaitForTaps());
    // The count was set to 0 above, so the 3 come from the gift alone.
    EXPECT_EQ(Wallet::GetItemCount("fire_ball"), 3);

    ASSERT_TRUE(TapBar("Fireball"));
    ASSERT_TRUE(BoosterData::IsAbilityUsing(BoosterType::FIREBALL));
    kestrova::Tile* target = Target();
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(TapTile(*target));
    // Both conditions matter: the checks below are about the finished effect, and the page must be
    // taking taps again before the booster counts as done.
    ASSERT_TRUE(RunUntil([this] { return !IngameBoosterHandler::IsBoosterAnimating() && TakesTaps(); }));
    EXPECT_EQ(BoosterData::IngameBoosterAbility(), nullptr);
    EXPECT_EQ(Wallet::GetItemCount("fire_ball"), 3);  // unlimited on its unlock level
    EXPECT_EQ(Page()->MovesUsed(), 0);                // a booster is no move
    ExpectNoErrors();
}

TEST_F(BoosterPlayTest, ABoosterIsArmedCancelledBoughtAndSpent) {
    // Index 11 is one past the ice arrow's unlock index of 10, and its gift is marked as claimed.
    // Neither the gift nor unlimited use can then hide the cost of buying and using it.
    game::PlayerInfo::SetHighestClearedLevelIndex(10);
    BoosterData::SetFreeUnlockBoosterKey(BoosterType::HORIZONTAL);
    // The three amounts steer the test: one fireball to arm and give back, no ice arrows so that
    // the tap leads to the store, and coins enough for one pack.
    Hold("fire_ball", 1);
    Hold("ice_arrow", 0);
    Hold("coin", 3000);
    ASSERT_TRUE(Enter(LevelParam(11)));

    ASSERT_TRUE(TapBar("Fireball"));
    ASSERT_TRUE(BoosterData::IsAbilityUsing(BoosterType::FIREBALL));
    // A card over the dimming names the armed booster and says what it does.
    host::Node* card = Page()->GetNode().Find("PlayMask/BoosterInfo");
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->IsActiveInHierarchy());
    EXPECT_EQ(card->Find("Name")->GetComponent<host::text::Label>()->GetText(),
              game::BoosterHandler::GetBoosterTitle(BoosterType::FIREBALL));
    EXPECT_EQ(card->Find("Description")->GetComponent<host::text::Label>()->GetText(),
              game::BoosterHandler::GetIngameBoosterDescription(BoosterType::FIREBALL));
    ASSERT_TRUE(TapBar("Fireball"));  // again: cancelled
    EXPECT_EQ(BoosterData::IngameBoosterAbility(), nullptr);
    EXPECT_FALSE(card->IsActiveInHierarchy());

    ASSERT_TRUE(TapBar("IceArrow"));  // none held: the store
    ASSERT_TRUE(RunUntil([this] { return PopupShown("BoosterStoreUnlockPopup"); }));
    ASSERT_TRUE(driver.Tap("Popup Parent/BoosterStoreUnlockPopup/Root/Buy")) << driver.Error();
    ASSERT_TRUE(WaitForTaps());
    // 3000 coins less 600 left makes a price of 2400 for the pack of three.
    EXPECT_EQ(Wallet::GetItemCount("coin"), 600);
    EXPECT_EQ(Wallet::GetItemCount("ice_arrow"), 3);

    ASSERT_TRUE(TapBar("IceArrow"));
    ASSERT_TRUE(BoosterData::IsAbilityUsing(BoosterType::HORIZONTAL));
    kestrova::Tile* target = Target();
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(TapTile(*target));
    ASSERT_TRUE(RunUntil([this] { return !IngameBoosterHandler::IsBoosterAnimating() && TakesTaps(); }));
    // One of the three bought arrows is spent by the aimed tap. The fireball is still there
    // because arming and cancelling cost nothing; only use on a tile does.
    EXPECT_EQ(Wallet::GetItemCount("ice_arrow"), 2);
    EXPECT_EQ(Wallet::GetItemCount("fire_ball"), 1);
    ExpectNoErrors();
}

TEST_F(BoosterPlayTest, ReadyBoostersChosenBeforeTheLevelStartOnTheBoard) {
    Hold("bomb", 1);
    Hold("spell_book", 1);
    game::PlayerInfo::SetHighestClearedLevelIndex(9);
    // The choice has to be made before entering, since the pieces are put on the board as the
    // level starts.
    ASSERT_TRUE(BoosterData::ToggleReadyBooster(BoosterType::BOMB));
    ASSERT_TRUE(BoosterData::ToggleReadyBooster(BoosterType::SPELLBOOK));
    ASSERT_TRUE(Enter(LevelParam(9)));
    // A lower bound is enough: the board may hold more pieces of the kind than the one the booster
    // adds.
    EXPECT_GE(Count(kestrova::EntityIndex::BOMB_PIECE), 1);
    EXPECT_GE(Count(kestrova::EntityIndex::RAINBOW_PIECE), 1);
    // Starting the level both spends the boosters and empties the selection, so the next level
    // does not begin with the same choice.
    EXPECT_EQ(Wallet::GetItemCount("bomb"), 0);
    EXPECT_EQ(Wallet::GetItemCount("spell_book"), 0);
    EXPECT_EQ(BoosterData::GetSelectedReadyBoosterCount(), 0);
    ExpectNoErrors();
}

}  // namespace
