/*
 * Drives the inbox popup and the inbox button on a whole app over a temporary data folder, by taps
 * on the built nodes. A test sets up lives and mails directly through the wallet, the heart timer
 * and the inbox system, then opens the popup and plays time so animations can run. Results are
 * read from two sides: which nodes are active on the screen, and what the mail list and the wallet
 * hold. What happens before the first frame matters, since components, inbox and store are all set
 * up in the fixture's constructor.
 */
#include "game/economy/lives/inbox_popup.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "foundation/scene/escape_button.h"
#include "foundation/time/countdown_timers.h"
#include "foundation/time/game_time.h"
#include "game/economy/lives/heart_manager.h"
#include "game/economy/lives/inbox_system.h"
#include "game/economy/reward/reward_info.h"
#include "game/economy/reward_view/gain_item_helper.h"
#include "game/economy/store/ombrick.h"
#include "game/economy/store/wallet.h"
#include "game/seams/inbox.h"
#include "host/core/app.h"
#include "host/prefab/driver.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/text/label.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"
#include "ui/components.h"
#include "ui/popup/popup_manager.h"

namespace {

using game::InboxSystem;

class InboxPopupTest : public testing::Test {
  protected:
    InboxPopupTest() {
        ui::RegisterComponents(app.Service<host::prefab::PrefabLibrary>().GetRegistry());
        game::InstallInbox(app);
        game::OmbrickInstance::Context().Initialize();
        // Puts the driver's own stage canvas far down the sorting order, so canvases with a higher
        // order draw over it.
        driver.Stage().GetComponent<host::render::Canvas>()->sortingOrder = -10000;
        auto& hearts = game::HeartManager::Instance();
        hearts.GetCurrentHeartCount();
        hearts.GetCurrentHeartCount();
    }
    // The handler is a singleton that outlives the fixture. This body runs before the members are
    // destroyed, so its listeners go while the app still exists.
    ~InboxPopupTest() override { foundation::EscapeButtonHandler::Instance().ClearListeners(); }

    // `held` lives with the next one 20 minutes away.
    void Lives(int held) {
        // Writes the count straight into the wallet item, with no mail involved. The timer, 20
        // minutes off, lies far beyond the few seconds a test plays, so a changed count comes from
        // the mails.
        game::Wallet::Get("heart")->count = held;
        foundation::CountdownTimerManager::Instance().SetTimer(
            game::HeartManager::TimerHeartKey,
            foundation::DatePlayerPrefsHelper::GetStandardTime().AddMinutes(20), true);
        game::Wallet::Save();
    }
    void Open() {
        ui::PopupManager::Instance().Show(game::InboxPopup::kName);
        driver.Seconds(0.6);
    }
    // A popup that was never built and one that is merely inactive both count as closed.
    bool IsOpen() {
        auto* node = driver.Find("Popup Parent/InboxPopup");
        return node && node->IsActiveInHierarchy();
    }
    bool Shown(const std::string& path) {
        auto* node = driver.Find("Popup Parent/InboxPopup/" + path);
        return node && node->IsActiveInHierarchy();
    }
    // A missed tap is recorded as a failure but does not stop the test, and 0.6 seconds pass
    // either way. Steps that need finer timing call the driver's tap directly.
    void Tap(const std::string& path) {
        if (!driver.Tap("Popup Parent/InboxPopup/" + path)) ADD_FAILURE() << driver.Error();
        driver.Seconds(0.6);
    }
    // GF_SHOTS=<folder> keeps a picture of the popup there.
    void Shot(const std::string& name) {
        if (const char* folder = std::getenv("GF_SHOTS")) driver.Screenshot(std::string(folder) + "/" + name);
    }

