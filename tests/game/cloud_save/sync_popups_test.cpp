#include "game/cloud_save/sync_popups.h"

#include <gtest/gtest.h>

#include <optional>

#include "foundation/scene/escape_button.h"
#include "game/cloud_save/cloud_save_setup.h"
#include "host/core/app.h"
#include "host/prefab/driver.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/text/label.h"
#include "support/temp_folder.h"
#include "ui/components.h"
#include "ui/popup/popup_manager.h"

namespace {

using game::UserGlobalData;
using platform::orlim::LoginBridgeType;

host::Ref<UserGlobalData> Save(int cleared, int coins) {
    auto data = host::MakeRef<UserGlobalData>();
    data->highestClearedLevelIndex = cleared;
    data->inventoryItems = {{"coin", coins}};
    data->lastSynced = 1'798'500'000'000;
    return data;
}

class SyncPopupsTest : public testing::Test {
  protected:
    SyncPopupsTest() {
        ui::RegisterComponents(app.Service<host::prefab::PrefabLibrary>().GetRegistry());
        game::InstallCloudSave(app);
        driver.Stage().GetComponent<host::render::Canvas>()->sortingOrder = -10000;
    }
    ~SyncPopupsTest() override { foundation::EscapeButtonHandler::Instance().ClearListeners(); }

    host::Node* Find(const std::string& path) { return driver.Find("Popup Parent/" + path); }
    bool Shown(const std::string& path) {
        auto* node = Find(path);
        return node && node->IsActiveInHierarchy();
    }
    std::string Text(const std::string& path) {
        auto* node = Find(path);
        auto* label = node ? node->GetComponent<host::text::Label>() : nullptr;
        return label ? label->GetText() : "<none at " + path + ">";
    }
    void Tap(const std::string& path) {
        if (!driver.Tap("Popup Parent/" + path)) ADD_FAILURE() << driver.Error();
        driver.Seconds(0.6);
    }
    std::string Top() {
        auto* top = ui::PopupManager::Instance().CurrentPopup();
        return top ? top->GetName() : "";
    }

    test::TempFolder data{"gf-sync-popups"};
    host::drive::Driver driver{host::AppOptions{.dataDir = data.String()}};
    host::App& app = driver.GetApp();
};

// The player sees both saves, asks to use one, may step back from the confirmation, and the
// popup answers the save confirmed.
TEST_F(SyncPopupsTest, TheSelectPopupAnswersTheSaveThePlayerConfirms) {
    const auto local = Save(2, 150), remote = Save(19, 4200);
    std::optional<ui::HandlerParam> answer;
    ui::PopupManager::Instance().Show(game::SyncDataSelectPopup::kName,
                                      game::SyncDataSelectPopup::Param{local, remote},
                                      [&](const ui::HandlerParam& result) { answer = result; });
    driver.Seconds(0.6);
    const std::string select = "SyncDataSelectPopup/Root/";
    EXPECT_EQ(Text(select + "Local/Level/Value"), "3");
    EXPECT_EQ(Text(select + "Local/Coins/Value"), "150");
    EXPECT_EQ(Text(select + "Server/Level/Value"), "20");
    EXPECT_EQ(Text(select + "Server/Coins/Value"), "4200");
    EXPECT_EQ(Text(select + "Server/Name"), "Saved Online");
    EXPECT_EQ(Text(select + "Server/LastSync").rfind("Last Sync : 2026-12-", 0), 0u)
        << Text(select + "Server/LastSync");

    // The device's save: confirmed without a last-sync line; stepping back keeps the choice open.
    Tap(select + "Local/Use");
    ASSERT_EQ(Top(), game::DataOverwriteConfirmPopup::kName);
    EXPECT_EQ(Text("DataOverwriteConfirmPopup/Root/Info/Name"), "This Device");
    EXPECT_FALSE(Shown("DataOverwriteConfirmPopup/Root/Info/LastSync"));
    EXPECT_FALSE(Shown("DataOverwriteConfirmPopup/Root/Info/Use"));
    Tap("DataOverwriteConfirmPopup/Root/Close");
    EXPECT_EQ(Top(), game::SyncDataSelectPopup::kName);
    EXPECT_FALSE(answer);

    Tap(select + "Server/Use");
    EXPECT_EQ(Text("DataOverwriteConfirmPopup/Root/Info/Name"), "Saved Online");
    EXPECT_TRUE(Shown("DataOverwriteConfirmPopup/Root/Info/LastSync"));
    EXPECT_TRUE(Shown("DataOverwriteConfirmPopup/Root/Info/Cloud"));
    Tap("DataOverwriteConfirmPopup/Root/Confirm");
    EXPECT_EQ(Top(), "");
    ASSERT_TRUE(answer);
    const auto* chosen = std::any_cast<host::Ref<UserGlobalData>>(&*answer);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->Get(), remote.Get());
}

TEST_F(SyncPopupsTest, TheRetryShowsTheButtonOfTheProviderThatFailed) {
    struct Case {
        std::optional<LoginBridgeType> type;
        const char* shown;  // null: no button
    };
    const Case cases[] = {{LoginBridgeType::FACEBOOK, "Facebook"},
                          {LoginBridgeType::APPLE, "Apple"},
                          {LoginBridgeType::NONE, "Ok"},
                          {std::nullopt, "Ok"},
                          {LoginBridgeType::GOOGLE, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown ? c.shown : "none");
        ui::HandlerParam param;
        if (c.type) param = *c.type;
        ui::PopupManager::Instance().Show(game::TryAgainPopup::kName, param);
        driver.Seconds(0.6);
        for (const char* button : {"Facebook", "Apple", "Ok"})
            EXPECT_EQ(Shown(std::string("TryAgainPopup/Root/") + button),
                      c.shown && std::string(c.shown) == button)
                << button;
        Tap("TryAgainPopup/Root/Close");
        EXPECT_EQ(Top(), "");
    }
}

TEST_F(SyncPopupsTest, TheSuccessPopupSaysWhatWentThrough) {
    using Type = game::DataSyncSuccessPopup::Type;
    for (const auto& [type, text] : {std::pair{Type::Login, "You've successfully Signed in!"},
                                     std::pair{Type::Logout, "You've successfully Signed out!"}}) {
        ui::PopupManager::Instance().Show(game::DataSyncSuccessPopup::kName,
                                          game::DataSyncSuccessPopup::Param{type});
        driver.Seconds(0.6);
        EXPECT_EQ(Text("DataSyncSuccessPopup/Root/Description"), text);
        Tap("DataSyncSuccessPopup/Root/Ok");
    }
}

}  // namespace
