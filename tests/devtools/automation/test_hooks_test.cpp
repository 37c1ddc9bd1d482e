// The test driver's hooks in the whole game: reached by class and method name from a driver
// script, answering values, and starting a purchase whose end the driver polls.

#include "devtools/automation/test_hooks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "devtools/support/tools_run.h"
#include "foundation/config/configuration.h"
#include "game/account/account_popups.h"
#include "game/economy/store/ombrick.h"
#include "game/economy/store/wallet.h"
#include "host/prefab/driver.h"
#include "host/prefab/driver_hooks.h"
#include "platform/consent/consent_flow.h"
#include "platform/native/native_interface.h"
#include "ui/popup/popup_manager.h"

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

// The sign-in hook starts the provider's sign-in once a run; its prompt on the desktop is
// completed by SendToken with the test set-up's account name, and the services sign it in.
TEST_F(TestHooks, ASignInStartsOnceAndSendTokenCompletesItsPrompt) {
    ASSERT_TRUE(LaunchWithTools(true));
    devtools::automation::InstallTestAutomationHooks(App());
    foundation::Configuration::Instance().Set<std::string>(devtools::automation::kTestAccountSetting,
                                                           "Tess Tester");
    using platform::orlim::OrlimHelper;
    const auto promptOpen = [] {
        return ui::PopupManager::Instance().Find(game::SocialSignInPopup::kName) != nullptr &&
               !ui::PopupManager::Instance().IsChanging();
    };

    EXPECT_EQ(Step("call DatasyncTestHelper.SendToken"),
              "error: DatasyncTestHelper.SendToken: no sign-in prompt is open");
    EXPECT_EQ(Step("call DatasyncTestHelper.SocialLoginFacebook"), "True");
    ASSERT_TRUE(FramesUntilAnswered(promptOpen));
    EXPECT_EQ(Step("call DatasyncTestHelper.SendToken"), "");
    ASSERT_TRUE(
        FramesUntilAnswered([&] { return Step("call DatasyncTestHelper.IsSocialLoggedIn") == "True"; }));
    EXPECT_EQ(OrlimHelper::Instance().LoggedInType(), platform::orlim::LoginBridgeType::FACEBOOK);

    // The second call, Apple's too, starts nothing: it says so and still answers that it started.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Step("call DatasyncTestHelper.SocialLoginApple"), "True");
    FramesUntilAnswered([] { return false; }, 0.5);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("-------------- hasSocialLoginCalled"),
              std::string::npos);
    EXPECT_FALSE(promptOpen());
    EXPECT_EQ(OrlimHelper::Instance().LoggedInType(), platform::orlim::LoginBridgeType::FACEBOOK);
}

// The consent window's hook renames the terms checkmark of the Korean window the game shows, the
// publisher's screenshot is written where the hook says, and the help desk's hook leaves its
// flag in the scene a second after it opened the desk.
TEST_F(TestHooks, TheConsentCheckmarkIsRenamedThePublisherScreenshotTakenAndTheHelpFlagLeft) {
    ASSERT_TRUE(LaunchWithTools(true));
    devtools::automation::InstallTestAutomationHooks(App());

    EXPECT_EQ(Step("call PurchaseTestHelper.ChangeToggleName"),
              "error: PurchaseTestHelper.ChangeToggleName: the Korean consent window is not open");
    auto& consent = platform::consent::QLConsentBehaviour::Instance();
    consent.ShowWindow(platform::consent::WindowType::ConsentKR);
    ASSERT_TRUE(consent.CurrentWindow());
    EXPECT_EQ(Step("call PurchaseTestHelper.ChangeToggleName"), "");
    host::Node& window = consent.CurrentWindow()->GetNode();
    EXPECT_NE(window.Find("Root/TermsRow/TermsToggle/done"), nullptr);
    EXPECT_EQ(window.Find("Root/TermsRow/TermsToggle/Check"), nullptr);
    consent.FinishConsent();

    const auto file = devtools::automation::PublisherScreenshot();
    std::filesystem::remove(file);
    ASSERT_TRUE(Driver().OpenWindow({.width = 360, .height = 640, .offscreen = true})) << Driver().Error();
    Driver().Frame();
    EXPECT_EQ(Step("call PurchaseTestHelper.CapturePublisher"), "");
    std::ifstream png(file, std::ios::binary);
    std::string signature(8, '\0');
    png.read(signature.data(), 8);
    EXPECT_EQ(signature, "\x89PNG\r\n\x1a\n");
    png.close();
    std::filesystem::remove(file);

    auto& scenes = App().Service<host::SceneManager>();
    EXPECT_EQ(Step("call HelpshiftTestHelper.ShowHelpShift"), "");
    Driver().Seconds(0.5);
    EXPECT_EQ(scenes.FindNode("TEST_CLOSE_FLAG"), nullptr) << "the flag waits a second";
    Driver().Seconds(0.7);
    EXPECT_NE(scenes.FindNode("TEST_CLOSE_FLAG"), nullptr);
}

}  // namespace
