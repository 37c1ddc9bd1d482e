/*
 * Owns the views of the entities on one tile, split into a shown and a hidden list, and passes
 * board events on to them. OnCreate starts a use and binds the tile, the membership methods move
 * views in and out, and DestroySelf empties both lists before the node goes back to its pool.
 * Events go to the shown views, mostly through a copy of the list, since a view's reaction may
 * change it. Methods that return a list by reference share one buffer, so a result holds only
 * until the next such call.
 */
#include "kestrova_view/board/tile_view.h"

#include <fmt/format.h>

#include <algorithm>

#include "foundation/scene/asset_pool.h"
#include "host/core/log.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/game_controller.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/floor/paths.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/score/score_tables.h"
#include "kestrova/model/tile.h"
#include "kestrova/model/util/editor_logger.h"
#include "kestrova_view/board/game_view.h"
#include "kestrova_view/board/play_game_view.h"
#include "kestrova_view/board/tile_debug_view.h"
#include "kestrova_view/util/view_tasks.h"

namespace kestrova::view {

namespace {

// Shared by Shrink and Enlarge, so tiles vanish and come back at the same pace.
constexpr double kScaleSeconds = 0.3;

// Matches by address and removes one entry at most. The result tells RemoveFromList whether it
// still has to try the other list.
bool EraseFirst(EntityViewList& list, const EntityView& view) {
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const auto& each) { return each.Get() == &view; });
    if (found == list.end()) return false;
    list.erase(found);
    return true;
}

std::string Describe(const Entity& entity) {
    return EntityIndexName(entity.Index());
}

}  // namespace

void TileView::Awake() {
    host::Node& node = GetNode();
    if (!displayParent) displayParent = node.FindChild("Display");
    if (!background) {
        if (host::Node* found = node.FindChild("Background", true))
            background = found->GetComponent<host::render::SpriteRenderer>();
    }
    if (!coordinateText) {
        if (host::Node* found = node.FindChild("Coordinate", true))
            coordinateText = found->GetComponent<host::text::Label>();
    }
    // May stay empty; in the editor OnCreate then adds a collider of the tile's size.
    if (!boxCollider_) boxCollider_ = node.GetComponent<host::input::BoxCollider2D>();
}

host::Node& TileView::Display() const {
    // A prefab without a display parent puts its entities on the tile's own node.
    if (host::Node* display = displayParent.Get()) return *display;
    return GetNode();
}

ITileDebugView* TileView::DebugView() const {
    return debugView_.Get();
}

void TileView::AddColliderIfNull(glm::vec2 size) {
    // A collider from the prefab or from an earlier use keeps its size; the argument counts only
    // for a new one.
    if (boxCollider_) return;
    auto& collider = GetNode().AddComponent<host::input::BoxCollider2D>();
    collider.size = size;
    boxCollider_ = &collider;
}

void TileView::EnableCollider(bool enable) {
    if (auto* collider = boxCollider_.Get()) collider->SetEnabled(enable);
}

// Lists shown views only. The pointers are plain, so the result must not outlive the views.
std::vector<IEntityView*> TileView::EntityViews() const {
    std::vector<IEntityView*> views;
    views.reserve(entityViews_.size());
    for (const auto& view : entityViews_)
        views.push_back(view.Get());
    return views;
}

