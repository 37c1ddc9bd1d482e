/*
 * Runs the level editor's page from entry to leaving. Entry builds a fresh configuration and
 * controller, wires the board, palette and inspector to them, and only sets a flag for the level
 * to load, which the first frame's update acts on. Input passes one gate that closes while a popup
 * is up or the page is changing, and playing and leaving then run as routines that can stop to ask
 * about unsaved changes. The open folder and level number outlive the page in a shared session, so
 * a play test can return to them. The developer strip reuses that path to move the editor between
 * data set folders.
 */
#include "devtools/editor/edit_page.h"

#include <fmt/format.h>

#include "custom/rules/config/game_initializer.h"
#include "custom/rules/config/level_initializer.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "custom/view/play/game_end_result.h"
#include "devtools/editor/copy_paste_handler.h"
#include "devtools/editor/edit_game_view.h"
#include "devtools/editor/edit_inspector.h"
#include "devtools/editor/edit_tool.h"
#include "devtools/editor/editor_input.h"
#include "devtools/editor/editor_pickers.h"
#include "devtools/editor/editor_popups.h"
#include "devtools/undo/rellun_helper.h"
#include "foundation/data/data_sets.h"
#include "foundation/storage/player_prefs.h"
#include "game/economy/booster/booster_data.h"
#include "game/economy/progress/player_info.h"
#include "game/play/page/current_game_data.h"
#include "game/play/page/level_data_loader.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/preferences.h"
#include "host/prefab/prefab.h"
#include "host/scene/scene.h"
#include "host/text/label.h"
#include "kestrova/model/game_controller.h"
#include "kestrova/model/tile.h"
#include "kestrova/serializer/binary_serializer.h"
#include "kestrova/serializer/json_serializer.h"
#include "kestrova_view/entity/entity_view.h"
#include "ui/page/page_utility.h"

