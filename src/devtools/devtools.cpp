/*
 * Connects the developer tools to an app and creates their views once cheats are allowed.
 * InstallDevTools registers the prefab types, then watches the profile's user level; that event
 * leads to CreateDeveloperViews, which checks the profile itself before it makes anything. The
 * handles kept in the per-app state are what make repeated events harmless. The play page reaches
 * its overlay through two hooks, one for a level start and one for a move.
 */
#include "devtools/devtools.h"

#include <vector>

#include "devtools/cheats/cheat_pad.h"
#include "devtools/cheats/cheat_views.h"
#include "devtools/develop_view.h"
#include "devtools/editor/editor_setup.h"
#include "devtools/hot_key_view.h"
#include "devtools/solver/solver_config_view.h"
#include "foundation/config/profile.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/scene/screen_lock.h"
#include "game/economy/lives/heart_manager.h"
#include "game/play/page/play_page.h"
#include "host/core/app.h"
#include "host/prefab/prefab.h"
#include "host/scene/scene.h"
#include "ui/developer/developer_tools.h"

namespace devtools {

namespace {

// What the tools keep per app.
struct DevToolsState {
    // While this handle is set, no second shortcut list is made.
    host::Handle<HotKeyView> hotKeyView;
    host::Handle<CheatPadObject> cheatPad;
    std::vector<ui::CheatPadViewCreator> defaultCreators{kCheatViewCreator};
    // Held here so that the connection lasts as long as the app's state; dropping the subscription
    // would end the watch.
    host::Subscription userLevelWatch;
};

DevToolsState& State() {
    return host::App::Get().Service<DevToolsState>();
}

// Returns null when the prefab cannot be made, after logging the collected errors with their file
// and line. Errors reported next to a node that was still made are not logged.
host::Ref<host::Node> Instantiate(const char* prefab, host::Node* parent) {
    std::vector<host::prefab::PrefabError> errors;
    auto node = host::App::Get().Service<host::prefab::PrefabLibrary>().Instantiate(prefab, parent, &errors);
    if (!node) {
        for (const auto& error : errors)
            foundation::Debugger::Error(fmt::format("{}:{}: {}", error.file, error.line, error.message));
    }
    return node;
}

DevelopGameView* DevelopViewOf(game::PlayPage& page) {
    host::Node* canvas = page.uiCanvas.Get();
    if (!canvas) return nullptr;
    // An overlay already under the canvas is used again, so restarting a level on the same page
    // does not stack a second one.
    if (auto* view = canvas->GetComponentInChildren<DevelopGameView>(true)) return view;
    auto made = Instantiate(DevelopGameView::kPrefab, canvas);
    return made ? made->GetComponentInChildren<DevelopGameView>(true) : nullptr;
}

// The lives' refill follows the developer clock.
struct LivesTimeListener : ITimeCheatListener {
    void OnChangeTime() override { game::HeartManager::Instance().UpdateTimer(); }
    void OnResetTime() override { game::HeartManager::Instance().OnResetTime(); }
};

// Each early return before the handle is stored leaves state.cheatPad empty, so a later user-level
// event tries again.
void CreateCheatPad(DevToolsState& state) {
    if (state.cheatPad) return;
    foundation::Debugger::Info("<color=cyan>CreateCheatPadManager</color>");
    auto* scenes = host::SceneManager::Current();
    auto node = Instantiate(CheatPadObject::kPrefab, nullptr);
    if (!node || !scenes) return;
    scenes->KeepAcrossLoads(*node);
    node->AddComponent<foundation::AboveScreenLock>();
    auto* pad = node->GetComponent<CheatPadObject>();
    if (!pad) return;
    // The tabs are set before the pad is handed to the manager, so whoever gets it from there
    // finds them in place.
    pad->defaultCreators = state.defaultCreators;
    state.cheatPad = pad;
    ui::CheatPadManager::Instance().SetCheatPad(pad);
}

}  // namespace

std::vector<ui::CheatPadViewCreator>& DefaultCheatPadCreators() {
    return State().defaultCreators;
}

void CreateDeveloperViews() {
    // The user-level event says only that a level was set. Whether that level allows cheats is
    // decided here, and otherwise nothing is created.
    if (!foundation::Profile::Instance().IsEnableCheat()) return;
    auto& state = State();
    if (!state.hotKeyView) {
        auto* scenes = host::SceneManager::Current();
        auto node = Instantiate(HotKeyView::kPrefab, nullptr);
        // The shortcuts are initialised only inside this branch, so a list that could not be made
        // leaves them uninitialised and the next call starts over.
        if (node && scenes) {
            scenes->KeepAcrossLoads(*node);
            state.hotKeyView = node->GetComponent<HotKeyView>();
            if (auto* view = state.hotKeyView.Get()) view->HideImmediately();
            ui::HotKeyHelper::Instance().Initialize(GlobalHotKeys());
            AddEditorEntryKey();
        }
    }
    CreateCheatPad(state);
}

// Call it once per app: each call adds another lives listener. The registrations come before the
// watch, because the views it creates are instantiated from the registered types.
void InstallDevTools(host::App& app, bool developerFlag) {
    auto& registry = app.Service<host::prefab::PrefabLibrary>().GetRegistry();
    RegisterDevelopViews(registry);
    RegisterHotKeyView(registry);
    RegisterCheatPad(registry);
    RegisterCheatViews(registry);
    TimeUtilityCheatView::Listeners().push_back(std::make_shared<LivesTimeListener>());
    InstallEditor(app);
    InstallSolverConfigView(app);

    auto& profile = app.Service<foundation::Profile>();
    // Connected before the developer flag is set, so that a level event raised by setting the flag
    // already finds its listener.
    State().userLevelWatch = profile.onCompleteSetUserLv.Connect([] { CreateDeveloperViews(); });
    if (developerFlag) profile.SetDeveloperFlag(true);

    auto& hooks = app.Service<game::PlayPageHooks>();
    // A level start may create the overlay, and it initialises it only when the page has a
    // controller to hand over.
    hooks.onDeveloperLevelStart = [](game::PlayPage& page) {
        auto* controller = page.GetGameController();
        if (DevelopGameView* view = DevelopViewOf(page); view && controller) view->Initialize(*controller);
    };
    // A move only updates an overlay that exists. Making one here would show a view that had never
    // been initialised for the level.
    hooks.onDeveloperMove = [](game::PlayPage& page) {
        if (host::Node* canvas = page.uiCanvas.Get()) {
            if (auto* view = canvas->GetComponentInChildren<DevelopGameView>(true)) view->OnMove();
        }
    };
}

}  // namespace devtools
