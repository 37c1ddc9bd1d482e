#pragma once
// The board engine's stand-alone level editor: the same board, palette, inspector and panels as
// the game's editor page, in a view that an app opens over whatever it shows. The app hands in
// everything the editor needs (the engine's configuration, the maker of default levels, the
// piece pickers, where levels are kept and how a level is played) as an IEditViewInitializer,
// registered with LevelEditorHelper, which opens and closes the view: the upright layout on a
// screen as high as it is wide or higher, else the one laid side by side.

#include <memory>
#include <string>
#include <vector>

#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/scene/component.h"
#include "kestrova/contracts/events.h"
#include "ui/developer/developer_tools.h"

namespace kestrova {
class EditGameController;
class IGameInitializer;
class ILevelInitializer;
}  // namespace kestrova
namespace host::prefab {
class Registry;
}
namespace host::text {
class Label;
}

namespace devtools {

class EditTool;
class EditGameView;
class EditInspector;
class EditInspectorUI;
class IPopupCreator;
class MiniMapCanvas;
class EditView;

// What an app gives its stand-alone editor. Everything it returns outlives the view.
class IEditViewInitializer {
  public:
    virtual ~IEditViewInitializer() = default;
    virtual std::string SavePath() = 0;  // the folder of level files; empty keeps the editor's own
    virtual kestrova::IGameInitializer& GameInitializer() = 0;
    virtual kestrova::ILevelInitializer& LevelInitializer() = 0;
    virtual IPopupCreator* PopupCreator() = 0;  // the board's piece pickers; null: none
    // Plays the view's level (saved by then when the developer agreed).
    virtual void Play(EditView& view) = 0;
    virtual void OnEnterEditView(EditView& view) = 0;
    virtual void OnLeaveEditView(EditView& view) = 0;
    virtual void OnInitialize(EditView& view) = 0;
};

class EditView : public host::Component, public kestrova::IEntityEventListener {
  public:
    static constexpr const char* kVerticalPrefab = "editor/edit_view_vertical";
    static constexpr const char* kHorizontalPrefab = "editor/edit_view_horizontal";

    host::Handle<EditTool> editTool;
    host::Handle<EditGameView> editGameView;
    host::Handle<EditInspectorUI> editInspectorUI;  // optional
    host::Handle<MiniMapCanvas> miniMapCanvas;
    host::Handle<host::Node> popupLayer;
    // The world objects the view takes out of its canvas: the board and the palette's samples.
    host::Handle<host::Node> board;
    host::Handle<host::Node> palette;
    host::Handle<host::text::Label> levelText;
    host::Handle<host::text::Label> statusText;

    ~EditView() override;
    EditInspector* Inspector() const;
    kestrova::EditGameController* Controller() const { return controller_.Get(); }

    // The wiring: a controller over the app's configuration, and the inspector, palette and
    // board over it; the level opens the frame after.
    void InitializeView();
    // Opens the remembered level, or makes and opens a 9 x 10 level at the first free number
    // from 1.
    void LoadLevel();
    void OnEntityChanged() override;

    static const std::vector<ui::DeveloperCommand<EditView>>& DeveloperCommands();
    // Offers to save unsaved changes, then plays the level; NO plays nothing.
    void Play();
    void ResetTimeScale();
    void Undo();
    void Redo();
    void Copy();
    void Paste();
    void SaveLevel();
    void NewLevel();
    void ResetLevel();
    void PrevLevel();
    void NextLevel();
    // Asks about unsaved changes, then closes the view (a refused save keeps it open).
    void Close();

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    host::Task<> PlayRoutine();
    host::Task<> CloseRoutine();

    host::Ref<kestrova::EditGameController> controller_;
    bool started_ = false;
    bool loadPending_ = false;
    bool closePending_ = false;
};

// The entry an app uses for the stand-alone editor.
class LevelEditorHelper {
  public:
    static LevelEditorHelper& Instance();

    void Initialize(std::shared_ptr<IEditViewInitializer> initializer);
    bool IsInitialized() const { return initializer_ != nullptr; }
    IEditViewInitializer* Initializer() const { return initializer_.get(); }
    // Makes the view for the screen's shape, once; logs why when it cannot.
    EditView* ShowEditor();
    void DestroyEditor();
    EditView* View() const { return view_.Get(); }

  private:
    std::shared_ptr<IEditViewInitializer> initializer_;
    host::Handle<EditView> view_;
};

void RegisterEditViewComponents(host::prefab::Registry& registry);

}  // namespace devtools
