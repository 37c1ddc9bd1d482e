// The popup before a level: its title, goals and ready boosters, the badge of a hard level, and
// the one-time ready-booster tutorial.

#include "game/play/popups/ready_popup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/economy/booster/booster_data.h"
#include "game/economy/dragon/dragon_system.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/store/wallet.h"
#include "game/play/popups/play_button_result.h"
#include "host/text/label.h"
#include "level_popups_fixture.h"
#include "ui/theme/theme.h"

namespace {

using game::ReadyPopup;

class ReadyPopupTest : public popups_test::LevelPopupsTest {
  protected:
    std::string Text(const std::string& path) {
        auto* node = Popup(path);
        auto* label = node ? node->GetComponent<host::text::Label>() : nullptr;
        return label ? label->GetText() : std::string("(none)");
    }
    struct Box {
        glm::vec2 min, max;
        bool Inside(const Box& outer) const {
            return min.x >= outer.min.x && min.y >= outer.min.y && max.x <= outer.max.x &&
                   max.y <= outer.max.y;
        }
        bool Meets(const Box& other) const {
            return min.x < other.max.x && other.min.x < max.x && min.y < other.max.y && other.min.y < max.y;
        }
    };
    // The node's rectangle in the world.
    Box BoxOf(const std::string& path) {
        host::Node* node = Popup(path);
        if (!node) {
            ADD_FAILURE() << "no " << path;
            return {};
        }
        glm::vec2 corners[4];
        host::render::WorldCorners(*node, corners);
        Box box{corners[0], corners[0]};
        for (const glm::vec2& corner : corners) {
            box.min = glm::min(box.min, corner);
            box.max = glm::max(box.max, corner);
        }
        return box;
    }
};

// A hard level wears its badge with its coin bonus; a normal one shows none.
TEST_F(ReadyPopupTest, TheBadgeTellsTheDifficultyAndItsBonus) {
    struct Case {
        int difficulty;
        bool badge;
        const char* title;
        const char* bonus;
    };
    const Case cases[] = {
        {0, false, nullptr, nullptr}, {1, true, "Hard", "+100"}, {2, true, "Super Hard", "+150"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.difficulty);
        ui::ThemeHooks::Get().levelDifficulty = [&c](int) { return c.difficulty; };
        auto answer = Manager().ShowAsync(ReadyPopup::kName, 2);
        Settle();
        EXPECT_EQ(Text("ReadyPopup/Root/Title/Title"), "Level 3");
        EXPECT_EQ(IsOpen("ReadyPopup/Root/Badge"), c.badge);
        if (c.badge) {
            EXPECT_EQ(Text("ReadyPopup/Root/Badge/Title"), c.title);
            EXPECT_EQ(Text("ReadyPopup/Root/Badge/A/Amount"), c.bonus);
            EXPECT_TRUE(IsOpen("ReadyPopup/Root/Badge/A"));
            EXPECT_FALSE(IsOpen("ReadyPopup/Root/Badge/Desc"));
        }
        Tap("ReadyPopup/Root/Close");
        Settle();
        ASSERT_TRUE(answer.IsDone());
        const ui::HandlerParam held = answer.Result();
        const auto* result = std::any_cast<game::PlayButtonResult>(&held);
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->goToLevel);
    }
    ExpectNoErrors();
}

// The tutorial comes once in the player's life, at the first level with all three ready
// boosters, and gives three of each.
TEST_F(ReadyPopupTest, TheReadyBoosterTutorialComesOnceWithItsGift) {
    int first = 0;
    while (!game::BoosterData::IsReadyBoosterTutorialTime(first) && first < 60)
        ++first;
    ASSERT_LT(first, 60);
    for (const int levelIndex : {first - 1, first, first}) {
        SCOPED_TRACE(levelIndex);
        const int rockets = game::Wallet::GetItemCount("rocket");
        const bool due = game::BoosterData::IsReadyBoosterTutorialTime(levelIndex);
        auto answer = Manager().ShowAsync(ReadyPopup::kName, levelIndex);
        Settle();
        EXPECT_EQ(IsOpen("ReadyPopup/Tutorial"), due);
        EXPECT_EQ(game::Wallet::GetItemCount("rocket"), rockets + (due ? 3 : 0));
        if (due) Tap("ReadyPopup/Tutorial/Card/Ok");
        EXPECT_FALSE(IsOpen("ReadyPopup/Tutorial"));
        driver.Back();
        Settle();
        EXPECT_TRUE(answer.IsDone());
    }
    EXPECT_FALSE(game::BoosterData::IsReadyBoosterTutorialTime(first));
    ExpectNoErrors();
}

