/*
 * Keeps the board on screen in step with the model: it holds the list of tile views, and entity
 * views hang under them. Events that move entities look up the tile views concerned, usually
 * change which of them list an entity view, and then start or return the animation, so the lists
 * are already right while the view is still sliding. Initialize has to come first, as it stores
 * the controller and the parent nodes the rest relies on. Camera moves that no caller awaits are
 * held in levelTasks_, and played sequences are targeted at this view; ClearAll ends both.
 */
#include "kestrova_view/board/play_game_view.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "foundation/diagnostics/debugger.h"
#include "foundation/scene/asset_pool.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/model/tile.h"
#include "kestrova/model/util/rect_geometry.h"
#include "kestrova_view/board/flying_view.h"
#include "kestrova_view/board/view_components.h"
#include "kestrova_view/mask/mask_generator.h"
#include "kestrova_view/mission/mission_view.h"
#include "kestrova_view/util/view_tasks.h"

namespace kestrova::view {

namespace {

constexpr double kEntityMoveSeconds = 0.3;
constexpr double kCameraSeconds = 1.0;

}  // namespace

PlayGameView::PlayGameView() = default;
PlayGameView::~PlayGameView() = default;

void PlayGameView::OnDestroy() {
    ClearAll();
}

host::Node& PlayGameView::RequireChild(const char* name) const {
    host::Node* found = GetNode().FindChild(name);
    if (!found) throw std::runtime_error(fmt::format("PlayGameView needs the child {}", name));
    return *found;
}

void PlayGameView::Initialize(IPlayGameController& controller) {
    // Kept as a plain pointer, not owned, and used below without a null check, so it must be set
    // before tiles are created and stay valid while the board is in use.
    controller_ = &controller;
    host::Node& offset = RequireChild("CameraOffset");
    cameraOffset_ = &offset;
    host::Node* tiles = offset.FindChild("Tiles");
    if (!tiles) throw std::runtime_error("PlayGameView needs the child CameraOffset/Tiles");
    tileParent_ = tiles;
    if (host::Node* maskNode = offset.FindChild("GameSpriteMask"))
        mask_ = maskNode->GetComponent<host::render::SpriteMask>();
    if (!missionParent) missionParent = GetNode().FindChild("Missions");
    ClearAll();
}

void PlayGameView::ClearAll() {
    // First what this level started and nobody awaits, so that none of it touches a view that
    // is on its way back to the pool.
    levelTasks_.Close();
    // Sequences from OnPlayTweens are targeted at this view and end here. The guard matters
    // because OnDestroy calls this too, when the node may be gone.
    if (HasNode() && !IsExpired()) host::Tween::KillTarget(*this);
    // Moved to a local first: while the views are destroyed the member list is already empty, so
    // code they call back finds no half-destroyed board.
    auto tiles = std::move(tileViewList_);
    tileViewList_.clear();
    for (const auto& tileView : tiles)
        if (tileView->IsAlive()) tileView->DestroySelf();
    auto missions = std::move(missionViews_);
    missionViews_.clear();
    for (const auto& [mission, missionView] : missions)
        if (missionView->IsAlive()) missionView->DestroySelf();
}

// ---- tiles and the board area

void PlayGameView::OnCreateTile(Tile& tile) {
    auto* tileView = foundation::Pool::GetItem<TileView>(TileView::kPoolName);
    if (!tileView) {
        host::LogError("kestrova_view", "No tile view for {}", tile.ToString());
        return;
    }
    host::Node& node = tileView->GetNode();
    node.SetParent(&TileParent(), false);
    node.SetLocalScale(glm::vec3(1));
    tileView->OnCreate(*controller_, tile, GetTilePosition(tile), DrawMode::GAME);
    SetTileView(*tileView);
}

void PlayGameView::SetTileView(TileView& tileView) {
    // The size before the append is the view's index, so the fourth tile view is named 3. Creation
    // order therefore fixes what GetTileView finds for an index.
    tileView.GetNode().name = std::to_string(tileViewList_.size());
    const IGameInitializer& initializer = controller_->Initializer();
    tileView.AddColliderIfNull({initializer.TileWidth(), initializer.TileHeight()});
    if (auto* collider = tileView.Collider()) collider->layer = ObjectLayerByName(kTileViewLayer);
    tileViewList_.emplace_back(&tileView);
}

TileView* PlayGameView::GetTileView(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= tileViewList_.size()) return nullptr;
    return tileViewList_[static_cast<std::size_t>(index)].Get();
}

