// The episodes played by taps on the whole game: magic power won in levels comes into the wallet
// on the main page, the episode button opens the prologue and then the renovation page, each paid
// task brings its object back and reached reward chests pay once, and a finished episode shows
// its completion and moves the player on, also across kills on its popups.
#include <gtest/gtest.h>

#include "game/economy/progress/player_info.h"
#include "game/episodes/episode_popups.h"
#include "game/episodes/renovation_scene.h"
#include "game/main_page/main_play_button.h"
#include "game/play/popups/ready_popup.h"
#include "renovation_run.h"
#include "ui/toast/toast.h"

namespace {

using episodes_test::kEpisodeButton;
using episodes_test::kRenovationPage;
using game::episode::EpisodeCompletePicturePopup;
using game::episode::EpisodeCompletePopup;

class RenovationPageTest : public episodes_test::RenovationRun {
  protected:
    static int Coins() { return game::Wallet::GetItemCount("coin"); }
    bool MainPageBack() { return WaitForPage(); }
};

TEST_F(RenovationPageTest, MagicPowerFromLevelsPaysTheTasksOfTheFirstEpisodeToItsEnd) {
    // Six levels won before this start: their magic power waits for the main page.
    beforeScene = [] { Episodes().SetCurrentMagicPowerInGame(6); };
    Launch(40);
    ASSERT_TRUE(FramesUntil([] { return Magic() == 6; }, 10)) << "the episode button's gain";
    EXPECT_EQ(Episodes().CurrentMagicPowerInGame(), 0);
    const int coins = Coins();

    // The first tap plays the prologue and opens the first episode.
    ASSERT_TRUE(Shown(kEpisodeButton));
    ASSERT_TRUE(Tap(kEpisodeButton));
    ASSERT_TRUE(WaitForRenovationPage()) << PageState();
    EXPECT_EQ(Episodes().CurrentEpisodeIndex(), 1);
    EXPECT_TRUE(Shown(Marker(0)));
    EXPECT_FALSE(Shown(Marker(1)));
    EXPECT_FALSE(ObjectShown("Desk"));

    PayTask(0);
    ASSERT_TRUE(WaitForRenovationPage()) << PageState();
    EXPECT_TRUE(ObjectShown("Desk"));
    EXPECT_FALSE(ObjectShown("Lanterns"));
    EXPECT_EQ(Magic(), 5);
    EXPECT_EQ(Coins(), coins + 50) << "the first chest";
    EXPECT_TRUE(Shown(Marker(1)));
    EXPECT_FALSE(Shown(Marker(0)));

    PayTask(1);
    ASSERT_TRUE(WaitForRenovationPage()) << PageState();
    EXPECT_TRUE(ObjectShown("Lanterns"));
    PayTask(2);
    // The last task finishes the episode: the ribbon, the picture, then home.
    ASSERT_TRUE(WaitForPopupPassingStories(EpisodeCompletePopup::kName)) << Why();
    ASSERT_TRUE(WaitForPopupPassingStories(EpisodeCompletePicturePopup::kName)) << Why();
    // On the main page the picture flies into the episode button.
    ASSERT_TRUE(FramesUntil([] { return !EpisodeCompletePicturePopup::NeedShowMainPage(); })) << Why();
    ContinueAfterAnnouncement();  // then the next episode is announced
    EXPECT_EQ(Episodes().CurrentEpisodeIndex(), 2);
    EXPECT_EQ(Episodes().CurrentTaskIndex(), 0);
    EXPECT_EQ(Magic(), 0);
    EXPECT_TRUE(Shown("PageParent/MainPage/Swiper/Tabs/Home/EpisodeRoot/Episode1/Objects/Banner"))
        << "the home tab shows the finished episode";
    EXPECT_TRUE(log.Errors().empty()) << Why();
}

TEST_F(RenovationPageTest, AKillOnEachCompletionPopupKeepsTheNextEpisodeAndPaysNothingTwice) {
    for (const char* popup : {EpisodeCompletePopup::kName, EpisodeCompletePicturePopup::kName}) {
        SCOPED_TRACE(popup);
        StartAt(1, 2, 3);
        const int coins = Coins();
        ASSERT_TRUE(Tap(kEpisodeButton));
        PayTask(2);
        ASSERT_TRUE(WaitForPopupPassingStories(popup)) << Why();
        EXPECT_EQ(Coins(), coins + 250) << "the last chest";
        Drop();
        Launch(-1, -1);
        ContinueAfterAnnouncement();  // the next episode is announced on the main page
        EXPECT_EQ(Episodes().CurrentEpisodeIndex(), 2);
        EXPECT_EQ(Episodes().CurrentTaskIndex(), 0);
        EXPECT_EQ(Magic(), 0);
        EXPECT_EQ(Coins(), coins + 250);
        // The next episode opens at its start, and its first task is there to pay.
        episode = 2;
        GiveMagic(1);
        ASSERT_TRUE(Tap(kEpisodeButton));
        ASSERT_TRUE(WaitForRenovationPage()) << PageState();
        EXPECT_TRUE(Shown(Marker(0)));
        Drop();
    }
}

TEST_F(RenovationPageTest, TheHelpButtonShowsHowToPlayAndLeavesThePageAsItWas) {
    StartAt(2, 3, 2);
    ASSERT_TRUE(Tap(kEpisodeButton));
    ASSERT_TRUE(WaitForRenovationPage()) << PageState();
    HowToPlayFrom(std::string(kRenovationPage) + "/HowToPlayRoot/HowToPlay");
    ASSERT_TRUE(WaitForRenovationPage()) << PageState();
    EXPECT_EQ(Episodes().CurrentTaskIndex(), 3);
    EXPECT_EQ(Magic(), 2);
}

TEST_F(RenovationPageTest, ATaskTheBalanceDoesNotCoverOffersTheNextLevel) {
    StartAt(2, 3, 2);  // task 3 of episode 2 costs 3
    game::PlayerInfo::SetHighestClearedLevelIndex(40);
    ASSERT_TRUE(Tap(kEpisodeButton));
    ASSERT_TRUE(WaitForRenovationPage()) << PageState();
    ASSERT_TRUE(Tap(Marker(3)));
    ASSERT_TRUE(WaitForPopup(game::episode::RenovationNotEnoughPopup::kName)) << Why();
    ASSERT_TRUE(TapPopup("RenovationNotEnoughPopup/Root/Close"));
    ASSERT_TRUE(WaitForRenovationPage()) << PageState();
    EXPECT_EQ(Episodes().CurrentTaskIndex(), 3);
    EXPECT_EQ(Magic(), 2);

    ASSERT_TRUE(Tap(Marker(3)));
    ASSERT_TRUE(WaitForPopup(game::episode::RenovationNotEnoughPopup::kName)) << Why();
    ASSERT_TRUE(TapPopup("RenovationNotEnoughPopup/Root/Play"));
    ASSERT_TRUE(WaitForPopup(game::ReadyPopup::kName)) << Why();
    EXPECT_EQ(Episodes().CurrentTaskIndex(), 3);
    EXPECT_EQ(Magic(), 2);
}

TEST_F(RenovationPageTest, WithEveryLevelClearedTheOfferSaysSoInsteadOfStartingALevelTheGameLacks) {
    StartAt(2, 3, 2);
    ASSERT_FALSE(game::PlayerInfo::CanPlayLevel());
    ASSERT_TRUE(Tap(kEpisodeButton));
    ASSERT_TRUE(WaitForRenovationPage()) << PageState();
    ASSERT_TRUE(Tap(Marker(3)));
    ASSERT_TRUE(WaitForPopup(game::episode::RenovationNotEnoughPopup::kName)) << Why();
    ASSERT_TRUE(TapPopup("RenovationNotEnoughPopup/Root/Play"));
    ASSERT_TRUE(FramesUntil([] { return !ui::PopupManager::Instance().IsChanging(); }, 2));
    EXPECT_EQ(TopPopup(), "") << "no level popup opens";
    auto* toast = ui::ToastMessageSystem::Instance();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->messageText->GetText(), game::MainPlayButtonHolder::kNoLevelMessage);
    EXPECT_EQ(Episodes().CurrentTaskIndex(), 3);
    EXPECT_TRUE(log.Errors().empty()) << Why();
}

