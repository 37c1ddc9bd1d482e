/*
 * Shows the level being edited and turns pointer, wheel and key input into undoable changes. The
 * controller's events build, refresh and drop the tile and entity views, so edits are made through
 * the controller and the pictures follow. Each frame Update fits the board to its viewport, then
 * either pans it or paints on it, and last handles the wheel combinations. Edits go to
 * RellunHelper as a pair of actions, with tile snapshots or entity clones to go back to. The
 * layout methods share scroll_ and the viewport, and visibleMaxLayer_ limits which layers the
 * views draw.
 */
#include "devtools/editor/edit_game_view.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>

#include "devtools/editor/copy_paste_handler.h"
#include "devtools/editor/edit_inspector.h"
#include "devtools/editor/edit_tool.h"
#include "devtools/editor/editor_input.h"
#include "devtools/editor/editor_popups.h"
#include "devtools/undo/rellun_helper.h"
#include "foundation/scene/asset_pool.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/input/input.h"
#include "host/render/graphics.h"
#include "host/text/label.h"
#include "kestrova/contracts/game_controller.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/entities/floor/creators.h"
#include "kestrova/entities/rect/collect_colour_pieces.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/global_setting.h"
#include "kestrova/model/parameters/setting_parameters.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/model/tile.h"
#include "kestrova/serializer/json_serializer.h"
#include "kestrova/serializer/level_names.h"
#include "kestrova_view/board/tile_debug_view.h"
#include "kestrova_view/board/tile_view.h"
#include "kestrova_view/entity/entity_view.h"

namespace devtools {

using kestrova::DrawMode;
using kestrova::Layer;
using kestrova::Tile;
using kestrova::view::EntityView;
using kestrova::view::TileView;

namespace {

constexpr const char* kCategory = "Editor";

// Gives the log a readable layer. The switch has no default, so a compiler can warn when an
// enumerator is missing; a value outside the list is shown as its number.
std::string LayerName(Layer layer) {
    switch (layer) {
        case Layer::NONE:
            return "NONE";
        case Layer::CREATOR:
            return "CREATOR";
        case Layer::PUZZLE:
            return "PUZZLE";
        case Layer::SHADE:
            return "SHADE";
        case Layer::SPREAD:
            return "SPREAD";
        case Layer::CONVEYOR:
            return "CONVEYOR";
        case Layer::ROAD:
            return "ROAD";
        case Layer::PANEL:
            return "PANEL";
        case Layer::PORTAL:
            return "PORTAL";
        case Layer::REVERSE_GRAVITY_PORTAL:
            return "REVERSE_GRAVITY_PORTAL";
        case Layer::PIECE:
            return "PIECE";
        case Layer::COVER:
            return "COVER";
        case Layer::LOCK:
            return "LOCK";
        case Layer::PASS_THROUGH:
            return "PASS_THROUGH";
        case Layer::TOP_WALL:
            return "TOP_WALL";
        case Layer::RIGHT_WALL:
            return "RIGHT_WALL";
        case Layer::FOLLOWER:
            return "FOLLOWER";
        case Layer::TREASURE_GOAL:
            return "TREASURE_GOAL";
        case Layer::CLIMBER_CHANGER:
            return "CLIMBER_CHANGER";
        case Layer::BOSS:
            return "BOSS";
        case Layer::END:
            return "END";
    }
    return std::to_string(kestrova::ToInt(layer));
}

}  // namespace

// --- camera frames

void CameraView::Initialize(int cameraIndex) {
    index = cameraIndex;
    // The index counts from 0 and the label from 1, so camera 0 is shown as "1".
    if (auto* label = indexText.Get()) label->SetText(fmt::format("{}", cameraIndex + 1));
}

// Takes the lower corner, while the node sits at the centre. The label goes 24 units in from the
// left and top edges: for a 200 by 100 frame it lands at (-76, 26) from the centre.
void CameraView::SetRect(glm::vec2 min, glm::vec2 size) {
    GetNode().SetLocalPosition({min.x + size.x / 2, min.y + size.y / 2, 0});
    if (auto* area = areaSprite.Get()) area->size = size;
    if (auto* label = indexText.Get(); label && label->HasNode())
        label->GetNode().SetLocalPosition({-size.x / 2 + 24, size.y / 2 - 24, 0});
}

// --- the mini-map

void MiniMapCanvas::SetMiniMapArea(glm::vec2 areaSize, glm::vec3 localPosition) {
    auto* area = miniMapArea.Get();
    if (!area) return;
    area->EnsureRect().sizeDelta = areaSize;
    area->EnsureRect().anchoredPosition = glm::vec2(localPosition);
}

glm::vec2 MiniMapCanvas::AreaSize() const {
    auto* area = miniMapArea.Get();
    return area ? area->EnsureRect().sizeDelta : glm::vec2(0);
}

glm::vec3 MiniMapCanvas::AreaPosition() const {
    auto* area = miniMapArea.Get();
    return area ? glm::vec3(area->EnsureRect().anchoredPosition, 0) : glm::vec3(0);
}

void MiniMapCanvas::Show(bool shown) {
    // Compares first, so asking for the state it already has does not touch the node.
    if (HasNode() && GetNode().IsActiveSelf() != shown) GetNode().SetActive(shown);
}

bool MiniMapCanvas::IsShown() const {
    return HasNode() && GetNode().IsActiveSelf();
}

// Copies each visible sprite of the board as a flat image at mini-map scale. The sprites are
// gathered first and sorted afterwards, because the cells are created in the order in which they
// should cover each other.
void MiniMapCanvas::Draw(const EditGameView& view, float tileSize) {
    host::Node* root = cells.Get();
    auto* controller = view.Controller();
    host::Node* tiles = view.tileParent.Get();
    if (!root || !controller || !tiles) return;
    // A new miniature each time: what is drawn now replaces what was drawn before.
    while (root->ChildCount() > 0)
        root->Child(root->ChildCount() - 1)->DestroyImmediate();

    struct Piece {
        const host::render::SpriteRenderer* renderer;
        int layer;
        int order;
    };
    std::vector<Piece> pieces;
    for (const auto& [index, handle] : view.TileViewList()) {
        auto* tileView = handle.Get();
        if (!tileView) continue;
        // Tiles scrolled out of view are drawn too; what the tile itself hides (a layer peeled
        // off) is not.
        const host::Node& top = tileView->GetNode();
        for (auto* renderer : top.GetComponentsInChildren<host::render::SpriteRenderer>(true)) {
            bool shown = renderer->sprite && renderer->IsEnabled();
            // Climbs from the sprite's node and stops below the tile's own node. CullTiles
            // switches that top node off for tiles out of view, so including it would drop them
            // from the map.
            for (const host::Node* node = &renderer->GetNode(); shown && node && node != &top;
                 node = node->Parent())
                shown = node->IsActiveSelf();
            if (shown)
                pieces.push_back(
                    {renderer, static_cast<int>(renderer->sortingLayer), renderer->sortingOrder});
        }
    }
    // Back to front as the board sorts them, in the board's order where they tie.
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
        // The sorting layer decides first and the order inside it second; the stable sort keeps
        // equal pieces in the order they were collected.
        return a.layer != b.layer ? a.layer < b.layer : a.order < b.order;
    });

    const float tw = controller->Initializer().TileWidth();
    const float th = controller->Initializer().TileHeight();
    // The board's middle in tile coordinates: a board 9 tiles wide has columns 0 to 8 and its
    // centre at 4.
    const glm::vec2 centre{static_cast<float>(controller->Width() - 1) / 2,
                           static_cast<float>(controller->Height() - 1) / 2};
    // Positions, scale and rotation are all taken relative to the tile parent, so the miniature
    // does not change with the zoom or scroll of the board.
    const glm::vec3 parentScale = tiles->LossyScale();
    const glm::quat parentTurn = glm::inverse(tiles->WorldRotation());
    for (const auto& piece : pieces) {
        const host::Node& source = piece.renderer->GetNode();
        // In tiles of the board, a tile's centre at its coordinates.
        const glm::vec3 at = tiles->InverseTransformPoint(source.WorldPosition());
        const glm::vec2 inTiles{at.x / tw, at.y / th};
        // The lower bound keeps a parent scaled to zero from causing a division by zero.
        const glm::vec3 scale = source.LossyScale() / glm::max(parentScale, glm::vec3(1e-6f));
        const glm::vec2 drawn = piece.renderer->DrawnSize() * glm::vec2(scale);

        host::Ref<host::Node> cell = host::Node::Create("Cell", root);
        auto& rect = cell->EnsureRect();
        // With tiles of 10 units on a board 9 wide, column 8 lies at (8 - 4) * 10 = 40 from the
        // middle of the map.
        rect.anchoredPosition = (inTiles - centre) * tileSize;
        // The absolute value keeps the size positive for a mirrored sprite, whose scale is
        // negative.
        rect.sizeDelta = glm::abs(glm::vec2(drawn.x / tw, drawn.y / th)) * tileSize;
        cell->SetLocalRotation(parentTurn * source.WorldRotation());
        auto& image = cell->AddComponent<host::render::UiImage>();
        image.sprite = piece.renderer->sprite;
        image.geometry.type = piece.renderer->drawMode;
        image.colour = piece.renderer->colour;
        // The cells are pictures only and must not catch pointer events.
        image.raycastTarget = false;
    }
    // The frame draws over the miniature.
    if (auto* area = miniMapArea.Get()) area->SetAsLastSibling();
}

