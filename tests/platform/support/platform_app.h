#pragma once
// An app on a virtual clock over a data folder of its own, with the device bridge answering from
// that folder and a fixed locale. Kill() copies what is on disk at that moment, as a process
// killed there would leave it, and Relaunch(killed) starts on that copy.

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "host/core/app.h"
#include "host/core/task.h"
#include "platform/native/desktop_ext.h"
#include "platform/native/native_interface.h"
#include "support/country_device.h"

namespace test {

class PlatformApp {
  public:
    explicit PlatformApp(std::string locale = "US") : locale_(std::move(locale)) {
        folder_ = MakeFolder();
        Launch(folder_);
    }
    ~PlatformApp() {
        app_.reset();
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
        for (const auto& copy : copies_)
            std::filesystem::remove_all(copy, error);
    }
    PlatformApp(const PlatformApp&) = delete;
    PlatformApp& operator=(const PlatformApp&) = delete;

    host::App& App() { return *app_; }

    // Quits (which saves) and starts again on the same data.
    void Relaunch() {
        app_->Quit();
        app_.reset();
        Launch(folder_);
    }
    // The data as a kill at this moment leaves it: only what has been saved.
    std::filesystem::path Kill() {
        auto copy = MakeFolder();
        std::filesystem::copy(
            folder_, copy,
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        copies_.push_back(copy);
        return copy;
    }
    // Drops the running app as it stands, without quitting (with the store's commits gated, a
    // kill), and starts one again on the same folder.
    void Drop() { app_.reset(); }
    void Start() {
        app_.reset();
        Launch(folder_);
    }
    const std::filesystem::path& Folder() const noexcept { return folder_; }
    // Drops the running app without quitting and starts on `data`.
    void RelaunchOn(const std::filesystem::path& data) {
        app_.reset();
        folder_.swap(copies_.emplace_back(data));
        Launch(folder_);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            app_->RunFrame();
    }
    // Runs frames until the task ends (at most `limit`); answers the frames it took.
    template <class T>
    int RunUntilDone(const host::Task<T>& task, int limit = 600) {
        int frames = 0;
        while (!task.IsDone() && frames < limit) {
            app_->RunFrame();
            ++frames;
        }
        return frames;
    }

  private:
    static std::filesystem::path MakeFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "gf-platform-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        return pattern;
    }
    void Launch(const std::filesystem::path& folder) {
        host::AppOptions options;
        options.dataDir = folder.string();
        options.virtualClock = true;
        app_ = std::make_unique<host::App>(options);
        platform::NativeInterface::Use(std::make_unique<CountryDevice>(folder, locale_));
    }

    std::string locale_;
    std::filesystem::path folder_;
    std::vector<std::filesystem::path> copies_;
    std::unique_ptr<host::App> app_;
};

}  // namespace test
