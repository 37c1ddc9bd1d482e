#include "devtools/devtools.h"

#include <vector>

#include "devtools/develop_view.h"
#include "devtools/editor/editor_setup.h"
#include "devtools/hot_key_view.h"
#include "foundation/config/profile.h"
#include "foundation/diagnostics/debugger.h"
#include "game/play/page/play_page.h"
#include "host/core/app.h"
#include "host/prefab/prefab.h"
#include "host/scene/scene.h"
#include "ui/developer/developer_tools.h"

namespace devtools {

namespace {

// What the tools keep per app.
struct DevToolsState {
    host::Handle<HotKeyView> hotKeyView;
    host::Subscription userLevelWatch;
};

DevToolsState& State() {
    return host::App::Get().Service<DevToolsState>();
}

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
    if (auto* view = canvas->GetComponentInChildren<DevelopGameView>(true)) return view;
    auto made = Instantiate(DevelopGameView::kPrefab, canvas);
    return made ? made->GetComponentInChildren<DevelopGameView>(true) : nullptr;
}

}  // namespace

void CreateDeveloperViews() {
    if (!foundation::Profile::Instance().IsEnableCheat()) return;
    auto& state = State();
    if (!state.hotKeyView) {
        auto* scenes = host::SceneManager::Current();
        auto node = Instantiate(HotKeyView::kPrefab, nullptr);
        if (node && scenes) {
            scenes->KeepAcrossLoads(*node);
            state.hotKeyView = node->GetComponent<HotKeyView>();
            if (auto* view = state.hotKeyView.Get()) view->HideImmediately();
            ui::HotKeyHelper::Instance().Initialize(GlobalHotKeys());
            AddEditorEntryKey();
        }
    }
}

void InstallDevTools(host::App& app, bool developerFlag) {
    auto& registry = app.Service<host::prefab::PrefabLibrary>().GetRegistry();
    RegisterDevelopViews(registry);
    RegisterHotKeyView(registry);
    InstallEditor(app);

    auto& profile = app.Service<foundation::Profile>();
    State().userLevelWatch = profile.onCompleteSetUserLv.Connect([] { CreateDeveloperViews(); });
    if (developerFlag) profile.SetDeveloperFlag(true);

    auto& hooks = app.Service<game::PlayPageHooks>();
    hooks.onDeveloperLevelStart = [](game::PlayPage& page) {
        auto* controller = page.GetGameController();
        if (DevelopGameView* view = DevelopViewOf(page); view && controller) view->Initialize(*controller);
    };
    hooks.onDeveloperMove = [](game::PlayPage& page) {
        if (host::Node* canvas = page.uiCanvas.Get()) {
            if (auto* view = canvas->GetComponentInChildren<DevelopGameView>(true)) view->OnMove();
        }
    };
}

}  // namespace devtools