glm::vec3 PlayGameView::GetTilePosition(const Tile& tile) const {
    // The half puts the position at the tile's centre: tile (2, 0) with tiles 100 by 100 lies at
    // (250, 50).
    const IGameInitializer& initializer = controller_->Initializer();
    return {(static_cast<float>(tile.X()) + 0.5f) * initializer.TileWidth(),
            (static_cast<float>(tile.Y()) + 0.5f) * initializer.TileHeight(), 0};
}

host::Node& PlayGameView::GetCameraOffset() const {
    if (host::Node* offset = cameraOffset_.Get()) return *offset;
    return RequireChild("CameraOffset");
}

host::Node& PlayGameView::TileParent() const {
    if (host::Node* tiles = tileParent_.Get()) return *tiles;
    throw std::runtime_error("PlayGameView is not initialised");
}

BoardArea PlayGameView::GetBoardArea() const {
    // The minimums start at the board's size and the maximums at 0, so that shown tiles can only
    // pull them into place. With no tile shown the area stays inverted: a board 9 wide keeps minX
    // 9 and maxX 0.
    BoardArea area{controller_->Width(), 0, controller_->Height(), 0};
    for (const auto& tile : controller_->Tiles()) {
        if (!tile || !tile->CanShow(DrawMode::GAME)) continue;
        area.minX = std::min(area.minX, tile->X());
        area.maxX = std::max(area.maxX, tile->X());
        area.minY = std::min(area.minY, tile->Y());
        area.maxY = std::max(area.maxY, tile->Y());
    }
    return area;
}

namespace {
glm::vec3 CenterOf(const BoardArea& area, const IGameInitializer& initializer) {
    // With minX 2, maxX 5 and a tile width of 100 this is 1.5 + 2 + 0.5 = 4 tiles, or 400, midway
    // between the tile centres at 250 and 550.
    const float cx =
        (static_cast<float>(area.maxX - area.minX) * 0.5f + static_cast<float>(area.minX) + 0.5f) *
        initializer.TileWidth();
    const float cy =
        (static_cast<float>(area.maxY - area.minY) * 0.5f + static_cast<float>(area.minY) + 0.5f) *
        initializer.TileHeight();
    return {cx, cy, 0};
}
}  // namespace

glm::vec3 PlayGameView::GetCenterVector() const {
    return CenterOf(GetBoardArea(), controller_->Initializer());
}

glm::vec3 PlayGameView::BoardCenter(const BoardArea* boardArea) const {
    const glm::vec3 center = CenterOf(boardArea ? *boardArea : GetBoardArea(), controller_->Initializer());
    // Negated because it becomes the local position of CameraOffset: the camera effect comes from
    // shifting the board, so an area centred at 400 puts the offset at -400.
    return {-center.x, -center.y, 0};
}

// ---- camera

void PlayGameView::OnLoadCompleted() {
    OnUpdateCamera(controller_->GetGlobalSetting<CameraGlobalSetting>(GlobalSettingIndex::CAMERA));
}

void PlayGameView::OnUpdateCamera(GlobalSetting& cameraSetting) {
    // A setting of another type turns into null here, which the overload below treats like a
    // setting without camera details.
    OnUpdateCamera(dynamic_cast<CameraGlobalSetting*>(&cameraSetting));
}

void PlayGameView::OnUpdateCamera(CameraGlobalSetting* cameraSetting) {
    if (cameraSetting && cameraSetting->parameter && !cameraSetting->parameter->cameraDetails.empty()) {
        ChangeCamera(cameraSetting->parameter->cameraDetails.back(), false);
        return;
    }
    GetCameraOffset().SetLocalPosition(BoardCenter(nullptr));
}

