// The main page in the running game, by the pointer and the back key: the counters and the play
// button on the next level, the road through the ready popup into the level, what the button
// does without lives and after the last level, the bars sliding in, and the way out of the game.
#include "game/main_page/main_page.h"

#include <algorithm>

#include "foundation/support/device_clock.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/reward_view/gain_item_helper.h"
#include "game/economy/status/status_overlay.h"
#include "game/main_page/main_page_tabs.h"
#include "game/play/page/level_data_loader.h"
#include "game/play/page/play_page.h"
#include "game/play/popups/ready_popup.h"
#include "host/render/graphics.h"
#include "main_page_run.h"
#include "platform/cloud_save/plessary_helper.h"
#include "ui/page/overlay.h"
#include "ui/page/page_utility.h"
#include "ui/popup/notice_popup.h"
#include "ui/theme/title_holder.h"
#include "ui/toast/toast.h"

namespace {

using main_page_test::kPage;
using main_page_test::kPlayButton;

// The page greets each new day with its gift, so a run that crossed a midnight would meet it: the
// run stands at noon of a day of its own.
class MainPageTest : public main_page_test::MainPageRun {
    test::RunningDay day_{{2030, 6, 4, 12, 0, 0, host::DateTimeKind::Utc}};
};

TEST_F(MainPageTest, ASyncThatBringsDataInRedrawsThePageOnceItsPopupsHaveClosed) {
    Launch(3);
    EXPECT_EQ(Text(std::string(kPlayButton) + "/Title"), "Level 4");
    const int entries = game::MainPage::PageEnterCount();
    ui::PopupManager::Instance().Show(ui::NoticePopup::kName);
    ASSERT_TRUE(WaitForPopup(ui::NoticePopup::kName));
    // The online save, taken by the player: further on than this device.
    game::PlayerInfo::SetHighestClearedLevelIndex(5);
    platform::cloud_save::PlessaryHelper::Instance().OnSuccessDataSync.Emit();
    Driver().Seconds(2);
    EXPECT_EQ(Text(std::string(kPlayButton) + "/Title"), "Level 4") << "not under an open popup";
    ASSERT_TRUE(FramesUntil([] { return !foundation::ScreenMultiLock::IsLock(); }, 3));
    ASSERT_TRUE(TapPopup("NoticePopup/Root/Ok"));
    ASSERT_TRUE(FramesUntil([this] { return Text(std::string(kPlayButton) + "/Title") == "Level 6"; }, 10))
        << Why();
    ASSERT_TRUE(WaitForPage());
    EXPECT_EQ(game::MainPage::PageEnterCount(), entries) << "a redraw is no new entry";
}

TEST_F(MainPageTest, ThePlayButtonShowsTheNextLevelAndLeadsThroughTheReadyPopupIntoIt) {
    Launch(3);
    EXPECT_TRUE(ui::OverlayManager::Instance().IsActive(game::StatusOverlay::kName));
    EXPECT_EQ(Text(std::string(kPlayButton) + "/Title"), "Level 4");
    ASSERT_TRUE(Button()->CanPlayLevel());
    // Every entry starts on the home tab, its button focused and two shares of the row wide.
    EXPECT_EQ(game::MainPage::GetTabType(), game::MainPageTabType::Home);
    auto* home =
        Driver().Find(std::string(kPage) + "/TabsRoot/Buttons/Home")->GetComponent<game::MainPageTabButton>();
    EXPECT_TRUE(home->IsFocused());
    EXPECT_FLOAT_EQ(home->GetNode().LocalRect().size.x, home->TabWidth() * 2);
    EXPECT_EQ(game::MainPage::PageEnterCount(), 1);

    ASSERT_TRUE(Tap(kPlayButton));
    ASSERT_TRUE(WaitForPopup(game::ReadyPopup::kName));
    auto* ready = dynamic_cast<game::ReadyPopup*>(ui::PopupManager::Instance().CurrentPopup());
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(ready->LevelIndex(), 3);

    // Level 4 is where the ready popup first hands out boosters: its note comes first.
    if (Shown("PopupParent/ReadyPopup/Tutorial")) ASSERT_TRUE(TapPopup("ReadyPopup/Tutorial/Card/Ok"));
    ASSERT_TRUE(TapPopup("ReadyPopup/Root/Play"));
    ASSERT_TRUE(FramesUntil([] {
        auto* page = game::PlayPage::Instance();
        return page && ui::PageManager::Instance().CurrentPage() == page && page->GetGameController();
    }));
    EXPECT_EQ(game::PlayPage::Instance()->CurrentLevelIndex(), 3);

    // Back from the level the page enters afresh, on the same next level.
    ui::PageUtility::Change(game::MainPage::kName);
    ASSERT_TRUE(WaitForPage()) << Why();
    EXPECT_EQ(Text(std::string(kPlayButton) + "/Title"), "Level 4");
    EXPECT_EQ(game::MainPage::PageEnterCount(), 2);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

// The focused tab button is two shares of the row wide and the others one each, so the buttons
// move with the focus: under each selection, a tap on the middle of each button as it is drawn
// then opens its tab, and the highlight stands under the focused one.
TEST_F(MainPageTest, EachTabButtonOpensItsTabWhereItIsDrawnUnderEverySelection) {
    Launch(30);
    host::Node* row = Driver().Find(std::string(kPage) + "/TabsRoot/Buttons");
    ASSERT_NE(row, nullptr);
    std::vector<std::pair<std::string, game::MainPageTabType>> buttons;
    for (const auto& child : row->Children()) {
        auto* button = child->GetComponent<game::MainPageTabButton>();
        if (!button || !child->IsActiveInHierarchy()) continue;
        buttons.emplace_back(std::string(kPage) + "/TabsRoot/Buttons/" + child->name,
                             *game::MainPageTabType::From(button->GetTabType()));
    }
    ASSERT_GE(buttons.size(), 4u);

    // Each selection in turn, the way a player goes from tab to tab, and Home between them.
    for (const std::size_t pick :
         {std::size_t{0}, std::size_t{1}, buttons.size() - 1, std::size_t{2}, std::size_t{1}}) {
        const auto& [path, type] = buttons[pick];
        SCOPED_TRACE(path);
        // Aimed at the button where the current selection has drawn it.
        ASSERT_TRUE(Driver().TapAt(Driver().ScreenPoint(*Driver().Find(path)))) << Driver().Error();
        Driver().Seconds(0.6);
        // A tab that opens a popup of its own on the first visit (the nest's note) is read by its focus.
        EXPECT_EQ(game::MainPage::GetTabType(), type);
        for (const auto& [other, otherType] : buttons) {
            auto* button = Driver().Find(other)->GetComponent<game::MainPageTabButton>();
            EXPECT_FLOAT_EQ(button->GetNode().LocalRect().size.x,
                            button->TabWidth() * (otherType == type ? 2.0f : 1.0f))
                << other;
        }
        EXPECT_TRUE(Shown(path + "/Selected")) << "the highlight stands under the focused button";
        while (!TopPopup().empty()) {
            Driver().Back();
            Settle();
        }
    }

    // The nest's mark of a new dragon, shown until the nest is opened, stays on the row, which
    // spans the screen: the nest's button is the row's last.
    ASSERT_NE(game::MainPage::GetTabType(), game::MainPageTabType::Nest);
    host::Node* mark = Driver().Find(std::string(kPage) + "/TabsRoot/Buttons/Nest/New");
    ASSERT_NE(mark, nullptr);
    mark->SetActive(true);
    const auto across = [](const host::Node& node) {
        glm::vec2 corners[4];
        host::render::WorldCorners(node, corners);
        return std::minmax({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
    };
    EXPECT_GE(across(*mark).first, across(*row).first);
    EXPECT_LE(across(*mark).second, across(*row).second);
}

TEST_F(MainPageTest, TheBarsStartOffScreenAndComeBackToWhereTheyRest) {
    Launch(0, 5, false);
    auto root = [this](const char* path) { return Driver().Find(std::string(kPage) + path); };
    // Once the page has entered, the play button is below the screen, the tab row under it and
    // the counters above the top, and nothing takes taps while they slide.
    ASSERT_TRUE(FramesUntil([&] {
        host::Node* play = root("/Swiper/Tabs/Home/PlayButtonRoot");
        return play && play->EnsureRect().anchoredPosition.y == -450;
    }));
    EXPECT_EQ(root("/TabsRoot")->EnsureRect().anchoredPosition.y, game::MainPage::kTabsOffset);
    EXPECT_TRUE(foundation::ScreenMultiLock::IsLock());
    host::Node* counters = game::StatusOverlay::RootTransform();
    ASSERT_NE(counters, nullptr);
    const glm::vec2 countersOff = counters->EnsureRect().anchoredPosition;

    ASSERT_TRUE(WaitForPage());
    EXPECT_EQ(root("/Swiper/Tabs/Home/PlayButtonRoot")->EnsureRect().anchoredPosition, glm::vec2(0, 0));
    EXPECT_EQ(root("/TabsRoot")->EnsureRect().anchoredPosition, glm::vec2(0, 0));
    EXPECT_EQ(counters->EnsureRect().anchoredPosition,
              countersOff - glm::vec2(0, game::MainPage::kTopBarsOffset));
}

TEST_F(MainPageTest, WithoutLivesThePlayButtonOpensTheHeartStoreAndNoReadyPopup) {
    Launch(5, 0);
    ASSERT_TRUE(Tap(kPlayButton));
    ASSERT_TRUE(WaitForPopup("HeartStorePopup"));
    EXPECT_FALSE(game::HeartManager::Instance().CanUseHeart(1));
    TapPopup("HeartStorePopup/Root/Close");
    Settle();
    EXPECT_EQ(TopPopup(), "");
    EXPECT_TRUE(PageReady());
}

TEST_F(MainPageTest, AfterTheLastLevelTheButtonSaysNewLevelsAreComingAndThePageStaysUsable) {
    const int last = 60;
    Launch(last);
    ASSERT_EQ(game::LevelDataLoader::MaxLevel(), last);
    game::MainPlayButtonHolder* button = Button();
    EXPECT_FALSE(button->CanPlayLevel());
    EXPECT_EQ(button->playButtonImage->sprite, button->disableButtonSprite);
    EXPECT_FALSE(button->fireHolder->GetNode().IsActiveSelf());

    ASSERT_TRUE(Tap(kPlayButton));
    Settle();
    EXPECT_EQ(TopPopup(), "") << "no level popup opens";
    auto* toast = ui::ToastMessageSystem::Instance();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->messageText->GetText(), game::MainPlayButtonHolder::kNoLevelMessage);

    // The rest of the page still answers: the settings open and close.
    ASSERT_TRUE(Tap(main_page_test::kSettingsButton));
    ASSERT_TRUE(WaitForPopup("SettingPopup"));
    TapPopup("SettingPopup/Root/Close");
    Settle();
    EXPECT_TRUE(PageReady());
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

TEST_F(MainPageTest, TheBackKeyAsksToLeaveOnlyOnTheBarePageAndQuitEndsTheGame) {
    Launch(1);
    // With a popup open the key closes that popup and nothing else.
    ASSERT_TRUE(Tap(main_page_test::kSettingsButton));
    ASSERT_TRUE(WaitForPopup("SettingPopup"));
    Driver().Back();
    Settle();
    EXPECT_EQ(TopPopup(), "");

    // Under a screen lock it does nothing.
    foundation::ScreenLock::Lock();
    Driver().Back();
    Settle();
    EXPECT_EQ(TopPopup(), "");
    foundation::ScreenLock::Unlock();

    Driver().Back();
    ASSERT_TRUE(WaitForPopup("ExitPopup"));
    Driver().Back();  // the key closes it again: the player stays
    Settle();
    EXPECT_EQ(TopPopup(), "");
    EXPECT_FALSE(App().IsQuitting());

    // The settings' quit leads through the exit popup to the end of the game.
    ASSERT_TRUE(Tap(main_page_test::kSettingsButton));
    ASSERT_TRUE(WaitForPopup("SettingPopup"));
    TapPopup("SettingPopup/Root/QuitGame");
    ASSERT_TRUE(WaitForPopup("ExitPopup"));
    TapPopup("ExitPopup/Root/Quit");
    EXPECT_TRUE(FramesUntil([this] { return App().IsQuitting(); }, 3));
}

TEST_F(MainPageTest, GainsLandingOnThePlayButtonBounceItAndLeaveItAtItsSize) {
    Launch(2);
    game::IGainAnimatable* target = game::GainItemHelper::Find(game::MainPlayButtonHolder::GainAnimatableKey);
    ASSERT_EQ(target, Button()) << "the shown button is where gains without a counter land";
    host::Node& node = Button()->GetNode();
    target->OnArrived();
    Driver().Seconds(0.15);
    target->OnArrived();  // a second landing mid-bounce starts it again
    Driver().Frames(3);
    EXPECT_LT(node.LocalScale().x, 1.0f);
    Driver().Seconds(0.5);
    EXPECT_EQ(node.LocalScale(), glm::vec3(1));
}

TEST_F(MainPageTest, EveryTabSwipesAndTaps) {
    Launch(3);
    const std::string buttons = std::string(kPage) + "/TabsRoot/Buttons/";
    auto focused = [&](const char* tab) {
        return Driver().Find(buttons + tab)->GetComponent<game::MainPageTabButton>()->IsFocused();
    };
    auto settled = [&](const game::MainPageTabType& type) {
        // Arrived, with the strip's snap played out and taps taken again.
        return FramesUntil(
                   [&] {
                       return game::MainPage::GetTabType() == type && PageReady() &&
                              !foundation::ScreenLock::IsLock();
                   },
                   3) &&
               (Driver().Seconds(0.3), true);
    };
    const glm::vec2 middle{360, 640};
    // The row's buttons, both ways; then drags across the strip from the nest to the shop and back.
    ASSERT_TRUE(Tap(buttons + "Nest"));
    ASSERT_TRUE(settled(game::MainPageTabType::Nest));
    EXPECT_TRUE(focused("Nest"));
    EXPECT_FALSE(focused("Home"));
    ASSERT_TRUE(Tap(buttons + "Home"));
    ASSERT_TRUE(settled(game::MainPageTabType::Home));
    EXPECT_TRUE(focused("Home"));
    // Right of home lies the guilds' tab, and right of that the nest.
    ASSERT_TRUE(Driver().Drag(middle + glm::vec2(200, 0), middle - glm::vec2(200, 0))) << Driver().Error();
    ASSERT_TRUE(settled(game::MainPageTabType::Team));
    EXPECT_TRUE(focused("Team"));
    ASSERT_TRUE(Driver().Drag(middle + glm::vec2(200, 0), middle - glm::vec2(200, 0))) << Driver().Error();
    ASSERT_TRUE(settled(game::MainPageTabType::Nest));
    EXPECT_TRUE(focused("Nest"));
    ASSERT_TRUE(Driver().Drag(middle - glm::vec2(200, 0), middle + glm::vec2(200, 0))) << Driver().Error();
    ASSERT_TRUE(settled(game::MainPageTabType::Team));
    ASSERT_TRUE(Driver().Drag(middle - glm::vec2(200, 0), middle + glm::vec2(200, 0))) << Driver().Error();
    ASSERT_TRUE(settled(game::MainPageTabType::Home));
    // Left of home lies the episodes' list, and left of that the shop.
    ASSERT_TRUE(Driver().Drag(middle - glm::vec2(200, 0), middle + glm::vec2(200, 0))) << Driver().Error();
    ASSERT_TRUE(settled(game::MainPageTabType::Episode));
    EXPECT_TRUE(focused("Episode"));
    ASSERT_TRUE(Driver().Drag(middle - glm::vec2(200, 0), middle + glm::vec2(200, 0))) << Driver().Error();
    ASSERT_TRUE(settled(game::MainPageTabType::Shop));
    EXPECT_TRUE(focused("Shop"));
    ASSERT_TRUE(Driver().Drag(middle + glm::vec2(200, 0), middle - glm::vec2(200, 0))) << Driver().Error();
    ASSERT_TRUE(settled(game::MainPageTabType::Episode));
    ASSERT_TRUE(Driver().Drag(middle + glm::vec2(200, 0), middle - glm::vec2(200, 0))) << Driver().Error();
    ASSERT_TRUE(settled(game::MainPageTabType::Home));
    ASSERT_TRUE(Tap(buttons + "Shop"));
    ASSERT_TRUE(settled(game::MainPageTabType::Shop));
    ASSERT_TRUE(Tap(buttons + "Home"));
    ASSERT_TRUE(settled(game::MainPageTabType::Home));
    EXPECT_TRUE(PageReady());
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

TEST(MainPageTabType, NamesItsFiveTabsExactly) {
    struct Case {
        const char* name;
        std::optional<int> value;
    };
    const Case cases[] = {{"Shop", 0}, {"Episode", 1}, {"Home", 2}, {"Team", 3},
                          {"Nest", 4}, {"home", {}},   {"", {}},    {"Home ", {}}};
    for (const Case& one : cases) {
        const auto type = game::MainPageTabType::ToMainPageTabType(one.name);
        ASSERT_EQ(type.has_value(), one.value.has_value()) << one.name;
        if (type) {
            EXPECT_EQ(type->Value(), *one.value) << one.name;
            EXPECT_TRUE(*type == std::string_view(one.name));
        }
    }
}

}  // namespace
