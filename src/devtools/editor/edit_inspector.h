#pragma once
// The level editor's file state and file work: the folder of level files, the open level's
// number, whether it has unsaved changes and the size new levels take. It loads and saves levels
// in their JSON form ("<folder>/<n>.json", numbered from 1), makes, resets and resizes them,
// steps between them, runs the level checks before every save and asks before changes are lost.
//
// Every change to the open level goes through Edit (or the board's own undoable commands), which
// records it in the undo history and marks the level modified; so does its undo.
//
// Beside it, EditInspectorUI builds the column of setting panels after every load: three fixed
// panels, then one for each of the level's global settings that has a panel registered.

#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "host/scene/component.h"
#include "host/scene/node.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/fwd.h"
#include "kestrova/model/level/level_utility.h"
#include "ui/developer/developer_tools.h"

namespace kestrova {
class EditGameController;
class IEditGameController;
class ILevelInitializer;
class GlobalSetting;
}  // namespace kestrova

namespace devtools {

// What the editor keeps between its pages in one run: the level to come back to after a play
// test and the folder that was open then.
struct EditorSession {
    int lastLevelIndex = -1;
    std::string cachedSavePath;
    static EditorSession& Instance();
};

class EditInspector : public host::Component {
  public:
    static constexpr const char* kLastIndexKey = "LAST_INDEX";
    static constexpr const char* kSavePathKey = "KESTROVA_STANDALONE_LAST_EDIT_PATH_KEY";
    static constexpr int kSizeUnset = std::numeric_limits<int>::min();
    // The question before unsaved changes could be lost.
    static constexpr const char* kSaveQuestion = "레벨이 변경되었습니다. 저장하시겠습니까?";

    // The editor's controller (its level is the one edited) and the maker of default levels;
    // both outlive the inspector's use of them.
    void Initialize(kestrova::IEditGameController& controller, kestrova::ILevelInitializer& levelInitializer);
    kestrova::IEditGameController* EditGameController() const { return controller_; }
    kestrova::ILevelInitializer* LevelInitializer() const { return levelInitializer_; }

    int LevelIndex() const noexcept { return lastIndex_; }
    void SetLevelIndex(int index);
    static std::string SavePath();
    static void SetSavePath(std::string path);
    bool Modified() const noexcept { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }
    int Width() const noexcept { return width_; }
    int Height() const noexcept { return height_; }
    void SetSize(int width, int height) {
        width_ = width;
        height_ = height;
    }

    // One undoable edit of the open level: `apply` runs now and on every redo, `revert` on every
    // undo, and each marks the level modified. Panels write the level through this.
    void Edit(std::function<void()> apply, std::function<void()> revert);

    // Loads the open number's file into the controller. A number with no file in the folder
    // opens the game's own level of that number where `shippedLevel` gives one (the level is
    // then not saved yet); otherwise a missing or unreadable file leaves the open level as it
    // was and answers false (with a box naming the file when `showDialog`).
    bool LoadLevel(bool showDialog);
    // The text of the game's level `number` (from 1) to start from in `folder`, when the folder
    // is one of the game's data sets; none elsewhere. Unset: every folder starts empty.
    std::function<std::optional<std::string>(const std::string& folder, int number)> shippedLevel;
    // The open level has a file of its number in the folder: it was loaded from one or saved
    // since. A default or shipped level not yet saved has none, and a play test has nothing to
    // play until it is saved.
    bool HasFile() const noexcept { return hasFile_; }
    std::optional<std::string> LoadString(bool showDialog, const std::string& filename);
    host::Task<bool> DisplayDialog(std::string title, std::string message, std::string ok,
                                   std::string cancel);
    // Replaces the level with a default one of the remembered size, after asking when told to.
    host::Task<> InitializeLevel(bool checkInitializeDialog);
    host::Task<bool> IsRequireInitialize(bool checkInitializeDialog);
    // Checks, then writes the open level; false (nothing written) when a check refuses it.
    bool SaveLevel();
    void SaveLevelData(const std::string& levelString, const std::string& filename);
    std::string GetFilename() const { return GetFilename(SavePath(), lastIndex_); }
    static std::string GetFilename(const std::string& path, int levelIndex);

    void Resize(kestrova::LevelUtility::ResizeOption option);
    void Resize(int newWidth, int newHeight);
    void Reload(kestrova::EditGameController& newController);
    void CreateNewLevel();
    void CreateNewLevelWithoutSave();
    int FindEmptyIndex() const;

    // Asks to save unsaved changes: true when nothing was unsaved or the developer saved it,
    // false on NO (the changes may go), when the level checks refused the save and when the
    // question was put away with the back key; the last two SaveRefused() then tells: whoever
    // asked keeps the level open instead of replacing it.
    host::Task<bool> CheckModifiedLevel();
    bool SaveRefused() const noexcept { return saveRefused_; }
    bool CheckLevelClearVerification();
    void ChangeAuthors(int start, int end, const std::string& author);
    // Opens a folder (and the level of that number in it, else the one at the same number; a new
    // 9 x 10 level where there is none), offering unsaved changes for saving first; a refused save
    // keeps the level open.
    host::Task<> OpenFolder(std::string folder, std::optional<int> level);
    // The open number's file text for a play test, remembered as the number to come back to.
    std::optional<std::string> LoadCurrentLevelData();