void TileView::OnCreate(IGameController& controller, Tile& shown, glm::vec3 position, DrawMode mode) {
    // Comes first, so that leases and tasks left from an earlier use end before the new tile is
    // bound.
    RestartUse();
    tile_ = host::Ref<Tile>(&shown);
    host::Node& node = GetNode();
    node.SetLocalPosition(position);
    if (!debugView_) {
        CreateDebugView(mode);
        // Checked again because CreateDebugView leaves the slot empty outside the editor and when
        // the pool gives nothing.
        if (auto* debug = debugView_.Get()) debug->Initialize(shown, *this, mode);
    }
    const char* materialName = nullptr;
    switch (mode) {
        case DrawMode::GAME:
            materialName = "MaskSprite3";
            break;
        case DrawMode::EDITOR:
            node.SetLocalPosition(position);
            AddColliderIfNull({controller.Initializer().TileWidth(), controller.Initializer().TileHeight()});
            // The collider has to exist before it can get a layer, so this follows
            // AddColliderIfNull.
            if (auto* collider = boxCollider_.Get()) collider->layer = ObjectLayerByName(kTileViewLayer);
            materialName = "MaskSprite1";
            break;
        default:
            break;
    }
    // Modes other than game and editor leave the background's material untouched.
    if (materialName) {
        if (auto* renderer = background.Get()) {
            const host::render::Material* material = FindViewMaterial(materialName);
            // A material that cannot be found falls back to the name "Default" instead of keeping
            // the one from an earlier use.
            renderer->material = material ? material->name : std::string("Default");
        }
    }
    OnUpdateTile(shown, mode);
}

void TileView::CreateDebugView(DrawMode mode) {
    if (mode != DrawMode::EDITOR) return;
    auto* debug = foundation::Pool::GetItem<TileDebugView>(TileDebugView::kPoolName, &Display());
    if (!debug) return;
    host::Node& node = debug->GetNode();
    // A pooled overlay may still carry the scale and place of its last parent, so both are reset
    // under the new one.
    node.SetLocalScale(glm::vec3(1));
    node.SetLocalPosition(glm::vec3(0));
    debugView_ = debug;
}

void TileView::DestroyDebugView() {
    if (auto* debug = debugView_.Get()) foundation::Pool::AbandonImmediate(debug->GetNode());
    // The emptied slot is what lets the next OnCreate fetch and initialize an overlay again.
    debugView_.Reset();
}

void TileView::OnUpdateEntity(Entity& updated, DrawMode, Layer visibleMaxLayer) {
    if (EntityView* view = GetEntityView(updated)) view->OnUpdate(tile_.Get(), updated, visibleMaxLayer);
}

void TileView::OnUpdateTile(Tile& shown, DrawMode mode) {
    if (auto* renderer = background.Get()) {
        // Only in game mode can the background be hidden; elsewhere it stays active so that tiles
        // which cannot show are still seen.
        renderer->GetNode().SetActive(mode != DrawMode::GAME || shown.CanShow(mode));
        glm::vec4 colour{0, 0, 0, 1};
        // A visible tile is grey if it holds a DEFAULT_CREATOR and black if not. An invisible one
        // is green if pieces pass through it and red if they do not.
        if (shown.IsVisible())
            colour = shown.HasEntity(EntityIndex::DEFAULT_CREATOR) ? glm::vec4{0.5f, 0.5f, 0.5f, 1}
                                                                   : glm::vec4{0, 0, 0, 1};
        else
            colour = shown.CanPassThroughPiece() ? glm::vec4{0, 1, 0, 1} : glm::vec4{1, 0, 0, 1};
        renderer->SetColour(colour);
    }
    if (auto* debug = debugView_.Get())
        debug->ActivateDropDirectionArrows(shown.GravityDirections(), mode == DrawMode::EDITOR);
    // Also rebinds the tile, so updating with another tile object makes later lookups and redraws
    // use that one.
    tile_ = host::Ref<Tile>(&shown);
}

