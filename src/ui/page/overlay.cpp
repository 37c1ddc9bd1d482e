/*
 * Keeps a name-to-overlay registry, fills it from the scene, and replaces one scene with another
 * across several frames. OverlayParent registers its overlays in Awake and takes them out again in
 * OnDestroy; between the two, Show and Close look them up by name and drive their hooks. The
 * node's own active flag is the only record of whether an overlay is shown. SceneChanger works
 * apart from the registry, as a coroutine that resumes frame by frame.
 */
#include "ui/page/overlay.h"

#include <algorithm>
#include <stdexcept>

#include "foundation/diagnostics/debugger.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/scene/node.h"
#include "host/scene/scene.h"
#include "ui/popup/popup_manager.h"

namespace ui {

OverlayManager& OverlayManager::Instance() {
    return host::App::Get().Service<OverlayManager>();
}

// An entry whose overlay has gone counts as not registered and throws as an unknown name does.
OverlayHandler& OverlayManager::Get(std::string_view name) const {
    for (const auto& [key, overlay] : overlays_) {
        if (key == name) {
            if (!overlay) break;
            return *overlay;
        }
    }
    throw std::out_of_range("No overlay named \"" + std::string(name) + "\" is registered");
}

void OverlayManager::Show(std::string_view name, const HandlerParam& param) {
    OverlayHandler& overlay = Get(name);
    if (overlay.GetNode().IsActiveSelf()) return;
    // The node is active before the hooks run and, in Close, stays active until they have
    // finished, so hooks work on an active node.
    overlay.GetNode().SetActive(true);
    overlay.OnWillEnter(param);
    overlay.OnDidEnter(param);
}

void OverlayManager::Close(std::string_view name) {
    OverlayHandler& overlay = Get(name);
    if (!overlay.GetNode().IsActiveSelf()) return;
    overlay.OnWillLeave();
    overlay.OnDidLeave();
    overlay.GetNode().SetActive(false);
}

bool OverlayManager::IsActive(std::string_view name) const {
    return Get(name).GetNode().IsActiveSelf();
}

// An entry left by an overlay that has gone is taken over in place, so a name never has two
// entries.
bool OverlayManager::Add(const std::string& name, OverlayHandler& overlay) {
    for (auto& [key, entry] : overlays_) {
        if (key != name) continue;
        if (entry) {
            host::LogError("Overlay", "An overlay named \"{}\" is already registered", name);
            return false;
        }
        entry = &overlay;
        return true;
    }
    overlays_.emplace_back(name, &overlay);
    return true;
}

void OverlayManager::Remove(std::string_view name) {
    std::erase_if(overlays_, [&](const auto& entry) { return entry.first == name; });
}

// Matching the handle as well keeps one parent's teardown from removing another overlay registered
// under the same name.
void OverlayManager::Remove(std::string_view name, const host::Handle<OverlayHandler>& overlay) {
    std::erase_if(overlays_,
                  [&](const auto& entry) { return entry.first == name && entry.second == overlay; });
}

void OverlayParent::Awake() {
    // The popups of the scene before are gone with it: their requests are answered with nothing.
    PopupManager::Instance().Clear();
    overlays.clear();
    names_.clear();
    for (OverlayHandler* overlay : GetNode().GetComponentsInChildren<OverlayHandler>(true)) {
        overlays.emplace_back(overlay);
        // Names are kept as they were at registration, so OnDestroy finds the entries even if a
        // node is renamed. names_ runs parallel to overlays, and the two must keep the same length
        // and order.
        names_.push_back(overlay->GetNode().name);
    }
    auto& manager = OverlayManager::Instance();
    for (std::size_t i = 0; i < overlays.size(); ++i) {
        // An overlay is hidden even when Add then refuses its name.
        overlays[i]->GetNode().SetActive(false);
        manager.Add(names_[i], *overlays[i]);
    }
}

void OverlayParent::OnDestroy() {
    // During shutdown the app may be gone already, and the manager is reached through it.
    if (!host::App::Exists()) return;
    auto& manager = OverlayManager::Instance();
    for (std::size_t i = 0; i < overlays.size(); ++i)
        manager.Remove(names_[i], overlays[i]);
}

// Both parameters are taken by value because the coroutine uses them after it has been suspended.
// When loading fails it throws, and OnChangeSceneComplete is not called.
host::Task<> SceneChanger::Change(std::string sceneName, std::shared_ptr<IChangeScene> listener) {
    auto& scenes = host::App::Get().Service<host::SceneManager>();
    host::Handle<host::Scene> old = scenes.ActiveScene();
    foundation::Debugger::Verbose("CurrentScene: " + (old ? old->Name() : std::string()));
    host::Ref<host::SceneLoad> load = scenes.Load(sceneName, host::LoadMode::Additive);
    if (load->IsFailed()) throw std::runtime_error("The scene \"" + sceneName + "\" cannot be loaded");
    load->allowActivation = false;

    double timer = 0;
    while (!load->IsDone()) {
        co_await host::NextFrame();
        if (load->IsFailed()) throw std::runtime_error("The scene \"" + sceneName + "\" failed to load");
        timer += host::App::Get().Time().deltaTime;
        const float loaded = load->Progress();
        if (loaded >= 0.9f) {
            // One second on the timer gives 0.5 and two give 1. The listener hears of the full bar
            // before activation is allowed, and may hear 1 again until the load is done.
            const float progress = static_cast<float>(std::clamp(timer * 0.5, 0.0, 1.0));
            if (listener) listener->OnChangeSceneUpdate(progress);
            if (progress >= 1) load->allowActivation = true;
        } else {
            const float progress = loaded * static_cast<float>(std::clamp(timer * 0.5, 0.0, 1.0));
            if (listener) listener->OnChangeSceneUpdate(progress);
            if (progress >= loaded) timer = 0;
        }
    }

    foundation::Debugger::Verbose("CleanUp: " + (old ? old->Name() : std::string()));
    // The new scene becomes active first, so the old one is no longer the active scene when it is
    // unloaded.
    if (host::Scene* next = scenes.FindScene(sceneName)) scenes.SetActiveScene(*next);
    // The handle is resolved again because the old scene may have gone during the waits. A scene
    // that is still the active one is left loaded.
    if (host::Scene* leaving = old.Get(); leaving && leaving != scenes.ActiveScene()) {
        scenes.Unload(*leaving);
        co_await host::NextFrame();  // its nodes are freed at the end of the frame
    }
    co_await host::NextFrame();
    if (listener) listener->OnChangeSceneComplete();
}

}  // namespace ui