void PlayGameView::ChangeCamera(const CameraDetailParameter& option, bool withAnimation) {
    const BoardArea area = option.CreateBoardArea();
    // The area is stored first, so a later ChangeCameraAsync with the same area does nothing.
    // Nobody awaits the move itself, so levelTasks_ holds it and ClearAll can close it with the
    // level.
    previousBoardArea_ = area;
    levelTasks_.Start(MoveCamera(area, withAnimation));
}

const CameraDetailParameter* PlayGameView::GetFirstCameraDetail(const CameraGlobalSetting* cameraSetting) {
    if (!cameraSetting || !cameraSetting->parameter || cameraSetting->parameter->cameraDetails.empty())
        return nullptr;
    return &cameraSetting->parameter->cameraDetails.front();
}

host::Task<> PlayGameView::ChangeCameraAsync(BoardArea boardArea, bool withAnimation) {
    // The first area asked for is only remembered, without a move. Afterwards the area is recorded
    // before the slide starts, so the same request made during the slide returns a finished task
    // at once.
    if (!previousBoardArea_) {
        previousBoardArea_ = boardArea;
        return host::Task<>::Done();
    }
    if (*previousBoardArea_ == boardArea) return host::Task<>::Done();
    previousBoardArea_ = boardArea;
    return MoveCamera(boardArea, withAnimation);
}

host::Task<> PlayGameView::MoveCamera(BoardArea boardArea, bool withAnimation) {
    const glm::vec3 target = BoardCenter(&boardArea);
    if (!withAnimation) {
        GetCameraOffset().SetLocalPosition(target);
        co_return;
    }
    // Start and end are sent only for the animated move. The end follows when the wait completes;
    // if the task is dropped in mid-slide or the wait throws, it is not sent.
    SendStartMoveCamera();
    co_await TweenWait::WaitForCompletion(host::Tween::LocalMove(GetCameraOffset(), target, kCameraSeconds));
    SendEndMoveCamera();
}

void PlayGameView::SendStartMoveCamera() {
    // A copy, so that a callback that changes the board's list cannot break this loop.
    const auto tiles = tileViewList_;
    for (const auto& tileView : tiles)
        tileView->OnStartMoveCamera();
}

void PlayGameView::SendEndMoveCamera() {
    const auto tiles = tileViewList_;
    for (const auto& tileView : tiles)
        tileView->OnEndMoveCamera();
}

// ---- board mask

std::vector<bool> PlayGameView::MaskVisibility() const {
    std::vector<bool> visible;
    visible.reserve(tileViewList_.size());
    for (const auto& tileView : tileViewList_)
        visible.push_back(tileView->CanShow(DrawMode::GAME));
    return visible;
}

const host::render::Sprite* PlayGameView::CreateMaskSprite(int border) {
    const IGameInitializer& initializer = controller_->Initializer();
    // Half a tile's units in pixels, placed so that a tile's pixels cover exactly one tile (the
    // mask's node scale undoes the sprite's units per world unit): a tile rounded down to whole
    // pixels would otherwise leave the board's far edge a unit short for every tile.
    const int tilePixels = std::max(1, static_cast<int>(initializer.TileWidth()) / 2);
    const int tilePixelsHigh = std::max(1, static_cast<int>(initializer.TileHeight()) / 2);
    // For tiles 101 wide the pixels are 101 / 2 = 50 and the ratio is 50 / 101, about 0.495, so 50
    // pixels span 101 units again. The lower bounds of 1 keep a very small tile from giving no
    // pixels or a division by zero.
    const float pixelsPerUnit = static_cast<float>(tilePixels) / std::max(1.0f, initializer.TileWidth());
    const MaskTexture texture =
        MaskGenerator::CreateMaskTexture(border, tilePixels, tilePixelsHigh, controller_->Width(),
                                         controller_->Height(), MaskVisibility(), false);
    host::render::Sprite sprite;
    sprite.name = "BoardMask";
    sprite.width = texture.width;
    sprite.height = texture.height;
    sprite.pivot = {0.5f, 0.5f};
    auto atlas = host::render::SpriteAtlas::FromImage(texture.ToImage(), {sprite}, pixelsPerUnit);
    // The returned sprite belongs to the atlas, so the atlas is kept here; otherwise the pointer
    // could dangle once this function ends.
    maskAtlases_.push_back(atlas);
    return atlas->Find(sprite.name);
}