// --- life

void EditGameView::Initialize(kestrova::IEditGameController& controller, EditTool& editTool,
                              EditInspector& editInspector, kestrova::IEntityEventListener* listener,
                              MiniMapCanvas* miniMapCanvas) {
    // Everything that reads the board goes through this pointer, so this has to run before the
    // controller sends its events. The layer limit set below is only a start value;
    // CalculateLayers replaces it with the highest layer in use.
    controller_ = &controller;
    miniMapCanvas_ = host::Handle<MiniMapCanvas>(miniMapCanvas);
    if (miniMapCanvas) miniMapCanvas->Show(false);
    editTool_ = host::Handle<EditTool>(&editTool);
    editInspector_ = host::Handle<EditInspector>(&editInspector);
    listener_ = listener;
    visibleMaxLayer_ = Layer::END;
    InitializeWheelKeyCodeCombinations();
}

void EditGameView::Awake() {
    if (!tileParent) {
        if (auto* found = GetNode().FindChild("TileParent")) tileParent = found;
    }
    if (!cameraParent && tileParent) {
        if (auto* found = tileParent->FindChild("CameraParent")) cameraParent = found;
    }
}

void EditGameView::OnEnable() {
    ui::HotKeyHelper::Instance().AddKeyBindings(*this);
    // Recorded steps refer to tiles and handles of this board, so they are reset both when the
    // view is enabled and when it is disabled.
    RellunHelper::Instance().Reset();
    loadFrames_ = 0;
}

void EditGameView::OnDisable() {
    ui::HotKeyHelper::Instance().RemoveKeyBindings(this);
    RellunHelper::Instance().Reset();
}

void EditGameView::InitializeWheelKeyCodeCombinations() {
    using K = host::render::KeyCode;
    wheelKeyCodeCombinations_.clear();
    // Names which layer's entity a held letter addresses in WheelCombinations. Several letters may
    // share a layer, as D, O, R and T do for PIECE; the letter is passed on so that the entity can
    // tell them apart.
    const std::pair<K, Layer> defaults[] = {
        {K::B, Layer::BOSS},
        {K::C, Layer::CONVEYOR},
        {K::D, Layer::PIECE},
        {K::N, Layer::CONVEYOR},
        {K::O, Layer::PIECE},
        {K::P, Layer::PORTAL},
        {K::Q, Layer::PORTAL},
        {K::R, Layer::PIECE},
        {K::S, Layer::PANEL},
        {K::T, Layer::PIECE},
        {K::V, Layer::REVERSE_GRAVITY_PORTAL},
        {K::W, Layer::LOCK},
        {K::X, Layer::LOCK},
    };
    for (const auto& [key, layer] : defaults)
        AddWheelKeyCodeCombinations(key, layer);
}

