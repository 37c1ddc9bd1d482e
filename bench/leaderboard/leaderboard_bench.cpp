// The leaderboard screen on the whole game, offscreen, with the services' real process holding
// `--players` ranked players: the main thread's CPU time of every frame while the players' list is
// flung down and back up, from each press until the list has come to rest, reported as the median,
// the 99th percentile and the costliest frame; and how many rows the list held alive at most.
// Nothing is asserted.
//
//   build/release/leaderboard_bench --players 1200 --flings 20

#include <fmt/format.h>
#include <time.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "foundation/scene/screen_lock.h"
#include "game/economy/daily_gift/daily_gift_manager.h"
#include "game/leaderboard/leaderboard_screen.h"
#include "game/leaderboard/leaderboard_seed.h"
#include "game/main_page/main_page.h"
#include "host/prefab/driver.h"
#include "host/scene/scene.h"
#include "local_services/local_services.h"
#include "platform/core/module.h"
#include "platform/core/player_prefs_util.h"
#include "platform/leaderboard/quorrel_helper.h"
#include "support/frame_times.h"
#include "support/game_app.h"
#include "support/temp_folder.h"
#include "ui/list/table_view.h"
#include "ui/page/page_manager.h"
#include "ui/popup/popup_manager.h"

namespace {

using test::FrameTimes;

// Takes the samples by value and sorts the copy, so the caller's frames keep their order. The
// index is q times the count, rounded down: four samples at 0.5 give index 2, the upper of the
// middle two. The clamp to the last index matters for q = 1, which would otherwise point one past
// the end. No samples give 0.
double At(std::vector<double> samples, double q) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1,
                            static_cast<std::size_t>(q * static_cast<double>(samples.size())))];
}

}  // namespace

