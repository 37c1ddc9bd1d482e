#pragma once
// An app over its own data folder with the platform's context registered as the game registers
// it, the kit's and the start-up's prefab tags, and a main scene that only records that it came.

#include <memory>

#include "foundation/support/app_run.h"
#include "host/prefab/prefab.h"
#include "host/scene/scene.h"
#include "platform/core/module.h"
#include "platform/core/platform.h"
#include "platform/startup/director.h"
#include "platform/startup/splash.h"
#include "ui/components.h"

namespace test {

class StartupRun {
  public:
    StartupRun() { Prepare(); }

    // Quits (saving what is stored) and starts again on the same data.
    void Relaunch() {
        run.Relaunch();
        Prepare();
    }
    host::App& App() { return run.App(); }
    void Frames(int count) { run.Frames(count); }
    // Frames until `done` holds, at most `limit`; answers the frames run.
    template <class F>
    int FramesUntil(F done, int limit = 60 * 30) {
        int frames = 0;
        while (!done() && frames < limit) {
            run.App().RunFrame();
            ++frames;
        }
        return frames;
    }

    AppRun run;
    int mainSceneBuilds = 0;

  private:
    void Prepare() {
        auto& library = run.App().Service<host::prefab::PrefabLibrary>();
        ui::RegisterComponents(library.GetRegistry());
        platform::RegisterStartupComponents(library.GetRegistry());
        // These players agreed to the terms before: the start goes past the consent steps.
        platform::Platform::Instance().SetTOSAgreed(true);
        platform::Module::Instance().AddModuleContext(std::make_shared<platform::PlatformContext>());
        auto& scenes = run.App().Service<host::SceneManager>();
        platform::RegisterSplashScene(scenes);
        scenes.Register(std::string(platform::SplashHandler::kMainSceneName),
                        [this](host::Scene&) { ++mainSceneBuilds; });
    }
};

}  // namespace test