void TileView::BeforeGameUpdate(IGameController& controller, PlayGameView& playGameView) {
    // The snapshot holds references, so a view removed by another's step stays valid for the loop;
    // the IsAlive test then skips it if it was destroyed.
    internalSnapshot_.assign(entityViews_.begin(), entityViews_.end());
    // Remembers the view being stepped, so that the error message can name its entity.
    EntityView* current = nullptr;
    try {
        for (const auto& view : internalSnapshot_) {
            if (!view->IsAlive()) continue;
            current = view.Get();
            // An entity that spans several tiles takes this step only from its root tile. If a 2
            // by 2 entity were listed on four tiles, it would step once a frame and not four
            // times.
            if (auto* rect = dynamic_cast<const IRect*>(view->entity.Get());
                rect && tile_ && !tile_->IsRootInRect(*rect))
                continue;
            view->BeforeGameUpdate(controller, playGameView, *this);
        }
        // A second pass, so every late step on this tile sees the results of all its early steps.
        for (const auto& view : internalSnapshot_) {
            if (!view->IsAlive()) continue;
            current = view.Get();
            view->BeforeGameUpdateLate(controller, playGameView, *this);
        }
    } catch (const std::exception& error) {
        // One tile's failure ends its own step for this frame; the other tiles still step.
        if (EditorLogger::EnableLogError())
            EditorLogger::LogError(fmt::format("UpdateMove EXCEPTION: on {} and {}, exception: {}",
                                               tile_ ? tile_->ToString() : std::string(),
                                               current && current->entity ? Describe(*current->entity) : "",
                                               error.what()));
        host::LogError("kestrova_view", "UpdateMove EXCEPTION: on {}, exception: {}",
                       tile_ ? tile_->ToString() : std::string(), error.what());
    }
    // Reached after a caught failure too; it lets go of the views, which the snapshot would
    // otherwise hold until the next frame.
    internalSnapshot_.clear();
}

void TileView::AfterGameUpdate(IGameController& controller, PlayGameView& playGameView) {
    // Walks by index and reads the size afresh each time, because a step may add views and an
    // iterator would not survive that.
    for (std::size_t i = 0; i < entityViews_.size(); ++i) {
        // A copy of the reference keeps the view valid if its own step takes it off the list.
        host::Ref<EntityView> view = entityViews_[i];
        view->AfterGameUpdate(controller, playGameView, *this);
    }
}

void TileView::DestroySelf() {
    // Copies: a view's DestroySelf may reach back into the lists.
    EntityViewList visible = std::move(entityViews_);
    EntityViewList hidden = std::move(hideEntityViews_);
    // With both lists empty before any view is destroyed, a view that reaches back finds nothing
    // to remove and is not destroyed twice.
    entityViews_.clear();
    hideEntityViews_.clear();
    for (const auto& view : visible)
        if (view->IsAlive()) view->DestroySelf();
    for (const auto& view : hidden)
        if (view->IsAlive()) view->DestroySelf();
    DestroyDebugView();
    externalResult_.clear();
    // Leases die and the use's tasks are cancelled before the pool can hand the node to someone
    // else.
    EndUse();
    if (HasNode() && !IsExpired()) foundation::Pool::AbandonImmediate(GetNode());
}

void TileView::CreateEntityViewsForNotExisting(DrawMode mode, TileView& startView, PlayGameView& view) {
    if (!tile_) return;
    for (const auto& each : tile_->Entities().List()) {
        Entity& entity = *each;
        // Compares entities by address, so a second call adds no view for an entity that is
        // already shown.
        const bool shown = std::any_of(entityViews_.begin(), entityViews_.end(),
                                       [&](const auto& v) { return v->entity.Get() == &entity; });
        if (shown) continue;
        host::Log(host::LogLevel::Verbose, "kestrova_view",
                  fmt::format("CreateEntityViewsForNotExisting: CreateEntityView: {} for {}",
                              Describe(entity), tile_->ToString()));
        EntityView* created =
            ViewFactory::CreateEntityView(view.Controller(), tile_.Get(), entity, mode, Layer::END);
        // Some entities may get no view from the factory; they are passed over and the rest still
        // get theirs.
        if (!created) continue;
        AddEntityView(*created, false);
        // The new view belongs to this tile but is placed over the start tile, ready to move in
        // from there.
        if (startView.tile())
            created->GetNode().SetLocalPosition(GetLocalPosition(view, *startView.tile(), *tile_, 0));
    }
}