// A key keeps its first layer: a second binding is refused with false and changes nothing. To
// rebind a key, its old entry has to go first.
bool EditGameView::AddWheelKeyCodeCombinations(host::render::KeyCode key, Layer layer) {
    for (const auto& [bound, _] : wheelKeyCodeCombinations_) {
        if (bound == key) return false;
    }
    wheelKeyCodeCombinations_.emplace_back(key, layer);
    return true;
}

// --- the controller's events

void EditGameView::OnLoadStarted() {
    // Besides the views, the drag state and the last painted input are dropped, because they refer
    // to tiles of the level being replaced.
    for (auto& [index, handle] : tileViews_) {
        if (auto* view = handle.Get()) view->DestroySelf();
    }
    tileViews_.clear();
    draggedTiles_.clear();
    cachedInput_.reset();
    tileDragStarted_ = false;
}

void EditGameView::OnCreateTile(Tile& tile) {
    if (!controller_ || !tileParent) return;
    auto* view = foundation::Pool::GetItem<TileView>(TileView::kPoolName, tileParent.Get());
    if (!view) {
        host::LogError(kCategory, "No tile view in the pool");
        return;
    }
    host::Node& node = view->GetNode();
    // The name is data here: TileAt reads the number back to find the tile, so renaming these
    // nodes would break picking.
    node.name = std::to_string(tile.Index());
    // A pooled view may carry the scale of its earlier use, so it is set back to 1.
    node.SetLocalScale(glm::vec3(1));
    view->OnCreate(*controller_, tile,
                   GetTilePosition(static_cast<float>(tile.X()), static_cast<float>(tile.Y())),
                   DrawMode::EDITOR);
    tileViews_[tile.Index()] = view;
}

void EditGameView::OnUpdateTile(Tile& tile) {
    if (auto* view = GetTileView(tile)) view->OnUpdateTile(tile, DrawMode::EDITOR);
}

void EditGameView::OnCreateEntity(Tile& tile, kestrova::Entity& entity) {
    // The layer limit is refreshed before the view is made, as it is passed to CreateEntityView.
    // This also ends a manual peeling of layers, since CalculateLayers goes back to the highest
    // layer in use.
    CalculateLayers();
    auto* tileView = GetTileView(tile);
    if (!tileView) return;
    EntityView* view = kestrova::view::ViewFactory::CreateEntityView(controller_, &tile, entity,
                                                                     DrawMode::EDITOR, visibleMaxLayer_);
    if (!view) return;
    tileView->AddEntityView(*view, false);
    tileView->OnUpdateTile(tile, DrawMode::EDITOR);
    if (listener_) listener_->OnEntityChanged();
    if (view->IsRequireAdjacentUpdateOnCreate()) SendUpdateToAdjacentEntityView(&tile, entity.GetLayer());
}

host::Task<> EditGameView::OnDestroyEntity(Tile& tile, kestrova::Entity& entity, bool) {
    auto* tileView = GetTileView(tile);
    EntityView* view = tileView ? tileView->GetEntityView(entity) : nullptr;
    if (!view) co_return;
    // The view is questioned and the neighbours are told before DestroyEntityView, after which the
    // view must not be used. The body contains no co_await, so it does not wait for anything
    // between these steps.
    if (view->IsRequireAdjacentUpdateOnDestroy()) SendUpdateToAdjacentEntityView(&tile, entity.GetLayer());
    tileView->DestroyEntityView(*view);
    tileView->OnUpdateTile(tile, DrawMode::EDITOR);
    // Runs after the removal so that the limit can fall when the last entity of the top layer has
    // gone.
    CalculateLayers();
    if (listener_) listener_->OnEntityChanged();
}

void EditGameView::OnUpdateEntity(Tile& tile, kestrova::Entity& entity) {
    auto* tileView = GetTileView(tile);
    if (!tileView) return;
    tileView->OnUpdateEntity(entity, DrawMode::EDITOR, visibleMaxLayer_);
    if (listener_) listener_->OnEntityChanged();
}

// Lets an entity that reaches over a second tile be found there too: the one view made on its
// origin tile is listed on the extra tile while its parent node stays the same. If either view is
// missing, nothing is added.
void EditGameView::OnAddEntity(Tile& originTile, Tile& extraTile, kestrova::Entity& entity) {
    auto* origin = GetTileView(originTile);
    auto* extra = GetTileView(extraTile);
    EntityView* view = origin ? origin->GetEntityView(entity) : nullptr;
    if (view && extra) extra->AddEntityViewWithoutChangeParent(*view);
}

void EditGameView::OnLoadCompleted() {
    CalculateLayers();
    // Stays null when the level has no camera setting, and UpdateCameras then removes all frames.
    kestrova::GlobalSetting* camera = nullptr;
    if (controller_) {
        for (auto& setting : controller_->GlobalSettings()) {
            if (setting && setting->Index() == kestrova::GlobalSettingIndex::CAMERA) {
                camera = setting.Get();
                break;
            }
        }
    }
    UpdateCameras(camera);
    // Another level opens in the middle of the viewport.
    scroll_ = {0, 0};
    AdjustTileParentPosition();
    if (auto* miniMap = miniMapCanvas_.Get(); miniMap && miniMap->IsShown()) UpdateMiniMapSize();
}

void EditGameView::OnUpdateCamera(kestrova::GlobalSetting& cameraSetting) {
    UpdateCameras(&cameraSetting);
}

void EditGameView::UpdateCameras(kestrova::GlobalSetting* cameraSetting) {
    // The cast gives null both for a null setting and for one of another kind, so either case
    // clears the frames, as does a setting without a parameter.
    auto* camera = dynamic_cast<kestrova::CameraGlobalSetting*>(cameraSetting);
    if (!camera || !camera->parameter) {
        ClearCameraList();
        return;
    }
    const auto& details = camera->parameter->cameraDetails;
    for (std::size_t i = 0; i < details.size(); ++i)
        SetCamera(static_cast<int>(i), details[i]);
    // Surplus frames go back to the pool from the end, so the lower indices keep theirs. Going
    // from three cameras to two drops only the third frame.
    while (cameras_.size() > details.size()) {
        if (auto* frame = cameras_.back().Get()) foundation::Pool::AbandonImmediate(frame->GetNode());
        cameras_.pop_back();
    }
}

