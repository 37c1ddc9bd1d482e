#pragma once
// An app on a virtual clock over its own data folder, with a silent mixer that the frames advance
// and the built content as its resources. Relaunch quits the app (saving its preferences) and
// starts another on the same data. `ContentWith` gives a content folder of the built sounds and
// music with packaged assets of the test's own.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/storage/player_prefs.h"
#include "host/audio/sound.h"
#include "host/core/app.h"
#include "host/core/resources.h"
#include "support/temp_folder.h"

namespace test {

class SoundRun {
  public:
    explicit SoundRun(std::filesystem::path content = GF_CONTENT_DIR) : content_(std::move(content)) {
        Launch();
    }
    ~SoundRun() { Shutdown(); }

    host::App& App() { return *app_; }
    host::audio::Mixer& Mixer() { return *mixer_; }

    void Relaunch() {
        app_->Quit();
        Shutdown();
        Launch();
    }
    void Seconds(double seconds) {
        for (int frames = static_cast<int>(seconds * 60 + 0.5); frames > 0; --frames)
            app_->RunFrame();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            app_->RunFrame();
    }
    double Now() const { return app_->Time().time; }

  private:
    void Launch() {
        app_ =
            std::make_unique<host::App>(host::AppOptions{.dataDir = folder_.String(), .virtualClock = true});
        app_->Service<host::Resources>().SetRoot(content_);
        mixer_ = std::make_shared<host::audio::Mixer>(64, false);
        app_->SetService(mixer_);
        tick_ =
            app_->OnFrame(host::FrameSlot::EarlyUpdate, [this] { mixer_->Update(app_->Time().deltaTime); });
    }
    void Shutdown() {
        tick_ = {};
        app_.reset();
        mixer_.reset();
    }

    std::filesystem::path content_;
    TempFolder folder_{"gf-sound"};
    std::shared_ptr<host::audio::Mixer> mixer_;
    std::unique_ptr<host::App> app_;
    host::Subscription tick_;
};

// A content folder that borrows the built sounds and music and holds `assets` (file name, text).
inline std::filesystem::path ContentWith(const std::string& name,
                                         std::initializer_list<std::pair<std::string, std::string>> assets) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(testing::TempDir()) / ("gf-sound-content-" + name);
    fs::remove_all(root);
    fs::create_directories(root);
    fs::create_directory_symlink(fs::path(GF_CONTENT_DIR) / "sounds", root / "sounds");
    fs::create_directory_symlink(fs::path(GF_CONTENT_DIR) / "music", root / "music");
    for (const auto& [file, text] : assets)
        std::ofstream(root / file) << text;
    return root;
}

}  // namespace test
