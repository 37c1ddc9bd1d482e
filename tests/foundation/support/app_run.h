#pragma once
// An app on a virtual clock over its own temporary data folder. Relaunch quits the running app
// (which saves the stored preferences) and starts a new one on the same data.

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/core/app.h"

namespace test {

class AppRun {
  public:
    AppRun() {
        std::string pattern = (std::filesystem::temp_directory_path() / "gf-foundation-XXXXXX").string();
        if (mkdtemp(pattern.data())) folder_ = pattern;
        Launch();
    }
    ~AppRun() {
        app_.reset();
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }
    AppRun(const AppRun&) = delete;
    AppRun& operator=(const AppRun&) = delete;

    host::App& App() { return *app_; }
    const std::filesystem::path& Folder() const { return folder_; }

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
        options.dataDir = folder_.string();
        options.virtualClock = true;
        app_ = std::make_unique<host::App>(options);
    }

    std::filesystem::path folder_;
    std::unique_ptr<host::App> app_;
};

}  // namespace test