    // The open level as its file holds it.
    std::string LevelText() const;

    host::Task<> CheckAndCreateNewLevel();
    host::Task<> MovePrevLevel();
    host::Task<> MoveNextLevel();

    // --- shortcuts (Control + N, R, S and the brackets, while the inspector is enabled)
    static const std::vector<ui::DeveloperCommand<EditInspector>>& DeveloperCommands();
    void NewLevelKey();
    void ResetKey();
    void Save();
    void PrevLevelKey();
    void NextLevelKey();

    // Raised after a level is loaded from its file or reset.
    host::Signal<kestrova::IEditGameController&> onLoadLevel;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    // Puts the text on the board as the open level; throws when it does not read.
    void OpenText(const std::string& text);
    // The shortcuts wait while an editor popup is open.
    bool TakesKeys() const;
    // Writes the copy out and reads it back into the editor's controller, so that the board is
    // rebuilt through the ordinary load events.
    void ReplaceWith(kestrova::IEditGameController& copy);
    void ForgetHistory();
    // Loads `text` into the editor's controller once a scratch load of it succeeded.
    bool LoadText(const std::string& text);

    std::string DefaultSettingsText() const;

    kestrova::IEditGameController* controller_ = nullptr;
    std::string loadedText_;  // the file as last read, whose settings a save keeps
    kestrova::ILevelInitializer* levelInitializer_ = nullptr;
    int lastIndex_ = 1;
    bool modified_ = false;
    bool hasFile_ = false;
    bool saveRefused_ = false;
    int width_ = kSizeUnset;
    int height_ = kSizeUnset;
};

// The base of every setting panel of the inspector's column. A panel is a prefab whose root
// carries a component derived from this; the column makes it, then calls Initialize with the
// inspector and the global setting it edits (null for the fixed panels). A panel reads the open
// level through Inspector().EditGameController() and writes it only through Inspector().Edit.
class GlobalSettingEditorUI : public host::Component {
  public:
    virtual void Initialize(EditInspector& inspector, kestrova::GlobalSetting* globalSetting) {
        inspector_ = host::Handle<EditInspector>(&inspector);
        globalSetting_ = globalSetting;
    }
    virtual kestrova::GlobalSettingIndex GetGlobalSettingIndex() const = 0;

    EditInspector* Inspector() const { return inspector_.Get(); }
    kestrova::GlobalSetting* GlobalSetting() const { return globalSetting_; }

  private:
    host::Handle<EditInspector> inspector_;
    kestrova::GlobalSetting* globalSetting_ = nullptr;  // the level's; the panel goes with the level
};

class EditInspectorUI : public host::Component {
  public:
    // The fixed panels, made first and in this order.
    static inline const std::vector<std::string> kFixedPanels{"OverviewComponent", "ResizeComponent",
                                                              "ClearInfoComponent"};

    host::Handle<host::Node> componentRoot;

    // Which panel edits a global setting: a panel name, whose prefab is
    // "editor/panels/<name in snake_case>" (OverviewComponent: editor/panels/overview_component).
    static std::map<kestrova::GlobalSettingIndex, std::string>& ComponentNames();
    static std::string PrefabOf(const std::string& componentName);

    void Initialize(EditInspector& inspector);
    bool IsInitialized() const noexcept { return initialized_; }
    virtual void OnLoadLevel(kestrova::IEditGameController& controller);
    void CreateComponents();
    GlobalSettingEditorUI* SpawnGlobalSettingUI(const std::string& componentName,
                                                kestrova::GlobalSetting* globalSetting);
    void ClearComponents();
    const std::vector<host::Handle<GlobalSettingEditorUI>>& EditorUis() const { return editorUis_; }

  private:
    host::Handle<EditInspector> inspector_;
    std::vector<host::Handle<GlobalSettingEditorUI>> editorUis_;
    host::Subscription loads_;
    bool initialized_ = false;
};

// The key commands that the editor page and the stand-alone edit view both offer. Each acts only
// while its host takes input; the level commands also need an inspector.
enum class EditorCommand { Undo, Redo, Copy, Paste, SaveLevel, NewLevel, ResetLevel, PrevLevel, NextLevel };
void RunEditorCommand(EditorCommand command, EditInspector* inspector, bool takesInput);

// The undo history's and the clipboard's keys of an editor host, which has Undo, Redo, Copy and
// Paste: Command + Z, Command + Shift + Z, Command + C and Command + V, and the same with
// Control on desktops without Command.
template <class Host>
void AddHistoryKeys(std::vector<ui::DeveloperCommand<Host>>& commands) {
    using K = ui::KeyCode;
    for (const K modifier : {K::LeftCommand, K::LeftControl}) {
        commands.push_back({"", {K::Z, {modifier}, "Undo"}, &Host::Undo});
        commands.push_back({"", {K::Z, {modifier, K::LeftShift}, "Redo"}, &Host::Redo});
        commands.push_back({"", {K::C, {modifier}, "Copy"}, &Host::Copy});
        commands.push_back({"", {K::V, {modifier}, "Paste"}, &Host::Paste});
    }
}

}  // namespace devtools
