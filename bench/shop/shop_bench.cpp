// The main page's shop on the whole game, offscreen: the main thread's CPU time of the costliest
// frame while a tap on the shop's tab button opens the shop tab (its list rebuilt and its cells
// made during the slide), of the costliest frame while the shop popup opens over another popup,
// and of every frame of a swipe across the shop's list back to the home tab, from the press until
// the strip has settled. Each is reported as the median and the 99th percentile over the runs;
// nothing is asserted.
//
//   build/release/shop_bench --runs 60

#include <fmt/format.h>
#include <time.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "foundation/scene/screen_lock.h"
#include "game/economy/store/wallet.h"
#include "game/main_page/main_page.h"
#include "game/main_page/main_page_tabs.h"
#include "game/main_page/main_play_button.h"
#include "host/prefab/driver.h"
#include "host/scene/scene.h"
#include "platform/core/module.h"
#include "platform/core/player_prefs_util.h"
#include "support/frame_times.h"
#include "support/game_app.h"
#include "support/temp_folder.h"
#include "ui/page/page_manager.h"
#include "ui/popup/popup_manager.h"

namespace {

using test::FrameTimes;

struct Figures {
    double median = 0, p99 = 0;
};

Figures Summarise(std::vector<double> samples) {
    if (samples.empty()) return {};
    std::sort(samples.begin(), samples.end());
    auto at = [&](double q) {
        return samples[std::min(samples.size() - 1, static_cast<std::size_t>(q * samples.size()))];
    };
    return {at(0.5), at(0.99)};
}

constexpr const char* kButtons = "PageParent/MainPage/TabsRoot/Buttons/";

bool PageTakesTaps() {
    auto* page = dynamic_cast<game::MainPage*>(ui::PageManager::Instance().CurrentPage());
    return page && !ui::PageManager::Instance().IsChanging() && !foundation::ScreenMultiLock::IsLock() &&
           !ui::PopupManager::Instance().CurrentPopup() && !ui::PopupManager::Instance().IsChanging();
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"CPU time of the frames that open the shop and swipe to it"};
    int runs = 60;
    cli.add_option("--runs", runs, "How many times each is measured")->capture_default_str();
    CLI11_PARSE(cli, argc, argv);

    test::TempFolder folder("gf-shop-bench");
    auto app = test::StartGameOffline(folder.Path());
    // A later run, so that the main scene opens the main page.
    platform::PlayerPrefsUtil::SetDateTime(std::string(platform::PlatformContext::kLastPlayedKey),
                                           host::DateTime::UtcNow());
    host::drive::Driver driver(*app);
    if (!driver.OpenWindow({.width = 450, .height = 800, .offscreen = true})) {
        fmt::print(stderr, "shop_bench: {}\n", driver.Error());
        return 1;
    }
    app->Service<host::SceneManager>().Load("MainScene");
    auto until = [&](const std::function<bool()>& done, double seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60) && !done(); ++frame)
            driver.Frame();
        return done();
    };
    auto onTab = [](const game::MainPageTabType& type) {
        return [type] { return game::MainPage::GetTabType() == type && PageTakesTaps(); };
    };
    if (!until(onTab(game::MainPageTabType::Home), 30)) {
        fmt::print(stderr, "shop_bench: the main page never took taps\n");
        return 1;
    }
    driver.Seconds(2);

    auto stop = [&](const char* where) {
        fmt::print(stderr, "shop_bench: {} (top popup: {})\n", where,
                   ui::PopupManager::Instance().CurrentPopup()
                       ? ui::PopupManager::Instance().CurrentPopup()->GetName()
                       : std::string("none"));
        return 1;
    };
    FrameTimes times(*app);
    std::vector<double> tabOpen, popupOpen, swipe;
    const glm::vec2 screen = driver.ScreenSize();
    for (int run = 0; run < runs; ++run) {
        // A tap on the shop's button: the frame of the release switches to the shop tab.
        times.frames.clear();
        if (!driver.Tap(std::string(kButtons) + "Shop")) break;
        if (!until(onTab(game::MainPageTabType::Shop), 5)) return stop("the shop tab did not open");
        driver.Seconds(0.4);  // the switch's slide, through which the tab loads
        tabOpen.push_back(*std::max_element(times.frames.begin(), times.frames.end()));
        driver.Seconds(0.5);

        // A swipe across the shop's list back to the home tab, until the strip has settled.
        times.frames.clear();
        driver.Drag({screen.x * 0.85f, screen.y * 0.55f}, {screen.x * 0.15f, screen.y * 0.55f}, 12);
        if (!until(onTab(game::MainPageTabType::Home), 5))
            return stop("the swipe did not reach the home tab");
        swipe.insert(swipe.end(), times.frames.begin(), times.frames.end());
        driver.Seconds(0.5);

        // The shop popup, as the coin counter opens it over another popup.
        ui::PopupManager::Instance().Show("SettingPopup");
        until([] { return !ui::PopupManager::Instance().IsChanging(); }, 5);
        times.frames.clear();
        ui::PopupManager::Instance().Show("ShopPopup");
        driver.Frame();
        until([] { return !ui::PopupManager::Instance().IsChanging(); }, 5);
        if (!times.frames.empty())
            popupOpen.push_back(*std::max_element(times.frames.begin(), times.frames.end()));
        until([] { return !ui::PopupManager::Instance().IsChanging(); }, 5);
        ui::PopupManager::Instance().CloseAll();
        if (!until([] { return PageTakesTaps(); }, 5)) return stop("the popups did not close");
    }
    if (tabOpen.size() < static_cast<std::size_t>(runs) || swipe.empty()) {
        fmt::print(stderr, "shop_bench: stopped after {} runs\n", tabOpen.size());
        return 1;
    }
    auto report = [](const char* what, const std::vector<double>& samples) {
        const Figures f = Summarise(samples);
        fmt::print("{:<34} median {:7.3f} ms   p99 {:7.3f} ms   ({} frames)\n", what, f.median, f.p99,
                   samples.size());
    };
    report("frame opening the shop tab", tabOpen);
    report("frame opening the shop popup", popupOpen);
    report("frames of a swipe to the home tab", swipe);
    return 0;
}