TEST_F(RenovationPageTest, APaidTaskOfTheOfficeBringsItsObjectBackAndLeavesTheOthersStanding) {
    StartAt(2, 6, 5);  // task 6 costs 4
    ASSERT_TRUE(Tap(kEpisodeButton));
    ASSERT_TRUE(WaitForRenovationPage()) << PageState();
    EXPECT_FALSE(ObjectShown("Chandelier"));
    PayTask(6);
    ASSERT_TRUE(WaitForRenovationPage()) << PageState();
    for (const char* object : {"Rug", "Shelf", "Curtains", "Fireplace", "Desk", "Chandelier"})
        EXPECT_TRUE(ObjectShown(object)) << object;
    EXPECT_FALSE(ObjectShown("ShelfTilted"));
    EXPECT_FALSE(ObjectShown("Hourglass"));
    EXPECT_TRUE(Shown(Marker(7)));
    EXPECT_EQ(Magic(), 1);
    Shot("renovation.png");
}

TEST_F(RenovationPageTest, TheBackButtonAndTheBackKeyLeaveForTheMainPageOnceTheRedrawEnds) {
    StartAt(2, 5, 0);
    ASSERT_TRUE(Tap(kEpisodeButton));
    ASSERT_TRUE(FramesUntil([] { return Page() != nullptr; })) << Why();
    Driver().Back();  // refused while the page draws itself
    ASSERT_TRUE(WaitForRenovationPage()) << PageState();
    EXPECT_NE(Page(), nullptr);
    Driver().Back();
    ASSERT_TRUE(WaitForPage()) << Why();
    ASSERT_TRUE(Tap(kEpisodeButton));
    ASSERT_TRUE(WaitForRenovationPage()) << PageState();
    ASSERT_TRUE(Tap(std::string(kRenovationPage) + "/BackRoot/Back"));
    ASSERT_TRUE(WaitForPage()) << Why();
    // The kept scene went back to its keeper and the home shows the episode before.
    EXPECT_TRUE(Shown("PageParent/MainPage/Swiper/Tabs/Home/EpisodeRoot/Episode1"));
}

}  // namespace
