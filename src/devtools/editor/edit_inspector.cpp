/*
 * Moves levels between numbered JSON files and the editor's controller, whose level is the one on
 * the board. A load goes through OpenText: the text is tried on a scratch controller, put on the
 * real one, the undo history is dropped, and onLoadLevel tells the panel column to rebuild itself.
 * A save goes the other way, through the level checks, LevelText and a file write. The open
 * number, modified_, hasFile_ and saveRefused_ are the shared state that the stepping, creating
 * and folder routines read and update, and those routines ask about unsaved changes before they
 * change the number.
 */
#include "devtools/editor/edit_inspector.h"

#include <fmt/format.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "devtools/editor/editor_popups.h"
#include "devtools/editor/level_text.h"
#include "devtools/levels/level_file.h"
#include "devtools/undo/rellun_helper.h"
#include "foundation/storage/player_prefs.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/preferences.h"
#include "host/prefab/prefab.h"
#include "kestrova/contracts/game_controller.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/contracts/interaction.h"
#include "kestrova/model/game_controller.h"
#include "kestrova/model/global_setting.h"
#include "kestrova/serializer/json_serializer.h"

namespace devtools {

namespace {

constexpr const char* kCategory = "Editor";

// Puts the line break before each later line, so the text ends without one: "a" and "b" give two
// lines and no empty third. The test looks at the text so far and not at the position, so empty
// lines at the start add no break.
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string joined;
    for (const auto& line : lines) {
        if (!joined.empty()) joined += '\n';
        joined += line;
    }
    return joined;
}

bool WriteWhole(const std::string& filename, const std::string& text) {
    return WriteLevelFile(filename, text);
}

}  // namespace

// The session belongs to the app and not to a page, so the number LoadCurrentLevelData leaves
// there is still known when the next inspector wakes.
EditorSession& EditorSession::Instance() {
    return host::App::Get().Service<EditorSession>();
}

// --- state

void EditInspector::Initialize(kestrova::IEditGameController& controller,
                               kestrova::ILevelInitializer& levelInitializer) {
    controller_ = &controller;
    levelInitializer_ = &levelInitializer;
}

void EditInspector::Awake() {
    // The number left by a play test in this run goes before the stored one; -1 means that there
    // was none. With neither, the editor starts at level 1. Only the number is set here, and
    // nothing is loaded yet.
    const int last = EditorSession::Instance().lastLevelIndex;
    SetLevelIndex(last != -1 ? last : foundation::StoredPreferences().GetInt(kLastIndexKey, 1));
}

// Stores the number at once, so the next run starts from it. The board is untouched: callers load
// or reset the level afterwards, and they set the number first because GetFilename builds the
// file's name from it.
void EditInspector::SetLevelIndex(int index) {
    lastIndex_ = index;
    auto& preferences = foundation::StoredPreferences();
    preferences.SetInt(kLastIndexKey, index);
    preferences.Save();
}

// Read from the preferences on each call and not cached, so a folder set by SetSavePath counts
// from the next file name on. Until one is set, it is "levels" inside the app's data folder.
std::string EditInspector::SavePath() {
    const auto fallback = (host::DataFolder(host::App::Get().Options()) / "levels").string();
    return foundation::StoredPreferences().GetString(kSavePathKey, fallback);
}

void EditInspector::SetSavePath(std::string path) {
    auto& preferences = foundation::StoredPreferences();
    preferences.SetString(kSavePathKey, std::move(path));
    preferences.Save();
}

std::string EditInspector::GetFilename(const std::string& path, int levelIndex) {
    return fmt::format("{}/{}.json", path, levelIndex);
}

