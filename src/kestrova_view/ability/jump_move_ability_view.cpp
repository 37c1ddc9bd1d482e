/*
 * Plays a boss's jump on the board as a chain of awaited steps. OnPrepareAbility stores the view,
 * the ability and the controller in fields, runs the hook before the move and then reports the
 * affected tiles; OnRun works from those fields, so the preparation has to come first. Jump takes
 * the boss off its start tiles, hangs it beside the tile views, awaits one of three motions and
 * lists it on the landing tiles. Errors inside the run are logged and go no further.
 */
#include "kestrova_view/ability/jump_move_ability_view.h"

#include <algorithm>
#include <stdexcept>

#include "host/animation/tween.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/game_view.h"
#include "kestrova_view/board/play_game_view.h"
#include "kestrova_view/board/tile_view.h"
#include "kestrova_view/entity/entity_view.h"
#include "kestrova_view/input/input_handlers.h"
#include "kestrova_view/util/view_tasks.h"

namespace kestrova::view {

// ---- AbilityView

void AbilityView::CompleteTiles(const TileList& tiles, const TileCallback& onTileComplete) {
    if (!onTileComplete) return;
    for (const auto& tile : tiles) {
        if (tile) onTileComplete(*tile);
    }
}

host::Task<> AbilityView::OnPrepareAbility(IPlayGameView&, Ability&, TileList, TileList affectedTiles,
                                           TileCallback onTileComplete) {
    CompleteTiles(affectedTiles, onTileComplete);
    return host::Task<>::Done();
}

// The base view has no run of its own: a kind of ability view that is run gives one.
host::Task<> AbilityView::OnRun(IPlayGameView&, Ability&, TileList, TileList) {
    return host::Task<>::FromError(std::make_exception_ptr(
        std::logic_error("AbilityView.OnRun: this ability view has no run of its own")));
}

// ---- JumpMoveAbilityView

void JumpMoveAbilityView::InitializeIfNotInitialized() {
    // A zero bottom left corner stands for not measured yet. Once it is set the corners stay as
    // they are for this view object, so a later change of screen size does not move them.
    if (bottomLeftWorldPosition != glm::vec2(0, 0)) return;
    auto& renderer = host::App::Get().Service<host::render::RenderSystem>();
    const auto width = static_cast<float>(renderer.ScreenWidth());
    const auto height = static_cast<float>(renderer.ScreenHeight());
    // Screen pixels run downward: the bottom left is (0, height).
    topRightWorldPosition = ScreenToWorldPoint({width, 0});
    bottomLeftWorldPosition = ScreenToWorldPoint({0, height});
}

TileView* JumpMoveAbilityView::TileViewOf(const Tile* tile) const {
    PlayGameView* playView = view.Get();
    return playView && tile ? playView->GetTileView(*tile) : nullptr;
}

// Needs jumpAbility set. The lease comes back empty when the start tile has no view, the jump has
// no target entity or the boss is not listed there, so an override of OnBeforeMoveOut or
// OnBeforeJump has to allow for an empty one.
host::Lease<EntityView> JumpMoveAbilityView::BossViewAtStart() const {
    const JumpMoveData& data = jumpAbility->moveData;
    TileView* fromView = TileViewOf(data.fromTile.Get());
    EntityView* boss = fromView && data.targetEntity ? fromView->GetEntityView(*data.targetEntity) : nullptr;
    return host::Lease<EntityView>(boss);
}

host::Task<> JumpMoveAbilityView::OnPrepareAbility(IPlayGameView& playView, Ability& ability, TileList,
                                                   TileList affectedTiles, TileCallback onTileComplete) {
    // The corners are measured before the early return for a new spawn, because its OnMoveIn needs
    // them too.
    InitializeIfNotInitialized();
    view = host::Handle<PlayGameView>(dynamic_cast<PlayGameView*>(&playView));
    // For another kind of ability the cast gives null, which clears the jump of an earlier call; a
    // run after that ends in Jump's logic_error, logged by Run.
    jumpAbility = host::Ref<JumpMoveAbility>(dynamic_cast<JumpMoveAbility*>(&ability));
    controller = host::Handle<IPlayGameController>(playView.Controller());
    if (!jumpAbility) {
        // Not a jump: nothing of it to show, and its tiles are free at once.
        CompleteTiles(affectedTiles, onTileComplete);
        return host::Task<>::Done();
    }
    if (jumpAbility->moveData.IsNewSpawn()) return host::Task<>::Done();  // no start tiles to free
    return Prepare(std::move(affectedTiles), std::move(onTileComplete));
}

// The tiles are reported only after the hook's task has finished, so an effect in an override
// holds them until then. The list and callback are taken by value because the coroutine may still
// be suspended when its caller's copies are gone.
host::Task<> JumpMoveAbilityView::Prepare(TileList affectedTiles, TileCallback onTileComplete) {
    const JumpMoveData data = jumpAbility->moveData;
    host::Lease<EntityView> boss = BossViewAtStart();
    if (data.IsOutAndIn())
        co_await OnBeforeMoveOut(data, boss);
    else if (IPlayGameController* playController = controller.Get())
        co_await OnBeforeJump(*playController, data, boss);
    CompleteTiles(affectedTiles, onTileComplete);
}

host::Task<> JumpMoveAbilityView::OnRun(IPlayGameView&, Ability&, TileList, TileList) {
    return Run();
}

host::Task<> JumpMoveAbilityView::Run() {
    try {
        co_await Jump();
    } catch (...) {
        // The ability still finishes the move; the boss view may then stay outside every tile view.
        host::LogException("kestrova_view", std::current_exception());
    }
}

host::Task<> JumpMoveAbilityView::Jump() {
    if (!jumpAbility) throw std::logic_error("a jump run without its preparation");
    const JumpMoveData data = jumpAbility->moveData;
    IPlayGameController& playController = *controller;
    TileList toTiles = data.CalculateToTiles(playController);
    host::Lease<EntityView> boss;

    if (!data.IsNewSpawn()) {
        TileView& fromView = *host::Handle<TileView>(TileViewOf(data.fromTile.Get()));
        boss = host::Lease<EntityView>(fromView.GetEntityView(*data.targetEntity));
        EntityView& shown = *boss;
        // The boss can be listed by several tile views. It leaves the lists of its start tiles
        // before the flight, so that they do not go on listing a view that has left them.
        if (auto fromTiles = data.CalculateFromTiles(playController)) {
            for (const auto& tile : *fromTiles) {
                if (TileView* tileView = TileViewOf(tile.Get())) tileView->RemoveEntityView(shown);
            }
        }
        // Under the board, beside the tile views, for the flight.
        shown.Transform().SetParent(fromView.GetNode().Parent(), true);
    }

    if (!data.IsOutAndIn())
        co_await MoveBossNormal(boss, data);
    else if (!data.IsNewSpawn())
        co_await MoveBossChangeDirection(boss, data);
    else
        boss = co_await MoveBossNewSpawn(data);

    // The first landing tile, taken last, ends as the view's parent.
    std::reverse(toTiles.begin(), toTiles.end());
    // Landing tiles A, B, C are visited as C, B, A, so A adds the view last. This runs after
    // OnLand has finished, so during OnLand the boss still hangs beside the tile views.
    EntityView& landed = *boss;
    for (const auto& tile : toTiles) {
        if (TileView* tileView = TileViewOf(tile.Get())) tileView->AddEntityView(landed, true);
    }
}

host::Task<> JumpMoveAbilityView::OnBeforeJump(IPlayGameController&, JumpMoveData, host::Lease<EntityView>) {
    return host::Task<>::Done();
}

host::Task<> JumpMoveAbilityView::MoveBossNormal(host::Lease<EntityView> entityView, JumpMoveData data) {
    // The boss view now sits under the board like the tile views, so their local positions match.
    TileView& toView = *host::Handle<TileView>(TileViewOf(data.toTile.Get()));
    co_await CreateJumpTween(entityView->Transform(), toView.GetNode().LocalPosition());
    co_await OnLand(data, entityView);
}

// The exit is awaited before the entry starts, since OnMoveIn places the same node anew. With the
// default tweens the two slides take 0.5 s each, 1 s together.
host::Task<> JumpMoveAbilityView::MoveBossChangeDirection(host::Lease<EntityView> entityView,
                                                          JumpMoveData data) {
    co_await OnMoveOut(data, entityView, host::Handle<TileView>(TileViewOf(data.fromTile.Get())));
    co_await OnMoveIn(data, entityView, host::Handle<TileView>(TileViewOf(data.toTile.Get())));
    co_await OnLand(data, entityView);
}

host::Task<host::Lease<EntityView>> JumpMoveAbilityView::MoveBossNewSpawn(JumpMoveData data) {
    host::Handle<TileView> toView(TileViewOf(data.toTile.Get()));
    EntityView* created = ViewFactory::CreateEntityView(controller.Get(), data.toTile.Get(),
                                                        *data.targetEntity, DrawMode::GAME, Layer::END);
    // CreateEntityView gives null without a controller or a pooled view. Throwing here skips the
    // landing; Run logs the error and still completes.
    if (!created) throw std::runtime_error("no view for the new boss");
    host::Lease<EntityView> boss(created);
    host::Node& transform = created->Transform();
    transform.SetParent(toView->GetNode().Parent(), false);
    transform.SetLocalPosition({10000, 10000, 10000});  // far off screen until it comes in
    co_await OnMoveIn(data, boss, toView);
    co_await OnLand(data, boss);
    co_return boss;
}

host::Task<> JumpMoveAbilityView::CreateJumpTween(host::Node& transform, glm::vec3 destPos) {
    return TweenWait::WaitForCompletion(host::Tween::LocalMove(transform, destPos, kMoveSeconds));
}

host::Task<> JumpMoveAbilityView::OnBeforeMoveOut(JumpMoveData, host::Lease<EntityView>) {
    return host::Task<>::Done();
}

// Leaves the start tile along one axis: only x or y of its world position is replaced by a point
// beyond the screen edge. With the top at y 10 and a margin of 2.5, UP aims at 12.5; with the
// bottom at -10, DOWN uses two margins and aims at -15. A direction not listed leaves the target
// on the start tile.
host::Task<> JumpMoveAbilityView::OnMoveOut(JumpMoveData data, host::Lease<EntityView> entityView,
                                            host::Handle<TileView> fromTileView) {
    host::Node& from = fromTileView->GetNode();
    glm::vec3 target = from.WorldPosition();
    switch (data.initialDirection) {
        case Direction::DOWN:
            target.y = bottomLeftWorldPosition.y - 2 * Margin();
            break;
        case Direction::LEFT:
            target.x = bottomLeftWorldPosition.x - Margin();
            break;
        case Direction::UP:
            target.y = topRightWorldPosition.y + Margin();
            break;
        case Direction::RIGHT:
            target.x = topRightWorldPosition.x + Margin();
            break;
        default:
            break;
    }
    // The corners are world positions but the tween works on local ones, so the target is
    // converted to the space of the tile views' parent, where Jump has put the boss.
    const glm::vec3 local = from.Parent() ? from.Parent()->InverseTransformPoint(target) : target;
    return CreateMoveOutTween(entityView->Transform(), local);
}

host::Task<> JumpMoveAbilityView::CreateMoveOutTween(host::Node& transform, glm::vec3 destPos) {
    return TweenWait::WaitForCompletion(host::Tween::LocalMove(transform, destPos, kMoveSeconds));
}

// The mirror of OnMoveOut: the boss starts beyond the edge opposite to its direction, so DOWN
// begins above the top and RIGHT begins left of the screen, in line with the landing tile.
host::Task<> JumpMoveAbilityView::OnMoveIn(JumpMoveData data, host::Lease<EntityView> entityView,
                                           host::Handle<TileView> toTileView) {
    host::Node& to = toTileView->GetNode();
    glm::vec3 start = to.WorldPosition();
    switch (data.newMoveDirection) {
        case Direction::DOWN:
            start.y = topRightWorldPosition.y + Margin();
            break;
        case Direction::LEFT:
            start.x = topRightWorldPosition.x + Margin();
            break;
        case Direction::UP:
            start.y = bottomLeftWorldPosition.y - 2 * Margin();
            break;
        case Direction::RIGHT:
            start.x = bottomLeftWorldPosition.x - Margin();
            break;
        default:
            break;
    }
    host::Node& transform = entityView->Transform();
    // Set before the tween is made, so that the slide starts at this point and not where the exit
    // or the spawn left the boss.
    transform.SetWorldPosition(start);
    return CreateMoveInTween(transform, to.LocalPosition());
}

host::Task<> JumpMoveAbilityView::CreateMoveInTween(host::Node& transform, glm::vec3 destPos) {
    return TweenWait::WaitForCompletion(host::Tween::LocalMove(transform, destPos, kMoveSeconds));
}

host::Task<> JumpMoveAbilityView::OnLand(JumpMoveData, host::Lease<EntityView>) {
    return host::Task<>::Done();
}

}  // namespace kestrova::view
