// The test driver's hooks in the whole game: reached by class and method name from a driver
// script, answering values, and starting a purchase whose end the driver polls.

#include "devtools/automation/test_hooks.h"

#include <gtest/gtest.h>

#include "devtools/support/tools_run.h"
#include "game/economy/store/ombrick.h"
#include "game/economy/store/wallet.h"
#include "host/prefab/driver.h"
#include "host/prefab/driver_hooks.h"
#include "platform/native/native_interface.h"

namespace {

class TestHooks : public devtools_test::ToolsRun {
  protected:
    // One script step; the hook's answer, or the step's error after "error: ".
    std::string Step(const std::string& line) {
        std::string error;
        if (!host::drive::RunStep(Driver(), line, error)) return "error: " + error;
        return host::drive::DriverHooks::Of(App()).lastAnswer;
    }
};

TEST_F(TestHooks, TheDriverCallsHooksByClassAndMethodAndPollsAPurchaseToItsEnd) {
    ASSERT_TRUE(LaunchWithTools(true));
    devtools::automation::InstallTestAutomationHooks(App());

    EXPECT_EQ(Step("call Nobody.Here"),
              "error: no hook \"Nobody.Here\" (hooks come with the developer tools)");
    EXPECT_EQ(Step("call PurchaseTestHelper.GetMultiText a b c"), "a,b,c");
    EXPECT_EQ(Step("call DatasyncTestHelper.CheckPlessaryInit"), "False");
    EXPECT_EQ(Step("call DatasyncTestHelper.IsSocialLoggedIn"), "False");
    const bool korean = platform::NativeInterface::GetCurrentLocaleID().find("KR") != std::string::npos;
    EXPECT_EQ(Step("call PurchaseTestHelper.IsKorean"), korean ? "True" : "False");

    // The wallet as JSON, item id to count.
    const std::string inventory = Step("call PurchaseTestHelper.GetInventoryToJson");
    const auto coins = game::Wallet::GetItemCount("coin");
    EXPECT_NE(inventory.find("\"coin\":" + std::to_string(coins)), std::string::npos) << inventory;

    // The catalogue's first item, its rewards, and a purchase the store refuses: it ends, the
    // wallet stays as it was.
    const std::string items = Step("call PurchaseTestHelper.GetShopItems");
    ASSERT_FALSE(items.empty());
    const std::string first = items.substr(0, items.find(','));
    EXPECT_EQ(Step("call PurchaseTestHelper.GetWalletRewardsToJson " + first).front(), '{');
    EXPECT_EQ(Step("call PurchaseTestHelper.SetStartFlag"), "purchaseFlag False");
    EXPECT_EQ(Step("call PurchaseTestHelper.IsPurchaseComplete"), "False");
    game::LocalStoreSettings::SetNextPurchase(game::LocalPurchaseOutcome::Cancel);
    const std::string before = game::Wallet::ToJson();
    EXPECT_EQ(Step("call PurchaseTestHelper.TestPurchase " + first), "True");
    ASSERT_TRUE(
        FramesUntilAnswered([&] { return Step("call PurchaseTestHelper.IsPurchaseComplete") == "True"; }));
    EXPECT_EQ(game::Wallet::ToJson(), before);
    EXPECT_EQ(Step("answer True"), "True");
    EXPECT_EQ(Step("answer False"), "error: the last call answered \"True\", not \"False\"");

    // A bought item reaches the wallet.
    EXPECT_EQ(Step("call PurchaseTestHelper.SetStartFlag"), "purchaseFlag False");
    EXPECT_EQ(Step("call PurchaseTestHelper.TestPurchase " + first), "True");
    ASSERT_TRUE(
        FramesUntilAnswered([&] { return Step("call PurchaseTestHelper.IsPurchaseComplete") == "True"; }));
    EXPECT_NE(game::Wallet::ToJson(), before);

    // With no video loaded the ad is not shown.
    const std::string possible = Step("call RewardTestHelper.IsPossibleToShowVideo");
    EXPECT_EQ(Step("call RewardTestHelper.ShowVideoAd"), possible);
}

}  // namespace
