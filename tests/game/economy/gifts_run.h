#pragma once
// The whole game on the main page, on a device clock that the test moves a day at a time, with
// the gift popups opened the way the main page's entry walk opens them: when due, one at a time,
// and the daily gift's close result granted afterwards.

#include <cstdlib>
#include <string>

#include "foundation/support/device_clock.h"
#include "game/economy/daily_gift/daily_gift_manager.h"
#include "game/economy/daily_gift/daily_gift_popup.h"
#include "game/economy/daily_gift/welcome_back_popup.h"
#include "game/economy/reward_view/iap_reward_popup.h"
#include "game/main_page/main_page_run.h"
#include "host/controls/selectable.h"
#include "host/core/task.h"

namespace gifts_test {

// The walk's step for the daily gift: the popup, then the grant of the list it closed with.
inline host::Task<> OfferDailyGift() {
    auto result = co_await ui::PopupManager::Instance().ShowAsync(game::DailyGiftPopup::kName);
    if (auto* list = std::any_cast<game::RewardList>(&result))
        co_await game::DailyGiftPopup::ObtainRewardAfterCloseAsync(*list);
}

class GiftsRun : public main_page_test::MainPageRun {
  protected:
    static constexpr const char* kDaily = "DailyGiftPopup";

    void NextDay() {
        clock.Pass(24 * 3600);
        Driver().Seconds(1.5);  // the day check ticks
    }
    static int Coins() { return game::Wallet::GetItemCount("coin"); }
    // The daily gift as the walk opens it (already up when the page has just entered), and waits
    // until it takes taps.
    bool OpenDailyGift() {
        if (TopPopup() == kDaily)
            return FramesUntil([] { return !foundation::ScreenMultiLock::IsLock(); }, 3);
        if (!game::DailyGiftHelper::CanShowDailyGiftPopup()) return false;
        App().Tasks().Start(OfferDailyGift());
        return WaitForPopup(kDaily) && FramesUntil([] { return !foundation::ScreenMultiLock::IsLock(); }, 3);
    }
    // Claim, a tap on the chest once it has come up, and the chest's claim once it has opened.
    void ClaimDailyGift() {
        ASSERT_TRUE(TapPopup("DailyGiftPopup/Root/Claim"));
        ASSERT_TRUE(FramesUntil([this] { return ChestTakesTaps(); }, 3));
        ASSERT_TRUE(TapPopup("DailyGiftPopup/ChestLayer/Chest/Tap"));
        ASSERT_TRUE(Driver().WaitFor("PopupParent/DailyGiftPopup/ChestLayer/Chest/Claim", 3)) << Why();
        ASSERT_TRUE(FramesUntil([this] { return ChestTakesTaps(); }, 3));
        ASSERT_TRUE(TapPopup("DailyGiftPopup/ChestLayer/Chest/Claim"));
    }
    bool ChestTakesTaps() {
        host::Node* tap = Driver().Find("PopupParent/DailyGiftPopup/ChestLayer/Chest/Tap");
        auto* button = tap ? tap->GetComponent<host::controls::Button>() : nullptr;
        return button && button->IsInteractable() && !foundation::ScreenMultiLock::IsLock();
    }
    // Until no popup is left and the page takes taps again.
    bool AllClosed() {
        return FramesUntil([this] { return TopPopup().empty() && PageReady(); }, 10);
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
    std::string DayTitle(int day) {
        return Text("PopupParent/DailyGiftPopup/Root/Days/Day" + std::to_string(day) + "/Tab/Title");
    }

    test::DeviceClock clock;
};

}  // namespace gifts_test
