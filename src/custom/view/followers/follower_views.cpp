/*
 * Plays the sprites, animator triggers and pooled effects of the follower pieces as board events
 * reach their views. Each OnCreate here lets CustomEntityView bind the tile, entity and mode first
 * and picks the look afterwards. The top's view keeps one lease on its running hit effect: OnHit
 * replaces it, and OnMoveFollower and DestroySelf clear it. Sender hits and matches are passed on
 * to matchableView, which OnCreate resets for each use. The functions at the end tie view names to
 * prefabs and list the effect names used here.
 */
#include "custom/view/followers/follower_views.h"

// The rules' obstacle header expects the play controller to be known.
#include "custom/rules/config/game_parameters.h"
#include "custom/rules/entities/obstacles.h"
#include "custom/view/blockers/blocker_view_support.h"
#include "custom/view/mission/ease_conversion.h"
#include "custom/view/parts/view_parts.h"
#include "foundation/utility/random.h"
#include "host/animation/animator.h"
#include "host/animation/animator_component.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/pieces/followers.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/play_game_view.h"
#include "ui/effects/effect_handler.h"

namespace custom::view {

namespace {

constexpr int kDropLockMilliseconds = 100;
constexpr int kGoalWaitMilliseconds = 430;
constexpr float kFlownScale = 0.56f;
constexpr double kShrinkSeconds = 0.3;

// Both mission modes share one look; every other mode gets the default sprite and the idle
// trigger.
bool IsMission(DrawMode mode) {
    return mode == DrawMode::MISSION || mode == DrawMode::MISSION_FOR_PLACEMENT;
}

}  // namespace

// ---- spinning top

const std::map<int, std::string>& CustomFollowerBlockerPieceView::HitAnimations() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. Counts outside 1 to 5 have no row.
    static const std::map<int, std::string> table = {
        {1, "1st"}, {2, "2nd"}, {3, "3rd"}, {4, "4th"}, {5, "5th"}};
    return table;
}

void CustomFollowerBlockerPieceView::OnCreate(
    Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
    std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, boundEntity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    SetSprite(mode);
    SetTrigger(animator.Get(), IsMission(mode) ? "mission" : "idle");
}

// Does nothing while the handle is empty or its component has no animator to give.
void CustomFollowerBlockerPieceView::ResetTrigger(const std::string& trigger) {
    auto* component = animator.Get();
    if (auto* live = component ? component->GetAnimator() : nullptr) live->ResetTrigger(trigger);
}

void CustomFollowerBlockerPieceView::SetSprite(DrawMode mode) {
    SetSpriteByName(spriteRenderer.Get(), IsMission(mode) ? MISSION_SPRITE : DEFAULT_SPRITE);
}

// The lease holds the effect's Recycler, and the handler is looked up on the same node. Gives null
// when the lease has nothing to offer.
ui::EffectHandler* CustomFollowerBlockerPieceView::HitFollowerEffect() const {
    auto* recycler = hitFollowerEffect_.Get();
    return recycler ? recycler->GetNode().GetComponent<ui::EffectHandler>() : nullptr;
}

// The effect must be destroyed before the lease is reset, because it is found through that lease;
// the other way round it would be lost and left playing. A first hit arrives with an empty lease
// and finds nothing to destroy.
void CustomFollowerBlockerPieceView::ClearHitFollowerEffect() {
    if (auto* effect = HitFollowerEffect()) effect->DestroyEffect();
    hitFollowerEffect_.Reset();
}

host::Task<> CustomFollowerBlockerPieceView::OnHit(PlayGameView&, Tile& tile, Entity& hitEntity,
                                                   kestrova::HitType) {
    // The spin follows the count stored in the entity: 3 sets "3rd". A count of 0 or 6 has no row,
    // so both triggers are left alone, while the effect and the drop lock below still go ahead.
    if (const auto* top = dynamic_cast<const CustomFollowerBlockerPiece*>(&hitEntity)) {
        const auto spin = HitAnimations().find(top->hitCount);
        if (spin != HitAnimations().end()) {
            ResetTrigger("idle");
            SetTrigger(animator.Get(), spin->second);
        }
    }
    // The lease has room for one effect, so the previous hit's effect ends before a new one is
    // made. If creation then fails, the lease simply stays empty.
    ClearHitFollowerEffect();
    if (auto* effect = ui::EffectHandler::CreateEffect("HitFollower", &GetNode(), "play")) {
        effect->GetNode().SetLocalPosition(glm::vec3(0));
        effect->GetNode().SetLocalScale(glm::vec3(1));
        hitFollowerEffect_ =
            host::Lease<foundation::Recycler>(effect->GetNode().GetComponent<foundation::Recycler>());
    }
    // Started among this use's tasks instead of being returned: the hit reports done at once while
    // the tile stays locked for another 100 ms.
    UseTasks().Start(AddLockDrop(host::Ref<Tile>(&tile)));
    return host::Task<>::Done();
}