// A tap on the panel where no control stands leaves the popup up; the curtain around it closes
// it with no answer.
TEST_F(ReadyPopupTest, OnlyTheCurtainOutsideThePanelClosesIt) {
    auto answer = Manager().ShowAsync(ReadyPopup::kName, 2);
    Settle();
    ASSERT_TRUE(IsOpen(ReadyPopup::kName));
    ASSERT_FALSE(IsOpen("ReadyPopup/Tutorial"));
    for (const char* path : {"ReadyPopup/Root/Goals", "ReadyPopup/Root/Goals/Heading",
                             "ReadyPopup/Root/Boosters/Heading", "ReadyPopup/Root/Title"}) {
        SCOPED_TRACE(path);
        host::Node* node = Popup(path);
        ASSERT_TRUE(node);
        EXPECT_TRUE(driver.TapAt(driver.ScreenPoint(*node))) << driver.Error();
        Settle();
        EXPECT_TRUE(IsOpen(ReadyPopup::kName));
        EXPECT_FALSE(answer.IsDone());
    }
    EXPECT_TRUE(driver.TapAt({10, driver.ScreenSize().y / 2.0f})) << driver.Error();
    Settle();
    EXPECT_FALSE(IsOpen(ReadyPopup::kName));
    ASSERT_TRUE(answer.IsDone());
    EXPECT_FALSE(answer.Result().has_value());
    ExpectNoErrors();
}

// The tutorial card stands over the popup: the back key puts the card away, and only the next
// one closes the popup.
TEST_F(ReadyPopupTest, TheBackKeyPutsTheTutorialCardAwayBeforeThePopup) {
    int first = 0;
    while (!game::BoosterData::IsReadyBoosterTutorialTime(first) && first < 60)
        ++first;
    ASSERT_LT(first, 60);
    auto answer = Manager().ShowAsync(ReadyPopup::kName, first);
    Settle();
    ASSERT_TRUE(IsOpen("ReadyPopup/Tutorial"));
    driver.Back();
    Settle();
    EXPECT_FALSE(IsOpen("ReadyPopup/Tutorial"));
    EXPECT_TRUE(IsOpen("ReadyPopup"));
    EXPECT_FALSE(answer.IsDone());
    driver.Back();
    Settle();
    EXPECT_FALSE(IsOpen("ReadyPopup"));
    EXPECT_TRUE(answer.IsDone());
    ExpectNoErrors();
}

// A very hard level with a dragon chosen: the difficulty badge and the dragon's badge stand inside
// the popup's frame, clear of the goals, the boosters, the play and close buttons, and their words
// fit their boxes.
TEST_F(ReadyPopupTest, TheBadgesStandInsideTheFrameClearOfTheGoalsAndButtons) {
    // With GF_SCREENSHOT_DIR set, the popup is drawn offscreen and its picture kept there.
    const char* pictures = std::getenv("GF_SCREENSHOT_DIR");
    if (pictures) ASSERT_TRUE(driver.OpenWindow({.offscreen = true})) << driver.Error();
    game::PlayerInfo::SetHighestClearedLevelIndex(59);
    game::DragonSystemHelper::Initiate();
    game::DragonSystemHelper::UpdateDragonInfo();
    game::DragonSystemHelper::SelectDragon(
        *game::DragonSystemHelper::GetDragonInfo(game::DragonType::Dovurid));
    ui::ThemeHooks::Get().levelDifficulty = [](int) { return 2; };
    auto answer = Manager().ShowAsync(ReadyPopup::kName, 9);
    Settle();
    driver.Seconds(0.6);  // the dragon's badge has slid in
    if (IsOpen("ReadyPopup/Tutorial")) Tap("ReadyPopup/Tutorial/Card/Ok");
    ASSERT_TRUE(IsOpen("ReadyPopup/Root/Badge"));
    ASSERT_TRUE(IsOpen("ReadyPopup/Root/Dragon"));
    ASSERT_FALSE(IsOpen("ReadyPopup/Tutorial"));

    // The frame's inner edge: the panel less its drawn border.
    Box frame = BoxOf("ReadyPopup/Root");
    const glm::vec2 border{0.11f * (frame.max.x - frame.min.x), 0.04f * (frame.max.y - frame.min.y)};
    frame.min += border;
    frame.max -= border;
    for (const char* badge : {"ReadyPopup/Root/Badge", "ReadyPopup/Root/Dragon"}) {
        SCOPED_TRACE(badge);
        const Box box = BoxOf(badge);
        EXPECT_TRUE(box.Inside(frame)) << "outside the frame";
        for (const char* other : {"ReadyPopup/Root/Goals", "ReadyPopup/Root/Boosters", "ReadyPopup/Root/Play",
                                  "ReadyPopup/Root/Close"})
            EXPECT_FALSE(box.Meets(BoxOf(other))) << "covers " << other;
    }
    for (const char* text :
         {"ReadyPopup/Root/Badge/Title", "ReadyPopup/Root/Badge/A/Amount", "ReadyPopup/Root/Dragon/Text"}) {
        SCOPED_TRACE(text);
        auto* label = PopupOf<host::text::Label>(text);
        ASSERT_TRUE(label);
        EXPECT_FALSE(label->GetText().empty());
        EXPECT_FALSE(label->Layout().overflows) << label->GetText();
        EXPECT_TRUE(BoxOf(text).Inside(frame)) << label->GetText();
    }
    EXPECT_EQ(Text("ReadyPopup/Root/Badge/Title"), "Super Hard");
    if (pictures)
        EXPECT_TRUE(driver.Screenshot(std::string(pictures) + "/ready_popup_badges.png")) << driver.Error();
    Tap("ReadyPopup/Root/Close");
    Settle();
    EXPECT_TRUE(answer.IsDone());
    game::DragonSystemHelper::DeselectDragon();
    ExpectNoErrors();
}

}  // namespace

