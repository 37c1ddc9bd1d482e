#pragma once
// The first scene. From its first frame: a short wait, the reachability probe, the data set's
// key prefix, then the opening (4 s), the director's start-up with the loading bar showing, the
// shipped bundle catalogue, the level difficulties, and the main scene, loaded with its
// activation held back until the bar has filled and the store-update check has ended.

#include <string_view>

#include "host/controls/selectable.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/scene/component.h"

namespace host {
class Scene;
class SceneLoad;
class SceneManager;
namespace animation {
class AnimatorComponent;
}
namespace prefab {
class Registry;
}
}  // namespace host

namespace platform {

class SplashHandler : public host::Component {
  public:
    static constexpr std::string_view kSceneName = "SplashScene";
    static constexpr std::string_view kMainSceneName = "MainScene";
    static constexpr std::string_view kPrefab = "startup/splash";
    static constexpr double kOpeningSeconds = 4.0;
    // The longest the start waits for the store-update check's answer.
    static constexpr float kStoreUpdateWaitSeconds = 5.0f;

    host::Handle<host::controls::Slider> progressBar;
    host::Handle<host::animation::AnimatorComponent> opening;

    // Set once the store-update check of this run has ended.
    static bool StoreUpdateChecked();
    // The main scene's load while its activation is held back, or none.
    host::SceneLoad* MainSceneLoad() const noexcept { return mainSceneLoad_.Get(); }

  protected:
    void Awake() override;
    void Start() override;

  private:
    host::Task<> LateInitialize();
    host::Task<> StartGameAsync();
    host::Task<> StartProcessAsync();
    host::Task<> LoadMainScene();
    host::Task<> CheckStoreUpdateAsync();
    host::Task<> WaitAndUpdateProgressBarAsync(host::Ref<host::SceneLoad> op);
    void ShowProgressBar(bool shown);

    host::Ref<host::SceneLoad> mainSceneLoad_;
};

// The splash scene: a camera, a canvas and the splash prefab.
void RegisterSplashScene(host::SceneManager& scenes);
void RegisterStartupComponents(host::prefab::Registry& registry);

}  // namespace platform