void PlayGameView::SetMaskSprite(const host::render::Sprite* sprite) {
    auto* mask = mask_.Get();
    if (!mask) return;
    mask->sprite = sprite;
    // Only the shown mask's atlas is kept: each level start makes a new one.
    std::erase_if(maskAtlases_, [sprite](const host::Ref<host::render::SpriteAtlas>& atlas) {
        // Runs after the mask has its new sprite. An atlas whose own sprite is not the one shown
        // is dropped, so a pointer from an earlier CreateMaskSprite must not be used after this.
        return atlas->Find("BoardMask") != sprite;
    });
    const IGameInitializer& initializer = controller_->Initializer();
    host::Node& node = mask->GetNode();
    node.SetLocalScale(glm::vec3(100));
    node.SetLocalPosition({static_cast<float>(controller_->Width()) * initializer.TileWidth() * 0.5f,
                           static_cast<float>(controller_->Height()) * initializer.TileHeight() * 0.5f, 0});
}

// ---- per-frame step

// By index, with no copy: the steps run every frame and allocate nothing.
void PlayGameView::BeforeGameUpdate() {
    for (std::size_t i = 0; i < tileViewList_.size(); ++i) {
        TileView& tileView = *tileViewList_[i];
        if (tileView.IsAlive()) tileView.BeforeGameUpdate(*controller_, *this);
    }
}

void PlayGameView::AfterGameUpdate() {
    for (std::size_t i = 0; i < tileViewList_.size(); ++i) {
        TileView& tileView = *tileViewList_[i];
        if (tileView.IsAlive()) tileView.AfterGameUpdate(*controller_, *this);
    }
}

// ---- entities and their motion

void PlayGameView::OnCreateEntity(Tile& tile, Entity& entity) {
    TileView* tileView = GetTileView(tile);
    // The engine tells of a multi-tile entity once for each tile it covers; it keeps one view,
    // listed by every covered tile and a child of its root tile.
    if (auto* rect = dynamic_cast<IRect*>(&entity); rect && tileView) {
        // If the first tile reported is not the root, it makes the view and is its parent for the
        // time being; when the root is reported it finds that view through a covered tile, takes
        // it over and centres it. Any other covered tile only lists it.
        for (const auto& covered : RectExtension::GetTiles(*rect, *controller_)) {
            TileView* other = covered.Get() == &tile ? nullptr : GetTileView(*covered);
            EntityView* shown = other ? other->GetEntityView(entity) : nullptr;
            if (!shown) continue;
            if (tile.IsRootInRect(*rect)) {
                tileView->AddEntityView(*shown, false);
                shown->GetNode().SetLocalPosition(glm::vec3(0));
            } else {
                tileView->AddEntityViewWithoutChangeParent(*shown);
            }
            return;
        }
    }
    EntityView* view = ViewFactory::CreateEntityView(controller_, &tile, entity, DrawMode::GAME, Layer::END);
    if (!view) return;
    if (!tileView) {
        // A view that no tile view would list is given up at once, or nothing on the board would
        // release it later.
        view->DestroySelf();
        return;
    }
    tileView->AddEntityView(*view, false);
    if (view->IsRequireAdjacentUpdateOnCreate()) SendUpdateToAdjacentEntityView(&tile, entity.GetLayer());
}

void PlayGameView::OnUpdateEntity(Tile& tile, Entity& entity) {
    if (TileView* tileView = GetTileView(tile)) tileView->UpdateEntityView(entity, Layer::END);
}