void EditInspector::Edit(std::function<void()> apply, std::function<void()> revert) {
    // The history keeps both functions and may run them long after this call, so they hold a
    // handle and not a bare pointer. If the inspector is gone by then, the edit itself still runs
    // and only the modified mark is skipped.
    host::Handle<EditInspector> self(this);
    RellunHelper::Instance().Do(
        [self, apply = std::move(apply)] {
            if (apply) apply();
            if (auto* inspector = self.Get()) inspector->SetModified(true);
        },
        [self, revert = std::move(revert)] {
            // An undo marks the level modified too: the level may have been saved since the edit,
            // and taking the edit back then makes the board differ from the file.
            if (revert) revert();
            if (auto* inspector = self.Get()) inspector->SetModified(true);
        });
}

// --- files

std::optional<std::string> EditInspector::LoadString(bool showDialog, const std::string& filename) {
    // Binary mode keeps the bytes as they are, line ends included, on platforms that would
    // otherwise translate them.
    std::ifstream in(filename, std::ios::binary);
    if (in) return std::string(std::istreambuf_iterator<char>(in), {});
    // The box is started and not awaited: the caller gets its empty answer straight away, while
    // the box may still be open.
    if (showDialog) Tasks().Start(DisplayDialog("error", "파일이 존재하지 않습니다. " + filename, "ok", ""));
    return std::nullopt;
}

std::string EditInspector::DefaultSettingsText() const {
    // The settings a level gains when its file names none.
    static constexpr const char* kBare =
        R"({"width":1,"height":1,"tiles":[{"visible":true,"canPassThroughPiece":true,"dropDirections":[0],)"
        R"("dropDirection":0,"entities":[]}],"allowedMove":1,"missions":[],"globalSettings":[]})";
    // Loads the bare one-tile level into a scratch controller and saves it again, so the result
    // shows what loading and saving add by themselves. Needs controller_ to be set, which both
    // callers check. A failure is logged and gives an empty text.
    try {
        auto bare = host::MakeRef<kestrova::EditGameController>(controller_->Initializer(), nullptr);
        kestrova::json_level::Load(*bare, kBare);
        return kestrova::json_level::Save(*bare);
    } catch (const std::exception& error) {
        host::LogError(kCategory, "Exception Catched: {}", error.what());
        return {};
    }
}

std::string EditInspector::LevelText() const {
    // Without a controller there is no level, and DefaultSettingsText below would read through a
    // null pointer.
    if (!controller_) return {};
    return FormatLevelText(kestrova::json_level::Save(*controller_), loadedText_, DefaultSettingsText());
}

bool EditInspector::LoadText(const std::string& text) {
    // A scratch board takes the text first: a file that does not read leaves the open level as it
    // was, instead of half of it, which the next save would write over the good file.
    auto scratch = host::MakeRef<kestrova::EditGameController>(controller_->Initializer(), nullptr);
    // Throws on a text that does not read, which leaves both the controller and loadedText_ as
    // they were. The failure reaches the caller as an exception; the returned value is true
    // whenever the method returns at all.
    kestrova::json_level::Load(*scratch, text);
    kestrova::json_level::Load(*controller_, text);
    // Set only after both loads, so it belongs to the level that is now open. LevelText hands it
    // to the formatter at the next save.
    loadedText_ = text;
    return true;
}

bool EditInspector::LoadLevel(bool showDialog) {
    if (!controller_) return false;
    const auto filename = GetFilename();
    // A file in the folder goes before the game's own level: shippedLevel is asked only when the
    // number has no file. With 7.json present, level 7 opens from that file even where the game
    // ships a level 7.
    if (!std::filesystem::exists(filename) && shippedLevel) {
        if (const auto shipped = shippedLevel(SavePath(), lastIndex_)) {
            try {
                OpenText(*shipped);
                hasFile_ = false;
                host::LogInfo(kCategory, "Level {} opens as the game ships it; it is not saved here yet",
                              lastIndex_);
                return true;
            } catch (const std::exception& error) {
                // Not the end of the load: control goes on to LoadString, which finds no file
                // either and makes this an ordinary missing level, with its box if one was asked
                // for.
                host::LogError(kCategory, "The game's level {} does not read: {}", lastIndex_, error.what());
            }
        }
    }
    // From here on a failure returns before hasFile_ is set, so the flag goes on describing the
    // level that stays open.
    const auto text = LoadString(showDialog, filename);
    if (!text) return false;
    try {
        OpenText(*text);
    } catch (const std::exception& error) {
        host::LogError(kCategory, "Exception Catched: {}", error.what());
        if (showDialog)
            Tasks().Start(DisplayDialog("error", "파일 포맷이 올바르지 않습니다. " + filename, "ok", ""));
        return false;
    }
    hasFile_ = true;
    return true;
}

