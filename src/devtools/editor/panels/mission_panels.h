#pragma once
// What a level asks of the player and where its camera looks: the clear-information panel (moves
// and the level's mission slots) and the camera panel (one row per camera stop, each with its
// board rectangle, camera options and mission slots). A mission drawer edits one slot: the
// mission kind, chosen among the game's mission templates, and its goal, typed or computed from
// the tiles the slot counts on.

#include <functional>
#include <vector>

#include "devtools/editor/panels/setting_panel.h"
#include "kestrova/contracts/fwd.h"
#include "kestrova/contracts/game_controller.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/tile.h"

namespace kestrova {
class CameraGlobalSetting;
struct CameraDetailParameter;
class Mission;
}  // namespace kestrova

namespace devtools {

using MissionSlots = std::vector<host::Ref<kestrova::Mission>>;

class MissionDrawer : public host::Component {
  public:
    host::Handle<host::controls::Dropdown> missionDropDown;
    host::Handle<host::controls::TextField> missionCountInput;
    host::Handle<host::controls::Toggle> autoCalculate;
    host::Handle<host::text::Label> missionCountText;
    host::Handle<host::Node> missionCountRoot;
    host::Handle<host::Node> currentCountRoot;

    host::Ref<kestrova::Mission> cachedMission;
    host::Ref<kestrova::IGameController> controller;
    std::vector<kestrova::Tile*> tiles;  // the level's own tiles, which outlive the drawer
    host::Handle<EditInspector> Inspector;
    int missionIndex = 0;
    // The list that holds the slot: the level's missions or a camera stop's. Looked up at each use,
    // since a stop's list moves when stops are added or removed.
    std::function<MissionSlots*()> missions;

    // `tiles` empty: every tile of the level.
    void Initialize(std::function<MissionSlots*()> missions, kestrova::IGameController& controller,
                    EditInspector& editInspector, int missionIndex, std::vector<kestrova::Tile*> tiles = {});

    void MissionDropDown(int position);
    void MissionCountInput(const std::string& text);
    void AutoCalculate(bool value);
    void RefreshMissionCount();
    void DrawMission(host::Ref<kestrova::Mission> mission);

    // Goal kinds (destroy, hit, fill, merge, score) show an editable goal; eliminate kinds their
    // current count, read only.
    static bool IsShowMissionCount(const kestrova::Mission* mission);
    static bool IsShowCurrentCount(const kestrova::Mission* mission);
    int CurrentCount() const;

  private:
    static constexpr float kFullHeight = 110;
    static constexpr float kKindHeight = 54;
    void FitHeight();
    kestrova::Mission* Slot() const;
    void SetSlot(host::Ref<kestrova::Mission> mission);
    // One undoable change of the slot's mission and goal; the drawer, while it lives, draws again.
    void Change(std::function<void()> apply, std::function<void()> revert);
    void Redraw();

    host::Subscriptions controls_;
    bool drawing_ = false;
};

class ClearInfoComponent : public SettingPanel {
  public:
    host::Handle<host::controls::TextField> allowedMoveInput;
    std::vector<host::Handle<MissionDrawer>> missionDrawers;

    kestrova::GlobalSettingIndex GetGlobalSettingIndex() const override {
        return kestrova::GlobalSettingIndex::NONE;
    }
    ComponentIndex GetIndex() const override { return ComponentIndex::ClearInfo; }
    void DrawEditorUI() override;

    void AllowedMoveInput(const std::string& text);
    // Computed goals follow the board: the inspector calls this after every change of an entity.
    void RefreshMissions();

  protected:
    void Prepare() override;
};

class CameraComponent;

class CameraDrawer : public host::Component {
  public:
    host::Handle<host::text::Label> title;
    host::Handle<host::controls::TextField> minX, maxX, minY, maxY;
    host::Handle<host::controls::Dropdown> cameraType;
    host::Handle<host::controls::Dropdown> searchOption;
    host::Handle<host::controls::TextField> offset;
    std::vector<host::Handle<MissionDrawer>> missionDrawers;
    host::Handle<host::controls::Button> upButton, downButton, removeButton;

    int paramIndex = 0;  // the stop's number, from 1
    host::Ref<kestrova::IEditGameController> Controller;
    host::Handle<CameraComponent> Component;

    void Initialize(int index, kestrova::IEditGameController& controller, CameraComponent& component,
                    EditInspector& inspector);
    kestrova::CameraDetailParameter* Param() const;
    // Writes the stop's values into the row's controls.
    void Draw();

    void MinX(const std::string& text);
    void MaxX(const std::string& text);
    void MinY(const std::string& text);
    void MaxY(const std::string& text);
    void CameraType(int value);
    void SearchOption(int value);
    void Offset(const std::string& text);
    void OnClickUp();
    void OnClickDown();
    void OnClickRemove();
    void RefreshCameraBorder();

  private:
    void SetRange(bool columns, bool minimum, const std::string& text);
    // One undoable write of the stop's field; `border` when it moves the stop's rectangle.
    template <class T>
    void EditStop(T kestrova::CameraDetailParameter::* field, T value, bool border);

    host::Handle<EditInspector> inspector_;
    host::Subscriptions controls_;
    bool drawing_ = false;
};

class CameraComponent : public SettingPanel {
  public:
    host::Handle<host::controls::Button> addCameraButton;
    host::Handle<host::Node> drawerRoot;
    std::vector<host::Handle<CameraDrawer>> cameraDrawers;

    kestrova::GlobalSettingIndex GetGlobalSettingIndex() const override {
        return kestrova::GlobalSettingIndex::CAMERA;
    }
    ComponentIndex GetIndex() const override { return ComponentIndex::Camera; }
    void DrawEditorUI() override;

    void OnClickAddCamera();
    void MoveUp(CameraDrawer& row);
    void MoveDown(CameraDrawer& row);
    void Remove(CameraDrawer& row);

    kestrova::CameraGlobalSetting* Setting() const;
    // Raised whenever a stop's rectangle changes, after the board drew its camera frames again.
    host::Signal<> onCameraChanged;
    // After a stop's field changed (also on undo and redo, when the row that made the edit is
    // gone): its row, if shown, draws again, and the board its frames when `border`.
    void StopChanged(int number, bool border);
    void RedrawBorders();
    // One undoable change of the camera stops, as a whole list before and after.
    void ChangeStops(std::function<void(std::vector<kestrova::CameraDetailParameter>&)> edit);

  protected:
    void Prepare() override;
};

}  // namespace devtools
