// The booster store and the unlock gift, answered by real taps and the back key.

#include "game/play/booster/booster_store_popup.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "game/economy/store/ombrick.h"
#include "game/economy/store/wallet.h"
#include "game/logs/recorded_logs.h"
#include "game/play/booster/booster_handler.h"
#include "game/play/booster/booster_setup.h"
#include "host/controls/selectable.h"
#include "host/core/preferences.h"
#include "host/prefab/driver.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/text/label.h"
#include "support/log_capture.h"
#include "ui/components.h"
#include "ui/popup/popup_manager.h"

namespace {

using game::BoosterType;
using game::Wallet;

// Opens the popup through BoosterHandler and answers it with driven taps, then compares four
// things: the callback's answer, the wallet, what is shown, and the recorded logs.
class BoosterStorePopupTest : public ::testing::Test {
  protected:
    BoosterStorePopupTest() {
        app.SetService(std::make_shared<host::Preferences>(folder / "preferences.sqlite"));
        game::OmbrickInstance::Context().Initialize();
        ui::RegisterComponents(app.Service<host::prefab::PrefabLibrary>().GetRegistry());
        game::InstallBoosters(app);
        // Puts the driver's own stage far down in the drawing order, so that it does not lie over
        // the popup being tapped.
        driver.Stage().GetComponent<host::render::Canvas>()->sortingOrder = -10000;
    }
    ~BoosterStorePopupTest() override {
        // The overload taking an error code is used because a failed removal must not throw out of
        // a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // mkdtemp replaces the X's in the string itself and creates the folder, so pattern holds the
    // real name once it succeeds. On failure the path is empty. It is static because a member
    // initialiser calls it while the fixture is still being built.
    static std::filesystem::path NewFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "booster-store-XXXXXX").string();
        return ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    // The answer is cleared first, so an empty value afterwards means the callback has not run.
    // The pause then gives the popup time to finish opening.
    void Open(BoosterType type, bool isFree) {
        answer.reset();
        game::BoosterHandler::OpenBoosterStorePopup(type, isFree, [this](bool bought) { answer = bought; });
        driver.Seconds(0.6);
    }
    // A popup that has been removed and one that is merely hidden both count as closed.
    bool IsOpen() {
        auto* node = driver.Find("Popup Parent/BoosterStoreUnlockPopup");
        return node && node->IsActiveInHierarchy();
    }
    bool Shown(const char* part) {
        auto* node = driver.Find(std::string("Popup Parent/BoosterStoreUnlockPopup/Root/") + part);
        return node && node->IsActiveInHierarchy();
    }
    void Coins(int count) { Wallet::Gain("coin", count - Wallet::GetItemCount("coin")); }

