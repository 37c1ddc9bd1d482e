// The level's quit question by taps: what it shows with finite and with unlimited lives, how many
// presses of quit it takes to leave, and that playing on or the back key keeps the level.
#include "game/economy/lives/heart_manager.h"
#include "game/main_page/exit_popups.h"
#include "host/core/task.h"
#include "main_page_run.h"

namespace {

class QuitPopupTest : public main_page_test::MainPageRun {
  protected:
    // Opens the popup by name and answers its close value once it has one.
    host::Task<ui::HandlerParam> Ask() {
        return ui::PopupManager::Instance().ShowAsync(game::QuitPopup::kName);
    }
};

TEST_F(QuitPopupTest, QuitLeavesAfterOnePressPerScreenAndPlayOnOrBackStays) {
    struct Case {
        const char* name;
        bool unlimitedLives;
        const char* shown;   // the note the popup opens with
        const char* hidden;  // the one it does not show
    };
    const Case cases[] = {{"a life at stake", false, "Heart", "Description"},
                          {"unlimited lives", true, "Description", "Heart"}};
    Launch(4);
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        if (one.unlimitedLives) game::HeartManager::Instance().AddInfiniteHeartTime(30);
        auto answer = Ask();
        ASSERT_TRUE(WaitForPopup(game::QuitPopup::kName));
        EXPECT_TRUE(Shown(std::string("PopupParent/QuitPopup/Root/Inner/") + one.shown));
        EXPECT_FALSE(Shown(std::string("PopupParent/QuitPopup/Root/Inner/") + one.hidden));
        // No bonus runs that could be lost: one press leaves.
        ASSERT_TRUE(TapPopup("QuitPopup/Root/Quit"));
        ASSERT_TRUE(FramesUntil([&] { return answer.IsDone(); }, 3));
        const ui::HandlerParam left = answer.Result();
        const bool* leave = std::any_cast<bool>(&left);
        ASSERT_NE(leave, nullptr);
        EXPECT_TRUE(*leave);
        Settle();

        auto playOn = Ask();
        ASSERT_TRUE(WaitForPopup(game::QuitPopup::kName));
        ASSERT_TRUE(TapPopup("QuitPopup/Root/PlayOn"));
        ASSERT_TRUE(FramesUntil([&] { return playOn.IsDone(); }, 3));
        const ui::HandlerParam played = playOn.Result();
        const bool* stay = std::any_cast<bool>(&played);
        ASSERT_NE(stay, nullptr);
        EXPECT_FALSE(*stay);
        Settle();

        auto back = Ask();
        ASSERT_TRUE(WaitForPopup(game::QuitPopup::kName));
        Driver().Back();
        ASSERT_TRUE(FramesUntil([&] { return back.IsDone(); }, 3));
        EXPECT_FALSE(back.Result().has_value()) << "the back key answers nothing";
        Settle();
    }
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

}  // namespace