glm::vec3 TileView::GetLocalPosition(PlayGameView& view, const Tile& startTile, const Tile& endTile,
                                     int order) const {
    // Gives an offset local to the end tile. With the start at (1, 3) and the end at (1, 2), order
    // 0 gives (0, 1), right on the start tile, and order 2 gives (0, 3), two steps further back.
    return (view.GetTilePosition(startTile) - view.GetTilePosition(endTile)) * static_cast<float>(order + 1);
}

bool TileView::CanShow(DrawMode mode) const {
    return tile_ && tile_->CanShow(mode);
}

bool TileView::IsCoordinateTextOn() const {
    auto* label = coordinateText.Get();
    return label && label->GetNode().IsActiveSelf();
}

void TileView::ShowCoordinateText(bool isOn, int x, int y) {
    auto* label = coordinateText.Get();
    if (!label) return;
    label->GetNode().SetActive(isOn);
    // The text is written only when switching on, so a hidden label keeps its old coordinates.
    if (isOn) label->SetText(fmt::format("({},{})", x, y));
}

// ---- membership

void TileView::AddEntityView(EntityView& view, bool worldPositionStays) {
    // With false the view keeps its local offset and jumps along with the new parent; with true it
    // stays where it is on the board. Nothing checks for duplicates, so a view must leave its old
    // list before it is added here.
    view.GetNode().SetParent(&Display(), worldPositionStays);
    entityViews_.emplace_back(&view);
}

void TileView::AddEntityView(const EntityViewList& views) {
    for (const auto& view : views)
        AddEntityView(*view, false);
}

void TileView::AddEntityViews(const EntityViewList& views) {
    // The argument may be another tile view's reused list: copy before touching anything.
    const EntityViewList added = views;
    for (const auto& view : added)
        AddEntityView(*view, true);
}

void TileView::AddEntityViewWithoutChangeParent(EntityView& view) {
    // Changes membership only: the node stays under its present parent, and whoever calls this
    // decides where it hangs.
    entityViews_.emplace_back(&view);
}

void TileView::RemoveEntityView(EntityView& view) {
    // Touches the shown list only and does not destroy the view. A view that is not listed is
    // ignored.
    EraseFirst(entityViews_, view);
}

void TileView::RemoveEntityView(const Entity& shown) {
    if (EntityView* view = GetEntityView(shown); view && view->IsAlive()) RemoveEntityView(*view);
}

void TileView::RemoveEntityViews(const EntityViewList& views) {
    // Copied because the argument may be one of this view's own lists, which the removals would
    // change under the loop.
    const EntityViewList removed = views;
    for (const auto& view : removed)
        RemoveEntityView(*view);
}

bool TileView::RemoveFromList(EntityView& view) {
    // The hidden list is tried only if the shown one did not have the view. False means that it
    // was in neither.
    return EraseFirst(entityViews_, view) || EraseFirst(hideEntityViews_, view);
}

bool TileView::RemoveFromList(const Entity& shown) {
    EntityView* view = GetEntityView(shown);
    if (!view || !view->IsAlive()) return false;
    return RemoveFromList(*view);
}

const EntityViewList& TileView::DetachEntityViews(const EntityList& entities) {
    // The buffer is shared with the GetCanMove queries, so the caller must finish with the result,
    // or copy it, before calling any of them.
    externalResult_.clear();
    for (const auto& entity : entities) {
        if (!entity) continue;
        EntityView* view = GetEntityView(*entity);
        if (!view || !view->IsAlive()) continue;
        // Stored before it is erased, so that the view is still referenced when the list lets go
        // of it.
        externalResult_.emplace_back(view);
        EraseFirst(entityViews_, *view);
    }
    return externalResult_;
}

void TileView::DestroyEntityView(EntityView& view) {
    // Removing the view may drop the last reference to it, so this one keeps it valid for
    // DestroySelf.
    host::Ref<EntityView> keep(&view);
    // Only a view that was still listed is destroyed, which makes a second call for the same view
    // harmless.
    if (RemoveFromList(view)) view.DestroySelf();
}