// The tile reference is taken by value so that it lives in the coroutine's frame across the wait.
// Each call makes exactly one lock and one unlock, so two quick hits give two overlapping pairs.
host::Task<> CustomFollowerBlockerPieceView::AddLockDrop(host::Ref<Tile> tile) {
    // Lowered on every way out, a cancelled use included.
    struct DropLock {
        host::Ref<Tile> tile;
        explicit DropLock(host::Ref<Tile> locked) : tile(std::move(locked)) { tile->LockDrop(); }
        ~DropLock() { tile->UnlockDrop(); }
        // A copy would unlock the tile a second time when it was destroyed.
        DropLock(const DropLock&) = delete;
        DropLock& operator=(const DropLock&) = delete;
    };
    // It has to be a named local: an unnamed temporary would unlock the tile before the wait had
    // begun.
    const DropLock lock(std::move(tile));
    co_await parts::WaitMilliseconds(kDropLockMilliseconds);
}

// Only a top without banked hits returns to idle after a move; one that has been hit keeps its
// spin.
void CustomFollowerBlockerPieceView::OnEndMoveEntity(Tile&, Tile&) {
    const auto* top = dynamic_cast<const CustomFollowerBlockerPiece*>(entity.Get());
    if (top && top->hitCount == 0) SetTrigger(animator.Get(), "idle");
}

void CustomFollowerBlockerPieceView::OnMoveFollower(kestrova::IPlayGameController& controller, Tile& tile,
                                                    Tile& nextTile) {
    CustomEntityView::OnMoveFollower(controller, tile, nextTile);
    // While the next tile is in the current camera the spin and the effect carry on through the
    // ride. Once it is outside, both are dropped, after the base class has handled the move.
    if (controller.IsInsideCurrentCamera(nextTile)) return;
    SetTrigger(animator.Get(), "idle");
    ClearHitFollowerEffect();
}

host::Task<> CustomFollowerBlockerPieceView::OnAchieveMission(PlayGameView&, glm::vec3 goalPosition, Tile*,
                                                              Entity*) {
    ResetTrigger("mission");
    SetTrigger(animator.Get(), "goal");
    // A copy given back meanwhile belongs to its next use: it flies nowhere.
    const auto use = CurrentUse();
    co_await parts::WaitMilliseconds(kGoalWaitMilliseconds);
    if (CurrentUse() != use) co_return;
    const auto& tuning = GameParametersManager::Instance();
    // Cosmetic: the app's shared generator, never the level's.
    const double t = foundation::SharedRandom().NextDouble();
    // Maps t linearly onto the configured range: with 0.4 to 0.8 seconds, a t of 0.25 gives 0.5
    // seconds.
    const float seconds =
        tuning.missionMoveRandomDuration.min +
        static_cast<float>(t) * (tuning.missionMoveRandomDuration.max - tuning.missionMoveRandomDuration.min);
    host::Node& node = GetNode();
    // The flight ends at depth 0, whatever depth the goal was given with.
    goalPosition.z = 0;
    host::Sequence flight;
    flight.Append(host::Tween::Move(node, goalPosition, seconds).Ease(ToHostEase(tuning.missionMoveEase)));
    // Joined to the move and given the same duration, so the top reaches its small size just as it
    // arrives.
    flight.Join(host::Tween::Scale(node, kFlownScale, seconds));
    flight.Target(node);
    co_await flight.Wait();
}

void CustomFollowerBlockerPieceView::DestroySelf() {
    ClearHitFollowerEffect();
    CustomEntityView::DestroySelf();
}

