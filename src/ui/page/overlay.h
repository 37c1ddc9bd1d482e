#pragma once
// Overlays: screen layers beside the pages and popups, shown and closed by name (the coin and life
// counters, the main page's fixed widgets). No stack, no back key, no transition: showing one that
// is shown does nothing. An overlay parent in a scene registers the overlays below it, hidden.
//
// The scene changer loads a scene beside the running one with its activation held back, reports
// a smoothed progress to a listener, then switches to it and unloads the old one. The progress
// rises towards the load's over two seconds and is always a full bar before the switch.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/scene/component.h"
#include "ui/page/handler.h"

namespace ui {

class OverlayHandler : public host::Component, public IHandler {};

class OverlayManager {
  public:
    static OverlayManager& Instance();

    // Show, Close and IsActive of a name that is not registered throw std::out_of_range.
    // Shown means the overlay's own active flag, whatever its parents'.
    void Show(std::string_view name, const HandlerParam& param = {});
    void Close(std::string_view name);
    bool IsActive(std::string_view name) const;
    // Refused, logged, when the name is taken; the first entry stays.
    bool Add(const std::string& name, OverlayHandler& overlay);
    void Remove(std::string_view name);
    void Remove(std::string_view name, const host::Handle<OverlayHandler>& overlay);

  private:
    OverlayHandler& Get(std::string_view name) const;
    std::vector<std::pair<std::string, host::Handle<OverlayHandler>>> overlays_;
};

// Registers and hides every overlay on its node and below as its scene comes up; the popup stack
// of the scene before is cleared then too.
class OverlayParent : public host::Component {
  public:
    std::vector<host::Handle<OverlayHandler>> overlays;

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    std::vector<std::string> names_;
};

class IChangeScene {
  public:
    virtual ~IChangeScene() = default;
    virtual void OnChangeSceneUpdate(float progress) = 0;
    virtual void OnChangeSceneComplete() = 0;
};

class SceneChanger {
  public:
    // Finishes once the old scene is unloaded and the listener told; fails when the scene cannot
    // be loaded.
    static host::Task<> Change(std::string sceneName, std::shared_ptr<IChangeScene> listener);
};

}  // namespace ui