void EditGameView::SetCamera(int index, const kestrova::CameraDetailParameter& detail) {
    CameraView* frame = nullptr;
    // A frame that already has this index is moved and resized; a new one comes from the pool only
    // when none matches.
    for (auto& handle : cameras_) {
        if (auto* each = handle.Get(); each && each->index == index) frame = each;
    }
    if (!frame) {
        frame = foundation::Pool::GetItem<CameraView>(CameraView::kPoolName, cameraParent.Get());
        if (!frame) return;
        frame->GetNode().SetLocalScale(glm::vec3(1));
        frame->Initialize(index);
        cameras_.emplace_back(frame);
    }
    const float tw = controller_->Initializer().TileWidth();
    const float th = controller_->Initializer().TileHeight();
    // Tile centres sit at whole multiples of the tile size, so the frame encloses its tiles.
    frame->SetRect(
        {tw * (static_cast<float>(detail.x.min) - 0.5f), th * (static_cast<float>(detail.y.min) - 0.5f)},
        {tw * static_cast<float>(detail.x.max - detail.x.min + 1),
         th * static_cast<float>(detail.y.max - detail.y.min + 1)});
}

void EditGameView::ClearCameraList() {
    for (auto& handle : cameras_) {
        if (auto* frame = handle.Get()) foundation::Pool::AbandonImmediate(frame->GetNode());
    }
    cameras_.clear();
}

// --- queries

TileView* EditGameView::GetTileView(const Tile& tile) const {
    const int index = tile.Index();
    // The number of views serves as the upper limit, which relies on the tile indices running from
    // 0 without gaps. Negative or larger indices give null without a lookup.
    if (index < 0 || index >= static_cast<int>(tileViews_.size())) return nullptr;
    const auto found = tileViews_.find(index);
    return found == tileViews_.end() ? nullptr : found->second.Get();
}

glm::vec3 EditGameView::GetTilePosition(float x, float y) const {
    if (!controller_) return {0, 0, 0};
    return {x * controller_->Initializer().TileWidth(), y * controller_->Initializer().TileHeight(), 0};
}

void EditGameView::CalculateLayers() {
    // Collects the layers present on the board in a sorted set, so each appears once and the last
    // is the highest. An empty board yields NONE as the limit; without a controller the old limit
    // stays.
    layers_.clear();
    if (!controller_) return;
    for (const auto& tile : controller_->Tiles()) {
        for (Layer layer : tile->GetLayers())
            layers_.insert(layer);
    }
    visibleMaxLayer_ = layers_.empty() ? Layer::NONE : *layers_.rbegin();
}

void EditGameView::UpdateAllEntities() {
    for (auto& [index, handle] : tileViews_) {
        if (auto* view = handle.Get()) view->UpdateAllEntities(DrawMode::EDITOR, visibleMaxLayer_);
    }
}

// Returns false and leaves both outputs untouched when there is no viewport, so callers must test
// the result before reading them.
bool EditGameView::ViewportInParent(glm::vec2& min, glm::vec2& size) const {
    auto* area = viewport.Get();
    if (!area) return false;
    glm::vec2 corners[4];
    host::render::WorldCorners(*area, corners);
    const host::Node* above = GetNode().Parent();
    // The viewport in the space of the board's own parent (the world, when it has none).
    const auto toLocal = [above](glm::vec2 world) {
        const glm::vec3 local =
            above ? above->InverseTransformPoint({world.x, world.y, 0}) : glm::vec3(world, 0);
        return glm::vec2(local);
    };
    // Two opposite corners are enough for the rectangle. Minimum and absolute difference give a
    // valid one even if the parent's transform swaps them.
    const glm::vec2 a = toLocal(corners[0]);
    const glm::vec2 b = toLocal(corners[2]);
    min = glm::min(a, b);
    size = glm::abs(b - a);
    return true;
}

// Computes scale, position, mask and visible tiles in one pass. The checks on width and height
// come first because the scale divides by the board's size. It runs every frame from Update, so a
// change made elsewhere to the root's position or scale does not last.
void EditGameView::AdjustTileParentPosition() {
    auto* parent = tileParent.Get();
    glm::vec2 areaMin, areaSize;
    if (!parent || !controller_ || controller_->Width() <= 0 || controller_->Height() <= 0 ||
        !ViewportInParent(areaMin, areaSize))
        return;
    host::Node& root = GetNode();
    const float tw = controller_->Initializer().TileWidth();
    const float th = controller_->Initializer().TileHeight();
    const glm::vec2 board{static_cast<float>(controller_->Width()) * tw,
                          static_cast<float>(controller_->Height()) * th};
    // The whole board in view, centred, with a little room around it; a board that would be
    // drawn too small to paint keeps a legible size and scrolls.
    const glm::vec2 room = areaSize * 0.96f;
    // The smallest scale is in the interface's units, which the viewport's own rectangle gives.
    const float viewportWidth = viewport->LocalRect().size.x;
    // Converts interface units to units of the board's parent: a viewport 1000 wide in its own
    // rectangle and 500 wide in the parent gives 0.5. A width of 0 falls back to 1 to avoid the
    // division.
    const float perInterfaceUnit = viewportWidth > 0 ? areaSize.x / viewportWidth : 1.0f;
    // A 900 by 900 board in a 1000 by 600 viewport has a room of 960 by 576, so the factors are
    // about 1.07 and 0.64. The smaller wins, so that both directions fit, unless the lower limit
    // is larger.
    const float scale = std::max(std::min(room.x / board.x, room.y / board.y), kMinScale * perInterfaceUnit);
    // Half of what sticks out on each axis, or 0 where the board fits. If the limit forced a scale
    // of 0.8 on that 900 board, it would be 720 high in a room of 576 and could move 72 up or
    // down.
    scrollRange_ = glm::max((board * scale - room) / 2.0f, glm::vec2(0));
    scroll_ = glm::clamp(scroll_, -scrollRange_, scrollRange_);
    const glm::vec2 centre = areaMin + areaSize * 0.5f + scroll_;
    root.SetLocalScale(glm::vec3(scale));
    root.SetLocalPosition({centre.x, centre.y, 0});
    // Moves the tiles so that the board's middle falls on the root's origin. For 9 columns of
    // width 100 the shift is -400, which puts column 4, at 400, on 0.
    parent->SetLocalPosition({-(board.x - tw) / 2, -(board.y - th) / 2, 0});
    // The pieces draw inside the board's mask, which covers the viewport's part of the board.
    if (auto* maskNode = root.FindChild("GameSpriteMask")) {
        if (auto* mask = maskNode->GetComponent<host::render::SpriteMask>()) {
            // The mask lives inside the scaled root, so the viewport's size is divided by the
            // scale. The negative scroll below cancels the root's shift and keeps the mask on the
            // viewport while the board moves under it.
            mask->size = glm::min(board + glm::vec2(4), areaSize / scale);
            maskNode->SetLocalPosition({-scroll_.x / scale, -scroll_.y / scale, 0});
        }
    }
    // Has to be the last step, since VisibleTiles measures with the transforms set above.
    CullTiles();
}

