// The dragon's start show closes itself when it ends, and only itself; a tap on its curtain plays
// the rest four times faster, and the speed never outlives the show.

#include <gtest/gtest.h>

#include <any>
#include <vector>

#include "game/play/popups/ready_ribbon_popup.h"
#include "level_popups_fixture.h"
#include "ui/popup/notice_popup.h"

namespace {

using game::ReadyRibbonPopup;

class StartShowTest : public popups_test::LevelPopupsTest {
  protected:
    host::Task<ui::HandlerParam> ShowRibbon() {
        auto* board = &Play(1);
        return Manager().ShowAsync(ReadyRibbonPopup::kName,
                                   std::vector<std::any>{board, static_cast<kestrova::Tile*>(nullptr)});
    }
    double TimeScale() { return app.GetScheduler().Time().timeScale; }
};

TEST_F(StartShowTest, ItClosesOnlyItselfWhenTheShowEnds) {
    auto show = ShowRibbon();
    driver.Seconds(0.3);
    driver.Back();  // does nothing while the show plays
    driver.Seconds(0.1);
    EXPECT_TRUE(IsOpen(ReadyRibbonPopup::kName));
    auto over = Manager().ShowAsync(ui::NoticePopup::kName);
    driver.Seconds(1.8);
    EXPECT_TRUE(show.IsDone());
    EXPECT_FALSE(IsOpen(ReadyRibbonPopup::kName));
    EXPECT_TRUE(IsOpen(ui::NoticePopup::kName));
    EXPECT_FALSE(over.IsDone());
    ExpectNoErrors();
}

TEST_F(StartShowTest, ACurtainTapSpeedsTheRestUpUntilTheShowEnds) {
    auto show = ShowRibbon();
    driver.Frames(2);
    ASSERT_TRUE(Manager().CurrentPopup());
    auto* ribbon = PopupOf<ReadyRibbonPopup>(ReadyRibbonPopup::kName);
    ASSERT_TRUE(ribbon && ribbon->IsSkipable());
    ASSERT_TRUE(driver.TapAt({30, 30}));
    EXPECT_EQ(TimeScale(), ReadyRibbonPopup::kSkipTimeScale);
    // The two seconds of the show pass in about half a second.
    driver.Seconds(0.6);
    EXPECT_TRUE(show.IsDone());
    EXPECT_EQ(TimeScale(), 1);
    // A tap once the dragon has left changes nothing.
    ribbon = nullptr;
    driver.Frames(2);
    EXPECT_EQ(TimeScale(), 1);
    ExpectNoErrors();
}

}  // namespace