void TileView::DestroyEntityView(const Entity& shown) {
    EntityView* view = GetEntityView(shown);
    if (!view) {
        if (EditorLogger::EnableLogWarning())
            EditorLogger::LogWarning(fmt::format("DestroyEntityView: NOT FOUND: {}", Describe(shown)));
        return;
    }
    DestroyEntityView(*view);
}

host::Task<> TileView::DestroyEntityViewAsync(Entity& shown, GameView& view, bool ignoreEffect) {
    EntityView* found = GetEntityView(shown);
    if (!found) {
        if (EditorLogger::EnableLogWarning())
            EditorLogger::LogWarning(fmt::format("DestroyEntityView: NOT FOUND: {}", Describe(shown)));
        co_return;
    }
    // The lease guards the return at the end: if the view went back to its pool during the effect
    // and was taken again, the new use is left alone.
    const host::Lease<EntityView> entityView(found);
    const EntityViewList others = entityViews_;
    // The other shown views hear of it while the dying one is still listed, so they can still look
    // it up.
    for (const auto& other : others)
        if (other.Get() != found && tile_) other->OnDestroyOtherEntity(*tile_, shown);
    // Off the lists before the effect plays, so that lookups and events no longer reach the view.
    // False means that a reaction above has already removed it, and then nothing is played.
    if (!RemoveFromList(*found)) co_return;
    // Whatever ends this wait (its end, a failure, the level left), the view goes back.
    struct ReturnOnExit {
        // Refers to the lease declared above, which is destroyed after this struct and is
        // therefore still valid in the destructor.
        const host::Lease<EntityView>& view;
        ~ReturnOnExit() {
            if (EntityView* live = view.Get()) live->DestroySelf();
        }
    } returnOnExit{entityView};
    co_await found->OnDestroyEntity(view, ignoreEffect);
}

void TileView::DestroyAllEntityViews() {
    if (entityViews_.empty()) return;
    // DestroyEntityView erases from the live list, so the loop needs a copy. Hidden views are not
    // destroyed here.
    const EntityViewList copy = entityViews_;
    for (const auto& view : copy)
        DestroyEntityView(*view);
}

// ---- queries

EntityView* TileView::GetEntityView(const Entity& shown) const {
    // Shown views come first, then hidden ones, so a caller that needs a shown view cannot rely on
    // a non-null result alone.
    for (const auto& view : entityViews_)
        if (view->entity.Get() == &shown) return view.Get();
    for (const auto& view : hideEntityViews_)
        if (view->entity.Get() == &shown) return view.Get();
    return nullptr;
}

EntityView* TileView::GetEntityView(Layer layer) const {
    // Hidden views are not searched, and when several share the layer the first in list order
    // wins.
    for (const auto& view : entityViews_)
        if (view->entity && view->entity->GetLayer() == layer) return view.Get();
    return nullptr;
}

const EntityViewList& TileView::GetCanMoveEntityView() {
    // Overwrites the last result in the shared buffer: a list held from here changes as soon as
    // GetCanMoveOnConveyorEntityView or DetachEntityViews is called.
    externalResult_.clear();
    for (const auto& view : entityViews_)
        if (view->entity && view->entity->CanMove()) externalResult_.push_back(view);
    return externalResult_;
}

const EntityViewList& TileView::GetCanMoveOnConveyorEntityView() {
    externalResult_.clear();
    for (const auto& view : entityViews_)
        if (view->entity && view->entity->CanMoveOnConveyor()) externalResult_.push_back(view);
    return externalResult_;
}