void EditGameView::CullTiles() {
    // A scrolled board shows only the tiles wholly in view, so none is drawn over the page's
    // bars and panels; a board that fits shows them all.
    const glm::vec4 shown = VisibleTiles();
    // Absorbs rounding at the edge. Column 4 reaches to 4.5, so it stays when the view ends at
    // 4.49 but is hidden when the view ends at 4.4.
    constexpr float kSlack = 0.02f;
    for (auto& [index, handle] : tileViews_) {
        auto* view = handle.Get();
        const kestrova::Tile* tile = view ? view->GetTile() : nullptr;
        if (!tile) continue;
        const float x = static_cast<float>(tile->X());
        const float y = static_cast<float>(tile->Y());
        const bool inView = x - 0.5f >= shown.x - kSlack && x + 0.5f <= shown.z + kSlack &&
                            y - 0.5f >= shown.y - kSlack && y + 0.5f <= shown.w + kSlack;
        if (view->GetNode().IsActiveSelf() != inView) view->GetNode().SetActive(inView);
    }
}

// The offset may be out of range; the layout call clamps it, so scroll_ can end up smaller than
// what was asked for.
void EditGameView::SetScroll(glm::vec2 offset) {
    scroll_ = offset;
    AdjustTileParentPosition();
}

// Returns low x, low y, high x, high y in tile coordinates, cut to the board. Because centres lie
// on whole numbers, a board of 9 by 9 spans -0.5 to 8.5. Without a controller, tile parent or
// viewport the whole board counts as visible.
glm::vec4 EditGameView::VisibleTiles() const {
    const float width = controller_ ? static_cast<float>(controller_->Width()) : 0.0f;
    const float height = controller_ ? static_cast<float>(controller_->Height()) : 0.0f;
    const glm::vec4 whole{-0.5f, -0.5f, width - 0.5f, height - 0.5f};
    auto* tiles = tileParent.Get();
    auto* area = viewport.Get();
    if (!controller_ || !tiles || !area) return whole;
    glm::vec2 corners[4];
    host::render::WorldCorners(*area, corners);
    const glm::vec3 a = tiles->InverseTransformPoint({corners[0], 0});
    const glm::vec3 b = tiles->InverseTransformPoint({corners[2], 0});
    const float tw = controller_->Initializer().TileWidth();
    const float th = controller_->Initializer().TileHeight();
    const glm::vec2 low = glm::min(glm::vec2(a), glm::vec2(b)) / glm::vec2(tw, th);
    const glm::vec2 high = glm::max(glm::vec2(a), glm::vec2(b)) / glm::vec2(tw, th);
    return {std::max(low.x, whole.x), std::max(low.y, whole.y), std::min(high.x, whole.z),
            std::min(high.y, whole.w)};
}

namespace {

// The size of one tile in the mini-map: the whole board fits its rectangle.
float MiniMapTileSize(const MiniMapCanvas& miniMap, const kestrova::IEditGameController& controller) {
    // The smaller quotient is taken so that both directions fit: 270 by 180 units for a 9 by 9
    // board gives min(30, 20) = 20. Callers rule out a width or height of 0 before the division.
    const glm::vec2 room = miniMap.GetNode().LocalRect().size;
    return std::min(room.x / static_cast<float>(controller.Width()),
                    room.y / static_cast<float>(controller.Height()));
}

}  // namespace

// The costly half of the mini-map update: it rebuilds the miniature. It runs when the map opens or
// a level finishes loading with the map shown, while UpdateMiniMapArea alone moves the frame in
// between.
void EditGameView::UpdateMiniMapSize() {
    auto* miniMap = miniMapCanvas_.Get();
    if (!miniMap || !controller_ || controller_->Width() <= 0 || controller_->Height() <= 0) return;
    miniMap->Draw(*this, MiniMapTileSize(*miniMap, *controller_));
    UpdateMiniMapArea();
}

void EditGameView::UpdateMiniMapArea() {
    auto* miniMap = miniMapCanvas_.Get();
    if (!miniMap || !controller_ || controller_->Width() <= 0 || controller_->Height() <= 0) return;
    const float size = MiniMapTileSize(*miniMap, *controller_);
    const glm::vec4 shown = VisibleTiles();
    const glm::vec2 centre{static_cast<float>(controller_->Width() - 1) / 2,
                           static_cast<float>(controller_->Height() - 1) / 2};
    const glm::vec2 low{shown.x, shown.y};
    const glm::vec2 high{shown.z, shown.w};
    // The size is kept from going below 0, and the frame's centre is the middle of the visible
    // part measured from the board's middle. Seeing columns from -0.5 to 3.5 of 9, at 20 units a
    // tile, gives a width of 80 at (1.5 - 4) * 20 = -50.
    miniMap->SetMiniMapArea(glm::max(high - low, glm::vec2(0)) * size,
                            glm::vec3(((low + high) / 2.0f - centre) * size, 0));
}

