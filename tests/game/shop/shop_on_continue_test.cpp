// A lost level whose continue costs more coins than the player holds: the continue's button opens
// the shop over it, a coin pack bought there pays for the continue, and play goes on.
#include <gtest/gtest.h>

#include "game/economy/status/economy_views.h"
#include "game/economy/store/ombrick.h"
#include "game/economy/store/wallet.h"
#include "game/play/booster/booster_setup.h"
#include "game/play/page/play_page_fixture.h"
#include "game/play/popups/continue_popup.h"
#include "game/play/popups/play_popups_setup.h"
#include "game/shop/shop_popup.h"
#include "game/shop/shop_setup.h"
#include "game/startup/features.h"

namespace {

class ShopOnContinueTest : public play_page_test::PlayPageFixture {
  protected:
    ShopOnContinueTest() {
        game::InstallBoosters(app);
        game::InstallPlayPopups(app.Service<host::prefab::PrefabLibrary>().GetRegistry());
        game::RegisterFeatures(app);
        game::InstallEconomyViews(app);
        game::InstallShop(app);
        game::OmbrickInstance::Context().Initialize();
    }
};

TEST_F(ShopOnContinueTest, TooFewCoinsOpenTheShopAndACoinPackPaysForTheContinue) {
    const int held = game::Wallet::GetItemCount("coin");
    if (held > 0) game::Wallet::Use("coin", held, "test");
    ASSERT_TRUE(Enter(LevelParam(0)));
    ASSERT_TRUE(WaitForTaps());
    Controller()->SetAllowedMove(1);
    ASSERT_TRUE(TapTile(*WorstTile()));
    ASSERT_TRUE(TapInPopup(game::ContinuePopup::kName, "Button"));  // the coin continue, 900
    ASSERT_TRUE(TapInPopup(game::ShopPopup::kName, "Buy"));         // the first cell: a bundle
    ASSERT_TRUE(TapInPopup("BuySuccessPopup", "Ok"));
    ASSERT_TRUE(RunUntil(
        [&] { return PopupShown(game::ShopPopup::kName) && !foundation::ScreenMultiLock::IsLock(); }, 10));
    EXPECT_GT(game::Wallet::GetItemCount("coin"), 900);
    ASSERT_TRUE(TapInPopup(game::ShopPopup::kName, "Close"));
    ASSERT_TRUE(TapInPopup(game::ContinuePopup::kName, "Button"));
    ASSERT_TRUE(RunUntil([this] { return !Page()->isGameEnd; }));
    EXPECT_EQ(Controller()->AllowedMove(), 5);
    ExpectNoErrors();
}

}  // namespace
