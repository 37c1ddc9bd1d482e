#pragma once
// The level editor's board: it draws the edited level in the editor's drawing mode and mirrors
// every change the editor's controller reports. With a palette entity chosen as the brush, the
// left button paints it on every tile a drag enters and the right button erases its layer; each
// tile is one undoable step, whose undo puts back the tile's entities, its flags (shown, hidden,
// a hole) and its drop directions. Held letter keys with the wheel or the side arrows step the
// entity of a layer on the tile (or the palette sample) under the pointer; the up and down
// arrows peel layers off the view; comma shows the tiles' coordinates; C opens a piece's picker.
//
// The board fits itself, centred, into its viewport (a rectangle of the page), and draws the
// level's camera windows as numbered frames. A board too large to fit at a legible size keeps
// that size and scrolls: with Shift held a left drag moves it, and the mini-map shows the whole
// board with a frame around the part in view.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "host/core/handle.h"
#include "host/scene/component.h"
#include "host/scene/node.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/events.h"
#include "kestrova/contracts/fwd.h"
#include "kestrova/contracts/views.h"
#include "kestrova_view/board/game_view.h"
#include "ui/developer/developer_tools.h"

namespace host::text {
class Label;
}
namespace host::render {
class SpriteRenderer;
}
namespace kestrova {
class IEditGameController;
struct CameraDetailParameter;
}  // namespace kestrova
namespace kestrova::view {
class TileView;
class EntityView;
}  // namespace kestrova::view

namespace devtools {

class EditTool;
class EditInspector;
class IPopupCreator;
class EditGameViewCopyAndPasteHandler;

// The frame of one camera window, numbered from 1.
class CameraView : public host::Component {
  public:
    static constexpr const char* kPoolName = "Camera";
    host::Handle<host::text::Label> indexText;
    host::Handle<host::render::SpriteRenderer> areaSprite;
    int index = 0;

    void Initialize(int cameraIndex);
    // Tile units of the board: the frame's centre and size.
    void SetRect(glm::vec2 min, glm::vec2 size);
};

class EditGameView;

// The mini-map overlay: a miniature of the whole board drawn from the board's own sprites, with
// a frame ("MiniMapArea") around the part of the board in view. It shows while Shift is held.
class MiniMapCanvas : public host::Component {
  public:
    host::Handle<host::Node> miniMapArea;  // the frame
    host::Handle<host::Node> cells;        // the miniature's images

    void SetMiniMapArea(glm::vec2 areaSize, glm::vec3 localPosition);
    // Draws the board's tiles as they show now, each `tileSize` units, centred.
    void Draw(const EditGameView& view, float tileSize);
    void Show(bool shown);
    bool IsShown() const;
    glm::vec2 AreaSize() const;
    glm::vec3 AreaPosition() const;
};

class EditGameView : public kestrova::view::GameView, public kestrova::IEditGameView {
  public:
    // The smallest scale the board is drawn at, against the interface's units (a tile of 71
    // units is drawn at least about 43 units wide); a larger board scrolls instead.
    static constexpr float kMinScale = 0.6f;

    host::Handle<host::Node> tileParent;
    host::Handle<host::Node> cameraParent;
    // The page's rectangle that the board fits into; presses outside it paint nothing.
    host::Handle<host::Node> viewport;
    IPopupCreator* popupCreator = nullptr;  // the board's piece pickers; none: C does nothing

    void Initialize(kestrova::IEditGameController& controller, EditTool& editTool,
                    EditInspector& editInspector, kestrova::IEntityEventListener* listener,
                    MiniMapCanvas* miniMapCanvas = nullptr);
    kestrova::IEditGameController* Controller() const { return controller_; }
    EditTool* Tool() const { return editTool_.Get(); }
    EditInspector* Inspector() const { return editInspector_.Get(); }

    // --- the controller's events
    void OnLoadStarted() override;
    void OnLoadCompleted() override;
    void OnCreateTile(kestrova::Tile& tile) override;
    void OnUpdateTile(kestrova::Tile& tile) override;
    void OnCreateEntity(kestrova::Tile& tile, kestrova::Entity& entity) override;
    void OnUpdateEntity(kestrova::Tile& tile, kestrova::Entity& entity) override;
    host::Task<> OnDestroyEntity(kestrova::Tile& tile, kestrova::Entity& entity,
                                 bool ignoreEffect = false) override;
    void OnAddEntity(kestrova::Tile& originTile, kestrova::Tile& extraTile,
                     kestrova::Entity& entity) override;
    void OnUpdateCamera(kestrova::GlobalSetting& cameraSetting) override;
    // Redraws the camera frames, none without a setting.
    void UpdateCameras(kestrova::GlobalSetting* cameraSetting);

