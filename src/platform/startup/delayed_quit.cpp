#include "platform/startup/delayed_quit.h"

#include <fmt/format.h>

#include "foundation/scene/asset_pool.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/scene/scene.h"
#include "platform/native/native_interface.h"

namespace platform {

namespace {

constexpr std::string_view kCategory = "DelayedQuitHelper";

void Verbose(const std::string& message) {
    host::Log(host::LogLevel::Verbose, kCategory, message);
}

struct QuitState {
    bool isShuttingDown = false;
};

host::Task<> QuitOnceUnloaded(host::Ref<host::SceneLoad> load) {
    co_await load->Wait();  // the empty scene is active and the one before it unloaded
    Verbose("Called DelayedQuitHelper.AlarmManager.ToggleAlarms");
    co_await host::NextFrame();
    Verbose("Called DelayedQuitHelper.Application.Quit");
    // A phone only sends the game to the background here; a desktop ends it.
    NativeInterface::MoveTaskToBack();
}

}  // namespace

bool DelayedQuitHelper::IsShuttingDown() {
    return host::App::Get().Service<QuitState>().isShuttingDown;
}

void DelayedQuitHelper::QuitApplication() {
    auto& state = host::App::Get().Service<QuitState>();
    if (state.isShuttingDown) return;
    state.isShuttingDown = true;
    Verbose("Called DelayedQuitHelper.QuitApplication");
    Verbose("Called DelayedQuitHelper.AlarmManager.QLPool.Clear");
    foundation::Pool::Clear(false);

    auto& scenes = host::App::Get().Service<host::SceneManager>();
    if (!scenes.IsRegistered(kEmptySceneName)) scenes.Register(kEmptySceneName, [](host::Scene&) {});
    auto load = scenes.Load(kEmptySceneName);  // replaces the running scene once it activates
    Verbose(fmt::format("Called DelayedQuitHelper.TeamDBController.Clear {}", kEmptySceneName));
    Verbose(fmt::format("Called DelayedQuitHelper.SceneManager.SetActiveScene {}", kEmptySceneName));
    host::App::Get().Tasks().Start(QuitOnceUnloaded(load));
}

}  // namespace platform
