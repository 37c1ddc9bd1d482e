#pragma once
// The whole game on the main page for the live events, on a device clock that the test sets to
// the day it needs and moves on; the trusted clock follows it.

#include <cstdlib>
#include <string>

#include "foundation/support/device_clock.h"
#include "game/economy/store/wallet.h"
#include "game/main_page/main_page_run.h"
#include "game/main_page/main_page_widgets.h"
#include "host/controls/selectable.h"
#include "ui/page/page_utility.h"

namespace events_test {

inline constexpr const char* kLeftBar = "PageParent/MainPage/Swiper/Tabs/Home/LeftUIRoot/Banners/";
inline constexpr const char* kRightBar = "PageParent/MainPage/Swiper/Tabs/Home/RightUIRoot/Banners/";

class EventsRun : public main_page_test::MainPageRun {
  protected:
    // 2030-06-04 is a Tuesday; noon keeps the local date for any zone within eleven hours.
    explicit EventsRun(host::DateTime day = {2030, 6, 4, 12, 0, 0, host::DateTimeKind::Utc}) {
        clock.utc = day;
    }

    static int Coins() { return game::Wallet::GetItemCount("coin"); }
    // Opens the page afresh, as coming back from a level does.
    void Reenter() {
        ui::PageUtility::Change(game::EmptyPage::kName, std::string(game::MainPage::kName));
        ASSERT_TRUE(
            FramesUntil([] { return ui::PageManager::Instance().CurrentPage()->GetName() == "EmptyPage"; }));
        ASSERT_TRUE(FramesUntil([] {
            auto* page = ui::PageManager::Instance().CurrentPage();
            return page && page->GetName() == game::MainPage::kName &&
                   !ui::PageManager::Instance().IsChanging();
        })) << Why();
    }
    // Until no popup is left and the page takes taps again.
    bool AllClosed(double seconds = 10) {
        return FramesUntil([this] { return TopPopup().empty() && PageReady(); }, seconds);
    }
    bool Unlocked(double seconds = 5) {
        return FramesUntil(
            [] { return !foundation::ScreenMultiLock::IsLock() && !foundation::ScreenLock::IsLock(); },
            seconds);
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

    test::DeviceClock clock;
};

}  // namespace events_test