// Returns true while Shift is held, and Update then leaves out MouseEditing, so a panning drag
// does not paint.
bool EditGameView::ScrollCheck() {
    auto& input = EditorInput::Instance();
    auto* miniMap = miniMapCanvas_.Get();
    if (!keys::ShiftHeld()) {
        // Letting go of Shift ends a pan even when the button is still down; a new press is needed
        // to start another.
        panFrom_.reset();
        if (miniMap && miniMap->IsShown()) miniMap->Show(false);
        return false;
    }
    if (miniMap && !miniMap->IsShown()) {
        miniMap->Show(true);
        UpdateMiniMapSize();
    }
    const glm::vec2 pointer = input.MousePosition();
    if (input.ButtonDown(EditorInput::kLeft) && InsideViewport(pointer)) {
        // Both the pointer and the scroll at the press are kept, and the offset is always measured
        // from them. A drag past the limit therefore leaves no remainder: with a range of 72,
        // moving 120 shows 72, and moving back to 50 shows 50.
        panFrom_ = ToWorld(pointer);
        panStart_ = scroll_;
    }
    if (!input.ButtonHeld(EditorInput::kLeft)) panFrom_.reset();
    if (panFrom_) {
        // The board follows the pointer, in the space of the board's parent.
        const host::Node* above = GetNode().Parent();
        const auto toLocal = [above](glm::vec2 world) {
            return above ? glm::vec2(above->InverseTransformPoint({world, 0})) : world;
        };
        const glm::vec2 moved = toLocal(ToWorld(pointer)) - toLocal(*panFrom_);
        SetScroll(panStart_ + moved);
    }
    UpdateMiniMapArea();
    return true;
}

glm::vec2 EditGameView::ToWorld(glm::vec2 pixel) const {
    return host::App::Get().Service<host::render::RenderSystem>().ScreenToWorld(pixel);
}

bool EditGameView::InsideViewport(glm::vec2 pixel) const {
    auto* area = viewport.Get();
    // Without a viewport nothing restricts the pointer, so any pixel counts as inside.
    if (!area) return true;
    glm::vec2 corners[4];
    host::render::WorldCorners(*area, corners);
    const glm::vec2 world = ToWorld(pixel);
    const glm::vec2 low = glm::min(corners[0], corners[2]);
    const glm::vec2 high = glm::max(corners[0], corners[2]);
    return world.x >= low.x && world.y >= low.y && world.x <= high.x && world.y <= high.y;
}

// Goes through the tile views and returns the first whose collider holds the point. Painting asks
// for the viewport test; the wheel and the piece popup do without it.
Tile* EditGameView::TileAt(glm::vec2 pixel, bool insideViewport) const {
    if (!controller_ || (insideViewport && !InsideViewport(pixel))) return nullptr;
    const glm::vec2 world = ToWorld(pixel);
    for (const auto& [index, handle] : tileViews_) {
        auto* view = handle.Get();
        auto* collider = view ? view->Collider() : nullptr;
        // Tiles hidden by CullTiles are inactive and cannot be hit. The tile comes from the
        // controller by the index that OnCreateTile wrote into the node's name.
        if (collider && view->GetNode().IsActiveInHierarchy() && collider->Contains(world))
            return controller_->GetTile(std::stoi(view->GetNode().name));
    }
    return nullptr;
}

// --- input

void EditGameView::Update() {
    // Sits out one frame after being enabled, before any layout or input is handled.
    if (loadFrames_ < 1) {
        ++loadFrames_;
        return;
    }
    // The board follows its viewport, which follows the window's size.
    AdjustTileParentPosition();
    if (!controller_ || PopupUtility::Instance().CurrentPopup()) return;
    // A held key with the wheel belongs to WheelCombinations, so the tool's scrolling is off
    // meanwhile. A held left button turns it back on.
    if (auto* tool = editTool_.Get())
        tool->SetScrollEnabled(!keys::AnyKeyHeld() || EditorInput::Instance().ButtonHeld(EditorInput::kLeft));
    if (!ScrollCheck()) MouseEditing();
    WheelCombinations();
}

// A drag runs from a press on a tile to the release. Paint collects the tiles on the way, and the
// brush gets the whole list at the end. The order of the steps matters: an ordinary release ends
// the old drag before anything is painted, while a press and release in the same frame must paint
// first and finish afterwards.
void EditGameView::MouseEditing() {
    auto& input = EditorInput::Instance();
    auto* tool = editTool_.Get();
    EntityView* brushView = tool ? tool->GetCurrentEntityView() : nullptr;
    kestrova::Entity* brush = brushView ? brushView->entity.Get() : nullptr;
    const glm::vec2 pointer = input.MousePosition();

    const bool pressed = input.ButtonDown(EditorInput::kLeft) || input.ButtonDown(EditorInput::kRight);
    const bool released = input.ButtonUp(EditorInput::kLeft) || input.ButtonUp(EditorInput::kRight);
    const auto finishDrag = [&] {
        if (tileDragStarted_ && brush) brush->DragFinished(*controller_, draggedTiles_);
        tileDragStarted_ = false;
    };
    if (released && !pressed) finishDrag();
    // Only a press that hits a tile inside the viewport starts a drag, so dragging in from a panel
    // paints nothing. The list is emptied here and not at the release, where the brush still needs
    // it.
    if (pressed && TileAt(pointer, true)) {
        tileDragStarted_ = true;
        draggedTiles_.clear();
    }
    Tile* tile = tileDragStarted_ && brush ? TileAt(pointer, true) : nullptr;
    // A press and its release can fall in one frame (a touchpad's tap): the press still paints.
    const auto active = [&](EditorInput::Button which) {
        return input.ButtonHeld(which) || input.ButtonDown(which);
    };
    // Left wins when both buttons are active; -1 means that neither is.
    const int button = active(EditorInput::kLeft) ? 0 : active(EditorInput::kRight) ? 1 : -1;
    if (tile && button >= 0) {
        const InputData data{tile, brush, button};
        // The pointer resting on the tile just painted paints it no more.
        if (!cachedInput_ || !(*cachedInput_ == data)) {
            cachedInput_ = data;
            if (button == 0) {
                Paint(*tile, *brush);
            } else {
                Erase(*tile, *brush);
            }
        }
    }
    if (released && pressed) finishDrag();
}

