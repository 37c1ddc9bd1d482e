#pragma once
// Apps for runs over a data folder of their own, as the game runs on a device: a virtual clock,
// and the stored preferences in the folder's "preferences.sqlite", which reach the disk only when
// the game writes them out.

#include <filesystem>
#include <memory>

#include "foundation/time/server_time.h"
#include "game/startup/game_startup.h"
#include "host/core/app.h"
#include "host/core/preferences.h"
#include "support/board_masks.h"

namespace test {

// Where nothing listens: every request to the local services fails at once.
inline constexpr const char* kUnreachable = "http://127.0.0.1:9";

inline std::unique_ptr<host::App> AppOnFolder(const std::filesystem::path& folder) {
    host::AppOptions options;
    options.dataDir = folder.string();
    options.virtualClock = true;
    auto app = std::make_unique<host::App>(options);
    app->SetService(std::make_shared<host::Preferences>(folder / "preferences.sqlite"));
    return app;
}

// Marks the terms as agreed in the data folder's preferences, as a player who accepted them on an
// earlier start: the splash then goes past the consent steps at once.
inline void AgreeToTerms(host::App& app) {
    auto& prefs = app.Service<host::Preferences>();
    if (!prefs.HasKey("TOS_Agreed")) {
        prefs.SetString("TOS_Agreed", "yes");
        prefs.Save();
    }
}

// The whole game installed and through its start-up, with the local services at `servicesUrl`
// (unreachable unless given), the terms agreed and the board's masks cached; no scene is loaded
// yet.
inline std::unique_ptr<host::App> StartGameOffline(const std::filesystem::path& folder,
                                                   const std::string& servicesUrl = kUnreachable) {
    auto app = AppOnFolder(folder);
    AgreeToTerms(*app);
    auto& endpoints = foundation::ServiceEndpoints::Instance();
    endpoints.apiBaseUrl = servicesUrl;
    endpoints.cloudFunctionBaseUrl = servicesUrl;
    game::InstallGame(*app);
    app->RunStartup();
    CacheBoardMasks();
    return app;
}

}  // namespace test
