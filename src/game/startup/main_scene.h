#pragma once
// The main scene and its starter. The scene holds the page parent, the popup parent and the
// curtain; its starter runs the director when the splash did not (a developer opened the scene
// directly), books the clear of a level whose clear popup the run before was killed on, then
// opens the first page: level 1 on the play page on the very first run, the main page on every
// other. A second later it builds level 1's board once and drops it, so that
// the board's code and tables are warm before the first tap on play.

#include <functional>
#include <string_view>

#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/scene/component.h"

namespace host {
class Node;
class Scene;
class SceneManager;
}  // namespace host

namespace game {

class MainPageCaller : public host::Component {
  public:
    static constexpr std::string_view kMainPage = "MainPage";
    static constexpr std::string_view kPlayPage = "PlayPage";
    static constexpr double kWarmUpDelaySeconds = 1.0;

    // The scene's curtain; made active at start.
    host::Handle<host::Node> TransitionObject;

    // Opens the first page of the run.
    static void PlayFirstRun();
    // Builds level 1's board and drops it.
    static host::Task<> GetLeveDataAsync();

  protected:
    void Start() override;

  private:
    host::Task<> StartSequence();
};

// "MainScene": a camera, the page and popup parents, the curtain, the roots that `addKeepers`
// puts in (what features keep for the whole run: the episode scene's keeper), and the starter.
void RegisterMainScene(host::SceneManager& scenes, std::function<void(host::Scene&)> addKeepers = {});

}  // namespace game