void EditInspector::OpenText(const std::string& text) {
    // Must come first: it throws on a bad text, and then the history, the panels, the size and the
    // modified mark still belong to the level that is open.
    LoadText(text);
    ForgetHistory();
    onLoadLevel.Emit(*controller_);
    // Remembers the loaded size, so a later reset makes a default level as large as this one:
    // after loading a 7 x 8 level, a reset gives 7 x 8.
    SetSize(controller_->Width(), controller_->Height());
    // Cleared after the signal, so a listener that marks the level modified while it builds itself
    // does not make a freshly loaded level look changed.
    modified_ = false;
}

host::Task<bool> EditInspector::DisplayDialog(std::string title, std::string message, std::string ok,
                                              std::string cancel) {
    co_return co_await PopupUtility::Instance().ShowMessageBox(std::move(title), std::move(message),
                                                               std::move(ok), std::move(cancel));
}

bool EditInspector::SaveLevel() {
    // The checks come before the file is touched, so a refused level leaves the file on disk as it
    // was.
    if (!controller_ || !CheckLevelClearVerification()) return false;
    const auto filename = GetFilename();
    if (!WriteWhole(filename, LevelText())) {
        host::LogError(kCategory, "The level could not be written to {}", filename);
        return false;
    }
    host::LogInfo(kCategory, "<color=lime>File Saved: {}</color>", filename);
    // Both flags change only after the write succeeded. After a failed write the level still
    // counts as modified, and the question about unsaved changes is still asked.
    modified_ = false;
    hasFile_ = true;
    return true;
}

// Writes a given text to a given file, without the level checks and without changing modified_ or
// hasFile_, so it can serve levels other than the open one.
void EditInspector::SaveLevelData(const std::string& levelString, const std::string& filename) {
    if (!WriteWhole(filename, levelString))
        host::LogError(kCategory, "The level could not be written to {}", filename);
}

bool EditInspector::CheckLevelClearVerification() {
    if (!controller_) return false;
    bool passed = true;
    // An error does not stop the loop: the remaining verifiers still run, and each one that finds
    // errors shows its own box. Warnings are only logged and do not refuse the save.
    for (auto* verify : controller_->Initializer().Verifiers()) {
        if (!verify) continue;
        kestrova::LevelVerifyResult result;
        try {
            result = verify->CheckLevel(*controller_);
        } catch (const std::exception& error) {
            // A check that cannot read the level ends the checks and the save.
            host::LogError(kCategory, "Exception Catched: {}", error.what());
            return false;
        }
        if (result.HasError()) {
            Tasks().Start(DisplayDialog("레벨 오류", JoinLines(result.errorMessages), "ok", ""));
            passed = false;
        }
        if (!result.warningMessages.empty())
            host::LogInfo(kCategory, "레벨 경고: {}", JoinLines(result.warningMessages));
    }
    return passed;
}

