#pragma once
// The level editor's page, "EditPage": the board, the palette, the inspector's column of panels
// and a tool bar. Each entry makes a new configuration and editor controller, wires the board,
// palette and inspector to them and opens the level the inspector remembers (a new one when
// there is none). A play test saves on request and plays the saved file on the play page, which
// comes back here when the level is not won. Leaving (the home button or Escape) asks first when
// the level has unsaved changes, and stays when the level checks refuse the save.

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/events.h"
#include "ui/developer/developer_tools.h"
#include "ui/page/page_manager.h"

namespace custom {
class CustomGameInitializer;
class CustomEditGameController;
class CustomLevelInitializer;
}  // namespace custom
namespace host::text {
class Label;
}
namespace host::controls {
class Toggle;
}
namespace host::prefab {
class Registry;
}

namespace devtools {

class EditTool;
class EditGameView;
class EditInspector;
class EditInspectorUI;
class LevelEditorPopupCreator;
class MiniMapCanvas;

class EditPage : public ui::PageHandler, public kestrova::IEntityEventListener {
  public:
    static constexpr const char* kPageName = "EditPage";
    static constexpr const char* kPrefab = "editor/edit_page";

    host::Handle<EditTool> editTool;
    host::Handle<EditGameView> editGameView;
    host::Handle<EditInspectorUI> editInspectorUI;
    host::Handle<MiniMapCanvas> miniMapCanvas;
    host::Handle<host::Node> popupLayer;
    // The world objects the page takes out of its canvas: the board and the palette's samples.
    host::Handle<host::Node> board;
    host::Handle<host::Node> palette;
    host::Handle<host::text::Label> levelText;
    host::Handle<host::text::Label> statusText;
    host::Handle<host::text::Label> layerText;
    // A play test first makes the data set of the open folder the hand-picked one.
    bool changeDatasetOnPlayTest = false;

    EditPage();
    ~EditPage() override;

    EditInspector* Inspector() const;
    custom::CustomEditGameController* Controller() const { return editGameController_.Get(); }

    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnDidLeave() override;
    // Escape puts down the brush, or drops the copy and then the selection, before it leaves.
    void OnEscape() override;
    void OnEntityChanged() override {}

    // --- data sets: each set's levels live in a folder of their own under LevelsRoot()
    static std::string LevelsRoot();
    static std::string DataSetFolder(const std::string& set);
    // The game's level `number` (from 1) of the data set whose folder `folder` is, as level
    // text: where a data set's folder has no file of that number, the editor opens it from
    // there. None for any other folder or a number the data set does not have.
    std::optional<std::string> ShippedLevelText(const std::string& folder, int number) const;
    // Points the editor at a data set's folder, or back at the folder open before a play test.
    // A folder the designer chose outside the data sets' folders is kept unless `always`. A
    // level with unsaved changes is offered for saving first, and a refused save keeps the
    // folder; the level at the same number then opens from the new folder (a new one when
    // it has none).
    host::Task<> LoadNewDataSet(std::string set, bool always = false);
    // Opens a folder (and the level of that number in it, else the one at the same number),
    // offering unsaved changes for saving first; a refused save keeps the level open.
    host::Task<> OpenFolder(std::string folder, std::optional<int> level);
    // Makes the data set named by the open folder the hand-picked one; a folder outside the
    // data sets' folders changes nothing.
    void SetDatasetByPath();
    void ResetTimeScale();
    // The cheat panel's held gestures: off while the editor is open, where the right button erases.
    static void ActiveSolver(bool activate);
    // --- the tool bar and shortcuts
    static const std::vector<ui::DeveloperCommand<EditPage>>& DeveloperCommands();
    void Play();
    void EscapeToMainPage();
    void ActivateBooster1() { ChangeBooster(kestrova::BoosterIndex::START_WITH_LINE_PIECE); }
    void ActivateBooster2() { ChangeBooster(kestrova::BoosterIndex::START_WITH_BOMB_PIECE); }
    void ActivateBooster3() { ChangeBooster(kestrova::BoosterIndex::START_WITH_RAINBOW_PIECE); }
    void ActivateBooster4() { ChangeBooster(kestrova::BoosterIndex::START_WITH_LINE_AND_BOMB_PIECE); }
    void ChangeBooster(kestrova::BoosterIndex index);
    void Undo();
    void Redo();
    void Copy();
    void Paste();
    void NewLevel();
    void ResetLevel();
    void SaveLevel();
    void PrevLevel();
    void NextLevel();

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

  private:
    host::Task<> PlayRoutine();
    host::Task<> LeaveRoutine();
    void SetUp();
    void OpenRememberedLevel();
    void RefreshBar();
    bool TakesInput() const;

    // Each entry makes these anew; the controller is dropped before its configuration.
    std::unique_ptr<custom::CustomGameInitializer> initializer_;
    std::unique_ptr<custom::CustomLevelInitializer> levelInitializer_;
    std::unique_ptr<LevelEditorPopupCreator> popupCreator_;
    host::Ref<custom::CustomEditGameController> editGameController_;
    bool leaving_ = false;
    bool loadPending_ = false;
};

// The editor page's developer strip: the switch that keeps level tutorials off in play tests and
// the data set whose folder the editor works in, with a button that moves on to the next set.
class EditPageCheatView : public host::Component {
  public:
    host::Handle<host::controls::Toggle> tutorialToggle;
    host::Handle<host::text::Label> dataSetText;
    host::Handle<EditPage> editPage;

    void SetAlwaysDisableTutorial(bool value);
    // Shows the data set in use and points the editor at its folder.
    void RefreshDataSetText();
    void OnClickNextSet();

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    void ShowDataSet(bool always);
    bool refreshPending_ = false;
    host::Subscriptions subscriptions_;
};

// The world objects of an editor's prefab (its board and the palette's samples) leave the
// interface canvas, since they keep their own sorting layers only outside it: placed in the
// owner's scene and shown, hidden with the owner, and destroyed with it.
void ShowEditorWorld(const host::Node& owner, std::initializer_list<host::Node*> world);
void HideEditorWorld(std::initializer_list<host::Node*> world);
void DestroyEditorWorld(std::initializer_list<host::Node*> world);

void RegisterEditPageComponents(host::prefab::Registry& registry);

}  // namespace devtools