    test::LogCapture log;
    // Member order matters: the driver takes its data folder from this path and app refers into
    // the driver, so folder must come before driver, and driver before app.
    std::filesystem::path folder = NewFolder();
    host::drive::Driver driver{host::AppOptions{.dataDir = folder.string()}};
    host::App& app = driver.GetApp();
    // Has three states: empty while the popup is unanswered, true after a purchase, false when it
    // closes without one.
    std::optional<bool> answer;
    logs_test::RecordedLogs logs;
};

using Transaction = logs_test::RecordedLogs::Transaction;

TEST_F(BoosterStorePopupTest, TheUnlockGiftIsLeftOnlyByClaimingIt) {
    const int held = Wallet::GetItemCount("tornado");
    Open(BoosterType::TORNADO, true);
    ASSERT_TRUE(IsOpen());
    EXPECT_FALSE(Shown("Close"));
    EXPECT_FALSE(Shown("Buy"));
    EXPECT_TRUE(Shown("Infinite"));
    EXPECT_EQ(driver.Find("Popup Parent/BoosterStoreUnlockPopup/Root/Ribbon/Title")
                  ->GetComponent<host::text::Label>()
                  ->GetText(),
              "Unlock Booster");
    // Neither the back key nor a tap on the curtain may close a gift. The pause gives a wrongly
    // started closing time to show.
    driver.Back();
    driver.Tap("Popup Parent/BoosterStoreUnlockPopup/Curtain");
    driver.Seconds(0.6);
    EXPECT_TRUE(IsOpen());
    EXPECT_FALSE(answer);

    ASSERT_TRUE(driver.Tap("Popup Parent/BoosterStoreUnlockPopup/Root/Claim")) << driver.Error();
    driver.Seconds(0.6);
    EXPECT_FALSE(IsOpen());
    // Claiming a gift answers false, since nothing was bought. Comparing with false also fails on
    // an empty value, so this proves that the callback ran.
    EXPECT_EQ(answer, false);
    EXPECT_EQ(Wallet::GetItemCount("tornado"), held + 3);
    EXPECT_TRUE(game::BoosterData::DidReceivedFreeUnlockBooster(BoosterType::TORNADO));
    const auto logged = logs.Transactions();
    ASSERT_FALSE(logged.empty());
    // The last field of a gift's entry is the balance after the gain, held + 3. The purchase test
    // expects the balance before the exchange in both of its entries.
    EXPECT_EQ(logged.back(), (Transaction{"Earn_ad", "initial", "tornado", "3", std::to_string(held + 3)}));
    EXPECT_TRUE(logs.Events("Chanceinfo").empty()) << "a gift is no offer";
}

TEST_F(BoosterStorePopupTest, APurchaseSpendsThePriceForAPackOfThree) {
    Coins(1500);
    const int held = Wallet::GetItemCount("fire_ball");
    Open(BoosterType::FIREBALL, false);
    EXPECT_TRUE(Shown("Close"));
    EXPECT_FALSE(Shown("Claim"));
    EXPECT_EQ(driver.Find("Popup Parent/BoosterStoreUnlockPopup/Root/Buy/Label")
                  ->GetComponent<host::text::Label>()
                  ->GetText(),
              "1200");
    ASSERT_TRUE(driver.Tap("Popup Parent/BoosterStoreUnlockPopup/Root/Buy")) << driver.Error();
    // Dimmed at once, so a second tap while it closes buys nothing.
    auto* buy = driver.Find("Popup Parent/BoosterStoreUnlockPopup/Root/Buy");
    // The button may already be gone with the closing popup, so it is checked only if it is still
    // found.
    if (buy) EXPECT_FALSE(buy->GetComponent<host::controls::Button>()->interactable);
    driver.Seconds(0.6);
    EXPECT_EQ(answer, true);
    EXPECT_EQ(Wallet::GetItemCount("coin"), 300);
    EXPECT_EQ(Wallet::GetItemCount("fire_ball"), held + 3);
    EXPECT_FALSE(IsOpen());
    // One exchange at the offer's place, logged as the price is taken.
    const auto logged = logs.Transactions();
    // Taking 1200 from 1500 leaves the 300 checked above. The spend comes first and the gain
    // second.
    const std::vector<Transaction> exchange = {
        {"Use", "shop_booster", "coin", "1200", "1500"},
        {"Earn", "shop_booster", "fire_ball", "3", std::to_string(held)}};
    // The search needs the two entries next to each other and in this order, but lets other
    // entries stand around them.
    EXPECT_NE(std::search(logged.begin(), logged.end(), exchange.begin(), exchange.end()), logged.end());
    const auto chances = logs.Events("Chanceinfo");
    ASSERT_EQ(chances.size(), 1u);
    EXPECT_EQ(std::vector<std::string>(chances[0].begin(), chances[0].begin() + 5),
              (std::vector<std::string>{"usecoin", "success", "icon_touch", "shop_booster", "buy"}));
}

TEST_F(BoosterStorePopupTest, WithTooFewCoinsNothingIsSpentAndThePopupStays) {
    Coins(100);
    const int held = Wallet::GetItemCount("bomb");
    Open(BoosterType::BOMB, false);
    ASSERT_TRUE(driver.Tap("Popup Parent/BoosterStoreUnlockPopup/Root/Buy")) << driver.Error();
    driver.Seconds(0.6);
    EXPECT_TRUE(IsOpen());
    // This tests for an empty value, not for false: a failed purchase leaves the popup open and
    // must not call back yet.
    EXPECT_FALSE(answer);
    EXPECT_EQ(Wallet::GetItemCount("coin"), 100);
    EXPECT_EQ(Wallet::GetItemCount("bomb"), held);
    // A refused purchase leaves no transaction but does record one offer event, so the two logs
    // are checked separately.
    EXPECT_TRUE(logs.Transactions().empty());
    ASSERT_EQ(logs.Events("Chanceinfo").size(), 1u);
    EXPECT_EQ(logs.Events("Chanceinfo")[0][1], "fail") << "a coin spend's outcome shows in its status";

    driver.Back();  // a paid offer may be left any way
    driver.Seconds(0.6);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(answer, false);
}

}  // namespace
