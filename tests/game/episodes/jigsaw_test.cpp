// The jigsaw episodes by taps: the piece order is fixed per episode, each paid task flies its
// piece in and colours it, and the last piece finishes the episode inside the popup, which closes
// with true and moves the player on.
#include "game/episodes/jigsaw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "foundation/scene/asset_pool.h"
#include "game/episodes/episode_popups.h"
#include "host/render/graphics.h"
#include "renovation_run.h"

namespace {

using game::episode::EpisodeCompletePicturePopup;
using game::episode::JigsawHandler;
using game::episode::JigsawPopup;

TEST(JigsawOrderTest, EachEpisodeDealsItsPiecesTheSameWayWithTheMiddlePieceLast) {
    for (const int episode : {3, 4, 6, 7}) {
        const auto order = JigsawHandler::MakeRandomIndices(episode, 15);
        EXPECT_EQ(order, JigsawHandler::MakeRandomIndices(episode, 15));
        EXPECT_EQ(order[7], 14) << "episode " << episode;
        EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), 15u);
        EXPECT_EQ(*std::max_element(order.begin(), order.end()), 14);
    }
    EXPECT_NE(JigsawHandler::MakeRandomIndices(3, 15), JigsawHandler::MakeRandomIndices(4, 15));
}

class JigsawTest : public episodes_test::RenovationRun {
  protected:
    void SetUp() override {
        beforeScene = [] {
            auto& episodes = Episodes();
            episodes.SetCurrentEpisodeIndex(3);
            episodes.ResetEpisode();
            episodes.SetCurrentTaskIndex(13);
            episodes.SetLastShownRewardProgress(episodes.GetCurrentRewardProgress());
            episodes.SetLastUnlockedEpisodeIndex(3);
        };
        Launch(80);
        beforeScene = {};
        SetMagic(3);  // tasks 13 and 14 cost 2 and 6
    }
    static JigsawPopup* Popup() { return JigsawPopup::Current(); }
    bool PopupSettled() {
        auto* popup = Popup();
        return popup && !popup->IsRedrawing() && popup->CanEscape() &&
               !ui::PopupManager::Instance().IsChanging() && !foundation::ScreenMultiLock::IsLock();
    }
    std::string Piece(int task) {
        for (const auto& child :
             Driver().Find("PopupParent/JigsawPopup/Root/Jigsaw/Episode3/Group/Pieces")->Children()) {
            host::Node* node = child.Get();
            auto* piece = node->GetComponent<game::episode::JigsawObjectHandler>();
            if (piece && piece->TaskIndex() == task) return node->Path();
        }
        return {};
    }
    std::string MarkerOf(int task) {
        for (const auto& child :
             Driver().Find("PopupParent/JigsawPopup/Root/Jigsaw/Episode3/Tasks")->Children()) {
            host::Node* node = child.Get();
            auto* marker = node->GetComponent<game::episode::BaseTaskHandler>();
            if (marker && marker->Index() == task) return node->Path() + "/Disc";
        }
        return {};
    }
    std::string Material(const std::string& path) {
        auto* image = Driver().Find(path)->GetComponent<host::render::UiImage>();
        return image ? image->material : "";
    }
};

TEST_F(JigsawTest, TheHelpButtonShowsHowToPlayOverThePuzzle) {
    ASSERT_TRUE(Tap(episodes_test::kEpisodeButton));
    ASSERT_TRUE(FramesUntil([this] { return PopupSettled(); })) << Why();
    HowToPlayFrom("PopupParent/JigsawPopup/Root/HowToPlay");
    ASSERT_TRUE(FramesUntil([this] { return PopupSettled(); })) << Why();
    EXPECT_EQ(TopPopup(), JigsawPopup::kName);
}