namespace {

// The chosen dragon's badge: hidden without one; the first dragon of a showing slides in from
// above, later ones and the same one again stand still.
TEST_F(ReadyPopupTest, TheDragonBadgeFollowsTheChoice) {
    using game::DragonSystemHelper;
    using game::DragonType;
    // Every dragon is open to a player far into the game.
    game::PlayerInfo::SetHighestClearedLevelIndex(59);
    DragonSystemHelper::Initiate();
    DragonSystemHelper::UpdateDragonInfo();
    DragonSystemHelper::DeselectDragon();
    auto answer = Manager().ShowAsync(ReadyPopup::kName, 8);
    Settle();
    EXPECT_FALSE(IsOpen("ReadyPopup/Root/Dragon"));
    host::Node* badge = Popup("ReadyPopup/Root/Dragon");
    ASSERT_TRUE(badge && badge->rect);
    const glm::vec2 rest = badge->rect->anchoredPosition;

    DragonSystemHelper::SelectDragon(*DragonSystemHelper::GetDragonInfo(DragonType::Dovurid));
    EXPECT_TRUE(IsOpen("ReadyPopup/Root/Dragon"));
    EXPECT_EQ(badge->rect->anchoredPosition, rest + glm::vec2(0, 200));
    driver.Seconds(0.6);
    EXPECT_EQ(badge->rect->anchoredPosition, rest);
    // At rest it stands clear of the close button, a sibling centred alike.
    host::Node* close = Popup("ReadyPopup/Root/Close");
    ASSERT_TRUE(close && close->rect);
    const glm::vec2 apart = glm::abs(badge->rect->anchoredPosition - close->rect->anchoredPosition);
    const glm::vec2 reach = (badge->rect->sizeDelta + close->rect->sizeDelta) / 2.0f;
    EXPECT_TRUE(apart.x >= reach.x || apart.y >= reach.y) << "the badge covers the close button";

    for (const DragonType next : {DragonType::Dovurid, DragonType::Zavuvudi}) {
        SCOPED_TRACE(static_cast<int>(next));
        DragonSystemHelper::SelectDragon(*DragonSystemHelper::GetDragonInfo(next));
        driver.Frames(2);
        EXPECT_TRUE(IsOpen("ReadyPopup/Root/Dragon"));
        EXPECT_EQ(badge->rect->anchoredPosition, rest);
    }
    DragonSystemHelper::DeselectDragon();
    DragonSystemHelper::SelectDragon(*DragonSystemHelper::GetDragonInfo(DragonType::Zavuvudi));
    DragonSystemHelper::DeselectDragon();
    driver.Frames(1);
    EXPECT_FALSE(IsOpen("ReadyPopup/Root/Dragon"));
    ExpectNoErrors();
}

}  // namespace