host::Task<> PlayGameView::OnDestroyEntity(Tile& tile, Entity& entity, bool ignoreEffect) {
    if (!controller_->IsInsideCurrentCamera(tile)) ignoreEffect = true;
    if (auto* rect = dynamic_cast<IRect*>(&entity)) {
        // The other covered tiles forget the entity first, so that the one view is destroyed once,
        // by the tile view of the reported tile.
        for (const auto& covered : RectExtension::GetTiles(*rect, *controller_)) {
            if (covered.Get() == &tile) continue;
            if (TileView* other = GetTileView(*covered)) other->RemoveFromList(entity);
        }
    }
    TileView* tileView = GetTileView(tile);
    foundation::Debugger::Assert(tileView != nullptr,
                                 fmt::format("Cannot find tile view: ({}, {})", tile.X(), tile.Y()));
    if (!tileView) return host::Task<>::Done();
    // Has to come before the destruction: the view is asked whether neighbours need a redraw, and
    // it is found only while the tile still lists it.
    if (EntityView* view = tileView->GetEntityView(entity); view && view->IsRequireAdjacentUpdateOnDestroy())
        SendUpdateToAdjacentEntityView(&tile, entity.GetLayer());
    return tileView->DestroyEntityViewAsync(entity, *this, ignoreEffect);
}

void PlayGameView::OnAddEntity(Tile& originTile, Tile& extraTile, Entity& entity) {
    TileView* origin = GetTileView(originTile);
    if (!origin) return;
    EntityView* view = origin->GetEntityView(entity);
    if (!view) return;
    if (TileView* extra = GetTileView(extraTile)) extra->AddEntityViewWithoutChangeParent(*view);
}

void PlayGameView::OnChangeEntity(Tile& start, Tile& end, Entity& entity) {
    TileView* from = GetTileView(start);
    TileView* to = GetTileView(end);
    if (!from || !to) return;
    EntityView* view = from->GetEntityView(entity);
    if (!view) return;
    // Held here because between leaving one list and joining the other neither tile view lists it.
    host::Ref<EntityView> keep(view);
    from->RemoveEntityView(entity);
    to->AddEntityView(*view, false);
    view->GetNode().SetLocalPosition(glm::vec3(0));
}

host::Tween PlayGameView::MoveEntityView(EntityView& view, glm::vec3 position) {
    return host::Tween::LocalMove(view.GetNode(), {position.x, position.y, 0}, kEntityMoveSeconds);
}

void PlayGameView::LandMovingEntityViews() {
    for (const auto& tileView : tileViewList_) {
        if (!tileView) continue;
        for (const auto& view : tileView->VisibleViews()) {
            IEntityMoveStrategy* move = view ? view->MoveStrategy() : nullptr;
            // Only views in the middle of a move are touched. They snap to the tile's centre with
            // their z kept, and the move is stopped after that.
            if (!move || !move->IsMoving()) continue;
            // A large piece rests off its root tile's centre; it is left where the engine put it.
            if (dynamic_cast<const IRect*>(view->entity.Get())) continue;
            host::Node& node = view->Transform();
            node.SetLocalPosition({0, 0, node.LocalPosition().z});
            node.SetLocalScale(glm::vec3(1));
            view->StopMove();
        }
    }
}

void PlayGameView::RelocateEntityViews(Tile& start, Tile& end) {
    TileView* from = GetTileView(start);
    TileView* to = GetTileView(end);
    if (!from || !to) return;
    const EntityViewList moving = from->GetCanMoveEntityView();  // a copy: the list is reused
    for (const auto& view : moving) {
        if (auto* rect = dynamic_cast<IRect*>(view->entity.Get())) {
            RelocateRectEntityView(*rect, *view, start, end);
            continue;
        }
        from->RemoveEntityView(*view);
        to->AddEntityView(*view, true);
    }
}