TEST_F(JigsawTest, PaidTasksPlaceTheirPiecesAndTheLastOneFinishesThePicture) {
    ASSERT_TRUE(Tap(episodes_test::kEpisodeButton));
    ASSERT_TRUE(FramesUntil([this] { return PopupSettled(); })) << Why();
    const std::string next = Piece(13);
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(Material(next), "Greyscale");
    EXPECT_EQ(Material(Piece(12)), "Default");
    EXPECT_TRUE(Shown(MarkerOf(13)));

    ASSERT_TRUE(Tap(MarkerOf(13)));
    // The piece flies in from the side and lands in colour.
    ASSERT_TRUE(FramesUntil([] { return !foundation::Pool::GetUsingItems("JigsawPiece").empty(); }, 3));
    ASSERT_TRUE(FramesUntil([this] { return PopupSettled(); })) << Why();
    EXPECT_EQ(Material(next), "Default");
    EXPECT_TRUE(foundation::Pool::GetUsingItems("JigsawPiece").empty());
    EXPECT_EQ(Magic(), 1);
    Shot("jigsaw.png");

    // Too little for the last piece: nothing moves.
    ASSERT_TRUE(Tap(MarkerOf(14)));
    ASSERT_TRUE(WaitForPopup(game::episode::RenovationNotEnoughPopup::kName)) << Why();
    ASSERT_TRUE(TapPopup("RenovationNotEnoughPopup/Root/Close"));
    ASSERT_TRUE(FramesUntil([this] { return PopupSettled(); })) << Why();
    EXPECT_EQ(Episodes().CurrentTaskIndex(), 14);

    GiveMagic(5);
    const int coins = game::Wallet::GetItemCount("coin");
    ASSERT_TRUE(Tap(MarkerOf(14)));
    ClaimChest();
    ASSERT_TRUE(WaitForPopupPassingStories(game::episode::EpisodeCompletePopup::kName)) << Why();
    EXPECT_EQ(Episodes().CurrentEpisodeIndex(), 4) << "moved on before the completion shows";
    ASSERT_TRUE(FramesUntil([] { return !JigsawPopup::Current(); })) << Why();
    ContinueAfterAnnouncement();  // the episode button announces the next episode
    EXPECT_EQ(game::Wallet::GetItemCount("coin"), coins + 250);
    EXPECT_EQ(Episodes().CurrentTaskIndex(), 0);
    EXPECT_EQ(Magic(), 0);
    // The next episode is a jigsaw too: its popup opens on its first piece.
    GiveMagic(1);
    ASSERT_TRUE(Tap(episodes_test::kEpisodeButton));
    ASSERT_TRUE(FramesUntil([this] { return PopupSettled(); })) << Why();
    EXPECT_NE(Driver().Find("PopupParent/JigsawPopup/Root/Jigsaw/Episode4"), nullptr);
    EXPECT_TRUE(log.Errors().empty()) << Why();
}

// The last piece laid over the main page: the page takes the completion from the episodes, so
// the home tab's scene moves on to the finished episode and its picture flies into the episode
// button before the next episode is announced.
TEST_F(JigsawTest, AJigsawFinishedOverTheMainPageMovesTheHomeSceneOnAndFliesItsPictureIn) {
    const std::string home = "PageParent/MainPage/Swiper/Tabs/Home/EpisodeRoot/";
    EXPECT_TRUE(Shown(home + "Episode2")) << "the episode before the current one";
    SetMagic(8);
    ASSERT_TRUE(Tap(episodes_test::kEpisodeButton));
    ASSERT_TRUE(FramesUntil([this] { return PopupSettled(); })) << Why();
    ASSERT_TRUE(Tap(MarkerOf(13)));
    ASSERT_TRUE(FramesUntil([this] { return PopupSettled(); })) << Why();
    ASSERT_TRUE(Tap(MarkerOf(14)));
    ClaimChest();
    // Inside the puzzle the ribbon, then the picture taken; the flight is left to the main page.
    ASSERT_TRUE(WaitForPopupPassingStories(EpisodeCompletePicturePopup::kName)) << Why();
    ASSERT_TRUE(FramesUntil([] { return !JigsawPopup::Current(); })) << Why();
    EXPECT_EQ(Episodes().CurrentEpisodeIndex(), 4);
    ASSERT_TRUE(FramesUntil([&] { return Shown(home + "Episode3"); }, 2))
        << "the finished episode stands behind the play button; " << Why();
    EXPECT_EQ(Driver().Find(home + "Episode2"), nullptr);
    ASSERT_TRUE(FramesUntil([] { return !EpisodeCompletePicturePopup::NeedShowMainPage(); }, 5)) << Why();
    ContinueAfterAnnouncement();
    EXPECT_TRUE(Shown(home + "Episode3"));
    EXPECT_TRUE(log.Errors().empty()) << Why();
}

}  // namespace
