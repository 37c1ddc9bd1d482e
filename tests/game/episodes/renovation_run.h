#pragma once
// The whole game on the main page with the episodes open, driven by taps: the episode button of
// the side bar, the task markers of the renovation page and the popups that follow a payment.

#include <cstdlib>
#include <string>

#include "foundation/scene/screen_lock.h"
#include "game/economy/store/item_ids.h"
#include "game/economy/store/wallet.h"
#include "game/episodes/episode_manager.h"
#include "game/episodes/renovation_page.h"
#include "game/main_page/main_page_run.h"
#include "host/controls/selectable.h"
#include "ui/page/page_manager.h"

namespace episodes_test {

inline constexpr const char* kEpisodeButton =
    "PageParent/MainPage/Swiper/Tabs/Home/LeftUIRoot/Banners/Episode/Bg";
inline constexpr const char* kRenovationPage = "PageParent/RenovationPage";
inline constexpr const char* kChestPopup = "RenovationRewardChestPopup";
inline constexpr const char* kStoryPopup = "EpisodeStoryPopup";
inline constexpr const char* kEffectPopup = "EpisodeStoryEffectPopup";

class RenovationRun : public main_page_test::MainPageRun {
  protected:
    static game::episode::EpisodeManager& Episodes() { return game::episode::EpisodeManager::Instance(); }
    static int Magic() { return game::Wallet::GetItemCount(std::string(game::item::kMagicPower)); }
    static void GiveMagic(int count) {
        game::Wallet::Gain(std::string(game::item::kMagicPower), count);
        game::Wallet::Save();
    }
    static void SetMagic(int count) {
        if (Magic() > count) game::Wallet::Use(std::string(game::item::kMagicPower), Magic() - count);
        GiveMagic(count - Magic());
    }
    // Stored as a run before this one left it.
    void StartAt(int episodeIndex, int taskIndex, int magic) {
        beforeScene = [=] {
            auto& episodes = Episodes();
            episodes.SetCurrentEpisodeIndex(episodeIndex);
            episodes.ResetEpisode();
            episodes.SetCurrentTaskIndex(taskIndex);
            episodes.SetLastShownRewardProgress(episodes.GetCurrentRewardProgress());
            episodes.SetHasUnlockEpisode(false);
            episodes.SetLastUnlockedEpisodeIndex(episodeIndex);
        };
        episode = episodeIndex;
        Launch(60);
        beforeScene = {};
        SetMagic(magic);
    }
    static game::episode::RenovationPage* Page() { return game::episode::RenovationPage::Current(); }
    // The renovation page is current and its redraw has ended.
    bool PageSettled() {
        auto* page = Page();
        return page && !ui::PageManager::Instance().IsChanging() && !page->IsRedrawing() &&
               page->CanEscape() && TopPopup().empty() && !foundation::ScreenMultiLock::IsLock();
    }
    bool WaitForRenovationPage(double seconds = 20) {
        return FramesUntil(
            [this] {
                if (passStories) PassStory();
                return PageSettled();
            },
            seconds);
    }
    // A player who has seen the story taps it away: Skip on a dialogue, Close on an effect.
    void PassStory() {
        if (ui::PopupManager::Instance().IsChanging() || foundation::ScreenMultiLock::IsLock()) return;
        const std::string top = TopPopup();
        if (top == kStoryPopup) (void)Driver().Tap(std::string("PopupParent/") + kStoryPopup + "/Root/Skip");
        if (top == kEffectPopup) (void)Driver().Tap(std::string("PopupParent/") + kEffectPopup + "/Close");
    }
    bool WaitForPopupPassingStories(const std::string& name, double seconds = 10) {
        return FramesUntil(
            [&] {
                if (passStories) PassStory();
                return TopPopup() == name && !ui::PopupManager::Instance().IsChanging();
            },
            seconds);
    }
    // Why the renovation page has not settled, for failure messages.
    std::string PageState() {
        auto* page = Page();
        if (!page) return "no renovation page; " + Why();
        return "redrawing " + std::to_string(page->IsRedrawing()) + ", back key " +
               std::to_string(page->CanEscape()) + ", popup '" + TopPopup() + "', locked " +
               std::to_string(foundation::ScreenMultiLock::IsLock()) + "; " + Why();
    }
    std::string Scene() const {
        return std::string(kRenovationPage) + "/Episode/Episode" + std::to_string(episode);
    }
    std::string Marker(int task) const {
        return Scene() + "/Tasks/Task" + (task < 10 ? "0" : "") + std::to_string(task) + "/Disc";
    }
    bool ObjectShown(const std::string& object) { return Shown(Scene() + "/Objects/" + object); }