void PlayGameView::RelocateRectEntityView(IRect& rectEntity, EntityView& entityView, Tile& start, Tile& end) {
    host::Ref<EntityView> keep(&entityView);
    // The tiles are worked out from the given positions, first as if the piece stood at start,
    // then at end. The old entries go before new ones are made, because the two areas can overlap:
    // a piece on columns 3 and 4 going to 4 and 5 covers 4 both times, and removing later would
    // erase the fresh entry.
    for (const auto& covered :
         RectExtension::GetRectInfoFromPosition(rectEntity, *controller_, start.X(), start.Y()).tiles)
        if (TileView* tileView = GetTileView(*covered)) tileView->RemoveEntityView(entityView);
    for (const auto& covered :
         RectExtension::GetRectInfoFromPosition(rectEntity, *controller_, end.X(), end.Y()).tiles) {
        TileView* tileView = GetTileView(*covered);
        if (!tileView) continue;
        // Only the end tile becomes the parent; the others just list the view.
        if (covered.Get() == &end)
            tileView->AddEntityView(entityView, true);
        else
            tileView->AddEntityViewWithoutChangeParent(entityView);
    }
}

void PlayGameView::OnPlayTweens(const std::vector<host::Tween>& tweens, std::function<void()> onComplete) {
    host::Sequence sequence;
    // The tweens are inserted at time 0 and run side by side, so onComplete comes after the
    // longest.
    for (const auto& tween : tweens)
        sequence.Insert(0, tween);
    sequence.Target(*this);
    if (onComplete) sequence.OnComplete(std::move(onComplete));
}

host::Task<> PlayGameView::OnMove(Tile& start, Tile& end) {
    // The end tile's view runs the animation, so the entity views are handed to it first; what it
    // still lacks is then created with the start tile's view at hand.
    RelocateEntityViews(start, end);
    TileView* to = GetTileView(end);
    TileView* from = GetTileView(start);
    if (!to || !from) return host::Task<>::Done();
    to->CreateEntityViewsForNotExisting(DrawMode::GAME, *from, *this);
    return to->MoveAsync(*this, start, end, MovingReason::MOVE);
}

host::Task<> PlayGameView::OnSwap(Tile& from, Tile& to, SwapReason) {
    TileView* a = GetTileView(from);
    TileView* b = GetTileView(to);
    if (!a || !b) return host::Task<>::Done();
    // Both lists are taken before either tile changes; read later, the list of a would already
    // hold the views of b. After the exchange b shows what came from the first tile, so b plays
    // the way there and a the way back, together.
    const EntityViewList movingA = a->GetCanMoveEntityView();
    const EntityViewList movingB = b->GetCanMoveEntityView();
    a->RemoveEntityViews(movingA);
    a->AddEntityViews(movingB);
    b->RemoveEntityViews(movingB);
    b->AddEntityViews(movingA);
    std::vector<host::Task<>> moves;
    moves.push_back(b->MoveAsync(*this, from, to, MovingReason::SWAP));
    moves.push_back(a->MoveAsync(*this, to, from, MovingReason::SWAP));
    return host::WhenAll(std::move(moves));
}

host::Task<> PlayGameView::OnMoveEntities(Tile& fromTile, Tile& toTile, EntityList moveEntities) {
    TileView* from = GetTileView(fromTile);
    TileView* to = GetTileView(toTile);
    if (!from || !to) co_return;
    const EntityViewList moved = from->DetachEntityViews(moveEntities);  // our own copy
    to->AddEntityViews(moved);
    std::vector<host::Task<>> moves;
    for (const auto& view : moved)
        moves.push_back(view->OnMoveEntity(fromTile, toTile));
    co_await host::WhenAll(std::move(moves));
    // The moves of all views finish before the first end call. A view may have gone back to the
    // pool during the wait, so it is checked again.
    for (const auto& view : moved)
        if (view->IsAlive()) view->OnEndMoveEntity(fromTile, toTile);
}