host::Task<bool> EditInspector::CheckModifiedLevel() {
    // Reset first, so that SaveRefused speaks of this question and not of an earlier one.
    saveRefused_ = false;
    // Three outcomes follow for a modified level. YES with a successful save gives true. NO gives
    // false with saveRefused_ false, so the caller may drop the changes. A dismissed question or a
    // failed save gives false with saveRefused_ true. Callers that replace the level therefore
    // test saveRefused_, since the answer alone cannot tell NO from a refusal.
    if (!modified_) co_return true;
    using Answer = PopupUtility::Answer;
    const Answer answer =
        co_await PopupUtility::Instance().AskMessageBox("MODIFIED", kSaveQuestion, "YES", "NO");
    // The back key on the question is no answer: the level and its changes stay where they are.
    if (answer == Answer::Dismissed) {
        saveRefused_ = true;
        co_return false;
    }
    if (answer != Answer::Ok) co_return false;
    // A save the checks refuse keeps the level open: whoever asked must not replace it.
    saveRefused_ = !SaveLevel();
    co_return !saveRefused_;
}

host::Task<bool> EditInspector::IsRequireInitialize(bool checkInitializeDialog) {
    if (!checkInitializeDialog) co_return true;
    co_return co_await DisplayDialog("CONFIRM", "정말로 리셋하시겠습니까?", "OK", "CANCEL");
}

host::Task<> EditInspector::InitializeLevel(bool checkInitializeDialog) {
    // Nothing has changed up to here, so a cancelled question leaves the level, its history and
    // its flags alone.
    if (!co_await IsRequireInitialize(checkInitializeDialog)) co_return;
    if (!controller_ || !levelInitializer_) co_return;
    // The size is unset until a level has been loaded or SetSize was called. One unset side is
    // enough to replace both with 9 x 10.
    if (width_ == kSizeUnset || height_ == kSizeUnset) SetSize(9, 10);
    levelInitializer_->LoadDefaultLevel(*controller_, width_, height_);
    // The default level comes from no file, so the settings of the level open before must not
    // reach its first save.
    loadedText_.clear();
    // A reset does not delete anything: if the number already has a file, it still counts as
    // having one, and that file keeps the old level until the next save.
    hasFile_ = std::filesystem::exists(GetFilename());
    ForgetHistory();
    onLoadLevel.Emit(*controller_);
    modified_ = false;
}

int EditInspector::FindEmptyIndex() const {
    const auto path = SavePath();
    // Searches upward from the number after the open one, so gaps below it are not filled. With
    // level 3 open and 4.json and 5.json present, the answer is 6, even if 1.json is missing.
    int index = lastIndex_ + 1;
    while (std::filesystem::exists(GetFilename(path, index)))
        ++index;
    return index;
}

void EditInspector::CreateNewLevel() {
    // The number goes first, because both the reset and the save take their file name from it; set
    // later, the save would write over the level that was open.
    SetLevelIndex(FindEmptyIndex());
    Tasks().Start(InitializeLevel(false));  // asks nothing, so it has finished here
    // This is the ordinary save with its checks. If they refuse the default level, it stays open
    // under its new number with no file.
    SaveLevel();
}

void EditInspector::CreateNewLevelWithoutSave() {
    SetLevelIndex(FindEmptyIndex());
    Tasks().Start(InitializeLevel(false));
}

host::Task<> EditInspector::CheckAndCreateNewLevel() {
    // NO drops the changes and a new level follows; a save the checks refused keeps the level.
    (void)co_await CheckModifiedLevel();
    if (saveRefused_) co_return;
    CreateNewLevel();
}

host::Task<> EditInspector::MoveNextLevel() {
    (void)co_await CheckModifiedLevel();
    if (saveRefused_) co_return;
    // LoadLevel reads the number from lastIndex_, so it is moved before the load and put back if
    // the load fails. With level 7 open and no level 8, the number goes to 8 and back to 7, and
    // the board still shows level 7.
    SetLevelIndex(lastIndex_ + 1);
    if (!LoadLevel(true)) SetLevelIndex(lastIndex_ - 1);
}

host::Task<> EditInspector::MovePrevLevel() {
    (void)co_await CheckModifiedLevel();
    if (saveRefused_) co_return;
    // Levels are numbered from 1, so there is nothing before the first one to load.
    if (lastIndex_ <= 1) co_return;
    SetLevelIndex(lastIndex_ - 1);
    if (!LoadLevel(true)) SetLevelIndex(lastIndex_ + 1);
}

