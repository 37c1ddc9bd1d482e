#include "platform/wendrow/wendrow.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "foundation/scene/screen_lock.h"
#include "foundation/time/server_time.h"
#include "local_services/local_services.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/native/native_interface.h"
#include "platform/support/platform_app.h"
#include "platform/support/staged_services.h"
#include "support/commit_cuts.h"
#include "support/temp_folder.h"

namespace {

using platform::wendrow::DefaultReceiveItemsResult;
using platform::wendrow::WendrowHelper;

// Gifts posted on the services' real process for a signed-in device, granted into a stand-in
// wallet that counts.
class WendrowTest : public ::testing::Test {
  protected:
    WendrowTest() {
        std::string error;
        EXPECT_TRUE(
            services.Launch(GF_SERVICES_PROGRAM, &error, 10, {"--data-dir", data.String(), "--developer"}))
            << error;
        Start();
    }
    // The app's side, at every launch: the wallet's hooks and the account's login.
    void Start() {
        foundation::ServiceEndpoints::Instance().apiBaseUrl = services.BaseUrl();
        auto& hooks = platform::wendrow::WendrowHooks::Instance();
        hooks.gainInventory = [this](const std::string& id, int count) { inventory[id] += count; };
        hooks.gainShopPackage = [this](const std::string& id) {
            if (id != "starter_pack") return false;
            ++packages[id];
            return true;
        };
        hooks.saveWallet = [this] { ++saves; };
        platform::orlim::OrlimHelper::Instance().Init();
        RunWhile([] { return !platform::orlim::OrlimHelper::Instance().IsInitFinished(); });
    }
    template <class Condition>
    void RunWhile(Condition busy) {
        for (int frame = 0; frame < 20'000 && busy(); ++frame) {
            game.Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void PostGift(const std::string& type, const std::string& itemId, const std::string& name, int count) {
        httplib::Client client(services.BaseUrl());
        const nlohmann::json gift = {{"userId", *platform::orlim::OrlimHelper::Instance().UserId()},
                                     {"type", type},
                                     {"itemId", itemId},
                                     {"itemName", name},
                                     {"itemCount", count}};
        auto answer = client.Post("/developer/PostGift", gift.dump(), "application/json");
        ASSERT_TRUE(answer && answer->status == 200);
    }
    DefaultReceiveItemsResult Receive() {
        auto flow = WendrowHelper::ShowDefaultReceiveItemsPopup();
        RunWhile([&] { return !flow.IsDone(); });
        EXPECT_TRUE(flow.IsDone());
        return flow.Result();
    }

    test::TempFolder data{"gf-wendrow"};
    local_services::ChildProcess services;
    test::PlatformApp game;
    std::map<std::string, int> inventory, packages;
    int saves = 0;
};

TEST_F(WendrowTest, GiftsAreGrantedOnceAfterTheServicesTakeTheReceipt) {
    PostGift("inventory", "coin", "Coins", 100);
    PostGift("shop", "starter_pack", "Starter Pack", 2);
    PostGift("shop", "no_such_pack", "Gone", 1);

    EXPECT_EQ(Receive(), DefaultReceiveItemsResult::Success);
    EXPECT_EQ(inventory, (std::map<std::string, int>{{"coin", 100}}));
    EXPECT_EQ(packages, (std::map<std::string, int>{{"starter_pack", 2}}));
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(foundation::ScreenLock::IsLock());
    // A type in other letters is not one the game grants.
    platform::wendrow::ItemInfo{"id", "Shop", "starter_pack", "Pack", 1}.Gain();
    EXPECT_EQ(packages["starter_pack"], 2);

    // A second delivery finds nothing waiting, also after a relaunch.
    EXPECT_EQ(Receive(), DefaultReceiveItemsResult::Empty);
    game.Relaunch();
    Start();
    EXPECT_EQ(Receive(), DefaultReceiveItemsResult::Empty);
    EXPECT_EQ(inventory["coin"], 100);
    EXPECT_EQ(saves, 1);
}

TEST_F(WendrowTest, NothingWaitingOrNoServicesGrantsNothingAndLeavesNoLock) {
    EXPECT_EQ(Receive(), DefaultReceiveItemsResult::Empty);
    EXPECT_FALSE(foundation::ScreenLock::IsLock());

    services.Terminate();
    EXPECT_EQ(Receive(), DefaultReceiveItemsResult::LoadItemFail);
    EXPECT_FALSE(foundation::ScreenLock::IsLock());

    // A lock that was there before the flow stays.
    foundation::ScreenLock::Lock();
    EXPECT_EQ(Receive(), DefaultReceiveItemsResult::LoadItemFail);
    EXPECT_TRUE(foundation::ScreenLock::IsLock());
    foundation::ScreenLock::Unlock();
    EXPECT_TRUE(inventory.empty());
    EXPECT_EQ(saves, 0);
}

// A device whose alert is closed without its button.
class ClosedAlert : public platform::DummyExt {
  public:
    void SystemAlert(const std::string&, const std::string&, const std::string&, const std::string&,
                     std::function<void(bool)> callback) override {
        if (callback) callback(false);
    }
};

TEST_F(WendrowTest, AClosedAlertIsTheCancelOfThePlayerAndLeavesTheGiftWaiting) {
    PostGift("inventory", "coin", "Coins", 100);
    platform::NativeInterface::Use(std::make_unique<ClosedAlert>());
    EXPECT_EQ(Receive(), DefaultReceiveItemsResult::UserCancelled);
    EXPECT_TRUE(inventory.empty());
    EXPECT_FALSE(foundation::ScreenLock::IsLock());

    platform::NativeInterface::Use(nullptr);
    EXPECT_EQ(Receive(), DefaultReceiveItemsResult::Success);
    EXPECT_EQ(inventory["coin"], 100);
}

// Cut at each commit, the gifts accepted are received on the services and granted on the device,
// or neither: a receipt left by the cut is settled by the next start, which grants it once.
TEST_F(WendrowTest, GiftsAcceptedAreReceivedAndGrantedWholeOrNotAtAllWhereverTheyAreKilled) {
    // The wallet writes each grant out at once, as the game's does.
    const auto useStoredWallet = [] {
        auto& hooks = platform::wendrow::WendrowHooks::Instance();
        hooks.gainInventory = [](const std::string& id, int count) {
            auto& prefs = foundation::StoredPreferences();
            prefs.SetInt("wallet." + id, prefs.GetInt("wallet." + id) + count);
            prefs.Save();
        };
        hooks.gainShopPackage = [](const std::string& id) {
            auto& prefs = foundation::StoredPreferences();
            prefs.SetInt("wallet." + id, prefs.GetInt("wallet." + id) + 1);
            prefs.Save();
            return true;
        };
        hooks.saveWallet = [] { foundation::StoredPreferences().Save(); };
    };
    PostGift("inventory", "coin", "Coins", 100);
    PostGift("inventory", "heart", "Lives", 2);
    PostGift("shop", "starter_pack", "Starter Pack", 2);
    test::StagedServices staged(services, data, {"--developer"});
    ASSERT_TRUE(staged.Stage());
    // A start: the login, and the gift flow of the start-up with its alert left unanswered, which
    // settles what an earlier run left.
    const auto start = [&] {
        game.Start();
        platform::NativeInterface::Use(std::make_unique<test::UnansweredAlerts>(game.Folder(), "US"));
        Start();
        useStoredWallet();
        auto flow = WendrowHelper::ShowDefaultReceiveItemsPopup();
        RunWhile([&] { return !foundation::ScreenLock::IsLock() && !flow.IsDone(); });
        for (int frame = 0; frame < 200 && !flow.IsDone(); ++frame) {
            game.Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    start();
    test::ExpectEachCutWholeOrNotBegun(
        staged, game.Folder(), [&] { game.Drop(); }, start, [&] { Receive(); },
        "SELECT item_id || ':' || IIF(received IS NULL, 'waiting', 'received') FROM gifts ORDER BY created, "
        "item_id");
}

}  // namespace