// Entities are cloned so that later changes on the tile do not reach the snapshot. The visibility,
// the pass-through flag and the drop directions are stored as well, because bringing back the
// entities alone would not restore them.
EditGameView::TileSnapshot EditGameView::Snapshot(const Tile& tile) const {
    TileSnapshot snapshot;
    for (const auto& entity : tile.Entities())
        snapshot.entities.push_back(entity->Clone());
    snapshot.visible = tile.IsVisible();
    snapshot.canPassThroughPiece = tile.CanPassThroughPiece();
    snapshot.dropDirections = tile.DropDirections();
    return snapshot;
}

void EditGameView::Restore(Tile& tile, const TileSnapshot& snapshot) {
    // Everything the tile held goes, the flags and drop directions come back, then the entities:
    // the tile ends as it was, a hole's hidden tile and its entities included.
    tile.DestroyAllEntitiesForce();
    tile.SetVisible(snapshot.visible);
    tile.SetCanPassThroughPiece(snapshot.canPassThroughPiece);
    tile.SetDropDirections(snapshot.dropDirections);
    // Clones once more instead of handing over the stored entities, so the same snapshot can serve
    // any number of undos and redos.
    for (const auto& entity : snapshot.entities)
        tile.SetEntity(entity->Clone());
    // Asks for a redraw only after flags and entities are all in place. Callers must have checked
    // controller_ before.
    controller_->OnUpdateTile(tile);
}

// For changes that have already happened: the caller takes "before" ahead of the change and calls
// this after it.
void EditGameView::RecordTileChange(Tile& tile, std::shared_ptr<const TileSnapshot> before) {
    // Done already: the step's first run only marks the level; an undo and a redo put the tile
    // back as it was before and after.
    auto after = std::make_shared<const TileSnapshot>(Snapshot(tile));
    host::Handle<EditGameView> self(this);
    host::Ref<Tile> target(&tile);
    auto done = std::make_shared<bool>(false);
    const auto put = [self, target](const TileSnapshot& snapshot, bool restore) {
        auto* view = self.Get();
        if (!view || !view->controller_) return;
        if (restore) view->Restore(*target, snapshot);
        view->MarkModified();
    };
    // The exchange returns false on the first run, so nothing is restored then, and true on each
    // redo, which restores "after". Undo always restores "before".
    RellunHelper::Instance().Do([put, after, done] { put(*after, std::exchange(*done, true)); },
                                [put, before] { put(*before, true); });
}

void EditGameView::MarkModified() {
    if (auto* inspector = editInspector_.Get()) inspector->SetModified(true);
}

// The step applies a clone of the brush through the controller and undoes by restoring the tile's
// snapshot. Handles and references are captured instead of this object, because the step may run
// long after the stroke.
void EditGameView::Paint(Tile& tile, kestrova::Entity& brush) {
    auto snapshot = std::make_shared<TileSnapshot>(Snapshot(tile));
    host::Handle<EditGameView> self(this);
    host::Ref<Tile> target(&tile);
    host::Ref<kestrova::Entity> painted = brush.Clone();  // the brush as it is now, for every redo
    RellunHelper::Instance().Do(
        [self, target, painted] {
            auto* view = self.Get();
            if (!view || !view->controller_) return;
            painted->Apply(*view->controller_, target.Get());
            view->MarkModified();
            auto& dragged = view->draggedTiles_;
            // Lists a tile once per drag, even when the pointer comes back to it.
            if (std::find(dragged.begin(), dragged.end(), target) == dragged.end()) dragged.push_back(target);
        },
        [self, target, snapshot] {
            auto* view = self.Get();
            if (!view || !view->controller_) return;
            view->Restore(*target, *snapshot);
            view->MarkModified();
            // An undone tile leaves the drag list, so DragFinished is not given it. Forgetting the
            // last input lets the same brush paint this tile again at once.
            std::erase(view->draggedTiles_, target);
            view->cachedInput_.reset();
        });
}

// Works like Paint with UndoApply in place of Apply, but adds nothing to the drag list.
void EditGameView::Erase(Tile& tile, kestrova::Entity& brush) {
    auto snapshot = std::make_shared<TileSnapshot>(Snapshot(tile));
    host::Handle<EditGameView> self(this);
    host::Ref<Tile> target(&tile);
    host::Ref<kestrova::Entity> erased = brush.Clone();
    RellunHelper::Instance().Do(
        [self, target, erased] {
            auto* view = self.Get();
            if (!view || !view->controller_) return;
            erased->UndoApply(*view->controller_, target.Get());
            view->MarkModified();
        },
        [self, target, snapshot] {
            auto* view = self.Get();
            if (!view || !view->controller_) return;
            view->Restore(*target, *snapshot);
            view->MarkModified();
            view->cachedInput_.reset();
        });
}

void EditGameView::WheelCombinations() {
    using K = host::render::KeyCode;
    auto& input = EditorInput::Instance();
    // The arrows take precedence over the wheel, and only the wheel's direction counts: a turn of
    // 3 and a turn of 1 both give 1.
    int amount = 0;
    if (input.KeyDown(K::Left)) {
        amount = -1;
    } else if (input.KeyDown(K::Right)) {
        amount = 1;
    } else if (input.Wheel() != 0) {
        amount = input.Wheel() > 0 ? 1 : -1;
    }
    if (amount == 0) return;
    auto& keyboard = host::App::Get().Service<host::input::InputSystem>();
    Tile* tile = TileAt(input.MousePosition(), false);
    EditTool* tool = editTool_.Get();
    EntityView* sample = tool ? tool->SampleAt(input.MousePosition()) : nullptr;
    // The loop does not stop at the first match, so two held letters both take effect in one
    // frame.
    for (const auto& [key, layer] : wheelKeyCodeCombinations_) {
        if (!keyboard.IsKeyHeld(key)) continue;
        // The entities' rules name their keys by letter.
        const char letter = static_cast<char>('A' + (static_cast<int>(key) - static_cast<int>(K::A)));
        if (kestrova::Entity* entity = tile ? tile->GetEntity(layer) : nullptr) {
            auto before = std::make_shared<TileSnapshot>(Snapshot(*tile));
            // The snapshot is taken before the call because the entity changes itself in it. A
            // false result leaves no undo step behind.
            if (entity->OnWheelScrollCombination(*controller_, *tile, amount, letter))
                RecordTileChange(*tile, std::move(before));
        } else if (sample && sample->entity) {
            // A palette sample stands on no tile of the board: a tile off the board takes its
            // change notice, which no view draws.
            host::Ref<Tile> offBoard = controller_->CreateTile(-1, -1);
            sample->entity->OnWheelScrollCombination(*controller_, *offBoard, amount, letter);
            sample->OnUpdate(nullptr, *sample->entity, Layer::NONE);
        }
    }
}

