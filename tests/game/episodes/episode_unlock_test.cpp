// Episode rows and the unlock popup: a row draws its lock from the last announced episode, its
// colour from the current one and its finished mark once; the main page announces a newly
// reached episode once and never the prologue.
#include "game/episodes/episode_unlock.h"

#include <gtest/gtest.h>

#include "foundation/scene/asset_pool.h"
#include "game/episodes/episode_tab.h"
#include "host/animation/animator_component.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "renovation_run.h"

namespace {

using game::episode::EpisodeItem;
using game::episode::EpisodeUnlockPopup;

// Adds one episode row, built on first use and then rebound, so that a test can look at any index
// without opening the episode tab.
class EpisodeUnlockTest : public episodes_test::RenovationRun {
  protected:
    // An empty handle or an animator that is not running gives "", which matches none of the
    // expected states.
    std::string State(const host::Handle<host::animation::AnimatorComponent>& animator) {
        auto* played = animator ? animator->GetAnimator() : nullptr;
        return played ? played->CurrentState() : "";
    }
    // Needs a launched game, as the row is built under the main page. Later calls bind the same
    // row to another index, so a pointer kept from Row(3) shows episode 4 after Row(4); the tests
    // rely on this.
    EpisodeItem* Row(int index) {
        if (!row_) {
            std::vector<host::prefab::PrefabError> errors;
            auto node = App().Service<host::prefab::PrefabLibrary>().Instantiate(
                "episodes/episode_item", Driver().Find("PageParent/MainPage"), &errors);
            row_ = node ? node->GetComponent<EpisodeItem>() : nullptr;
        }
        if (row_) row_->SetData(index);
        return row_.Get();
    }
    // A handle does not keep the row alive. Once the row is destroyed it reads as empty and Row()
    // builds a new one.
    host::Handle<EpisodeItem> row_;
};

TEST_F(EpisodeUnlockTest, ARowShowsItsLockColourAndFinishedMarkFromTheStoredProgress) {
    // Set before Launch() so that the page already starts from this progress. Episode 3 is current
    // but only 2 is announced: row 3 is locked yet in colour, row 4 is grey, and row 2 is open and
    // finished.
    beforeScene = [] {
        Episodes().SetCurrentEpisodeIndex(3);
        Episodes().ResetEpisode();
        ui::BasePopupHandler::SetHaveEverSeen(EpisodeUnlockPopup::kName, true);
        Episodes().SetLastUnlockedEpisodeIndex(2);
    };
    Launch(60);
    auto* row = Row(3);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(State(row->locker), "lock") << "reached, not announced yet";
    EXPECT_EQ(row->episodeImage->material, "Default");
    EXPECT_EQ(State(row->completed), "off");
    Row(4);
    EXPECT_EQ(row->episodeImage->material, "Greyscale") << "lies ahead";
    Row(2);
    EXPECT_EQ(State(row->locker), "unlock_idle");
    EXPECT_EQ(State(row->completed), "on") << "finished, its mark swings in once";
    // Binding the same index again is what tells the two looks apart: the first showing plays
    // "on", the next rests in "on_idle".
    Row(2);
    EXPECT_EQ(State(row->completed), "on_idle");
    // Index 8 is the placeholder row, with its own image and title and no line.
    Row(8);
    EXPECT_TRUE(row->comingsoonImage->IsActiveSelf());
    EXPECT_FALSE(row->line->IsActiveSelf());
    EXPECT_EQ(Text(row->GetNode().Path() + "/Root/Title/Text"), "Coming Soon");
    Row(1);
    EXPECT_FALSE(row->unlockLevelHolder->IsActiveSelf());
    EXPECT_TRUE(log.Errors().empty()) << Why();
}

TEST_F(EpisodeUnlockTest, TheMainPageAnnouncesTheFirstEpisodeOnceTheEpisodesOpen) {
    episodesAnnounced = false;
    Launch(40, 5, false);
    ASSERT_TRUE(WaitForPopup(EpisodeUnlockPopup::kName, 20)) << Why();
    // Read while the popup is still up, so the announcement is stored without waiting for the
    // button.
    EXPECT_EQ(Episodes().LastUnlockedEpisodeIndex(), 1) << "the prologue is never announced";
    Driver().Back();  // it cannot be escaped
    const std::string button = "PopupParent/EpisodeUnlockPopup/Root/Next";
    ASSERT_TRUE(Driver().WaitFor(button, 5));
    // The button grows into place, so the tap waits for its full size. The wait also gives the
    // back key time to act before the popup is checked to be still on top.
    ASSERT_TRUE(FramesUntil([&] { return Driver().Find(button)->LocalScale().x > 0.99f; }, 3));
    EXPECT_EQ(TopPopup(), EpisodeUnlockPopup::kName);
    EXPECT_EQ(Text("PopupParent/EpisodeUnlockPopup/Root/Item/Root/Title/Text"), "Admission");
    ASSERT_TRUE(Tap(button));
    ASSERT_TRUE(WaitForPage()) << Why();
    // The stored progress outlives the restart, so the page must come up with no popup over it.
    Relaunch();
    EXPECT_TRUE(PageReady()) << "announced once: " << TopPopup();
}

TEST_F(EpisodeUnlockTest, TheEpisodeTabListsEveryEpisodeAndRestsOnTheNextAfterANewFinish) {
    beforeScene = [] {
        Episodes().SetCurrentEpisodeIndex(3);
        Episodes().ResetEpisode();
        Episodes().SetLastUnlockedEpisodeIndex(3);
        Episodes().SetLastShownCompleteOnEpisodeItem(1);  // episode 2's finish not shown yet
    };
    Launch(60);
    EXPECT_EQ(game::episode::EpisodeTab::FocusIndex(), 6);
    ASSERT_TRUE(Tap("PageParent/MainPage/TabsRoot/Buttons/Episode"));
    // The row of episode 2 swings its mark in, and the list moves on to episode 3.
    ASSERT_TRUE(FramesUntil([] { return Episodes().LastShownCompleteOnEpisodeItem() == 2; }, 5)) << Why();
    // The index falls from 6 to 5 as the focus moves from episode 2 to episode 3: later episodes
    // have lower positions in the list.
    EXPECT_EQ(game::episode::EpisodeTab::FocusIndex(), 5);
    // The screen is locked while the list moves, so the rows are read and the next tab tapped only
    // after the lock is lifted.
    ASSERT_TRUE(FramesUntil([] { return !foundation::ScreenMultiLock::IsLock(); }, 5));
    int rows = 0;
    bool sawCurrent = false;
    // Rows come from the pool, so its items in use are the rows the list holds now.
    for (host::Node* node : foundation::Pool::GetUsingItems(game::episode::EpisodeTab::kItem)) {
        auto* row = node->GetComponent<EpisodeItem>();
        if (!row) continue;
        ++rows;
        if (row->Index() == 3)
            sawCurrent = State(row->locker) == "unlock_idle" && State(row->completed) == "off";
    }
    EXPECT_GE(rows, 2);
    EXPECT_TRUE(sawCurrent) << "the current episode's row is on screen, open and not done";
    // Leaving the tab gives its rows back.
    ASSERT_TRUE(Tap("PageParent/MainPage/TabsRoot/Buttons/Home"));
    // Waits for the pool to have no row in use, which fails if the tab keeps even one after it is
    // left.
    ASSERT_TRUE(FramesUntil(
        [] { return foundation::Pool::GetUsingItems(game::episode::EpisodeTab::kItem).empty(); }, 5));
    EXPECT_TRUE(log.Errors().empty()) << Why();
}

}  // namespace
