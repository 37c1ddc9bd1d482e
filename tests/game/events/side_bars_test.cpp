// The main page's side bars with every event of a later level on: each icon of the left bar stands
// whole on the screen, clear of the other icons, the week's banner, the play button and the tabs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/events/levels_run.h"
#include "host/scene/node.h"
#include "support/screen_boxes.h"

namespace {

constexpr const char* kHome = "PageParent/MainPage/Swiper/Tabs/Home/";

using test::Box;
using test::BoxOf;

class SideBarsRun : public events_test::LevelsRun {
  protected:
    // The icons shown under a bar, by name.
    std::vector<std::pair<std::string, Box>> ShownIcons(const std::string& bar) {
        std::vector<std::pair<std::string, Box>> shown;
        host::Node* root = Driver().Find(std::string(kHome) + bar);
        if (!root) return shown;
        for (const auto& child : root->Children())
            if (child->IsActiveInHierarchy()) shown.emplace_back(child->name, BoxOf(*child));
        return shown;
    }
};

TEST_F(SideBarsRun, AtLevelFortyTwoEveryLeftIconStandsWholeAndApartAboveThePlayButton) {
    StartAt(42, 1);
    Driver().Seconds(2);
    Shot("side_bars_level_42.png");
    const auto left = ShownIcons("LeftUIRoot/Banners");
    std::vector<std::string> names;
    for (const auto& [name, box] : left)
        names.push_back(name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"StarReward", "SeasonPass", "DailyMission", "WinStreak", "Episode"}));

    host::Node* home = Driver().Find("PageParent/MainPage/Swiper/Tabs/Home");
    host::Node* play = Driver().Find(std::string(kHome) + "PlayButtonRoot/PlayButton");
    host::Node* tabs = Driver().Find("PageParent/MainPage/TabsRoot");
    ASSERT_TRUE(home && play && tabs);
    const Box screen = BoxOf(*home), playButton = BoxOf(*play), tabBar = BoxOf(*tabs);
    const auto right = ShownIcons("RightUIRoot/Banners");
    // The banner's frame, which its node pads on each side.
    host::Node* banner = Driver().Find(std::string(kHome) + "EventBanners/CollectBlock/Banner/Frame");
    ASSERT_TRUE(banner && banner->IsActiveInHierarchy()) << "the week's banner on its day";
    const Box weekBanner = BoxOf(*banner);
    for (std::size_t i = 0; i < left.size(); ++i) {
        const auto& [name, box] = left[i];
        EXPECT_TRUE(box.Inside(screen)) << name << " " << box << " off the screen " << screen;
        EXPECT_FALSE(box.Overlaps(playButton)) << name << " " << box << " over the play button";
        EXPECT_FALSE(box.Overlaps(tabBar)) << name << " " << box << " over the tab bar";
        EXPECT_FALSE(box.Overlaps(weekBanner)) << name << " " << box << " over the week's banner";
        for (std::size_t j = i + 1; j < left.size(); ++j)
            EXPECT_FALSE(box.Overlaps(left[j].second)) << name << " over " << left[j].first;
        for (const auto& [other, otherBox] : right)
            EXPECT_FALSE(box.Overlaps(otherBox)) << name << " over " << other;
    }
}

}  // namespace