    // Opens the chest of a reached reward step and claims it.
    void ClaimChest() {
        ASSERT_TRUE(WaitForPopupPassingStories(kChestPopup)) << Why();
        const std::string chest = std::string(kChestPopup) + "/Root/Chest/";
        ASSERT_TRUE(FramesUntil([&] { return ChestTakesTaps(chest); }, 5));
        ASSERT_TRUE(TapPopup(chest + "Tap"));
        ASSERT_TRUE(Driver().WaitFor("PopupParent/" + chest + "Claim", 5)) << Why();
        ASSERT_TRUE(FramesUntil([&] { return ChestTakesTaps(chest); }, 5));
        ASSERT_TRUE(TapPopup(chest + "Claim"));
    }
    bool ChestTakesTaps(const std::string& chest) {
        host::Node* tap = Driver().Find("PopupParent/" + chest + "Tap");
        auto* button = tap ? tap->GetComponent<host::controls::Button>() : nullptr;
        return button && button->IsInteractable() && !foundation::ScreenMultiLock::IsLock();
    }
    // Answers the announcement of a newly reached episode on the main page, and waits for the page.
    void ContinueAfterAnnouncement() {
        ASSERT_TRUE(WaitForPopup("EpisodeUnlockPopup", 20)) << Why();
        const std::string next = "PopupParent/EpisodeUnlockPopup/Root/Next";
        ASSERT_TRUE(
            FramesUntil([&] { return Shown(next) && Driver().Find(next)->LocalScale().x > 0.99f; }, 6));
        ASSERT_TRUE(Tap(next));
        ASSERT_TRUE(WaitForPage()) << Why();
    }
    // Taps the marker of `task` and sees the payment's redraw through, claiming a reached chest.
    void PayTask(int task) {
        ASSERT_TRUE(WaitForRenovationPage()) << PageState();
        ASSERT_TRUE(Tap(Marker(task)));
        const auto& data = Episodes().CurrentEpisodeData().tasks;
        if (data[static_cast<std::size_t>(task)].hasReward) ClaimChest();
    }

    // The help button's tap opens how to play: its pictures pop in one after another while input
    // waits, and OK puts it away.
    void HowToPlayFrom(const std::string& button) {
        const std::string pictures = "PopupParent/HowToPlayEpisodePopup/Root/Pictures/";
        ASSERT_TRUE(Tap(button));
        ASSERT_TRUE(WaitForPopup("HowToPlayEpisodePopup")) << Why();
        const auto scale = [&](const char* picture) {
            return Driver().Find(pictures + picture)->LocalScale().x;
        };
        EXPECT_TRUE(foundation::ScreenMultiLock::IsLock()) << "no taps while the pictures come";
        EXPECT_GT(scale("Levels"), scale("Complete")) << "the first picture leads";
        ASSERT_TRUE(FramesUntil([] { return !foundation::ScreenMultiLock::IsLock(); }, 3));
        for (const char* picture : {"Levels", "Tasks", "Complete"})
            EXPECT_FLOAT_EQ(scale(picture), 1.0f) << picture;
        Shot("how_to_play_episode.png");
        ASSERT_TRUE(TapPopup("HowToPlayEpisodePopup/Root/Ok"));
        ASSERT_TRUE(FramesUntil([this] { return TopPopup() != "HowToPlayEpisodePopup"; }, 3)) << Why();
    }

    // GF_SHOTS=<folder> keeps a picture of the screen there, drawn offscreen.
    void Shot(const std::string& name) {
        const char* folder = std::getenv("GF_SHOTS");
        if (!folder) return;
        if (!Driver().GetWindow() && !Driver().OpenWindow({.width = 720, .height = 1280, .offscreen = true}))
            return;
        Driver().Frames(2);
        Driver().Screenshot(std::string(folder) + "/" + name);
    }

    int episode = 1;
    // Whether the waits for the page tap the story away as it comes.
    bool passStories = true;
};

}  // namespace episodes_test
