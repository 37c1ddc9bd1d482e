/*
 * Runs the stand-alone editor's life, from opening its prefab to closing it. LevelEditorHelper
 * keeps the app's initializer and the one open view; ShowEditor puts the view into the active
 * scene, and Start wires controller, inspector, palette and board together. Loading and closing
 * are only requested by flags, which Update acts on at a later frame. Commands are held back while
 * a popup is open, and those that may lose changes first wait for the inspector's check in a
 * routine. The app's initializer must be registered before the view is opened.
 */
#include "devtools/editor/edit_view.h"

#include <fmt/format.h>

#include "devtools/editor/edit_game_view.h"
#include "devtools/editor/edit_inspector.h"
#include "devtools/editor/edit_page.h"
#include "devtools/editor/edit_tool.h"
#include "devtools/editor/editor_popups.h"
#include "devtools/editor/panels/mission_panels.h"
#include "devtools/undo/rellun_helper.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/input/input.h"
#include "host/prefab/prefab.h"
#include "host/scene/scene.h"
#include "host/text/label.h"
#include "kestrova/model/game_controller.h"

namespace devtools {

namespace {

constexpr const char* kCategory = "Editor";

}  // namespace

// The body runs before the members are destroyed, so the controller is let go ahead of the
// handles. Its type is complete here, while the header only declares it.
EditView::~EditView() {
    controller_ = {};
}

// Looked up at each call and never stored, so it follows the node. The result is null without a
// node or without the component, and callers have to check.
EditInspector* EditView::Inspector() const {
    return HasNode() ? GetNode().GetComponent<EditInspector>() : nullptr;
}

const std::vector<ui::DeveloperCommand<EditView>>& EditView::DeveloperCommands() {
    using K = ui::KeyCode;
    // The list is built once, at the first call, and shared by every view; the entries hold member
    // pointers and no view of their own.
    static const std::vector<ui::DeveloperCommand<EditView>> commands = [] {
        std::vector<ui::DeveloperCommand<EditView>> list{
            {"", {K::A, {}, "게임 실행"}, &EditView::Play},
        };
        AddHistoryKeys(list);
        return list;
    }();
    return commands;
}

void EditView::OnEnable() {
    ui::HotKeyHelper::Instance().AddKeyBindings(*this);
    ShowEditorWorld(GetNode(), {board.Get(), palette.Get()});
    // The first enable comes before Start, which sends that enter notice itself. Later enables
    // send it from here, so each gives one notice and the first is not doubled.
    if (started_) {
        if (auto* initializer = LevelEditorHelper::Instance().Initializer())
            initializer->OnEnterEditView(*this);
    }
}

void EditView::OnDisable() {
    ui::HotKeyHelper::Instance().RemoveKeyBindings(this);
    HideEditorWorld({board.Get(), palette.Get()});
    if (auto* initializer = LevelEditorHelper::Instance().Initializer()) initializer->OnLeaveEditView(*this);
}

// The board and palette stand outside the view's canvas, so destroying the view's node does not
// take them along.
void EditView::OnDestroy() {
    DestroyEditorWorld({board.Get(), palette.Get()});
}

void EditView::Start() {
    // The references are bound by now; the enter notice waited for them too.
    started_ = true;
    ShowEditorWorld(GetNode(), {board.Get(), palette.Get()});
    if (auto* initializer = LevelEditorHelper::Instance().Initializer()) initializer->OnEnterEditView(*this);
    // The app underneath may have slowed or stopped time when it opened the editor.
    host::App::Get().GetScheduler().SetTimeScale(1);
    InitializeView();
    // The column is filled from the inspector, so it waits until InitializeView has given the
    // inspector its controller. The column is optional, and one that is already initialized is
    // left as it is.
    if (auto* column = editInspectorUI.Get(); column && !column->IsInitialized()) {
        if (auto* inspector = Inspector()) column->Initialize(*inspector);
    }
}

// All four parts are needed. If one is missing, the error is logged before anything is changed:
// controller_ stays null, loadPending_ stays false and no level opens.
void EditView::InitializeView() {
    auto* initializer = LevelEditorHelper::Instance().Initializer();
    auto* inspector = Inspector();
    auto* view = editGameView.Get();
    auto* tool = editTool.Get();
    if (!initializer || !inspector || !view || !tool) {
        host::LogError(kCategory, "The editor view lacks its settings, board, palette or inspector");
        return;
    }
    PopupUtility::Instance().SetRoot(popupLayer.Get());
    // The save path is set before the inspector is initialized and long before the first load,
    // which comes at a later frame.
    if (const std::string path = initializer->SavePath(); !path.empty()) EditInspector::SetSavePath(path);
    // The order follows the dependencies: the controller is made over the board view, inspector
    // and palette are initialized from the controller, and the board view comes last because it
    // takes all three.
    controller_ = host::MakeRef<kestrova::EditGameController>(initializer->GameInitializer(), view);
    inspector->Initialize(*controller_, initializer->LevelInitializer());
    tool->Initialize(controller_->Initializer());
    view->Initialize(*controller_, *tool, *inspector, this, miniMapCanvas.Get());
    view->popupCreator = initializer->PopupCreator();
    // The app is told once everything is wired, but no level is loaded yet at this point.
    initializer->OnInitialize(*this);
    // The level opens at the next frame, once the board is live and laid out.
    loadPending_ = true;
}

void EditView::Update() {
    if (closePending_) {
        // DestroyEditor destroys this view's own node, so nothing of the view may be touched
        // afterwards, hence the immediate return.
        LevelEditorHelper::Instance().DestroyEditor();
        return;
    }
    if (loadPending_) {
        // Cleared before the call, so the load is tried once whatever its outcome.
        loadPending_ = false;
        LoadLevel();
    }
    // The labels are polled each frame, so no command has to report a new level number or a
    // changed saved state. Level 12 with edits reads "Level 12" and "Unsaved changes".
    if (auto* inspector = Inspector()) {
        if (auto* label = levelText.Get()) label->SetText(fmt::format("Level {}", inspector->LevelIndex()));
        if (auto* label = statusText.Get())
            label->SetText(inspector->Modified() ? "Unsaved changes" : "Saved");
    }
}

void EditView::LoadLevel() {
    auto* inspector = Inspector();
    if (!inspector || !controller_) return;
    if (inspector->LoadLevel(false)) return;
    // Index and size go in first, since the call that makes the level takes no arguments.
    inspector->SetLevelIndex(0);
    inspector->SetSize(9, 10);
    // The new level is saved once the designer saves it: its scores are not set yet, and the
    // level checks would only refuse it with a box before anything is drawn.
    inspector->CreateNewLevelWithoutSave();
}

void EditView::OnEntityChanged() {
    // Goals counted from the board follow it.
    auto* column = editInspectorUI.Get();
    // Board events can arrive before Start has set up the column, and a layout may have no column
    // at all.
    if (!column || !column->IsInitialized()) return;
    for (const auto& handle : column->EditorUis()) {
        // The cast picks the mission panels out of the column's mixed list; other panels and empty
        // handles give null and are passed over.
        if (auto* missions = dynamic_cast<ClearInfoComponent*>(handle.Get())) missions->RefreshMissions();
    }
}

namespace {

// False while a popup is open, so a hot key or button cannot change the level behind a question
// that still waits for its answer.
bool TakesInput() {
    return !PopupUtility::Instance().CurrentPopup();
}

}  // namespace

void EditView::Play() {
    if (TakesInput()) StartRoutine(PlayRoutine());
}

host::Task<> EditView::PlayRoutine() {
    auto* inspector = Inspector();
    if (!inspector) co_return;
    // The check may wait for an answer over several frames. A false result ends the routine and
    // nothing is played.
    if (!co_await inspector->CheckModifiedLevel()) co_return;
    // The initializer is fetched after the wait, so the one registered at that moment plays the
    // level.
    if (auto* initializer = LevelEditorHelper::Instance().Initializer()) initializer->Play(*this);
}

void EditView::ResetTimeScale() {
    host::App::Get().GetScheduler().SetTimeScale(1);
}

// The commands from here to NextLevel share one path: RunEditorCommand gets the inspector, which
// may be null, and whether input is free. A rule common to them belongs there, not in the single
// methods.
void EditView::Undo() {
    RunEditorCommand(EditorCommand::Undo, Inspector(), TakesInput());
}

void EditView::Redo() {
    RunEditorCommand(EditorCommand::Redo, Inspector(), TakesInput());
}

void EditView::Copy() {
    RunEditorCommand(EditorCommand::Copy, Inspector(), TakesInput());
}

void EditView::Paste() {
    RunEditorCommand(EditorCommand::Paste, Inspector(), TakesInput());
}

void EditView::SaveLevel() {
    RunEditorCommand(EditorCommand::SaveLevel, Inspector(), TakesInput());
}

void EditView::NewLevel() {
    RunEditorCommand(EditorCommand::NewLevel, Inspector(), TakesInput());
}

void EditView::ResetLevel() {
    RunEditorCommand(EditorCommand::ResetLevel, Inspector(), TakesInput());
}

void EditView::PrevLevel() {
    RunEditorCommand(EditorCommand::PrevLevel, Inspector(), TakesInput());
}

void EditView::NextLevel() {
    RunEditorCommand(EditorCommand::NextLevel, Inspector(), TakesInput());
}

void EditView::Close() {
    if (IsActiveAndEnabled() && TakesInput()) StartRoutine(CloseRoutine());
}

host::Task<> EditView::CloseRoutine() {
    if (auto* inspector = Inspector()) {
        (void)co_await inspector->CheckModifiedLevel();
        if (inspector->SaveRefused()) co_return;
    }
    // The view goes at its next frame, not from inside its own routine.
    closePending_ = true;
}

// --- the entry

LevelEditorHelper& LevelEditorHelper::Instance() {
    return host::App::Get().Service<LevelEditorHelper>();
}

// Replaces any earlier initializer. Passing null puts the helper back to uninitialized, and
// ShowEditor then refuses to open.
void LevelEditorHelper::Initialize(std::shared_ptr<IEditViewInitializer> initializer) {
    initializer_ = std::move(initializer);
}

// Returns null when no initializer is set, when a view is already open or when the prefab does not
// load. view_ is set only on success, so a failed load can be tried again.
EditView* LevelEditorHelper::ShowEditor() {
    if (!IsInitialized()) {
        host::LogError(kCategory,
                       "<color=red>초기화되지 않았습니다. LevelEditorHelper.Initialize() 함수를 먼저 "
                       "불러주세요.</color>");
        return nullptr;
    }
    if (view_) {
        host::LogError(kCategory, "<color=red>이미 열려있습니다.</color>");
        return nullptr;
    }
    auto& renderer = host::App::Get().Service<host::input::InputSystem>().Renderer();
    // A square screen counts as upright: 1920 x 1080 takes the horizontal prefab, 1080 x 1080 the
    // vertical one.
    const bool wide = renderer.ScreenWidth() > renderer.ScreenHeight();
    auto& library = host::App::Get().Service<host::prefab::PrefabLibrary>();
    std::vector<host::prefab::PrefabError> errors;
    auto node =
        library.Instantiate(wide ? EditView::kHorizontalPrefab : EditView::kVerticalPrefab, nullptr, &errors);
    auto* view = node ? node->GetComponent<EditView>() : nullptr;
    auto* scenes = host::SceneManager::Current();
    host::Scene* scene = scenes ? scenes->ActiveScene() : nullptr;
    if (!view || !scene) {
        // The first prefab error is reported if there is one; otherwise the load gave no errors
        // and the view component or the active scene is absent.
        host::LogError(kCategory, "The editor view does not load: {}",
                       errors.empty() ? std::string("no scene or no view") : errors.front().ToString());
        return nullptr;
    }
    scene->AddRoot(*node);
    view_ = host::Handle<EditView>(view);
    return view;
}

// Closes at once, without asking about unsaved changes; EditView::Close is the way that asks.
// Without an open view it does nothing.
void LevelEditorHelper::DestroyEditor() {
    if (auto* view = view_.Get()) view->GetNode().Destroy();
    view_.Reset();
}

// The strings are the names by which prefabs refer to the component, its handles and its actions,
// so renaming one here means changing the prefabs too.
void RegisterEditViewComponents(host::prefab::Registry& registry) {
    registry.Add<EditView>("EditView")
        .Reference<EditTool>("editTool", &EditView::editTool)
        .Reference<EditGameView>("editGameView", &EditView::editGameView)
        .Reference<EditInspectorUI>("editInspectorUI", &EditView::editInspectorUI)
        .Reference<MiniMapCanvas>("miniMapCanvas", &EditView::miniMapCanvas)
        .Reference<host::Node>("popupLayer", &EditView::popupLayer)
        .Reference<host::Node>("board", &EditView::board)
        .Reference<host::Node>("palette", &EditView::palette)
        .Reference<host::text::Label>("levelText", &EditView::levelText)
        .Reference<host::text::Label>("statusText", &EditView::statusText)
        .Action("Play", [](EditView& view) { view.Play(); })
        .Action("Undo", [](EditView& view) { view.Undo(); })
        .Action("Redo", [](EditView& view) { view.Redo(); })
        .Action("SaveLevel", [](EditView& view) { view.SaveLevel(); })
        .Action("NewLevel", [](EditView& view) { view.NewLevel(); })
        .Action("ResetLevel", [](EditView& view) { view.ResetLevel(); })
        .Action("PrevLevel", [](EditView& view) { view.PrevLevel(); })
        .Action("NextLevel", [](EditView& view) { view.NextLevel(); })
        .Action("Close", [](EditView& view) { view.Close(); });
}

}  // namespace devtools
