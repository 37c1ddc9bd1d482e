// The play page's settings panel: it counts as open only once its opening has played out, every
// way of closing it ends that opening where it stands, and the gear works only while the board
// waits for the player.

#include <gtest/gtest.h>

#include "game/play/settings/setting_play_scene.h"
#include "level_popups_fixture.h"
#include "ui/popup/notice_popup.h"

namespace {

using game::SettingPlaySceneHandler;

class PlaySettingsTest : public popups_test::LevelPopupsTest {
  protected:
    PlaySettingsTest() {
        board = &Play(1);
        host::Node* node = driver.Show("popups/play/play_settings");
        EXPECT_TRUE(node) << driver.Error();
        panel = node ? node->GetComponent<SettingPlaySceneHandler>() : nullptr;
    }
    bool ColumnShown() {
        host::Node* column = driver.Find("Canvas/PlaySettings/Panel/Buttons");
        return column && column->IsActiveInHierarchy();
    }
    bool TapGear() { return driver.Tap("Canvas/PlaySettings/Panel/Gear"); }

    custom::CustomPlayGameController* board = nullptr;
    SettingPlaySceneHandler* panel = nullptr;
};

// The board ignores taps only once the column stands: a tap while it rises still reaches it.
TEST_F(PlaySettingsTest, ThePanelCountsOpenOnlyOnceItHasRisen) {
    ASSERT_TRUE(panel && WaitForPlayer(*board));
    ASSERT_TRUE(TapGear());
    driver.Seconds(0.1);
    EXPECT_TRUE(ColumnShown());
    EXPECT_FALSE(panel->IsSettingOn());
    driver.Seconds(0.3);
    EXPECT_TRUE(panel->IsSettingOn());
    // A tap on the curtain closes it again, as the gear does.
    ASSERT_TRUE(driver.TapAt({600, 300}));
    driver.Frames(2);
    EXPECT_FALSE(panel->IsSettingOn());
    EXPECT_FALSE(ColumnShown());
    ExpectNoErrors();
}

// Closed while it still rises (the level ends, or the quit button is pressed at once), the panel
// stays closed: its opening does not count it open later with the column hidden.
TEST_F(PlaySettingsTest, ClosingWhileItRisesEndsTheOpening) {
    ASSERT_TRUE(panel && WaitForPlayer(*board));
    ASSERT_TRUE(TapGear());
    driver.Seconds(0.05);
    panel->UpdateSettingsButtons(false, false);
    driver.Seconds(0.5);
    EXPECT_FALSE(panel->IsSettingOn());

    ASSERT_TRUE(TapGear());
    driver.Seconds(0.1);
    ASSERT_TRUE(driver.Tap("Canvas/PlaySettings/Panel/Buttons/Quit")) << driver.Error();
    driver.Seconds(0.6);
    EXPECT_FALSE(panel->IsSettingOn());
    EXPECT_FALSE(ColumnShown());
    // Declining the quit leaves the level as it was.
    ASSERT_TRUE(IsOpen(ui::NoticePopup::kName));
    Tap("NoticePopup/Root/Close");
    Settle();
    EXPECT_FALSE(IsOpen(ui::NoticePopup::kName));
    EXPECT_EQ(board->GetCurrentStateIndex(), kestrova::GameStateIndex::READY);
    EXPECT_FALSE(panel->IsSettingOn());
    ExpectNoErrors();
}

TEST_F(PlaySettingsTest, TheGearWaitsForTheBoardToWaitForThePlayer) {
    ASSERT_TRUE(panel && WaitForPlayer(*board));
    // Something on the board holds its input (a merge, a booster): the gear waits.
    board->LockInput();
    ASSERT_TRUE(TapGear());
    driver.Seconds(0.4);
    EXPECT_FALSE(ColumnShown());
    board->UnlockInput();
    ASSERT_TRUE(TapGear());
    driver.Seconds(0.4);
    EXPECT_TRUE(panel->IsSettingOn());
}

}  // namespace