host::Task<> PlayGameView::OnConveyor(std::vector<TileList> belts) {
    std::vector<host::Task<>> tasks;
    for (const auto& line : belts) {
        if (line.empty()) continue;
        TileView* head = GetTileView(*line.front());
        if (!head) continue;
        // Each tile takes the views of the next one and the last takes the first one's: for A, B,
        // C, A gets B's, B gets C's and C gets A's. A is emptied in the first step, so its views
        // are saved here for the end of the loop.
        const EntityViewList first = head->GetCanMoveOnConveyorEntityView();
        for (std::size_t i = 0; i < line.size(); ++i) {
            TileView* tileView = GetTileView(*line[i]);
            if (!tileView) continue;
            // The tile gives up its own views before it receives others; the other way round, the
            // new arrivals could be picked up and removed as well.
            const EntityViewList leaving = tileView->GetCanMoveOnConveyorEntityView();
            tileView->RemoveEntityViews(leaving);
            Tile* source = nullptr;
            if (i + 1 < line.size()) {
                TileView* next = GetTileView(*line[i + 1]);
                if (next) tileView->AddEntityViews(next->GetCanMoveOnConveyorEntityView());
                source = line[i + 1].Get();
            } else {
                tileView->AddEntityViews(first);
                source = line.front().Get();
            }
            tileView->Conveyor(*this, *source, *line[i], tasks);
        }
    }
    co_await host::WhenAll(std::move(tasks));
}

host::Task<> PlayGameView::OnConveyorEntity(Tile& parentTile, Entity& movingEntity, TileList movingPath) {
    TileView* tileView = GetTileView(parentTile);
    if (!tileView || movingPath.empty()) co_return;
    EntityView* found = tileView->GetEntityView(movingEntity);
    if (!found) co_return;
    const host::Lease<EntityView> view(found);
    // A path A, B, C gives two steps, A to B and B to C, one after the other; a single tile gives
    // none. The lease is read anew before each step, because the view may be gone after a wait.
    for (std::size_t i = 1; i < movingPath.size(); ++i) {
        EntityView* live = view.Get();
        if (!live) co_return;
        co_await live->Conveyor(*this, *movingPath[i - 1], *movingPath[i]);
    }
}

host::Task<> PlayGameView::OnShuffle(std::vector<ShuffleHistory> shuffleHistories, ShuffleReason) {
    host::Sequence sequence;
    for (const auto& history : shuffleHistories) {
        TileView* from = GetTileView(*history.from);
        TileView* to = GetTileView(*history.to);
        if (!from || !to) continue;
        const EntityViewList moved = from->DetachEntityViews(history.shuffleEntities);
        to->AddEntityViews(moved);
        for (const auto& view : moved) {
            if (history.colorChanged && view->entity)
                view->OnUpdate(history.to.Get(), *view->entity, Layer::END);
            // The view already belongs to its new tile, so it slides to that tile's local zero.
            // The slides start together and take 0.3 s.
            sequence.Insert(0, MoveEntityView(*view, glm::vec3(0)));
        }
    }
    co_await TweenWait::WaitForCompletion(sequence);
}

host::Task<> PlayGameView::OnHideEntities(Tile& tile, HideReason reason) {
    if (TileView* tileView = GetTileView(tile)) return tileView->HideEntityViews(reason);
    return host::Task<>::Done();
}

host::Task<> PlayGameView::OnRestoreHideEntities(Tile& tile, HideReason reason) {
    if (TileView* tileView = GetTileView(tile)) return tileView->RestoreHideEntityViews(reason);
    return host::Task<>::Done();
}

void PlayGameView::OnMoveFollower(Tile& tile, Tile& nextTile) {
    if (TileView* tileView = GetTileView(tile)) tileView->OnMoveFollower(*controller_, tile, nextTile);
}

host::Task<> PlayGameView::OnBeforeMoveClimber(Tile& tile, Tile& nextTile) {
    // Without a tile view there is nothing to play, and the finished task lets an awaiting caller
    // go on.
    if (TileView* tileView = GetTileView(tile))
        return tileView->OnBeforeMoveClimber(*controller_, tile, nextTile);
    return host::Task<>::Done();
}

void PlayGameView::OnCreateEntityInCreator(Tile& tile, Entity& creator) {
    TileView* tileView = GetTileView(tile);
    if (!tileView) return;
    if (EntityView* view = tileView->GetEntityView(creator)) view->OnCreateEntityInCreator();
}

}  // namespace kestrova::view
