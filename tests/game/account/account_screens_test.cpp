// The account's screens on the whole game, by taps and typing, against the services' real
// process: saving progress with a social account and signing out from the settings, the popup
// of a session revoked on the services, and deleting the account by the typed word.
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "../main_page/main_page_run.h"
#include "foundation/scene/screen_lock.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/time/server_time.h"
#include "game/account/account_popups.h"
#include "game/cloud_save/sync_popups.h"
#include "game/economy/store/store_system.h"
#include "game/main_page/setting_popup.h"
#include "host/controls/selectable.h"
#include "host/render/window.h"
#include "local_services/local_services.h"
#include "platform/accounts/orlim_backend.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/startup/delayed_quit.h"
#include "platform/wendrow/wendrow.h"

namespace {

using platform::orlim::LoginBridgeType;
using platform::orlim::OrlimHelper;

constexpr const char* kSettings = "PopupParent/SettingPopup/Root/";

class AccountScreensTest : public main_page_test::MainPageRun {
  protected:
    AccountScreensTest() {
        std::string error;
        EXPECT_TRUE(
            services.Launch(GF_SERVICES_PROGRAM, &error, 10, {"--data-dir", data.String(), "--developer"}))
            << error;
        beforeStartup = [this] { foundation::ServiceEndpoints::Instance().apiBaseUrl = services.BaseUrl(); };
    }
    // The game on the main page with its account logged in.
    void Start() {
        Launch(2);
        // The start-up's login and sync are answered by the services in real time, and the sync
        // holds the screen lock: frames with a moment of real time each until both are done.
        const auto settled = [] {
            return OrlimHelper::Instance().IsReady() && !foundation::ScreenMultiLock::IsLock() &&
                   !foundation::ScreenLock::IsLock();
        };
        for (int frame = 0; frame < 6000 && !settled(); ++frame) {
            Driver().Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        ASSERT_TRUE(settled()) << Why();
    }
    void OpenSettings() {
        ASSERT_TRUE(Tap(main_page_test::kSettingsButton));
        ASSERT_TRUE(WaitForPopup(game::SettingPopup::kName));
    }
    nlohmann::json Post(const std::string& path, const nlohmann::json& body) {
        httplib::Client client(services.BaseUrl());
        auto answer = client.Post(path.c_str(), body.dump(), "application/json");
        return answer ? nlohmann::json::parse(answer->body, nullptr, false) : nlohmann::json();
    }
    template <class C>
    C* Component(const std::string& path) {
        host::Node* node = Driver().Find(path);
        return node ? node->GetComponent<C>() : nullptr;
    }
    bool Pressable(const std::string& path) {
        auto* button = Component<host::controls::Button>(path);
        return button && button->IsInteractable();
    }
    std::string Typed(const std::string& path) {
        auto* field = Component<host::controls::TextField>(path);
        return field ? field->Text() : "<none>";
    }

    test::TempFolder data{"gf-account-services"};
    local_services::ChildProcess services;
};

TEST_F(AccountScreensTest, SavingProgressSignsInByNameAndSigningOutLetsGo) {
    Start();
    OpenSettings();
    const std::string userId = OrlimHelper::Instance().UserId().value_or("");
    EXPECT_TRUE(Shown(std::string(kSettings) + "Account/Login"));
    EXPECT_FALSE(Shown(std::string(kSettings) + "Account/Logout"));
    auto* uid = Component<host::text::Label>(std::string(kSettings) + "UserId/Text");
    ASSERT_NE(uid, nullptr);
    EXPECT_EQ(uid->GetText(), "UID: " + userId + " (tap to copy)");
    ASSERT_TRUE(Tap(std::string(kSettings) + "UserId"));
    EXPECT_EQ(host::render::ClipboardText(), userId);

    // The offer to save progress, then the provider's prompt over it.
    ASSERT_TRUE(Tap(std::string(kSettings) + "Account/Login"));
    ASSERT_TRUE(WaitForPopup(game::SaveYourProgressPopup::kName));
    ASSERT_TRUE(TapPopup("SaveYourProgressPopup/Root/Facebook"));
    ASSERT_TRUE(WaitForPopup(game::SocialSignInPopup::kName));
    const std::string prompt = "PopupParent/SocialSignInPopup/Root/";
    EXPECT_FALSE(Pressable(prompt + "SignIn"));
    // What a name may not hold does not reach the field.
    Driver().Type("Ada <Love>!");
    EXPECT_EQ(Typed(prompt + "Name"), "Ada Love");
    ASSERT_TRUE(Pressable(prompt + "SignIn"));
    ASSERT_TRUE(Tap(prompt + "SignIn"));
    ASSERT_TRUE(FramesUntil([] { return OrlimHelper::Instance().IsSocialLoggedIn(); })) << Why();
    EXPECT_EQ(OrlimHelper::Instance().LoggedInType(), LoginBridgeType::FACEBOOK);
    EXPECT_EQ(OrlimHelper::Instance().UserId(), userId);
    // The success is told, and the settings give way to it.
    ASSERT_TRUE(WaitForPopup(game::DataSyncSuccessPopup::kName, 10)) << Why();
    EXPECT_EQ(ui::PopupManager::Instance().Find(game::SettingPopup::kName), nullptr);
    ASSERT_TRUE(TapPopup("DataSyncSuccessPopup/Root/Close"));
    Settle();

    OpenSettings();
    EXPECT_TRUE(Shown(std::string(kSettings) + "Account/Logout"));
    EXPECT_FALSE(Shown(std::string(kSettings) + "Account/Login"));
    ASSERT_TRUE(Tap(std::string(kSettings) + "Account/Logout"));
    ASSERT_TRUE(WaitForPopup(game::LogoutConfirmPopup::kName));
    ASSERT_TRUE(TapPopup("LogoutConfirmPopup/Root/Logout"));
    ASSERT_TRUE(FramesUntil([] { return !OrlimHelper::Instance().IsSocialLoggedIn(); }));
    ASSERT_TRUE(WaitForPopup(game::DataSyncSuccessPopup::kName));
    ASSERT_TRUE(TapPopup("DataSyncSuccessPopup/Root/Close"));
    Settle();
    EXPECT_TRUE(Shown(std::string(kSettings) + "Account/Login"));
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

// A change in the shop on the main page offers once to keep progress with a social account; its
// close leaves the page, and a later change offers nothing more.
TEST_F(AccountScreensTest, AShopChangeOffersSavingProgressOnceForThePage) {
    Start();
    game::StoreSystem::OnShopItemStatusChanged().Emit("coin_pack_1");
    ASSERT_TRUE(WaitForPopup(game::SaveYourProgressPopup::kName)) << Why();
    ASSERT_TRUE(TapPopup("SaveYourProgressPopup/Root/Close"));
    Settle();
    EXPECT_TRUE(TopPopup().empty());
    game::StoreSystem::OnShopItemStatusChanged().Emit("coin_pack_1");
    Settle();
    EXPECT_TRUE(TopPopup().empty()) << TopPopup();
}

// The services gone while the player types the name: the sign-in fails and its retry comes at
// once, over the offer, with the provider's button.
TEST_F(AccountScreensTest, ASignInThatFailsWithTheServicesDownOffersItsRetryAtOnce) {
    Start();
    OpenSettings();
    ASSERT_TRUE(Tap(std::string(kSettings) + "Account/Login"));
    ASSERT_TRUE(WaitForPopup(game::SaveYourProgressPopup::kName));
    ASSERT_TRUE(TapPopup("SaveYourProgressPopup/Root/Facebook"));
    ASSERT_TRUE(WaitForPopup(game::SocialSignInPopup::kName));
    services.Terminate();
    Driver().Type("Ada");
    ASSERT_TRUE(Tap("PopupParent/SocialSignInPopup/Root/SignIn"));
    ASSERT_TRUE(WaitForPopup(game::TryAgainPopup::kName, 10)) << TopPopup();
    EXPECT_TRUE(Shown("PopupParent/TryAgainPopup/Root/Facebook"));
    EXPECT_FALSE(OrlimHelper::Instance().IsSocialLoggedIn());
    ASSERT_TRUE(TapPopup("TryAgainPopup/Root/Close"));
    ASSERT_TRUE(WaitForPopup(game::SaveYourProgressPopup::kName));
}

TEST_F(AccountScreensTest, ASessionRevokedOnTheServicesShowsItsPopupOnceThenQuits) {
    Start();
    ASSERT_EQ(Post("/developer/RevokeSessions", {{"userId", OrlimHelper::Instance().UserId().value_or("")}})
                  .value("result", ""),
              "success");
    // Two refused calls; the popup comes once.
    for (int i = 0; i < 2; ++i) {
        auto refused = platform::wendrow::WendrowHelper::LoadItems();
        ASSERT_TRUE(FramesUntil([&] { return refused.IsDone(); }));
    }
    ASSERT_TRUE(WaitForPopup(game::SessionExpiredPopup::kName)) << Why();
    Settle();
    auto count = [] {
        int popups = 0;
        for (const auto& item : ui::PopupManager::Instance().Stack())
            popups += item->IsPopupAlive() && item->Popup().GetName() == game::SessionExpiredPopup::kName;
        return popups;
    };
    EXPECT_EQ(count(), 1);
    // Nothing but OK takes it away.
    Driver().Back();
    Settle();
    ASSERT_TRUE(Shown("PopupParent/SessionExpiredPopup/Root/Ok"));
    EXPECT_FALSE(platform::DelayedQuitHelper::IsShuttingDown());
    ASSERT_TRUE(TapPopup("SessionExpiredPopup/Root/Ok"));
    ASSERT_TRUE(FramesUntil([] { return platform::DelayedQuitHelper::IsShuttingDown(); }));
    EXPECT_TRUE(FramesUntil([this] { return App().IsQuitting(); }));
}

TEST_F(AccountScreensTest, DeletingTheAccountByTheTypedWordRemovesItOnTheServicesAndTheDevice) {
    Start();
    const std::string userId = OrlimHelper::Instance().UserId().value_or("");
    const platform::orlim::LoginInfo credentials = *OrlimHelper::Instance().Info();
    OpenSettings();

    // Closing the consent keeps the account.
    ASSERT_TRUE(Tap(std::string(kSettings) + "Foot/DeleteAccount"));
    ASSERT_TRUE(WaitForPopup(game::AccountDeletionConsentPopup::kName));
    const std::string consent = "PopupParent/AccountDeletionConsentPopup/Root/";
    ASSERT_TRUE(TapPopup("AccountDeletionConsentPopup/Root/Close"));
    Settle();
    EXPECT_TRUE(OrlimHelper::Instance().IsReady());

    ASSERT_TRUE(Tap(std::string(kSettings) + "Foot/DeleteAccount"));
    ASSERT_TRUE(WaitForPopup(game::AccountDeletionConsentPopup::kName));
    EXPECT_FALSE(Pressable(consent + "Agree"));
    ASSERT_TRUE(Tap(consent + "DataNotice"));
    EXPECT_FALSE(Pressable(consent + "Agree"));
    ASSERT_TRUE(Tap(consent + "SubscribeNotice"));
    ASSERT_TRUE(Pressable(consent + "Agree"));
    ASSERT_TRUE(Tap(consent + "Agree"));
    ASSERT_TRUE(WaitForPopup(game::AccountDeletionConfirmPopup::kName));

    const std::string confirm = "PopupParent/AccountDeletionConfirmPopup/Root/";
    // The wrong case does not match; digits and signs vanish as they are typed.
    Driver().Type("delete");
    EXPECT_FALSE(Pressable(confirm + "Agree"));
    Component<host::controls::TextField>(confirm + "Input")->SetText("");
    Driver().Type("DE1L-E T3E!");
    EXPECT_EQ(Typed(confirm + "Input"), "DELETE");
    ASSERT_TRUE(Pressable(confirm + "Agree"));
    ASSERT_TRUE(Tap(confirm + "Agree"));

    ASSERT_TRUE(WaitForPopup(game::AccountDeletionCompletePopup::kName, 10)) << Why();
    Settle();
    // What asks the services now finds the session gone with the account: the deletion's notice
    // stays alone on top.
    auto refused = platform::wendrow::WendrowHelper::LoadItems();
    ASSERT_TRUE(FramesUntil([&] { return refused.IsDone(); }));
    Settle();
    EXPECT_EQ(TopPopup(), game::AccountDeletionCompletePopup::kName);
    EXPECT_EQ(ui::PopupManager::Instance().Find(game::SessionExpiredPopup::kName), nullptr);
    // The services know the account as deleted; the device is marked to start afresh.
    EXPECT_EQ(Post("/orlim/login/Login", {{"userId", credentials.userId}, {"password", credentials.password}})
                  .value("result", ""),
              "deleted");
    EXPECT_EQ(foundation::StoredPreferences().GetInt(game::SettingPopup::kAccountDeletedKey), 1);
    EXPECT_FALSE(platform::DelayedQuitHelper::IsShuttingDown());
    ASSERT_TRUE(TapPopup("AccountDeletionCompletePopup/Root/Ok"));
    ASSERT_TRUE(FramesUntil([] { return platform::DelayedQuitHelper::IsShuttingDown(); }));

    // The next start forgets what the device kept and makes a new account.
    Relaunch();
    ASSERT_TRUE(FramesUntil([] { return OrlimHelper::Instance().IsReady(); })) << Why();
    EXPECT_NE(OrlimHelper::Instance().UserId(), userId);
    EXPECT_EQ(foundation::StoredPreferences().GetInt(game::SettingPopup::kAccountDeletedKey), 0);
}

TEST_F(AccountScreensTest, AnAccountDeletedFromAnotherDeviceIsToldOnceAndTheNextStartBeginsAfresh) {
    Start();
    const std::string userId = OrlimHelper::Instance().UserId().value_or("");
    httplib::Client client(services.BaseUrl());
    ASSERT_TRUE(client.Post("/orlim/login/DeleteId", {{"apiKey", OrlimHelper::Instance().SessionKey()}}, "",
                            "application/json"));

    // The start-up login finds the account deleted: the alert, which waits for its button, then
    // the game quits.
    App().Quit();
    Drop();
    Launch(-1, -1, false);
    ASSERT_TRUE(FramesUntil([this] { return Driver().Find("NoticePopup") != nullptr; }, 20)) << Why();
    Driver().Seconds(1);
    EXPECT_FALSE(platform::DelayedQuitHelper::IsShuttingDown()) << "the player reads it first";
    ASSERT_TRUE(ConfirmNotice());
    ASSERT_TRUE(FramesUntil([] { return platform::DelayedQuitHelper::IsShuttingDown(); })) << Why();
    EXPECT_EQ(foundation::StoredPreferences().GetInt(OrlimHelper::kAccountDeletedKey), 1);

    // The start after it is a new install's, with an account of its own.
    App().Quit();
    Drop();
    Launch(-1, -1, false);
    ASSERT_TRUE(FramesUntil([] { return OrlimHelper::Instance().IsReady(); })) << Why();
    EXPECT_NE(OrlimHelper::Instance().UserId(), userId);
    EXPECT_EQ(foundation::StoredPreferences().GetInt(OrlimHelper::kAccountDeletedKey), 0);
}

TEST_F(AccountScreensTest, TheBackActionStepsOutOfTheDeletionAndAFailedDeletionKeepsTheAccount) {
    Start();
    const std::string userId = OrlimHelper::Instance().UserId().value_or("");
    const std::string consent = "PopupParent/AccountDeletionConsentPopup/Root/";
    const std::string confirm = "PopupParent/AccountDeletionConfirmPopup/Root/";
    const auto top = [] {
        auto* popup = ui::PopupManager::Instance().CurrentPopup();
        return popup ? popup->GetName() : std::string();
    };
    const auto toTheWord = [&] {
        ASSERT_TRUE(Tap(std::string(kSettings) + "Foot/DeleteAccount"));
        ASSERT_TRUE(WaitForPopup(game::AccountDeletionConsentPopup::kName));
        ASSERT_TRUE(Tap(consent + "DataNotice"));
        ASSERT_TRUE(Tap(consent + "SubscribeNotice"));
        ASSERT_TRUE(Tap(consent + "Agree"));
        ASSERT_TRUE(WaitForPopup(game::AccountDeletionConfirmPopup::kName));
    };
    OpenSettings();

    // Back from the word returns to the notices; back again leaves the deletion.
    toTheWord();
    game::AccountDeletionHelper::ClosePopup();
    Settle();
    EXPECT_EQ(top(), game::AccountDeletionConsentPopup::kName);
    game::AccountDeletionHelper::ClosePopup();
    Settle();
    EXPECT_EQ(top(), game::SettingPopup::kName);

    // The services go away before the deletion is sent: the failure is told, and the game goes on
    // with the same account.
    toTheWord();
    Driver().Type("DELETE");
    services.Terminate();
    ASSERT_TRUE(Tap(confirm + "Agree"));
    ASSERT_TRUE(WaitForPopup(game::AccountDeletionFailPopup::kName, 20)) << Why();
    Settle();
    ASSERT_TRUE(TapPopup("AccountDeletionFailPopup/Root/Ok"));
    Settle();
    EXPECT_EQ(ui::PopupManager::Instance().Find(game::AccountDeletionFailPopup::kName), nullptr);
    EXPECT_FALSE(foundation::ScreenLock::IsLock());
    EXPECT_FALSE(platform::DelayedQuitHelper::IsShuttingDown());
    EXPECT_EQ(OrlimHelper::Instance().UserId(), userId);
    EXPECT_EQ(foundation::StoredPreferences().GetInt(game::SettingPopup::kAccountDeletedKey), 0);
}

}  // namespace
