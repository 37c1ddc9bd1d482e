// The story by taps on the whole game: speakers take turns line by line with their text written
// out, a tap writes a line whole or asks for the next one, Skip and the back key end a story at
// any moment without leaving anything behind, effects play out or close early, and a finished
// episode tells its last story before its chest, ribbon and picture, and the next one opens.
#include "game/episodes/episode_story.h"

#include <gtest/gtest.h>

#include "game/episodes/episode_popups.h"
#include "game/episodes/episode_story_popup.h"
#include "host/animation/animator_component.h"
#include "renovation_run.h"
#include "ui/list/table_view.h"
#include "ui/page/page_utility.h"

namespace {

using episodes_test::kEffectPopup;
using episodes_test::kEpisodeButton;
using episodes_test::kStoryPopup;
using game::episode::EpisodeStoryEffectPopup;
using game::episode::EpisodeStoryItem;
using game::episode::EpisodeStoryPopup;

const std::string kStory = std::string("PopupParent/") + kStoryPopup;
const std::string kTapArea = kStory + "/Root/TapToContinue";
const std::string kSkip = kStory + "/Root/Skip";
const std::string kContinue = kStory + "/Root/Continue";

class EpisodeStoryTest : public episodes_test::RenovationRun {
  protected:
    EpisodeStoryTest() { passStories = false; }