EntityViewList TileView::GetEntityViews(const EntityList& entities) const {
    // Returned by value, so later calls do not change it. The order is that of the views on the
    // tile and not that of the argument.
    EntityViewList found;
    for (const auto& view : entityViews_) {
        const bool listed = std::any_of(entities.begin(), entities.end(), [&](const auto& entity) {
            return entity.Get() == view->entity.Get();
        });
        if (listed) found.push_back(view);
    }
    return found;
}

// ---- forwarding

void TileView::OnMatch(PlayGameView& playGameView, Tile& start, Tile& end) {
    // Walks a copy, since a reaction to the match may take views off this tile.
    const EntityViewList views = entityViews_;
    for (const auto& view : views)
        if (view->entity && view->entity->CanMove()) view->OnMatch(playGameView, start, end);
}

void TileView::OnMatchFailed(PlayGameView& playGameView, Tile& shown) {
    const EntityViewList views = entityViews_;
    for (const auto& view : views)
        view->OnMatchFailed(playGameView, shown);
}

void TileView::OnStartMoveCamera() {
    const EntityViewList views = entityViews_;
    for (const auto& view : views)
        view->OnStartMoveCamera();
}

void TileView::OnEndMoveCamera() {
    const EntityViewList views = entityViews_;
    for (const auto& view : views)
        view->OnEndMoveCamera();
}

void TileView::OnMakeOtherEntity(Tile& shown, Entity& made) {
    const EntityViewList views = entityViews_;
    for (const auto& view : views)
        view->OnMakeOtherEntity(shown, made);
}

void TileView::OnMoveFollower(IPlayGameController& controller, Tile& shown, Tile& nextTile) {
    const EntityViewList views = entityViews_;
    for (const auto& view : views)
        view->OnMoveFollower(controller, shown, nextTile);
}

host::Task<> TileView::OnBeforeMoveClimber(IPlayGameController& controller, Tile& shown, Tile& nextTile) {
    if (entityViews_.empty()) return host::Task<>::Done();
    std::vector<host::Task<>> tasks;
    const EntityViewList views = entityViews_;
    for (const auto& view : views)
        tasks.push_back(view->OnBeforeMoveClimber(controller, shown, nextTile));
    // The moves run side by side, so the wait lasts as long as the slowest view.
    return host::WhenAll(std::move(tasks));
}

host::Task<> TileView::MoveAsync(PlayGameView& view, Tile& start, Tile& end, MovingReason reason) {
    std::vector<host::Task<>> tasks;
    const EntityViewList views = entityViews_;
    // Views that cannot move are left out and stay on the tile; if none can, the caller gets a
    // task that is already done.
    for (const auto& each : views)
        if (each->entity && each->entity->CanMove()) tasks.push_back(each->Move(view, start, end, reason));
    if (tasks.empty()) return host::Task<>::Done();
    return host::WhenAll(std::move(tasks));
}

// Adds to the caller's tasks and waits for nothing itself, so one caller can await the belts of
// many tiles together.
void TileView::Conveyor(PlayGameView& view, Tile& start, Tile& end, std::vector<host::Task<>>& tasks) {
    const EntityViewList views = entityViews_;
    for (const auto& each : views) {
        Entity* entity = each->entity.Get();
        if (!entity) continue;
        if (entity->CanMoveOnConveyor())
            tasks.push_back(each->Conveyor(view, start, end));
        else if (dynamic_cast<const NormalConveyor*>(entity))
            each->OnUpdate(tile_.Get(), *entity, Layer::END);  // the belt redraws under its riders
    }
}

host::Task<> TileView::HideEntityViews(HideReason reason) {
    std::vector<host::Task<>> tasks;
    for (std::size_t i = 0; i < entityViews_.size();) {
        // The reference is copied because erasing the entry destroys the one in the list.
        host::Ref<EntityView> view = entityViews_[i];
        if (view->entity && view->entity->CanBeHidden()) {
            // The index stays put after an erase, because the next view slides into its place.
            // With a, b, c and only b hideable, b goes at index 1 and c is then tested at index 1.
            entityViews_.erase(entityViews_.begin() + static_cast<std::ptrdiff_t>(i));
            // The view is on the hidden list before OnHide runs, so a lookup by entity from inside
            // the hook still finds it.
            hideEntityViews_.push_back(view);
            tasks.push_back(view->OnHide(*this, reason));
        } else {
            ++i;
        }
    }
    if (tasks.empty()) return host::Task<>::Done();
    return host::WhenAll(std::move(tasks));
}

