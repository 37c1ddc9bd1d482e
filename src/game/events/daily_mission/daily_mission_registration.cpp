#include "game/events/daily_mission/daily_mission_registration.h"

#include "game/events/daily_mission/daily_mission.h"
#include "game/events/event_setup.h"
#include "game/seams/level_end.h"
#include "game/seams/main_page.h"
#include "host/core/app.h"

namespace game {

namespace {

constexpr const char* kFeature = "daily_mission";

// What the level gathered for the day's quest is kept with the win until the main page takes it in.
host::Task<> CountWin(LevelWin win) {
    CountLevelWon(win.firstTry, win.remainMove, win.grade);
    DailyMissionManager::Instance().KeepProgressInGame();
    return host::Task<>::Done();
}

}  // namespace

void RegisterDailyMission(host::App& app) {
    app.Service<LevelEndSeam>().won.Add({.feature = kFeature, .order = 200, .run = &CountWin});
    app.Service<MainPageSeam>().entryChecks.Add(
        {.feature = kFeature, .order = 1100, .make = [] { return host::MakeRef<DailyMissionPopupCheck>(); }});
}

}  // namespace game
