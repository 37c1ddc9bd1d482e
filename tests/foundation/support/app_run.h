#pragma once
// An app on a virtual clock over its own temporary data folder. Relaunch quits the running app
// (which saves the stored preferences) and starts a new one on the same data.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/core/app.h"
#include "support/temp_folder.h"

namespace test {

class AppRun {
  public:
    AppRun() { Launch(); }

    host::App& App() { return *app_; }
    const std::filesystem::path& Folder() const { return folder_.Path(); }

    void Relaunch() {
        app_->Quit();
        app_.reset();
        Launch();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            app_->RunFrame();
    }

  private:
    void Launch() {
        host::AppOptions options;
        options.dataDir = folder_.String();
        options.virtualClock = true;
        app_ = std::make_unique<host::App>(options);
    }

    TempFolder folder_{"gf-foundation"};
    std::unique_ptr<host::App> app_;
};

}  // namespace test