void EditInspector::ReplaceWith(kestrova::IEditGameController& copy) {
    const auto text = kestrova::json_level::Save(copy);
    kestrova::json_level::Load(*controller_, text);
    ForgetHistory();
    // The board now differs from its file, and the history that could have taken the change back
    // is gone, so the mark is what makes the editor ask before the result is lost.
    modified_ = true;
}

void EditInspector::ForgetHistory() {
    // The commands name the tiles and settings of the board they were made on: undone on a board
    // loaded since, they would write the old level's values into this one.
    RellunHelper::Instance().Reset();
}

void EditInspector::Resize(kestrova::LevelUtility::ResizeOption option) {
    if (!controller_ || !levelInitializer_) return;
    // The resize works on a copy, so the open level changes only in ReplaceWith. No copy means no
    // change, and the history and the modified mark stay as they are.
    auto copy = kestrova::LevelUtility::Resize(option, *controller_, *levelInitializer_);
    if (copy) ReplaceWith(*copy);
}

void EditInspector::Resize(int newWidth, int newHeight) {
    if (!controller_ || !levelInitializer_) return;
    auto copy = kestrova::LevelUtility::Resize(newWidth, newHeight, *controller_, *levelInitializer_);
    if (copy) ReplaceWith(*copy);
}

void EditInspector::Reload(kestrova::EditGameController& newController) {
    if (controller_) ReplaceWith(newController);
}

host::Task<> EditInspector::OpenFolder(std::string folder, std::optional<int> level) {
    const bool sameFolder = folder == SavePath();
    // Asking for the level that is already open does nothing, so it neither asks about changes nor
    // reloads over them. The same folder without a number counts as that case too.
    if (sameFolder && (!level || *level == lastIndex_)) co_return;
    if (modified_) {
        (void)co_await CheckModifiedLevel();
        if (SaveRefused()) co_return;
    }
    if (!sameFolder) {
        host::LogInfo(kCategory, "The editor's folder is now {}", folder);
        // The folder and then the number are set before the load, since both make up the file
        // name. A new folder without a number keeps the current one: level 5 open in one folder
        // leads to 5.json in the other.
        SetSavePath(folder);
    }
    if (level) SetLevelIndex(*level);
    // No box for a missing file, because a new level follows. A file that exists but does not read
    // ends here as well, and is not overwritten, since InitializeLevel does not save.
    if (LoadLevel(false)) co_return;
    // Nothing at that number there yet: a new level of the usual size.
    SetSize(9, 10);
    co_await InitializeLevel(false);
}

void EditInspector::ChangeAuthors(int start, int end, const std::string& author) {
    if (!controller_) return;
    const auto path = SavePath();
    // Both ends are included, and a number that is missing or does not read is logged and skipped.
    // A range of 3 to 5 without a 4.json rewrites 3 and 5.
    for (int index = start; index <= end; ++index) {
        const auto filename = GetFilename(path, index);
        const auto text = LoadString(false, filename);
        if (!text) {
            host::LogError(kCategory, "Level Not Found: {}", index);
            continue;
        }
        // Each file gets a controller of its own, so the level on the board is not disturbed by
        // the batch.
        auto level = host::MakeRef<kestrova::EditGameController>(controller_->Initializer(), nullptr);
        try {
            kestrova::json_level::Load(*level, *text);
        } catch (const std::exception& error) {
            host::LogError(kCategory, "Exception Catched: {}", error.what());
            continue;
        }
        const std::string previous = level->Author();
        level->SetAuthor(author);
        // Formatted against the file's own text and not loadedText_, which belongs to the open
        // level.
        SaveLevelData(FormatLevelText(kestrova::json_level::Save(*level), *text, DefaultSettingsText()),
                      filename);
        host::LogInfo(kCategory, "<color=lime>Author Changed: {}, {} to {}</color>", index, previous, author);
    }
}