    test::LogCapture log;
    // Members are built in this order and destroyed in reverse: the driver needs the folder's path
    // to start the app, and the folder must outlast the app that writes to it.
    test::TempFolder data{"gf-inbox"};
    host::drive::Driver driver{host::AppOptions{.dataDir = data.String()}};
    host::App& app = driver.GetApp();
};

TEST_F(InboxPopupTest, ARowsButtonTakesItsMailAsALife) {
    ASSERT_TRUE(driver.OpenWindow({.width = 720, .height = 1280, .offscreen = true})) << driver.Error();
    Lives(2);
    InboxSystem::AddHeartMail(2, "daily_gift");
    InboxSystem::AddDefault("team");
    Open();
    ASSERT_TRUE(IsOpen());
    EXPECT_TRUE(Shown("Root/Mails/List/Content/MailItem_2"));
    EXPECT_FALSE(Shown("Root/Empty"));
    Shot("inbox_popup.png");

    // Tapped without the helper, whose 0.6 seconds would be too long: the close tap has to come
    // 0.3 seconds in, during the flight.
    ASSERT_TRUE(driver.Tap("Popup Parent/InboxPopup/Root/Mails/List/Content/MailItem_0/Get"));
    driver.Seconds(0.3);
    // While the life flies the popup stays.
    ASSERT_TRUE(driver.Tap("Popup Parent/InboxPopup/Root/Close"));
    driver.Seconds(0.2);
    EXPECT_TRUE(IsOpen());
    // The close tap made during the flight is dropped, not postponed, as the taps below still find
    // the popup open.
    driver.Seconds(1);
    EXPECT_EQ(InboxSystem::MailCount(), 2);
    EXPECT_EQ(game::Wallet::GetItemCount("heart"), 3);
    // Two gift mails and then the team's one: with the first gone, the team's moves from index 2
    // to 1. The lookup leaves the mail in place, as the count below is still 2.
    EXPECT_EQ(InboxSystem::TakeMailOf(1)->SentFrom, "team");  // the oldest went
    EXPECT_FALSE(Shown("Root/Mails/List/Content/MailItem_2"));

    Lives(5);
    Tap("Root/Mails/List/Content/MailItem_0/Get");
    EXPECT_EQ(InboxSystem::MailCount(), 2);  // lives are full: the mail stays

    Tap("Root/Close");
    EXPECT_FALSE(IsOpen());
    for (const auto& error : log.Errors())
        ADD_FAILURE() << error.message;
}

// A team mate's name is theirs to choose: its tags show as typed, never as the inbox's styling.
TEST_F(InboxPopupTest, ASendersNameShowsAsTypedTagsAndAll) {
    ASSERT_TRUE(driver.OpenWindow({.width = 720, .height = 1280, .offscreen = true})) << driver.Error();
    InboxSystem::AddHeartMail(1, "<b>Carol</b>");
    Open();
    auto* from = driver.Find("Popup Parent/InboxPopup/Root/Mails/List/Content/MailItem_0/From");
    ASSERT_NE(from, nullptr);
    auto* label = from->GetComponent<host::text::Label>();
    ASSERT_NE(label, nullptr);
    // Shown as typed, the name takes 12 glyphs; with its tags read as styling only the 5 of Carol
    // would remain.
    EXPECT_EQ(label->Layout().glyphs.size(), std::string("<b>Carol</b>").size());
}

// With no mail the inbox points where lives come from: a player's team, or a team to join; with
// teams switched off it only says how lives arrive. Either button closes it on the way to the team.
TEST_F(InboxPopupTest, AnEmptyInboxSendsThePlayerToTheirTeamOrToFindOne) {
    ASSERT_TRUE(driver.OpenWindow({.width = 720, .height = 1280, .offscreen = true})) << driver.Error();
    struct Case {
        const char* name;
        std::optional<bool> inTeam;  // none: teams switched off
        const char* shown;
        const char* button;
    };
    const Case cases[] = {{"off", std::nullopt, "Root/Empty", nullptr},
                          {"member", true, "Root/AskLives", "Root/AskLives/Ask"},
                          {"solo", false, "Root/JoinGuild", "Root/JoinGuild/Join"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& seam = game::InboxSeam::Get();
        // The seam is shared between the cases, so the last case's answer is cleared first; an
        // empty function stands for teams switched off.
        seam.inTeam = nullptr;
        if (c.inTeam) seam.inTeam = [member = *c.inTeam] { return member; };
        Open();
        // Exactly one of the four views may show. Making a string of the name compares the text
        // and not the pointers.
        for (const char* view : {"Root/Empty", "Root/AskLives", "Root/JoinGuild", "Root/Mails"})
            EXPECT_EQ(Shown(view), std::string(view) == c.shown) << view;
        Shot(std::string("inbox_popup_empty_") + c.name + ".png");
        if (c.button) {
            Tap(c.button);
            EXPECT_FALSE(IsOpen());
        }
        // The case without a button leaves its popup up, so it is closed here before the next one
        // opens.
        ui::PopupManager::Instance().CloseAllImmediate();
    }
    for (const auto& error : log.Errors())
        ADD_FAILURE() << error.message;
}

TEST_F(InboxPopupTest, TheInboxButtonCountsMailsOpensTheInboxAndTakesFlyingLivesAsMails) {
    ASSERT_TRUE(driver.OpenWindow({.width = 720, .height = 1280, .offscreen = true})) << driver.Error();
    ASSERT_TRUE(driver.Show("inbox/inbox_button")) << driver.Error();
    auto* badge = driver.Find("Canvas/InboxButton/Badge");
    ASSERT_NE(badge, nullptr);
    EXPECT_FALSE(badge->IsActiveInHierarchy());

    InboxSystem::AddHeartMail(2, "team");
    EXPECT_TRUE(badge->IsActiveInHierarchy());
    auto* target = game::GainItemHelper::Find("Inbox");
    ASSERT_NE(target, nullptr);
    // A life that flies to the button becomes a third mail, at index 2, and is not added to the
    // lives.
    target->GainItem(game::RewardInfo::Heart(1).get());
    EXPECT_EQ(InboxSystem::MailCount(), 3);
    EXPECT_EQ(InboxSystem::TakeMailOf(2)->SentFrom, "Play");

    ASSERT_TRUE(driver.Tap("Canvas/InboxButton")) << driver.Error();
    driver.Seconds(0.6);
    EXPECT_TRUE(IsOpen());
    for (const auto& error : log.Errors())
        ADD_FAILURE() << error.message;
}

}  // namespace
