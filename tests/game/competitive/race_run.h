#pragma once
// The whole game with the race against the services' real process: a race season of the test's
// own (one tier, goal 15, rivals whose steps it chooses), the services' clock moved forward to
// place and move the rivals, and waits for the game's asynchronous fetches frame by frame.

#include <httplib.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "game/competitive/race_manager.h"
#include "game/competitive/race_rules.h"
#include "game/competitive/rush_manager.h"
#include "game/economy/booster/infinite_boosters.h"
#include "game/main_page/main_page_run.h"
#include "local_services/local_services.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/events/varda_helper.h"
#include "support/ranking_services.h"

namespace race_test {

using nlohmann::json;

// The race season every test plays: earlier than the services' own weekly season, so it is the
// race's target.
inline constexpr int kSeason = 2;

class RaceRun : public main_page_test::MainPageRun {
  protected:
    RaceRun() {
        std::string error;
        EXPECT_TRUE(services.Launch(GF_SERVICES_PROGRAM, &error, 10,
                                    {"--port", "0", "--data-dir", data.String(), "--developer"}))
            << error;
        beforeStartup = [this] { foundation::ServiceEndpoints::Instance().apiBaseUrl = services.BaseUrl(); };
        // The race's tutorial and door were seen on an earlier run; a test opens the door itself.
        beforeScene = [] {
            if (game::VardaRaceManager::HaveEverSeenTutorialPopup()) return;
            game::VardaRaceManager::SetHaveEverSeenTutorialPopup(true);
            game::VardaRaceManager::SetHaveEverSeenEnterPopup(true);
            // Nor does the name entry come after the race's screen.
            game::VardaRushManager::SetHaveEverSeenInputNamePopup(true);
        };
    }

    json Developer(const std::string& route, const json& body) {
        return test::DeveloperRoute(services.Port(), route, body);
    }
    std::int64_t AdvanceServices(std::int64_t seconds) {
        return test::AdvanceServicesClock(services.Port(), seconds);
    }

    // One tier, groups of five, goal 15 unless told; rival i steps by exactly `steps[i]` every
    // minute and is placed `dummyTime` seconds after its group opens.
    void LoadRace(std::vector<int> steps, int dummyTime = 10, int goal = 15) {
        const json document = test::RaceDocument(
            test::RaceSeason<json>{
                .rankingId = "glimmerfall-race-v2-" + std::to_string(kSeason),
                .season = kSeason,
                .rewards = {{"1", {{"rocket", 3}}}, {"2", {{"rocket", 2}}}, {"3", {{"rocket", 1}}}},
                .minSteps = steps,
                .maxSteps = steps,
                .dummyTime = dummyTime,
                .goal = goal},
            AdvanceServices(0));
        Developer("LoadRankingDocument", {{"document", document}});
    }
    // A star rush of the test's own, a day long from now and joinable on any day of the week;
    // earlier than the services' weekly season, so it is the one the rush joins.
    void LoadRush() {
        Developer("LoadRankingDocument",
                  {{"document", test::RushDocument("glimmerfall-rush-" + std::to_string(kSeason), kSeason,
                                                   AdvanceServices(0))}});
    }

    // Runs frames until `task` ends; its result.
    template <class T>
    T Await(host::Task<T> task, double seconds = 20) {
        EXPECT_TRUE(FramesUntil([&] { return task.IsDone(); }, seconds)) << Why();
        return task.Result();
    }
    void Await(host::Task<> task, double seconds = 20) {
        EXPECT_TRUE(FramesUntil([&] { return task.IsDone(); }, seconds)) << Why();
    }
    bool ServiceReady() {
        return FramesUntil([] {
            return platform::orlim::OrlimHelper::Instance().IsReady() &&
                   platform::varda::VardaHelper::Instance().CurrentState() ==
                       platform::varda::VardaState::Ready;
        });
    }
    host::Ref<game::VardaRaceData> Fetch() {
        return Await(game::VardaRaceHelper::GetVardaRaceDataAsync(true));
    }
    // The player's row of a fetch, or none.
    static const game::VardaRaceItemData* Mine(const host::Ref<game::VardaRaceData>& data) {
        return data ? game::VardaRaceDataHelper::GetMyItemData(data->LeaderboardData) : nullptr;
    }
    // Clears `levels` levels of the race, as the play page's end submits each.
    void ClearLevels(int levels) {
        for (int i = 0; i < levels; ++i)
            Await(game::VardaRaceManager::Instance().Submit());
    }
    // Minutes of unlimited rockets left, 0 without: second place pays 15 of them.
    // When they end: a second pay would move it on, however the clock moved meanwhile.
    static host::DateTime RocketsUntil() {
        auto* timer = game::InfiniteBoosters::GetInfiniteBoosterTimer(ui::BoosterType::ROCKET);
        return timer ? timer->DestTime() : host::DateTime();
    }
    static double RocketMinutes() {
        auto* timer = game::InfiniteBoosters::GetInfiniteBoosterTimer(ui::BoosterType::ROCKET);
        return timer && !timer->IsDone() ? timer->Span().TotalMinutes() : 0;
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

    test::TempFolder data{"gf-race-services"};
    local_services::ChildProcess services;
};

// A stored countdown as the minutes it runs for; any other text as it stands.
inline std::string RunMinutes(const std::string& stored) {
    const auto timer = nlohmann::json::parse(stored, nullptr, false);
    const auto at = [&](const char* key) {
        return host::DateTime::Parse(timer.is_object() ? timer.value(key, std::string()) : std::string());
    };
    const auto start = at("startTimeString"), end = at("destTimeString");
    if (!start || !end) return stored;
    return std::to_string(std::lround((*end - *start).TotalMinutes())) + " minutes";
}
inline std::string Started(const std::string&) {
    return "started";
}
// The event's stored records without the end time each fetch works out afresh from the services'
// clock.
inline std::string WithoutLocalEndTimes(const std::string& stored) {
    auto records = nlohmann::json::parse(stored, nullptr, false);
    if (records.is_discarded()) return stored;
    const std::function<void(nlohmann::json&)> strip = [&](nlohmann::json& node) {
        if (node.is_object()) node.erase("localEndTime");
        if (node.is_structured())
            for (auto& child : node)
                strip(child);
    };
    strip(records);
    return records.dump();
}

}  // namespace race_test