std::optional<std::string> EditInspector::LoadCurrentLevelData() {
    // The text comes from the file and not from the board, so unsaved changes are not in it. The
    // number is kept in the session for Awake to return to.
    EditorSession::Instance().lastLevelIndex = lastIndex_;
    return LoadString(false, GetFilename());
}

// --- shortcuts

const std::vector<ui::DeveloperCommand<EditInspector>>& EditInspector::DeveloperCommands() {
    using K = ui::KeyCode;
    static const std::vector<ui::DeveloperCommand<EditInspector>> commands{
        {"", {K::N, {K::LeftControl}, "새 레벨 생성"}, &EditInspector::NewLevelKey},
        {"", {K::R, {K::LeftControl}, "작업중인 레벨 초기화"}, &EditInspector::ResetKey},
        {"", {K::S, {K::LeftControl}, "레벨 저장"}, &EditInspector::Save},
        {"", {K::LeftBracket, {}, "이전 레벨로 이동"}, &EditInspector::PrevLevelKey},
        {"", {K::RightBracket, {}, "다음 레벨로 이동"}, &EditInspector::NextLevelKey},
    };
    return commands;
}

// Tested when a key arrives and not when it is bound, so the bindings can stay in place while a
// popup opens and closes.
bool EditInspector::TakesKeys() const {
    return IsActiveAndEnabled() && !PopupUtility::Instance().CurrentPopup();
}

void EditInspector::NewLevelKey() {
    if (TakesKeys()) StartRoutine(CheckAndCreateNewLevel());
}

void EditInspector::ResetKey() {
    if (TakesKeys()) StartRoutine(InitializeLevel(true));
}

void EditInspector::Save() {
    if (TakesKeys()) SaveLevel();
}

void EditInspector::PrevLevelKey() {
    if (TakesKeys()) StartRoutine(MovePrevLevel());
}

void EditInspector::NextLevelKey() {
    if (TakesKeys()) StartRoutine(MoveNextLevel());
}

void EditInspector::OnEnable() {
    ui::HotKeyHelper::Instance().AddKeyBindings(*this);
}

void EditInspector::OnDisable() {
    ui::HotKeyHelper::Instance().RemoveKeyBindings(this);
}

// --- the panel column

std::map<kestrova::GlobalSettingIndex, std::string>& EditInspectorUI::ComponentNames() {
    // One map for the whole app, returned by reference: a panel registered through it is found by
    // the next CreateComponents.
    return host::App::Get().Service<std::map<kestrova::GlobalSettingIndex, std::string>>();
}

std::string EditInspectorUI::PrefabOf(const std::string& componentName) {
    std::string snake;
    for (std::size_t i = 0; i < componentName.size(); ++i) {
        // The character functions of the C library take only values of an unsigned char (or EOF);
        // a negative plain char would be undefined behaviour.
        const unsigned char c = static_cast<unsigned char>(componentName[i]);
        if (std::isupper(c)) {
            // Each capital after the first character starts a new word, so "ResizeComponent"
            // becomes "resize_component". Capitals in a row are split one by one: "UIPanel" would
            // become "u_i_panel".
            if (i > 0) snake += '_';
            snake += static_cast<char>(std::tolower(c));
        } else {
            snake += static_cast<char>(c);
        }
    }
    return "editor/panels/" + snake;
}

void EditInspectorUI::Initialize(EditInspector& inspector) {
    inspector_ = host::Handle<EditInspector>(&inspector);
    // Panels are built in answer to this signal, so a level loaded before the connection fills the
    // column only at the next load. The handler captures this, which is why the subscription is
    // kept in a member.
    loads_ = inspector.onLoadLevel.Connect(
        [this](kestrova::IEditGameController& controller) { OnLoadLevel(controller); });
    initialized_ = true;
}

void EditInspectorUI::OnLoadLevel(kestrova::IEditGameController&) {
    CreateComponents();
}