namespace devtools {

namespace {

constexpr const char* kCategory = "Editor";

// A play test plays the level's file, which a level never saved does not have yet.
std::string NothingToPlayMessage(int level) {
    return fmt::format("Level {} has no saved file to play yet.\nSave it first, then play.", level);
}

// PlayRoutine asks this only for a level with neither a file nor changes. One with changes has
// already been through the inspector's own question.
std::string SaveToPlayQuestion(int level) {
    return fmt::format("Level {} is not saved yet.\nSave it and play?", level);
}

// Used for log lines only. An index outside the four ready boosters reads as NONE.
const char* BoosterName(kestrova::BoosterIndex index) {
    switch (index) {
        case kestrova::BoosterIndex::START_WITH_LINE_PIECE:
            return "START_WITH_LINE_PIECE";
        case kestrova::BoosterIndex::START_WITH_BOMB_PIECE:
            return "START_WITH_BOMB_PIECE";
        case kestrova::BoosterIndex::START_WITH_RAINBOW_PIECE:
            return "START_WITH_RAINBOW_PIECE";
        case kestrova::BoosterIndex::START_WITH_LINE_AND_BOMB_PIECE:
            return "START_WITH_LINE_AND_BOMB_PIECE";
        default:
            return "NONE";
    }
}

}  // namespace

EditPage::EditPage() = default;

EditPage::~EditPage() {
    // The controller goes before the configuration it was made from.
    editGameController_ = {};
}

// Looked up on the page's own node at each call, so the inspector component must sit beside the
// page. Callers have to handle null, which comes back when the page has no node or the node has no
// inspector.
EditInspector* EditPage::Inspector() const {
    return HasNode() ? GetNode().GetComponent<EditInspector>() : nullptr;
}

// The list is built once, on the first call, and later calls return the same one. The history keys
// are appended to the page's own entries before it becomes constant.
const std::vector<ui::DeveloperCommand<EditPage>>& EditPage::DeveloperCommands() {
    using K = ui::KeyCode;
    static const std::vector<ui::DeveloperCommand<EditPage>> commands = [] {
        std::vector<ui::DeveloperCommand<EditPage>> list{
            {"", {K::A, {}, "게임 실행"}, &EditPage::Play},
            {"", {K::Alpha1, {}, "레디 라인부스터 활성화"}, &EditPage::ActivateBooster1},
            {"", {K::Alpha2, {}, "레디 폭탄부스터 활성화"}, &EditPage::ActivateBooster2},
            {"", {K::Alpha3, {}, "레디 레인보우부스터 활성화"}, &EditPage::ActivateBooster3},
            {"", {K::Alpha4, {}, "레디 라인+폭탄부스터 활성화"}, &EditPage::ActivateBooster4},
        };
        AddHistoryKeys(list);
        return list;
    }();
    return commands;
}

// The leaving flag is cleared here because Play and Leave set it and nothing else lowers it;
// without this a second visit would ignore all input. Key bindings come last, after SetUp has made
// what the shortcuts act on.
void EditPage::OnWillEnter(const ui::HandlerParam& param) {
    PageHandler::OnWillEnter(param);
    host::App::Get().GetScheduler().SetTimeScale(1);
    leaving_ = false;
    SetUp();
    ActiveSolver(false);
    ui::HotKeyHelper::Instance().AddKeyBindings(*this);
}

// Undoes what entry turned on or off: the held gestures come back, the shortcuts go, and popups
// lose the root that belonged to this page.
void EditPage::OnDidLeave() {
    PageHandler::OnDidLeave();
    ActiveSolver(true);
    ui::HotKeyHelper::Instance().RemoveKeyBindings(this);
    PopupUtility::Instance().SetRoot(nullptr);
}

// Wires the page for one visit. Order matters: the old controller is released before the
// configuration it was made from is replaced, the inspector is initialized before the column and
// board that are handed it, and the session's folder and level are applied before the first frame
// loads anything.
void EditPage::SetUp() {
    auto* inspector = Inspector();
    auto* view = editGameView.Get();
    auto* tool = editTool.Get();
    // Checked before anything is replaced, so a page missing a part keeps its earlier state and
    // does not schedule a load.
    if (!inspector || !view || !tool) {
        host::LogError(kCategory, "The editor page lacks its board, palette or inspector");
        return;
    }
    game::BoosterData::ClearBoosterIndices();
    PopupUtility::Instance().SetRoot(popupLayer.Get());
    // The page's parts are bound by now (they are not yet when it is first enabled).
    ShowEditorWorld(GetNode(), {board.Get(), palette.Get()});
    // A new configuration and controller every entry; the old controller goes first.
    editGameController_ = {};
    initializer_ = std::make_unique<custom::CustomGameInitializer>(std::vector<kestrova::BoosterIndex>{});
    levelInitializer_ = std::make_unique<custom::CustomLevelInitializer>();
    popupCreator_ = std::make_unique<LevelEditorPopupCreator>();
    editGameController_ = host::MakeRef<custom::CustomEditGameController>(*initializer_, view);
    inspector->Initialize(*editGameController_, *levelInitializer_);
    // Lets the inspector ask for the game's own level text without knowing about data sets. The
    // callback holds the page's bare pointer, so it must not be called once the page is gone.
    inspector->shippedLevel = [this](const std::string& folder, int number) {
        return ShippedLevelText(folder, number);
    };
    // The column is tied to the inspector, which stays on the node between visits, so it is set up
    // once. The board and inspector are wired again each time because the controller is new.
    if (auto* column = editInspectorUI.Get(); column && !column->IsInitialized())
        column->Initialize(*inspector);
    view->Initialize(*editGameController_, *tool, *inspector, this, miniMapCanvas.Get());
    // The board gets a bare pointer while the page keeps ownership. It has to be set again on each
    // entry, since the creator before it has just been destroyed.
    view->popupCreator = popupCreator_.get();
    tool->Initialize(*initializer_);
    game::CurrentGameData::Get().InitOnEdit(*editGameController_);

    // Back from a play test: the folder that was open then (kept until the developer strip has
    // chosen the data set, which goes by it), and the level played.
    auto& session = EditorSession::Instance();
    if (!session.cachedSavePath.empty()) EditInspector::SetSavePath(session.cachedSavePath);
    // An index of -1 means the session has no level to go back to, and the inspector keeps the
    // number it already had.
    if (session.lastLevelIndex != -1) inspector->SetLevelIndex(session.lastLevelIndex);
    // The level opens at the page's first frame, once its board is live and laid out.
    loadPending_ = true;
}

// The flag drops first, so this runs once per entry even if loading fails. When the remembered
// level cannot be loaded, the inspector gets a size of 9 by 10 and starts a new level in a
// routine.
void EditPage::OpenRememberedLevel() {
    loadPending_ = false;
    auto* inspector = Inspector();
    if (!inspector) return;
    if (!inspector->LoadLevel(false)) {
        inspector->SetSize(9, 10);
        StartRoutine(inspector->InitializeLevel(false));
    }
}

// Uses the owner's scene, or the active one when the owner has none. With no scene at all a node
// stays under its parent and is only switched on. Null entries are skipped, so handles not bound
// yet do no harm.
void ShowEditorWorld(const host::Node& owner, std::initializer_list<host::Node*> world) {
    host::Scene* scene = owner.GetScene();
    if (!scene && host::SceneManager::Current()) scene = host::SceneManager::Current()->ActiveScene();
    for (host::Node* each : world) {
        if (!each) continue;
        // Having a parent marks a node that has not been moved out yet. Once it is a root, further
        // calls only show it and leave its position and scale alone, so both SetUp and OnEnable
        // can call this.
        if (each->Parent() && scene) {
            scene->AddRoot(*each);
            // Local values set under the old parent would mean something else at the scene's root,
            // so position and scale start afresh.
            each->SetLocalPosition(glm::vec3(0));
            each->SetLocalScale(glm::vec3(1));
        }
        each->SetActive(true);
    }
}

// Touches only nodes already moved to the root. One still under the page is hidden along with it,
// and switching it off here would alter its own active state too.
void HideEditorWorld(std::initializer_list<host::Node*> world) {
    for (host::Node* each : world) {
        if (each && !each->Parent()) each->SetActive(false);
    }
}

// The page no longer owns these nodes through the hierarchy, so they would outlive it if not
// destroyed here. A node that still has a parent is left to that parent.
void DestroyEditorWorld(std::initializer_list<host::Node*> world) {
    for (host::Node* each : world) {
        if (each && !each->Parent()) each->Destroy();
    }
}

// Brings back what OnDisable hid. On the first enable the handles are not bound yet, so nothing
// happens and SetUp does the showing.
void EditPage::OnEnable() {
    ShowEditorWorld(GetNode(), {board.Get(), palette.Get()});
}

void EditPage::OnDisable() {
    HideEditorWorld({board.Get(), palette.Get()});
}

void EditPage::OnDestroy() {
    DestroyEditorWorld({board.Get(), palette.Get()});
    auto& data = game::CurrentGameData::Get();
    // The shared game data points at this page's configuration, which is about to be destroyed. It
    // is reset only if it still holds that pointer, so data set up since by another page is left
    // alone.
    if (data.initializer == initializer_.get()) data.Reset();
}

// The leaving flag covers the time from the decision to leave until the page manager reports a
// change, so a second press cannot start another routine.
bool EditPage::TakesInput() const {
    return !leaving_ && !PopupUtility::Instance().CurrentPopup() && !ui::PageManager::Instance().IsChanging();
}

// The level opens before the bar is refreshed, so the bar's first text already shows the outcome
// of the load.
void EditPage::Update() {
    if (loadPending_) OpenRememberedLevel();
    RefreshBar();
}

// Reads the state afresh each frame instead of listening for changes, so edits, saves and level
// switches need no call here. Labels that are not bound are skipped.
void EditPage::RefreshBar() {
    auto* inspector = Inspector();
    if (!inspector) return;
    if (auto* label = levelText.Get()) label->SetText(fmt::format("Level {}", inspector->LevelIndex()));
    // Unsaved changes take priority over having a file: a saved level that was edited reads
    // "Unsaved changes", and a new untouched one without a file reads "Not saved yet".
    if (auto* label = statusText.Get())
        label->SetText(inspector->Modified()  ? "Unsaved changes"
                       : inspector->HasFile() ? "Saved"
                                              : "Not saved yet");
    // Without a brush in hand, clicks select, so the label explains selecting instead of naming an
    // item.
    if (auto* label = layerText.Get()) {
        auto* tool = editTool.Get();
        auto* brush = tool ? tool->GetCurrentEntityView() : nullptr;
        label->SetText(brush && brush->entity
                           ? fmt::format("Brush: {}", kestrova::view::ViewFactory::ItemName(*brush->entity))
                           : std::string("Select: click, Shift or Ctrl"));
    }
}

// --- play test and leaving

void EditPage::Play() {
    if (TakesInput()) StartRoutine(PlayRoutine());
}

// Settles unsaved changes, makes sure there is a file, reads it back and hands its text to the
// play page. Each early return leaves the editor open, because the leaving flag is raised only
// after the last check.
host::Task<> EditPage::PlayRoutine() {
    auto* inspector = Inspector();
    if (!inspector) co_return;
    if (changeDatasetOnPlayTest) SetDatasetByPath();
    // NO plays the file as last saved; a refused save, or the question put away with the back key,
    // keeps the editor open with the changes, as leaving does.
    (void)co_await inspector->CheckModifiedLevel();
    if (inspector->SaveRefused()) co_return;
    // A level opened from the game's own or made new has no file yet: saving it is the way to
    // play it.
    if (!inspector->HasFile() && !inspector->Modified()) {
        // Reached only for an unchanged level without a file. If changes were declined and the
        // level still counts as modified, this question is skipped, and the empty text below ends
        // the attempt with a message.
        if (!co_await inspector->DisplayDialog("Play", SaveToPlayQuestion(inspector->LevelIndex()), "Yes",
                                               "No"))
            co_return;
        // A save that fails ends the play test here, since there would be no file to read.
        if (!inspector->SaveLevel()) co_return;
    }
    custom::view::PlayPageParam param;
    // The inspector counts levels from 1 and the value passed is one lower: Level 5 goes as 4.
    param.oneBasedLevelIndex = inspector->LevelIndex() - 1;
    // A missing file becomes an empty string, so the one check below covers both a missing and an
    // empty file.
    param.levelString = inspector->LoadCurrentLevelData().value_or(std::string());
    param.fromEdit = true;
    if (param.levelString.empty()) {
        host::LogError(kCategory, "Level {} has no saved file to play", inspector->LevelIndex());
        (void)co_await inspector->DisplayDialog("Play", NothingToPlayMessage(inspector->LevelIndex()), "OK",
                                                "");
        co_return;
    }
    // Kept for the way back: SetUp reopens this folder on the next entry, and LoadNewDataSet
    // prefers it to the data set's folder.
    EditorSession::Instance().cachedSavePath = EditInspector::SavePath();
    leaving_ = true;
    // The arrows double as the time-scale shortcuts: the play test starts at normal speed.
    host::App::Get().GetScheduler().SetTimeScale(1);
    HideEditorWorld({board.Get(), palette.Get()});
    ui::PageUtility::Change("PlayPage", std::move(param));
}

// Backs out one step at a time. While a brush or a selection is active this returns without
// leaving, so the page is left only by a press that finds neither.
void EditPage::OnEscape() {
    auto* tool = editTool.Get();
    if (tool && tool->IsSelectedEntity()) return;  // the palette puts its brush down
    auto* view = editGameView.Get();
    auto* handler = view ? view->GetNode().GetComponent<EditGameViewCopyAndPasteHandler>() : nullptr;
    if (handler && handler->AnySelected()) return;  // the selection lets go of its copy, then itself
    EscapeToMainPage();
}

void EditPage::EscapeToMainPage() {
    if (TakesInput()) StartRoutine(LeaveRoutine());
}

// Without an inspector there is nothing to ask about and the page just leaves. The flag goes up
// after the question, so a refused save returns to an editor that still takes input.
host::Task<> EditPage::LeaveRoutine() {
    auto* inspector = Inspector();
    if (inspector) {
        (void)co_await inspector->CheckModifiedLevel();
        // A save the level checks refused keeps the editor open with the changes.
        if (inspector->SaveRefused()) co_return;
    }
    leaving_ = true;
    // The palette's samples draw over the interface: they go before the loading screen shows.
    HideEditorWorld({board.Get(), palette.Get()});
    ui::PageUtility::Change("MainPage");
}

// The same key switches a booster on and off: pressing 1 twice logs an addition, then a removal.
// The choice is held in BoosterData, not on the page, and SetUp clears it on the next entry.
void EditPage::ChangeBooster(kestrova::BoosterIndex index) {
    if (!TakesInput()) return;
    const bool selected = game::BoosterData::ToggleReadyBooster(index);
    if (selected) {
        host::LogInfo(kCategory, "<color=lime>Booster Added: {}</color>", BoosterName(index));
    } else {
        host::LogInfo(kCategory, "<color=lime>Booster Removed: {}</color>", BoosterName(index));
    }
}

// --- data sets

std::string EditPage::LevelsRoot() {
    return (host::DataFolder(host::App::Get().Options()) / "levels").string();
}

// ShippedLevelText compares folders with this exact text, so the root and separator must be formed
// the same way wherever a data set's folder is built.
std::string EditPage::DataSetFolder(const std::string& set) {
    return LevelsRoot() + "/" + set;
}

namespace {

// The data set whose folder `path` is (or lies in), or empty for a folder outside them.
std::string DataSetOfPath(const std::string& path) {
    // The closing slash keeps out the root itself and neighbours that merely share its beginning:
    // with a root of /data/levels, neither /data/levels nor /data/levels_old/a matches.
    const std::string marker = EditPage::LevelsRoot() + "/";
    const auto at = path.find(marker);
    if (at == std::string::npos) return {};
    const std::string rest = path.substr(at + marker.size());
    // Takes the first folder name below the root: "setA/test" gives "setA". With no further slash,
    // find returns npos and the whole rest is the name.
    return rest.substr(0, rest.find('/'));
}

}  // namespace

// Converts a level from the game's binary form to the editor's text by loading it into a temporary
// controller and saving that as JSON. Nothing is written to disk here.
std::optional<std::string> EditPage::ShippedLevelText(const std::string& folder, int number) const {
    // Only a data set's own folder starts from the game's levels, not one the designer chose.
    const std::string set = DataSetOfPath(folder);
    // A subfolder such as setA/test still yields the name setA, so the full comparison is what
    // rules it out. The configuration is missing until SetUp has run, and the temporary controller
    // needs it.
    if (set.empty() || folder != DataSetFolder(set) || number < 1 || !initializer_) return std::nullopt;
    // The loader counts from 0, so level 1 is asset 0.
    const auto bytes = game::LevelDataLoader::LoadBinaryAsset(number - 1, set);
    if (!bytes) return std::nullopt;
    // A separate controller without a view, so the level open on the board is not disturbed.
    auto level = host::MakeRef<kestrova::EditGameController>(*initializer_, nullptr);
    kestrova::binary_level::Load(static_cast<kestrova::IGameController&>(*level), *bytes);
    return kestrova::json_level::Save(static_cast<kestrova::IEditGameController&>(*level));
}

// DataSetOfPath accepts subfolders, so a level in setA/test also selects setA here, unlike in
// ShippedLevelText.
void EditPage::SetDatasetByPath() {
    const std::string set = DataSetOfPath(EditInspector::SavePath());
    if (set.empty()) return;
    foundation::DataSetManager::Instance().SetManualPostfix(set);
}

void EditPage::ActiveSolver(bool activate) {
    ui::CheatPadManager::Instance().ActivateGestureDetector(activate);
}

void EditPage::ResetTimeScale() {
    host::App::Get().GetScheduler().SetTimeScale(1);
}

// The set's name is taken by value because the routine can outlast the caller's string:
// ShowDataSet passes a local that is gone once it returns.
host::Task<> EditPage::LoadNewDataSet(std::string set, bool always) {
    // The strip may start this before the page's inspector exists, so it waits frame by frame
    // until there is one.
    while (!Inspector())
        co_await host::NextFrame();
    auto& session = EditorSession::Instance();
    const std::string before = EditInspector::SavePath();
    // A folder kept from a play test wins over both the data set and the stored path.
    std::string folder = session.cachedSavePath;
    if (folder.empty()) {
        // Three cases lead to the set's folder: the caller insists, no path was ever stored, or
        // the open folder already belongs to a data set. Otherwise, with a stored folder of the
        // designer's own and `always` false, the folder stays as it is.
        const bool stored = foundation::StoredPreferences().HasKey(EditInspector::kSavePathKey);
        // A folder of the designer's own choosing stays open when the page is entered.
        folder = always || !stored || !DataSetOfPath(before).empty() ? DataSetFolder(set) : before;
    }
    // Used once. Left in place, it would pull every later change of data set back to the play
    // test's folder.
    session.cachedSavePath.clear();
    co_await OpenFolder(std::move(folder), std::nullopt);
}

host::Task<> EditPage::OpenFolder(std::string folder, std::optional<int> level) {
    auto* inspector = Inspector();
    if (!inspector) co_return;
    // Once the first level is open, the inspector does the switch, including the question about
    // unsaved changes. Before that no level is open, so it is enough to set the folder and number
    // for OpenRememberedLevel to use.
    if (!loadPending_) {
        co_await inspector->OpenFolder(std::move(folder), level);
        co_return;
    }
    // Not opened yet: the page's first frame opens the level from there.
    if (folder != EditInspector::SavePath()) EditInspector::SetSavePath(folder);
    // Without a number, the one already remembered is opened from the new folder.
    if (level) inspector->SetLevelIndex(*level);
}

void EditPageCheatView::OnEnable() {
    // The strip's references are bound, and the page's inspector made, by its first frame.
    refreshPending_ = true;
}

// The toggle's handler captures this strip, so its connection is dropped while the strip is off.
// Clearing the flag cancels a refresh that has not run yet.
void EditPageCheatView::OnDisable() {
    subscriptions_ = {};
    refreshPending_ = false;
}

// Does its work once per enable, on the first frame after it, and returns at once on later frames.
void EditPageCheatView::Update() {
    if (!refreshPending_) return;
    refreshPending_ = false;
    // Dropping earlier connections first keeps the toggle from calling the handler twice.
    subscriptions_ = {};
    if (auto* toggle = tutorialToggle.Get()) {
        // The stored setting is shown before the handler is connected, so setting the toggle up
        // does not write the value back.
        toggle->SetIsOn(game::PlayerInfo::AlwaysDisableTutorial(), false);
        subscriptions_ += toggle->onValueChanged.Connect([this](bool on) { SetAlwaysDisableTutorial(on); });
    }
    RefreshDataSetText();
}

void EditPageCheatView::SetAlwaysDisableTutorial(bool value) {
    game::PlayerInfo::SetAlwaysDisableTutorial(value);
}

// Passing false lets a folder the designer chose survive entering the page; only the button
// overrides it.
void EditPageCheatView::RefreshDataSetText() {
    ShowDataSet(false);
}

// The label changes at once, while the folder follows in a routine run by the page. Without a page
// bound, only the label is updated.
void EditPageCheatView::ShowDataSet(bool always) {
    const std::string postfix = foundation::DataSetManager::Instance().GetPostfix();
    if (auto* label = dataSetText.Get()) label->SetText("DataSet:" + postfix);
    if (auto* page = editPage.Get()) page->StartRoutine(page->LoadNewDataSet(postfix, always));
}

// The set must change first, because ShowDataSet reads the current one. Passing true moves the
// editor even out of a folder of the designer's own.
void EditPageCheatView::OnClickNextSet() {
    foundation::DataSetManager::Instance().ChangeToNextDataSet(false);
    ShowDataSet(true);
}

// --- the tool bar

void EditPage::Undo() {
    // Like the other tool bar methods below, this hands over the inspector, which may be null, and
    // whether the page takes input now. The command is always passed on, and the page does not
    // filter it here.
    RunEditorCommand(EditorCommand::Undo, Inspector(), TakesInput());
}

void EditPage::Redo() {
    RunEditorCommand(EditorCommand::Redo, Inspector(), TakesInput());
}

void EditPage::Copy() {
    RunEditorCommand(EditorCommand::Copy, Inspector(), TakesInput());
}

void EditPage::Paste() {
    RunEditorCommand(EditorCommand::Paste, Inspector(), TakesInput());
}

void EditPage::NewLevel() {
    RunEditorCommand(EditorCommand::NewLevel, Inspector(), TakesInput());
}

void EditPage::ResetLevel() {
    RunEditorCommand(EditorCommand::ResetLevel, Inspector(), TakesInput());
}

void EditPage::SaveLevel() {
    RunEditorCommand(EditorCommand::SaveLevel, Inspector(), TakesInput());
}

void EditPage::PrevLevel() {
    RunEditorCommand(EditorCommand::PrevLevel, Inspector(), TakesInput());
}

void EditPage::NextLevel() {
    RunEditorCommand(EditorCommand::NextLevel, Inspector(), TakesInput());
}

// Ties names to members and methods. A handle left out here would stay unbound: without the board
// view or palette tool SetUp stops with an error, while a missing label is skipped silently. The
// booster switches have no action and are reached through the developer keys.
void RegisterEditPageComponents(host::prefab::Registry& registry) {
    registry.Add<EditPage>("EditPage")
        .Reference<EditTool>("editTool", &EditPage::editTool)
        .Reference<EditGameView>("editGameView", &EditPage::editGameView)
        .Reference<EditInspectorUI>("editInspectorUI", &EditPage::editInspectorUI)
        .Reference<MiniMapCanvas>("miniMapCanvas", &EditPage::miniMapCanvas)
        .Reference<host::Node>("popupLayer", &EditPage::popupLayer)
        .Reference<host::Node>("board", &EditPage::board)
        .Reference<host::Node>("palette", &EditPage::palette)
        .Reference<host::text::Label>("levelText", &EditPage::levelText)
        .Reference<host::text::Label>("statusText", &EditPage::statusText)
        .Reference<host::text::Label>("layerText", &EditPage::layerText)
        .Field("changeDatasetOnPlayTest",
               [](EditPage& page, const host::prefab::Attribute& value) {
                   // Replaces the member's default of false, so a play test changes the data set
                   // only where this is switched on.
                   page.changeDatasetOnPlayTest = value.Bool();
               })
        .Action("Play", [](EditPage& page) { page.Play(); })
        .Action("EscapeToMainPage", [](EditPage& page) { page.EscapeToMainPage(); })
        .Action("Undo", [](EditPage& page) { page.Undo(); })
        .Action("Redo", [](EditPage& page) { page.Redo(); })
        .Action("Copy", [](EditPage& page) { page.Copy(); })
        .Action("Paste", [](EditPage& page) { page.Paste(); })
        .Action("NewLevel", [](EditPage& page) { page.NewLevel(); })
        .Action("ResetLevel", [](EditPage& page) { page.ResetLevel(); })
        .Action("SaveLevel", [](EditPage& page) { page.SaveLevel(); })
        .Action("PrevLevel", [](EditPage& page) { page.PrevLevel(); })
        .Action("NextLevel", [](EditPage& page) { page.NextLevel(); });
    registry.Add<EditPageCheatView>("EditPageCheatView")
        .Reference<host::controls::Toggle>("tutorialToggle", &EditPageCheatView::tutorialToggle)
        .Reference<host::text::Label>("dataSetText", &EditPageCheatView::dataSetText)
        .Reference<EditPage>("editPage", &EditPageCheatView::editPage)
        .Action("OnClickNextSet", [](EditPageCheatView& view) { view.OnClickNextSet(); });
    // Has no references to bind, but must be placed on the same node as EditPage, where
    // Inspector() looks for it.
    registry.Add<EditInspector>("EditInspector");
    registry.Add<EditInspectorUI>("EditInspectorUI")
        .Reference<host::Node>("componentRoot", &EditInspectorUI::componentRoot);
    registry.Add<EditGameView>("EditGameView")
        .Reference<host::Node>("tileParent", &EditGameView::tileParent)
        .Reference<host::Node>("cameraParent", &EditGameView::cameraParent)
        .Reference<host::Node>("viewport", &EditGameView::viewport);
    // Belongs on the same node as EditGameView. OnEscape looks for it there, and without it Escape
    // would leave the page even with tiles selected.
    registry.Add<EditGameViewCopyAndPasteHandler>("EditGameViewCopyAndPasteHandler");
    registry.Add<EditTool>("EditTool")
        .Reference<host::Node>("area", &EditTool::area)
        .Reference<host::Node>("content", &EditTool::content)
        .Reference<host::Node>("selectObj", &EditTool::selectObj);
    registry.Add<MiniMapCanvas>("MiniMapCanvas")
        .Reference<host::Node>("miniMapArea", &MiniMapCanvas::miniMapArea)
        .Reference<host::Node>("cells", &MiniMapCanvas::cells);
    registry.Add<CameraView>("CameraView")
        .Reference<host::text::Label>("indexText", &CameraView::indexText)
        .Reference<host::render::SpriteRenderer>("areaSprite", &CameraView::areaSprite);
}

}  // namespace devtools
