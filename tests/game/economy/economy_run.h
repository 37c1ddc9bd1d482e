#pragma once
// An app on a virtual clock over a temporary data folder, with the store module started. Its
// stored preferences reach the disk only when the game writes them out, as on a phone that may be
// killed at any moment: Kill drops the app as it stands, Relaunch quits it in order first.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "foundation/storage/player_prefs.h"
#include "foundation/support/device_clock.h"
#include "game/economy/store/ombrick.h"
#include "host/core/app.h"
#include "host/core/preferences.h"
#include "support/game_app.h"
#include "support/temp_folder.h"

namespace test {

class EconomyRun {
  public:
    EconomyRun() { Launch(); }

    host::App& App() { return *app_; }
    // What a killed app would leave of one stored text.
    std::string OnDisk(const std::string& key) const {
        return host::Preferences(folder_ / "preferences.sqlite").GetString(key);
    }

    // The app ends without quitting: only what the game wrote out survives. `whileDown` may
    // then damage the stored preferences' file before the next start.
    void Kill(const std::function<void(const std::filesystem::path& prefsFile)>& whileDown = {}) {
        app_.reset();
        if (whileDown) whileDown(PrefsFile());
        Launch();
    }
    std::filesystem::path PrefsFile() const { return folder_.Path() / "preferences.sqlite"; }
    // Kill in two halves: the app ends as it stands, and later an app starts on the same data.
    void Drop() { app_.reset(); }
    void Start() { Launch(); }
    // The app quits, the store writes itself out, and a new app starts on the same data.
    void Relaunch() {
        app_->Quit();
        foundation::StoredPreferences().Save();
        app_.reset();
        Launch();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            app_->RunFrame();
    }

    DeviceClock clock;

  private:
    void Launch() {
        app_ = test::AppOnFolder(folder_.Path());
        game::OmbrickInstance::Context().Initialize();
    }

    TempFolder folder_{"gf-economy"};
    std::unique_ptr<host::App> app_;
};

}  // namespace test