void EditInspectorUI::ClearComponents() {
    for (auto& panel : editorUis_) {
        // A panel may already have gone by other means, so its handle is checked first. The nodes
        // are destroyed at once so that old panels do not stand beside the new ones under
        // componentRoot.
        if (auto* live = panel.Get(); live && live->HasNode()) live->GetNode().DestroyImmediate();
    }
    editorUis_.clear();
}

void EditInspectorUI::CreateComponents() {
    ClearComponents();
    // The fixed panels edit no single setting, hence the null, and are made even when there is no
    // controller to read settings from.
    for (const auto& name : kFixedPanels)
        SpawnGlobalSettingUI(name, nullptr);
    auto* inspector = inspector_.Get();
    auto* controller = inspector ? inspector->EditGameController() : nullptr;
    if (!controller) return;
    const auto& names = ComponentNames();
    for (auto& setting : controller->GlobalSettings()) {
        if (!setting) continue;
        const auto found = names.find(setting->Index());
        // A setting without a registered panel stays in the level; it only gets no panel, and the
        // rest are still built.
        if (found == names.end()) {
            host::LogWarning(kCategory, "Component Not Found: {}", kestrova::ToInt(setting->Index()));
            continue;
        }
        SpawnGlobalSettingUI(found->second, setting.Get());
    }
}

GlobalSettingEditorUI* EditInspectorUI::SpawnGlobalSettingUI(const std::string& componentName,
                                                             kestrova::GlobalSetting* globalSetting) {
    auto& library = host::App::Get().Service<host::prefab::PrefabLibrary>();
    const auto prefab = PrefabOf(componentName);
    auto* inspector = inspector_.Get();
    // Checked before the prefab is made, because a panel cannot be initialised without its
    // inspector. Returning null here leaves the column one panel shorter and lets the caller go
    // on.
    if (!inspector || !library.Contains(prefab)) {
        host::LogInfo(kCategory, "SpawnGlobalSettingUI: Prefab Not Loaded: {}", componentName);
        return nullptr;
    }
    std::vector<host::prefab::PrefabError> errors;
    auto node = library.Instantiate(prefab, componentRoot.Get(), &errors);
    auto* panel = node ? node->GetComponent<GlobalSettingEditorUI>() : nullptr;
    if (!panel) {
        host::LogError(kCategory, "SpawnGlobalSettingUI: {} has no panel: {}", componentName,
                       errors.empty() ? std::string() : errors.front().ToString());
        // A prefab whose root lacks the panel component did make a node; it is not in editorUis_,
        // so ClearComponents would not remove it later.
        if (node) node->Destroy();
        return nullptr;
    }
    panel->Initialize(*inspector, globalSetting);
    editorUis_.emplace_back(panel);
    return panel;
}

void RunEditorCommand(EditorCommand command, EditInspector* inspector, bool takesInput) {
    if (!takesInput) return;
    // The history and clipboard commands come first because they work without an inspector. The
    // level commands fall through to the second switch, past the null check.
    switch (command) {
        case EditorCommand::Undo:
            return RellunHelper::Instance().Undo();
        case EditorCommand::Redo:
            return RellunHelper::Instance().Redo();
        case EditorCommand::Copy:
            return CopyAndPasteHelper::Instance().Copy();
        case EditorCommand::Paste:
            return CopyAndPasteHelper::Instance().Paste();
        default:
            break;
    }
    if (!inspector) return;
    switch (command) {
        // The level commands go through the same methods as the shortcuts, so they too do nothing
        // while a popup is open or the inspector is disabled.
        case EditorCommand::SaveLevel:
            return inspector->Save();
        case EditorCommand::NewLevel:
            return inspector->NewLevelKey();
        case EditorCommand::ResetLevel:
            return inspector->ResetKey();
        case EditorCommand::PrevLevel:
            return inspector->PrevLevelKey();
        case EditorCommand::NextLevel:
            return inspector->NextLevelKey();
        default:
            return;
    }
}

}  // namespace devtools