    EpisodeStoryPopup* Story() {
        host::Node* node = Driver().Find(kStory);
        return node ? node->GetComponent<EpisodeStoryPopup>() : nullptr;
    }
    std::size_t Lines() {
        auto* story = Story();
        return story ? story->DisplayStoryInfos().size() : 0;
    }
    // The newest line is on screen and written out whole.
    bool LineWritten(std::size_t count) {
        auto* story = Story();
        return story && Lines() == count && !story->IsRevealing();
    }
    EpisodeStoryItem* Cell(int index) {
        auto* story = Story();
        host::Node* cell = story && story->tableView ? story->tableView->GetListItem(index) : nullptr;
        return cell ? cell->GetComponent<EpisodeStoryItem>() : nullptr;
    }
    // The shown bubble of a cell: its side, speaker name and message.
    struct Bubble {
        bool left = false;
        std::string name;
        std::string message;
        float speed = -1;   // the speaker's animator
        std::string state;  // and its state
    };
    Bubble BubbleOf(int index) {
        Bubble bubble;
        auto* cell = Cell(index);
        if (!cell) return bubble;
        auto* side = cell->left->GetNode().IsActiveSelf() ? cell->left.Get() : cell->right.Get();
        bubble.left = side == cell->left.Get();
        for (auto* box : {side->dialogue1.Get(), side->dialogue2.Get()}) {
            if (!box->GetNode().IsActiveSelf()) continue;
            bubble.name = box->nameText->GetText();
            bubble.message = box->messageText->GetText();
        }
        for (const auto& child : side->characterRoot->Children())
            if (child->IsActiveSelf()) {
                auto* animator = child->GetComponent<host::animation::AnimatorComponent>()->GetAnimator();
                bubble.speed = animator->Speed();
                bubble.state = animator->CurrentState();
            }
        return bubble;
    }
    void TapOn() { ASSERT_TRUE(Tap(kTapArea)); }
};

// The last task of the first episode: its effect plays out by itself, then the principal and the
// heroine talk on either side, line by line, each written out as it comes; after the story the
// last chest, the ribbon and the picture, and on the main page the next episode opens.
TEST_F(EpisodeStoryTest, AFinishedEpisodeTellsItsStorySpeakerBySpeakerThenTheNextOneOpens) {
    StartAt(1, 2, 3);
    ASSERT_TRUE(Tap(kEpisodeButton));
    passStories = true;  // the story of the task before, seen on an earlier run
    ASSERT_TRUE(WaitForRenovationPage()) << PageState();
    passStories = false;
    ASSERT_TRUE(Tap(Marker(2)));

    ASSERT_TRUE(WaitForPopup(kEffectPopup, 10)) << Why();
    int effectFrames = 0;
    ASSERT_TRUE(FramesUntil([&] { return ++effectFrames, TopPopup() != kEffectPopup; }, 5));
    EXPECT_GE(effectFrames, 60) << "an effect stays at least a second";

    ASSERT_TRUE(WaitForPopup(kStoryPopup)) << Why();
    ASSERT_TRUE(FramesUntil([&] { return Lines() == 1; }, 2));
    // The first line is being written: the rest of it takes its place unseen.
    Bubble first = BubbleOf(0);
    EXPECT_FALSE(first.left);
    EXPECT_EQ(first.name, "Oliver");
    EXPECT_NE(first.message.find("<color=#00000000>"), std::string::npos) << first.message;
    TapOn();  // writes it whole
    ASSERT_TRUE(FramesUntil([&] { return LineWritten(1); }, 1));
    EXPECT_EQ(BubbleOf(0).message, "Well, well. Two new students, and my hall shining like new.");
    Driver().Seconds(1);
    EXPECT_EQ(Lines(), 1u) << "the next line waits for a tap";

    TapOn();
    ASSERT_TRUE(FramesUntil([&] { return LineWritten(2); }, 5));
    EXPECT_EQ(BubbleOf(1).name, "Oliver");
    TapOn();
    ASSERT_TRUE(FramesUntil([&] { return Lines() == 3; }, 1));
    ASSERT_TRUE(FramesUntil([&] { return LineWritten(3); }, 5)) << "the last line needs no tap";
    Shot("story_dialogue.png");
    const Bubble last = BubbleOf(2);
    EXPECT_TRUE(last.left);
    EXPECT_EQ(last.name, "Dizurivev");
    EXPECT_EQ(last.message, "We'll be right there, Principal!");
    EXPECT_EQ(last.state, "smile") << "the newest speaker talks";
    EXPECT_EQ(last.speed, 1);
    EXPECT_EQ(BubbleOf(1).state, "smileidle") << "the one before listens";
    EXPECT_EQ(BubbleOf(1).speed, 1) << "still the newest on its side";
    EXPECT_EQ(BubbleOf(0).speed, 0) << "an older line of that side stands still";
    EXPECT_FALSE(Shown(kContinue));
    ASSERT_TRUE(
        FramesUntil([&] { return Shown(kContinue) && Driver().Find(kContinue)->LocalScale().x > 0.99f; }, 2));
    EXPECT_FALSE(Shown(kTapArea));
    ASSERT_TRUE(Tap(kContinue));

    ClaimChest();
    ASSERT_TRUE(WaitForPopup(game::episode::EpisodeCompletePopup::kName, 10)) << Why();
    ASSERT_TRUE(WaitForPopup(game::episode::EpisodeCompletePicturePopup::kName, 10)) << Why();
    ContinueAfterAnnouncement();
    EXPECT_EQ(Episodes().CurrentEpisodeIndex(), 2);
    EXPECT_EQ(Episodes().CurrentTaskIndex(), 0);
    episode = 2;
    GiveMagic(1);
    ASSERT_TRUE(Tap(kEpisodeButton));
    ASSERT_TRUE(WaitForRenovationPage()) << PageState();
    EXPECT_TRUE(Shown(Marker(0))) << "the next episode opens at its first task";
    EXPECT_TRUE(log.Errors().empty()) << Why();
}

// The first episode's story is told on the main page over the home's scene: the side columns,
// the banners, the badges and the play button leave the scene to it, and the page's next entry
// brings them back.
TEST_F(EpisodeStoryTest, TheFirstStoryHasTheHomeSceneToItself) {
    StartAt(0, 0, 0);
    const std::string home = std::string(main_page_test::kPage) + "/Swiper/Tabs/Home/";
    const char* const widgets[] = {"LeftUIRoot", "RightUIRoot", "EventBanners", "WinStreakBadge",
                                   "PlayButtonRoot"};
    for (const char* widget : widgets)
        ASSERT_TRUE(Shown(home + widget)) << widget;
    ASSERT_TRUE(Tap(kEpisodeButton));
    ASSERT_TRUE(WaitForPopup(kStoryPopup, 10)) << Why();
    for (const char* widget : widgets)
        EXPECT_FALSE(Shown(home + widget)) << widget << " stands over the story's scene";
    EXPECT_TRUE(Shown(home + "Scene"));
    EXPECT_TRUE(Shown(home + "EpisodeRoot"));
    Shot("story_over_home.png");

    ASSERT_TRUE(Tap(kSkip));
    passStories = true;  // the episode's page tells its own story next
    ASSERT_TRUE(WaitForRenovationPage()) << PageState();
    ui::PageUtility::Change(game::MainPage::kName);
    ASSERT_TRUE(WaitForPageOrGreeting()) << Why();
    for (const char* widget : widgets)
        EXPECT_TRUE(Shown(home + widget)) << widget << " is back";
    EXPECT_TRUE(log.Errors().empty()) << Why();
}

// Skip (or the back key) at each moment of a story: during the curtain, while a line is written,
// once it is whole, on the last line and with the continue button up. The popup goes at once,
// its loop with it, the opener's wait ends, and the page takes taps again.
TEST_F(EpisodeStoryTest, SkipEndsTheStoryAtEveryMomentAndLeavesNothingWaiting) {
    Launch(60);
    const char* const moments[] = {"curtain",          "writing the first line",
                                   "first line whole", "writing the second",
                                   "writing the last", "continue button"};
    // Plays the story "1/4" of three lines up to `moment` by taps.
    const auto reach = [&](int moment) {
        if (moment == 0) return;
        ASSERT_TRUE(FramesUntil([&] { return Lines() == 1; }, 2));
        if (moment == 1) {
            EXPECT_TRUE(Story()->IsRevealing());
            return;
        }
        ASSERT_TRUE(FramesUntil([&] { return LineWritten(1); }, 5));
        if (moment == 2) return;
        TapOn();
        ASSERT_TRUE(FramesUntil([&] { return Lines() == 2; }, 1));
        if (moment == 3) {
            EXPECT_TRUE(Story()->IsRevealing());
            return;
        }
        TapOn();
        ASSERT_TRUE(FramesUntil([&] { return LineWritten(2); }, 1));
        TapOn();
        ASSERT_TRUE(FramesUntil([&] { return Lines() == 3; }, 1));
        if (moment == 4) {
            EXPECT_TRUE(Story()->IsRevealing());
            return;
        }
        ASSERT_TRUE(FramesUntil([&] { return Shown(kContinue); }, 5));
    };
    for (const bool backKey : {false, true}) {
        for (int moment = 0; moment < 6; ++moment) {
            SCOPED_TRACE(std::string(moments[moment]) + (backKey ? " (back key)" : " (skip)"));
            auto opened = ui::PopupManager::Instance().ShowAsync(kStoryPopup, std::string("1/4"));
            ASSERT_TRUE(FramesUntil([&] { return Story() != nullptr; }, 2)) << Why();
            reach(moment);
            const host::Handle<EpisodeStoryPopup> popup(Story());
            ASSERT_TRUE(popup);
            if (backKey)
                Driver().Back();
            else
                ASSERT_TRUE(Tap(kSkip));
            ASSERT_TRUE(FramesUntil([&] { return opened.IsDone(); }, 2)) << "the opener's wait ends";
            EXPECT_FALSE(popup) << "the popup and its line loop are gone";
            EXPECT_FALSE(ui::PopupManager::Instance().Contains(kStoryPopup));
            ASSERT_TRUE(WaitForPage()) << Why();
        }
    }
    EXPECT_TRUE(log.Errors().empty()) << Why();
}

// An effect stays a second at least and then until its animation has run; the close button or
// the back key ends it at once, and an effect the game lacks goes on with the story.
TEST_F(EpisodeStoryTest, AnEffectPlaysOutOrClosesEarly) {
    Launch(60);
    const game::episode::EpisodeStoryEffectParameter spell{"Episode/Episode_Spell", "02"};
    auto played = ui::PopupManager::Instance().ShowAsync(kEffectPopup, spell);
    ASSERT_TRUE(WaitForPopup(kEffectPopup)) << Why();
    auto* effect =
        Driver().Find(std::string("PopupParent/") + kEffectPopup)->GetComponent<EpisodeStoryEffectPopup>();
    ASSERT_TRUE(effect->Animator());
    EXPECT_EQ(effect->Animator()->GetAnimator()->CurrentState(), "02");
    Driver().Seconds(1.5);
    EXPECT_FALSE(played.IsDone()) << "the spell is still being cast";
    ASSERT_TRUE(FramesUntil([&] { return played.IsDone(); }, 2));

    for (const bool backKey : {false, true}) {
        auto cut = ui::PopupManager::Instance().ShowAsync(kEffectPopup, spell);
        ASSERT_TRUE(WaitForPopup(kEffectPopup)) << Why();
        if (backKey)
            Driver().Back();
        else
            ASSERT_TRUE(Tap(std::string("PopupParent/") + kEffectPopup + "/Close"));
        ASSERT_TRUE(FramesUntil([&] { return cut.IsDone(); }, 0.7)) << backKey;
    }
    EXPECT_TRUE(log.Errors().empty()) << Why();

    auto missing = ui::PopupManager::Instance().ShowAsync(
        kEffectPopup, game::episode::EpisodeStoryEffectParameter{"Episode/None", "on"});
    ASSERT_TRUE(FramesUntil([&] { return missing.IsDone(); }, 2));
    ASSERT_EQ(log.Errors().size(), 1u);
    log.Clear();
}

// The name plates follow the speaker and the box style; other speakers have none.
TEST(EpisodeStoryPlatesTest, EachSpeakerHasAPlateOfItsBoxStyle) {
    using game::episode::EpisodeStoryDialogue;
    struct Case {
        const char* sprite;
        const char* type;
        const char* plate;
    };
    for (const Case& c : {Case{"Dizurivev_talk", "talk_1", "ui_episode_talkebox01_title01"},
                          Case{"Nyx_smile", "talk_2", "ui_episode_talkebox02_title03"},
                          Case{"Vuzudidu_worry", "other", "ui_episode_talkebox02_title02"},
                          Case{"Oliver_smile", "talk_2", "ui_episode_talkebox01_title04"},
                          Case{"Mandrake_worry", "talk_2", "ui_episode_talkebox01_title05"},
                          Case{"Owl_talk", "talk_1", ""}}) {
        foundation::EpisodeStoryInfo line;
        line.SpriteName = c.sprite;
        line.Type = c.type;
        EXPECT_EQ(EpisodeStoryDialogue::GetNameHolderSpriteName(line), c.plate) << c.sprite;
    }
    EXPECT_THROW(EpisodeStoryPopup::GetStoryInfos("1-4"), std::invalid_argument);
}

}  // namespace