// --- shortcuts

const std::vector<ui::DeveloperCommand<EditGameView>>& EditGameView::DeveloperCommands() {
    using K = ui::KeyCode;
    // The plain arrow keys are also used by the selection and by WheelCombinations, which is why
    // StepVisibleLayer looks at the selection before it acts.
    static const std::vector<ui::DeveloperCommand<EditGameView>> commands{
        {"", {K::Up, {}, "레이어 한 칸 올리기"}, &EditGameView::LayerUp},
        {"", {K::Down, {}, "레이어 한 칸 내리기"}, &EditGameView::LayerDown},
        {"", {K::Comma, {}, "인덱스, 좌표 보이기"}, &EditGameView::ShowCoordinate},
        {"", {K::C, {}, "Creator, ColorCollect피스 설정 팝업 열기"}, &EditGameView::ShowPiecePopup},
    };
    return commands;
}

void EditGameView::LayerUp() {
    StepVisibleLayer(-1);
}

void EditGameView::LayerDown() {
    StepVisibleLayer(1);
}

// Moves the limit through the layers actually present, not through all values of the enum. With
// three layers and the limit on the last, -1 goes to the second and +1 does nothing. An absent
// limit has position -1, so +1 leads to the lowest layer and -1 is ignored.
void EditGameView::StepVisibleLayer(int step) {
    // While a range is selected the arrows move its cursor instead.
    auto* handler = GetNode().GetComponent<EditGameViewCopyAndPasteHandler>();
    if ((handler && handler->AnySelected()) || layers_.empty()) return;
    const std::vector<Layer> ordered(layers_.begin(), layers_.end());
    const auto found = std::find(ordered.begin(), ordered.end(), visibleMaxLayer_);
    // A limit that no layer has counts as below the lowest.
    const int position = found == ordered.end() ? -1 : static_cast<int>(found - ordered.begin());
    const int next = position + step;
    if (next < 0 || next >= static_cast<int>(ordered.size()) || (position < 0 && step < 0)) return;
    visibleMaxLayer_ = ordered[static_cast<std::size_t>(next)];
    host::LogInfo(kCategory, "<color=lime>visibleMaxLayer Changed: {}</color>", LayerName(visibleMaxLayer_));
    RedrawAllTiles();
}

void EditGameView::RedrawAllTiles() {
    UpdateAllEntities();
}

void EditGameView::ShowCoordinate() {
    // Each tile flips its own state, so tiles whose texts differ before the call still differ
    // after it.
    for (auto& [index, handle] : tileViews_) {
        auto* view = handle.Get();
        auto* debug = view ? view->DebugView() : nullptr;
        if (debug) debug->ActivateCoordinateText(!debug->IsActiveCoordinateText());
    }
}

void EditGameView::ShowPiecePopup() {
    auto* handler = GetNode().GetComponent<EditGameViewCopyAndPasteHandler>();
    // The copy shortcut uses the same letter on a selection, so the popup stays closed while a
    // cursor is set.
    if (handler && handler->AnySelected()) return;
    if (!popupCreator || !controller_) return;
    Tile* tile = TileAt(EditorInput::Instance().MousePosition(), false);
    if (!tile) return;
    host::Ref<Tile> target(tile);
    for (const auto& entity : tile->Entities()) {
        if (auto* creator = dynamic_cast<kestrova::Creator*>(entity.Get()))
            popupCreator->CreateSelectionPopup(*creator, PickerClosed(target, entity));
    }
    for (const auto& entity : tile->Entities()) {
        if (auto* piece = dynamic_cast<kestrova::CollectColorPiece*>(entity.Get()))
            popupCreator->CreateCollectColorPopup(*piece, PickerClosed(target, entity));
    }
}

// Keeps the live entity, a clone of it and the saved text of the whole level from the time of
// opening. Comparing the level text on closing shows whether anything changed, without knowing
// which fields the picker edits. It needs controller_ to be set, which ShowPiecePopup has checked.
std::function<void()> EditGameView::PickerClosed(host::Ref<Tile> target, host::Ref<kestrova::Entity> piece) {
    host::Handle<EditGameView> self(this);
    host::Ref<kestrova::Entity> before = piece->Clone();
    std::string levelBefore = kestrova::json_level::Save(*controller_);
    return [self, target, piece, before, levelBefore] {
        auto* view = self.Get();
        if (!view || !view->controller_) return;
        // The controller is told of the change before the comparison, so anything it adjusts in
        // response is part of the saved text.
        view->controller_->OnChangeEntity(*target, *piece);
        // A picker closed with nothing changed is no edit.
        if (kestrova::json_level::Save(*view->controller_) == levelBefore) return;
        // The picker wrote its piece as it went: the first run only records that; an undo puts
        // the piece back as it was, a redo as the picker left it.
        const auto put = [self, target](const host::Ref<kestrova::Entity>& entity) {
            auto* live = self.Get();
            if (!live || !live->controller_) return;
            entity->Apply(*live->controller_, target.Get());
            live->MarkModified();
        };
        auto recorded = std::make_shared<bool>(false);
        // Cloned at closing time, so edits made to the live entity later do not change what a redo
        // applies.
        host::Ref<kestrova::Entity> after = piece->Clone();
        RellunHelper::Instance().Do(
            [put, after, recorded, self] {
                // False on the first run, when the edit is already on the board and only the level
                // is marked as modified; from then on each redo applies the stored clone.
                if (std::exchange(*recorded, true)) {
                    put(after);
                } else if (auto* live = self.Get()) {
                    live->MarkModified();
                }
            },
            [put, before] { put(before); });
    };
}

}  // namespace devtools
