// A one-button alert of the device (a gift received, an operator's message, an account's end) is
// shown in the game's own window and confirmed by its button; it is never answered unseen. (The
// gifts of the services come with one over the start-up's loading curtain: their test taps it.)
#include <gtest/gtest.h>

#include <vector>

#include "game/main_page/main_page_run.h"
#include "platform/native/native_interface.h"
#include "ui/popup/popup_manager.h"

namespace {

class DesktopAlertTest : public main_page_test::MainPageRun {};

TEST_F(DesktopAlertTest, AnAlertWaitsOnScreenForItsButton) {
    Launch(5);
    std::vector<bool> answers;
    platform::NativeInterface::SystemAlert("Receive Items", "Coins x 300", "receive", "",
                                           [&](bool ok) { answers.push_back(ok); });
    ASSERT_TRUE(WaitForPopup("NoticePopup")) << TopPopup();
    EXPECT_EQ(Text("PopupParent/NoticePopup/Root/Ribbon/Title"), "Receive Items");
    EXPECT_EQ(Text("PopupParent/NoticePopup/Root/Message"), "Coins x 300");
    EXPECT_EQ(Text("PopupParent/NoticePopup/Root/Ok/Label"), "receive");
    Driver().Seconds(2);
    EXPECT_TRUE(answers.empty()) << "not confirmed for the player";
    // Only its button answers it: it has no close button, the back key leaves it, and closed by
    // the game (every popup closed for a change of page) it opens again, still unanswered.
    const host::Node* close = Driver().Find("PopupParent/NoticePopup/Root/Close");
    EXPECT_TRUE(close == nullptr || !close->IsActiveInHierarchy());
    Driver().Back();
    Driver().Seconds(0.5);
    ASSERT_EQ(TopPopup(), "NoticePopup");
    ui::PopupManager::Instance().CloseAllImmediate();
    ASSERT_TRUE(WaitForPopup("NoticePopup")) << TopPopup();
    EXPECT_EQ(Text("PopupParent/NoticePopup/Root/Message"), "Coins x 300");
    EXPECT_TRUE(answers.empty()) << "closed without its button";
    ASSERT_TRUE(ConfirmNotice());
    ASSERT_TRUE(FramesUntil([&] { return !answers.empty(); }, 3));
    EXPECT_EQ(answers, std::vector<bool>{true});

    // A question is never answered "yes" for the player.
    platform::NativeInterface::ShowAlert("Delete?", "This cannot be undone", "Delete", "Keep",
                                         [&](bool ok) { answers.push_back(ok); });
    ASSERT_TRUE(FramesUntil([&] { return answers.size() == 2; }, 1));
    EXPECT_FALSE(answers[1]);
}

}  // namespace
