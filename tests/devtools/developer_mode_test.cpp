// The developer tools in the whole game, started from the splash on a fresh install (which goes
// straight into level 1): with the developer flag the play page shows the testers' overlay and
// the global shortcuts act; without it the same presses change nothing and nothing shows.
#include <gtest/gtest.h>

#include <string>

#include "devtools/develop_view.h"
#include "devtools/hot_key_view.h"
#include "devtools/support/dev_game.h"
#include "host/render/graphics.h"
#include "host/text/label.h"

namespace {

using ui::KeyCode;

class DeveloperModeTest : public devtools_test::DevGameWithFlag {
  protected:
    devtools::DevelopGameView* Overlay() const {
        auto* page = Play();
        auto* canvas = page ? page->uiCanvas.Get() : nullptr;
        return canvas ? canvas->GetComponentInChildren<devtools::DevelopGameView>(true) : nullptr;
    }
    static std::string Text(const host::Handle<host::text::Label>& label) {
        return label ? label->GetText() : std::string();
    }
};

TEST_P(DeveloperModeTest, TheOverlayAndGlobalShortcutsExistOnlyWithTheFlag) {
    const bool developer = Developer();
    ASSERT_TRUE(WaitForLevel());
    driver->Frame();
    auto* overlay = Overlay();
    EXPECT_EQ(overlay != nullptr, developer);
    if (overlay) {
        EXPECT_TRUE(overlay->GetNode().IsActiveInHierarchy());
        EXPECT_EQ(Text(overlay->levelText), "Level - 1");
        EXPECT_EQ(Text(overlay->failCountText), "FailCount : 0");
        EXPECT_EQ(Text(overlay->gameStateText), "State: READY");
    }

    // Each global shortcut, pressed as a developer would: what it changes, and only with the flag.
    const int coins = Coins();
    driver->PressKey(KeyCode::Alpha1, {KeyCode::LeftAlt});
    EXPECT_EQ(Coins(), coins + (developer ? 1000 : 0));
    driver->PressKey(KeyCode::Right);
    EXPECT_DOUBLE_EQ(TimeScale(), developer ? 10 : 1);
    driver->PressKey(KeyCode::Left);
    EXPECT_DOUBLE_EQ(TimeScale(), 1);
    driver->PressKey(KeyCode::Down);
    EXPECT_DOUBLE_EQ(TimeScale(), developer ? 0 : 1);
    driver->PressKey(KeyCode::Down);
    EXPECT_DOUBLE_EQ(TimeScale(), 1);
    driver->PressKey(KeyCode::Alpha0, {KeyCode::LeftAlt});
    EXPECT_EQ(Coins(), developer ? 0 : coins);
}

INSTANTIATE_TEST_SUITE_P(Flag, DeveloperModeTest, testing::Bool(), devtools_test::FlagName);

using DeveloperOverlayTest = devtools_test::DevGame;

TEST_F(DeveloperOverlayTest, LeftAltAndSFadeTheOverlayOutAndIn) {
    Launch(true);
    ASSERT_TRUE(WaitForLevel());
    auto* page = Play();
    auto* overlay = page ? page->uiCanvas->GetComponentInChildren<devtools::DevelopGameView>(true) : nullptr;
    ASSERT_NE(overlay, nullptr);
    auto* group = overlay->canvasGroup.Get();
    ASSERT_NE(group, nullptr);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    driver->PressKey(KeyCode::S, {KeyCode::LeftAlt});
    driver->Seconds(0.25);
    EXPECT_GT(group->alpha, 0.05f);
    EXPECT_LT(group->alpha, 0.95f);
    // A press during the fade starts a new one from where it stands.
    driver->PressKey(KeyCode::S, {KeyCode::LeftAlt});
    driver->Seconds(0.6);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    driver->PressKey(KeyCode::S, {KeyCode::LeftAlt});
    driver->Seconds(0.6);
    EXPECT_FLOAT_EQ(group->alpha, 0);
}

TEST(DevelopGameView, PlayTimeRoundsHalvesToEven) {
    EXPECT_EQ(devtools::DevelopGameView::PlayTimeLine(2.5), "PlayTime: 2");
    EXPECT_EQ(devtools::DevelopGameView::PlayTimeLine(3.5), "PlayTime: 4");
    EXPECT_EQ(devtools::DevelopGameView::PlayTimeLine(3.4), "PlayTime: 3");
}

}  // namespace