void CustomFollowerBlockerPieceView::CreateGoalFollower() {
    parts::EffectAt("GoalFollower", GetNode());
}

// ---- goal

void CustomFollowerGoalView::OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                                      std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, boundEntity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    Redraw(boundEntity);
}

// Display types other than 0 and 1 match neither line, and the renderer keeps the sprite it
// already has.
void CustomFollowerGoalView::Redraw(const Entity& shown) {
    if (shown.displayType == 1) SetSpriteByName(spriteRenderer.Get(), "moveroad_goal");
    if (shown.displayType == 0) SetSpriteByName(spriteRenderer.Get(), "spinning_top_box");
}

// ---- sender and receiver

void CustomFollowerSenderPieceView::OnCreate(
    Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
    std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, boundEntity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    // Views are reused, so match state from an earlier use must not reach this one.
    matchableView.Reset();
    Redraw(&boundEntity);
}

// Draws again on each update, so that a changed colour shows.
void CustomFollowerSenderPieceView::OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) {
    CustomEntityView::OnUpdate(tile, updated, visibleMaxLayer);
    Redraw(&updated);
}

void CustomFollowerSenderPieceView::HideAllChildren() {
    parts::HideAllChildren(GetNode());
}

// Everything is hidden first, or the child of the previous colour would stay visible beside the
// new one. An entity without a colour, or a colour without a child name, leaves all children
// hidden.
void CustomFollowerSenderPieceView::Redraw(const Entity* shown) {
    HideAllChildren();
    const auto colour = parts::ColourOf(shown);
    if (!colour) return;
    const std::string_view name = parts::ColourChildName(*colour);
    if (!name.empty()) parts::ShowChild(GetNode(), name);
}

host::Task<> CustomFollowerSenderPieceView::OnHit(PlayGameView&, Tile&, Entity& hitEntity,
                                                  kestrova::HitType) {
    return matchableView.OnHit(*this, hitEntity);
}

void CustomFollowerSenderPieceView::OnMatch(PlayGameView& playGameView, Tile& start, Tile& end) {
    matchableView.OnMatch(*this, playGameView, start, end);
}

// The returned task lasts as long as the shrink, 0.3 seconds, so awaiting the hit means awaiting
// the shrink.
host::Task<> CustomFollowerReceiverPieceView::OnHit(PlayGameView&, Tile&, Entity&, kestrova::HitType) {
    return parts::ScaleTo(GetNode(), glm::vec3(0), kShrinkSeconds);
}

// ---- set-up

void RegisterFollowerViews(host::prefab::Registry& registry) {
    // The references are bound by string, so renaming a member does not rename its key. Sender and
    // receiver need none, as they work on their own node and its children.
    registry.Add<CustomFollowerBlockerPieceView>("CustomFollowerBlockerPieceView")
        .Reference<host::render::SpriteRenderer>("spriteRenderer",
                                                 &CustomFollowerBlockerPieceView::spriteRenderer)
        .Reference<host::animation::AnimatorComponent>("animator", &CustomFollowerBlockerPieceView::animator);
    registry.Add<CustomFollowerGoalView>("CustomFollowerGoalView")
        .Reference<host::render::SpriteRenderer>("spriteRenderer", &CustomFollowerGoalView::spriteRenderer);
    registry.Add<CustomFollowerSenderPieceView>("CustomFollowerSenderPieceView");
    registry.Add<CustomFollowerReceiverPieceView>("CustomFollowerReceiverPieceView");
}

const std::vector<ViewPrefab>& FollowerViewPrefabs() {
    // The names on the left carry the Custom prefix only in the first row, while all the paths
    // have it.
    static const std::vector<ViewPrefab> rows = {
        {"CustomFollowerBlockerPiece", "board/custom_follower_blocker_piece_view"},
        {"FollowerGoal", "board/custom_follower_goal_view"},
        {"FollowerSenderPiece", "board/custom_follower_sender_piece_view"},
        {"FollowerReceiverPiece", "board/custom_follower_receiver_piece_view"},
    };
    return rows;
}

const std::vector<const char*>& FollowerViewEffects() {
    // These are the names OnHit and CreateGoalFollower ask for; keep them in step.
    static const std::vector<const char*> names = {"HitFollower", "GoalFollower"};
    return names;
}

}  // namespace custom::view