// The exit code tells only whether the scene could be set up: services, seeding, window, main page
// or list failing gives 1, while the timings never change it.
int main(int argc, char** argv) {
    CLI::App cli{"CPU time of the leaderboard's frames while its list scrolls"};
    int players = 1200, flings = 20;
    cli.add_option("--players", players, "ranked players on the services")->capture_default_str();
    cli.add_option("--flings", flings, "flings down and back up")->capture_default_str();
    CLI11_PARSE(cli, argc, argv);

    // Declared before the services, so on every return the process object is destroyed before the
    // folder it was given.
    test::TempFolder data("gf-leaderboard-bench-services");
    local_services::ChildProcess services;
    std::string error;
    if (!services.Launch(GF_SERVICES_PROGRAM, &error, 10, {"--port", "0", "--data-dir", data.String()})) {
        fmt::print(stderr, "leaderboard_bench: {}\n", error);
        return 1;
    }
    const leaderboard_test::Seeded seeded =
        leaderboard_test::SeedLeaderboard(services.Port(), players, 10, 4);
    if (!seeded.error.empty()) {
        fmt::print(stderr, "leaderboard_bench: {}\n", seeded.error);
        return 1;
    }

    test::TempFolder folder("gf-leaderboard-bench");
    auto app = test::StartGameOffline(folder.Path(), services.BaseUrl());
    // This and the daily gift mark are written before MainScene loads, so start-up already finds a
    // last-played time of now and today's gift as done.
    platform::PlayerPrefsUtil::SetDateTime(std::string(platform::PlatformContext::kLastPlayedKey),
                                           host::DateTime::UtcNow());
    game::DailyGiftHelper::SetDidToday();
    host::drive::Driver driver(*app);
    if (!driver.OpenWindow({.width = 450, .height = 800, .offscreen = true})) {
        fmt::print(stderr, "leaderboard_bench: {}\n", driver.Error());
        return 1;
    }
    app->Service<host::SceneManager>().Load("MainScene");
    // Runs frames until the condition holds, and counts frames, not wall time: 60 seconds are at
    // most 3600 frames, however long they take. The condition is tested before each frame, so one
    // that already holds costs none, and once more after the last.
    auto until = [&](const std::function<bool()>& done, double seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60) && !done(); ++frame)
            driver.Frame();
        return done();
    };
    const bool ready = until(
        [] {
            // The cast gives null both for no current page and for another page, so neither counts
            // as ready. The page must also have stopped changing and the screen lock be off before
            // the popup is asked for.
            return dynamic_cast<game::MainPage*>(ui::PageManager::Instance().CurrentPage()) &&
                   !ui::PageManager::Instance().IsChanging() && !foundation::ScreenMultiLock::IsLock() &&
                   platform::quorrel::QuorrelHelper::IsReady();
        },
        60);
    if (!ready) {
        fmt::print(stderr, "leaderboard_bench: the main page or the leaderboard never became ready\n");
        return 1;
    }
    // Popups that start-up has opened are closed first and given a second of frames, so the
    // leaderboard is not shown among them.
    ui::PopupManager::Instance().CloseAll();
    driver.Seconds(1);
    ui::PopupManager::Instance().Show(game::leaderboard::LeaderboardPopup::kName);
    // Called on the spot. Each try looks the node up again, since the popup's tree may take some
    // frames to appear; after 300 frames without it, or if the node has no handler, board is null.
    auto* board = [&]() -> game::leaderboard::LeaderboardHandler* {
        host::Node* node = nullptr;
        until([&] { return (node = driver.Find("PopupParent/LeaderboardPopup/Root/Board")) != nullptr; }, 5);
        return node ? node->GetComponent<game::leaderboard::LeaderboardHandler>() : nullptr;
    }();
    // The null test comes first, so the condition never runs without a board. Being connected is
    // not enough: the front table must exist and hold data, as the code below reads both.
    const bool shown =
        board && until(
                     [&] {
                         auto* table = board->FrontTable();
                         return board->State() == game::leaderboard::LeaderboardState::Connected && table &&
                                !table->itemDatas.empty();
                     },
                     20);
    if (!shown) {
        fmt::print(stderr, "leaderboard_bench: the players' list never showed\n");
        return 1;
    }
    // One more second of frames passes before the frame times object exists, which keeps the
    // popup's opening out of the samples.
    driver.Seconds(1);
    ui::TableView* list = board->FrontTable()->tableView.Get();
    const std::size_t rows = board->FrontTable()->itemDatas.size();

    FrameTimes times(*app);
    std::size_t mostAlive = 0;
    float farthest = 0;
    const glm::vec2 screen = driver.ScreenSize();
    // Lets the list coast after a stroke: at least one frame, then until its speed is below 1, or
    // 240 frames at most, so a list that never rests cannot hang the run. Only active children
    // count as alive rows; inactive ones stay under the content but are left out.
    auto settle = [&] {
        for (int frame = 0; frame < 240; ++frame) {
            driver.Frame();
            if (list->content) {
                std::size_t alive = 0;
                for (const auto& child : list->content->Children())
                    alive += child->IsActiveSelf() ? 1 : 0;
                mostAlive = std::max(mostAlive, alive);
                farthest = std::max(farthest, list->content->EnsureRect().anchoredPosition.y);
            }
            if (glm::length(list->Velocity()) < 1) break;
        }
    };
    // A fling is three strokes one way and three back, each over 40% of the screen's height and
    // followed by its own settling, so 20 flings make 120 strokes.
    for (int fling = 0; fling < flings; ++fling) {
        for (int stroke = 0; stroke < 3; ++stroke) {
            driver.Drag({screen.x * 0.5f, screen.y * 0.7f}, {screen.x * 0.5f, screen.y * 0.3f}, 4);
            settle();
        }
        for (int stroke = 0; stroke < 3; ++stroke) {
            driver.Drag({screen.x * 0.5f, screen.y * 0.3f}, {screen.x * 0.5f, screen.y * 0.7f}, 4);
            settle();
        }
    }
    // The player count printed is the number of rows in the list's data, not the --players value.
    // The worst frame is guarded because max_element of an empty range returns its end, which must
    // not be read.
    fmt::print(
        "leaderboard of {} players, {} flings ({} frames): median {:.3f} ms   p99 {:.3f} ms   worst {:.3f} "
        "ms\n",
        rows, flings, times.frames.size(), At(times.frames, 0.5), At(times.frames, 0.99),
        times.frames.empty() ? 0.0 : *std::max_element(times.frames.begin(), times.frames.end()));
    fmt::print("rows alive at most: {}; scrolled {:.0f} units down at the farthest\n", mostAlive, farthest);
    return 0;
}
