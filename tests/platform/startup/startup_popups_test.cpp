/*
 * Opens the start-up's popups through the popup manager and checks their texts, what closes them
 * and who gets to see the update notes. A popup needs time to open or close, so each Show, tap or
 * back key is followed by Settle before the state is read.
 */
#include "platform/startup/startup_popups.h"

#include <gtest/gtest.h>

#include "foundation/config/profile.h"
#include "host/text/label.h"
#include "platform/core/player_prefs_util.h"
#include "platform/startup/splash.h"
#include "ui/popup/popup_fixture.h"

namespace {

// Adds the start-up's components to the registry before a test shows anything, since the popups'
// prefabs are built from them.
class StartupPopupsTest : public test::PopupFixture {
  protected:
    StartupPopupsTest() {
        platform::RegisterStartupComponents(app.Service<host::prefab::PrefabLibrary>().GetRegistry());
    }

    // Answers "none" when the popup is not in the tree, so that a missing title fails the
    // comparison instead of following a null pointer.
    std::string Title() {
        host::Node* title = driver.Find("Popup Parent/NoConnectionPopup/Root/Ribbon/Title");
        return title ? title->GetComponent<host::text::Label>()->GetText() : std::string("none");
    }
};

TEST_F(StartupPopupsTest, NoConnectionSaysWhyAndAnyTapClosesIt) {
    struct Case {
        const char* what;
        ui::HandlerParam param;
        const char* title;
        const char* tap;
    };
    // The parameter chooses the title: none at all, true and false give three different ones. Each
    // row also taps another part of the popup, and each tap has to close it, which leaves the next
    // row a closed popup to start from.
    const Case cases[] = {
        {"without a reason", {}, "No Connection", "Root/Panel"},
        {"from the purchase flow", platform::InternetConnectionPopupParam{true}, "Purchase Failed",
         "Root/Ok"},
        {"from elsewhere", platform::InternetConnectionPopupParam{false}, "Try Again", "Root"},
    };
    for (const auto& c : cases) {
        Manager().Show(platform::NoConnectionPopup::kName, c.param);
        Settle();
        ASSERT_TRUE(IsOpen(platform::NoConnectionPopup::kName)) << c.what;
        EXPECT_EQ(Title(), c.title) << c.what;
        EXPECT_TRUE(driver.Tap(std::string("Popup Parent/NoConnectionPopup/") + c.tap)) << c.what;
        Settle();
        EXPECT_FALSE(IsOpen(platform::NoConnectionPopup::kName)) << c.what;
    }
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(StartupPopupsTest, UpdateNotesShowOnceToPlayersOfOlderInstallsAndIgnoreTheBackKey) {
    EXPECT_EQ(platform::UpdatePopup::ShownKey(), "SHOW_UPDATE_POPUP_THIS_VERSION_22.314.9");
    // The notes belong to 22.314.9, and versions compare by number: "22.0314.09" is that same
    // version and therefore not older, while "22.0314.08" below is just old enough.
    for (const char* current : {"22.0314.09", "24.101.0"}) {
        foundation::Profile::Instance().SetInstallVersion(current);
        EXPECT_FALSE(platform::UpdatePopup::CanShowUpdatePopup()) << current;
    }
    foundation::Profile::Instance().SetInstallVersion("22.0314.08");
    ASSERT_TRUE(platform::UpdatePopup::CanShowUpdatePopup());
    Manager().Show(platform::UpdatePopup::kName);
    Settle();
    ASSERT_TRUE(IsOpen(platform::UpdatePopup::kName));
    // The mark is stored when the popup opens, not when it is closed, so the notes count as shown
    // while they are still on screen.
    EXPECT_TRUE(platform::PlayerPrefsUtil::GetBool(platform::UpdatePopup::ShownKey()));
    EXPECT_FALSE(platform::UpdatePopup::CanShowUpdatePopup());
    driver.Back();
    Settle();
    EXPECT_TRUE(IsOpen(platform::UpdatePopup::kName));
    driver.Tap("Popup Parent/UpdatePopup/Root/Ok");
    Settle();
    EXPECT_FALSE(IsOpen(platform::UpdatePopup::kName));
    EXPECT_TRUE(log.Errors().empty());
}

}  // namespace