    kestrova::view::TileView* GetTileView(const kestrova::Tile& tile) const;
    const std::map<int, host::Handle<kestrova::view::TileView>>& TileViewList() const { return tileViews_; }
    glm::vec3 GetTilePosition(float x, float y) const;
    const std::vector<host::Handle<CameraView>>& CameraList() const { return cameras_; }

    void CalculateLayers();
    void UpdateAllEntities();
    // Fits the board, centred, into the viewport, or scrolled where it is larger.
    void AdjustTileParentPosition();
    // The board's offset from the viewport's centre (world units), kept inside the board's edges.
    glm::vec2 Scroll() const noexcept { return scroll_; }
    void SetScroll(glm::vec2 offset);
    // Redraws the mini-map's miniature, and places its frame around the part of the board in view.
    void UpdateMiniMapSize();
    void UpdateMiniMapArea();
    MiniMapCanvas* MiniMap() const { return miniMapCanvas_.Get(); }
    // The part of the board in view, in tiles (a tile's centre at its coordinates), or the whole
    // board when it fits.
    glm::vec4 VisibleTiles() const;
    void SetCamera(int index, const kestrova::CameraDetailParameter& detail);
    void ClearCameraList();

    kestrova::Layer VisibleMaxLayer() const noexcept { return visibleMaxLayer_; }
    const std::set<kestrova::Layer>& Layers() const noexcept { return layers_; }

    // --- shortcuts
    static const std::vector<ui::DeveloperCommand<EditGameView>>& DeveloperCommands();
    void LayerUp();
    void LayerDown();
    void ShowCoordinate();
    void ShowPiecePopup();
    // A held key that routes the wheel to a layer; a key is bound once, a second binding fails.
    bool AddWheelKeyCodeCombinations(host::render::KeyCode key, kestrova::Layer layer);

    // The tile under the pointer (inside the viewport when asked), or null.
    kestrova::Tile* TileAt(glm::vec2 pixel, bool insideViewport) const;
    bool InsideViewport(glm::vec2 pixel) const;
    const kestrova::TileList& DraggedTiles() const noexcept { return draggedTiles_; }

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    struct InputData {
        kestrova::Tile* tile = nullptr;
        kestrova::Entity* brush = nullptr;
        int button = 0;
        bool operator==(const InputData&) const = default;
    };
    // What an undo puts back on a tile.
    struct TileSnapshot {
        kestrova::EntityList entities;  // clones
        bool visible = true;
        bool canPassThroughPiece = true;
        std::vector<kestrova::Direction> dropDirections;
    };
    TileSnapshot Snapshot(const kestrova::Tile& tile) const;
    void Restore(kestrova::Tile& tile, const TileSnapshot& snapshot);
    void MouseEditing();
    void Paint(kestrova::Tile& tile, kestrova::Entity& brush);
    void Erase(kestrova::Tile& tile, kestrova::Entity& brush);
    void WheelCombinations();
    // Shift held: the mini-map shows and a left drag moves the board.
    bool ScrollCheck();
    // The viewport in the space of the board's parent: its corner and size.
    bool ViewportInParent(glm::vec2& min, glm::vec2& size) const;
    void CullTiles();
    void RedrawAllTiles();
    // Moves the highest layer drawn one layer down (-1) or up (+1) among those on the board.
    void StepVisibleLayer(int step);
    void MarkModified();
    // Makes a change already made to the tile one undoable step, from the tile as it was.
    void RecordTileChange(kestrova::Tile& tile, std::shared_ptr<const TileSnapshot> before);
    // What runs when a piece's picker closes: the piece's edits become one undoable step.
    std::function<void()> PickerClosed(host::Ref<kestrova::Tile> target, host::Ref<kestrova::Entity> piece);
    glm::vec2 ToWorld(glm::vec2 pixel) const;
    void InitializeWheelKeyCodeCombinations();

    kestrova::IEditGameController* controller_ = nullptr;
    host::Handle<EditTool> editTool_;
    host::Handle<EditInspector> editInspector_;
    kestrova::IEntityEventListener* listener_ = nullptr;
    std::map<int, host::Handle<kestrova::view::TileView>> tileViews_;
    std::vector<host::Handle<CameraView>> cameras_;
    kestrova::Layer visibleMaxLayer_ = kestrova::Layer::END;
    std::set<kestrova::Layer> layers_;
    std::vector<std::pair<host::render::KeyCode, kestrova::Layer>> wheelKeyCodeCombinations_;
    bool tileDragStarted_ = false;
    kestrova::TileList draggedTiles_;
    std::optional<InputData> cachedInput_;
    int loadFrames_ = 0;  // input waits for the frame after the view starts
    host::Handle<MiniMapCanvas> miniMapCanvas_;
    glm::vec2 scroll_{0, 0};
    glm::vec2 scrollRange_{0, 0};       // how far the board may move either way from the centre
    std::optional<glm::vec2> panFrom_;  // the pointer's world point where a drag of the board began
    glm::vec2 panStart_{0, 0};
};

}  // namespace devtools