host::Task<> TileView::RestoreHideEntityViews(HideReason reason) {
    if (hideEntityViews_.empty()) return host::Task<>::Done();
    std::vector<host::Task<>> tasks;
    // Taken out as a whole first, so a view that gets hidden again during a hook lands in the
    // emptied list and not in the one being walked.
    const EntityViewList hidden = std::move(hideEntityViews_);
    hideEntityViews_.clear();
    for (const auto& view : hidden) {
        tasks.push_back(view->OnRestore(*this, reason));
        // Restored views go to the end: if b is hidden from a, b, c and then restored, the order
        // is a, c, b. This can change which view a lookup by layer finds first.
        entityViews_.push_back(view);
    }
    return host::WhenAll(std::move(tasks));
}

host::Task<> TileView::OnHitEntity(PlayGameView& view, Tile& shown, Entity& hit, HitType hitType) {
    EntityView* found = GetEntityView(hit);
    // A missing or dead view is reported to the editor log and gives a finished task, so the
    // caller's wait does not hang on it.
    if (!found || !found->IsAlive()) {
        if (EditorLogger::EnableLogWarning())
            EditorLogger::LogWarning(
                fmt::format("OnHitEntity: Entity Not Found: {}, {}", Describe(hit), shown.ToString()));
        return host::Task<>::Done();
    }
    return found->OnHit(view, shown, hit, hitType);
}

void TileView::UpdateEntityView(Entity& updated, Layer visibleMaxLayer) {
    if (EntityView* view = GetEntityView(updated); view && view->IsAlive())
        view->OnUpdate(tile_.Get(), updated, visibleMaxLayer);
}

void TileView::UpdateAllEntities(DrawMode, Layer visibleMaxLayer) {
    if (!tile_) return;
    // Goes by the tile's entities and not by the view list, so hidden views are redrawn as well.
    for (const auto& entity : tile_->Entities().List()) {
        // An entity without a view has nothing to redraw.
        if (EntityView* view = GetEntityView(*entity)) view->OnUpdate(tile_.Get(), *entity, visibleMaxLayer);
    }
}

void TileView::Shrink(TileCallback onTileComplete) {
    host::Sequence sequence;
    for (const auto& view : entityViews_)
        if (view->entity && view->entity->CanMove())
            sequence.Insert(0, host::Tween::Scale(view->GetNode(), glm::vec3(0), kScaleSeconds));
    // Captured now, so the callback gets the tile this shrink began with even if the view is bound
    // to another one meanwhile.
    host::Ref<Tile> shown = tile_;
    sequence.Target(*this).OnComplete([onTileComplete = std::move(onTileComplete), shown] {
        if (onTileComplete && shown) onTileComplete(*shown);
    });
}

host::Task<> TileView::Enlarge() {
    host::Sequence sequence;
    for (const auto& view : entityViews_) {
        if (!view->entity || !view->entity->CanMove()) continue;
        host::Node& node = view->GetNode();
        // Centres the view on its tile in x and y but keeps z, so its depth among the tile's views
        // does not change.
        node.SetLocalPosition({0, 0, node.LocalPosition().z});
        // Starts from nothing whatever the scale was before, so the growth also works for views
        // that Shrink never touched.
        node.SetLocalScale(glm::vec3(0));
        sequence.Insert(0, host::Tween::Scale(node, glm::vec3(1), kScaleSeconds));
    }
    return TweenWait::WaitForCompletion(sequence);
}

}  // namespace kestrova::view
