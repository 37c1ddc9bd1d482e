/*
 * Runs the win-streak show: a pooled bag appears, opens and shrinks away, while a move token and
 * copies of the booster pieces pop out and fly to the move counter and their tiles. The bag keeps
 * its own timeline and reports its opening and its end through two signals, which set flags that
 * Animate waits on. The copies are for show: AddMoves and ShowRealPieces give the level its moves
 * and real pieces, at the landing or else in CleanUp. One deadline bounds the animator's waits.
 * The pools must be registered before the show takes items from them.
 */
#include "custom/view/play/win_streak_show.h"

#include <algorithm>
#include <array>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "custom/view/play/custom_play_game_view.h"
#include "foundation/scene/asset_pool.h"
#include "host/animation/tween.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/render/sprite.h"
#include "host/scene/node.h"
#include "kestrova/contracts/game_controller.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/game_view.h"
#include "kestrova_view/board/tile_view.h"
#include "kestrova_view/entity/entity_view.h"
#include "ui/effects/effect_handler.h"
#include "ui/sound/sound_catalogue.h"

namespace custom::view {

using kestrova::view::EntityView;

namespace {

// The board draws in reference units under its camera offset (a tile is 71), and so does the
// show: the bag, its presents and their hops are placed in those units. The bag's and the move
// token's art is scaled up to them in their prefabs.

constexpr std::array<const char*, 4> kBagParts{"bottom_back", "bottom_front", "closed", "open"};

// `part` indexes kBagParts, so streak 2 with part 2 asks for "trunk_2_closed". A streak outside 1
// to 3 gives null, which SetLayer then stores as the layer's sprite.
const host::render::Sprite* BagSprite(int streak, std::size_t part) {
    if (streak < 1 || streak > 3) return nullptr;
    return host::App::Get().Service<host::prefab::PrefabLibrary>().Sprites().Find(
        "trunk_" + std::to_string(streak) + "_" + kBagParts[part]);
}

void SetLayer(const host::Handle<host::render::SpriteRenderer>& renderer, const host::render::Sprite* sprite,
              int order) {
    if (!renderer) return;
    renderer->sprite = sprite;
    renderer->sortingLayer = host::render::SortingLayer::GameEffect;
    renderer->sortingOrder = order;
}

// The presents' pop out of the bag: a bounce up in size and a short rise.
void PopOut(host::Node& node) {
    host::Tween::Scale(node, 1.5f, 0.3).Ease(host::Ease::OutBack, 5);
    const glm::vec3 at = node.LocalPosition();
    host::Tween::LocalMove(node, at + glm::vec3(0, 44, 0), 0.25).Ease(host::Ease::OutCirc);
}

// A hop to `end` (local to the node's parent): across with quad-out, up by `power` over 40 % of
// the time and down to the end over the rest.
host::Sequence CustomLocalJump(host::Node& node, glm::vec3 end, float power, double duration) {
    // The start is read once, so `power` is a height above the start and not above the end. From y
    // 100 with power 300 over 1 s, the node rises to 400 in 0.4 s and comes to end.y in the other
    // 0.6 s.
    const glm::vec3 start = node.LocalPosition();
    host::Sequence jump;
    jump.Insert(0, host::Tween::Value(start.x, end.x, duration,
                                      [&node](float x) {
                                          // The x and y tweens run at the same time, so each reads
                                          // the current position again and replaces its own axis;
                                          // writing a stored position would undo the other's step.
                                          glm::vec3 p = node.LocalPosition();
                                          node.SetLocalPosition({x, p.y, p.z});
                                      })
                       .Ease(host::Ease::OutQuad)
                       .Target(node));
    jump.Insert(0, host::Tween::Value(start.y, start.y + power, duration * 0.4,
                                      [&node](float y) {
                                          glm::vec3 p = node.LocalPosition();
                                          node.SetLocalPosition({p.x, y, p.z});
                                      })
                       .Ease(host::Ease::OutCirc)
                       .Target(node));
    jump.Insert(duration * 0.4, host::Tween::Value(start.y + power, end.y, duration * 0.6,
                                                   [&node](float y) {
                                                       glm::vec3 p = node.LocalPosition();
                                                       node.SetLocalPosition({p.x, y, p.z});
                                                   })
                                    .Ease(host::Ease::InCubic)
                                    .Target(node));
    jump.Target(node);
    return jump;
}

}  // namespace

// ---- the bag

void WinStreakEffect::Initialize(int streak) {
    // The bag comes from a pool and may have been shown before, so its scale, place, sprites and
    // tops are put back to the closed state here, before AnimateAppear.
    GetNode().SetLocalScale(glm::vec3(1));
    GetNode().SetWorldPosition({0, 0, 0});
    SetSprite(streak);
    if (openedTop) openedTop->GetNode().SetActive(false);
    if (closedTop) closedTop->GetNode().SetActive(true);
}

void WinStreakEffect::SetSprite(int streak) {
    // The orders make the bag look hollow: the opened top (-10100) lies behind the back (-10000),
    // and the front (100) and closed top (200) lie before them. What is drawn between -10000 and
    // 100 on this sorting layer appears inside the bag.
    SetLayer(background, BagSprite(streak, 0), -10000);
    SetLayer(foreground, BagSprite(streak, 1), 100);
    SetLayer(closedTop, BagSprite(streak, 2), 200);
    SetLayer(openedTop, BagSprite(streak, 3), -10100);
}

void WinStreakEffect::AnimateAppear() {
    if (bagRoot) {
        // Zero is set first so that the bag grows from nothing. The timeline starts in the same
        // call and counts from here, without waiting for the growth to end.
        bagRoot->SetLocalScale(glm::vec3(0));
        host::Tween::Scale(*bagRoot, kBagScale, kAppearSeconds).Ease(host::Ease::OutBack).Target(*this);
    }
    StartRoutine(Timeline());
}

host::Task<> WinStreakEffect::Timeline() {
    co_await host::Delay(kOpenAfterSeconds);
    if (closedTop) closedTop->GetNode().SetActive(false);
    if (openedTop) openedTop->GetNode().SetActive(true);
    if (bagRoot) (void)host::Tween::PunchScale(*bagRoot, glm::vec3(0.08f), 0.25).Target(*this);
    OnOpen();
    // The delay is the difference because kOpenAfterSeconds has already passed, which makes both
    // constants times from the start of the timeline. The shrinking then adds 0.2 s before the
    // disappearance is signalled.
    co_await host::Delay(kGoneAfterSeconds - kOpenAfterSeconds);
    if (bagRoot) co_await host::Tween::Scale(*bagRoot, 0.0f, 0.2).Ease(host::Ease::InBack).Target(*this);
    OnDisappear();
}

void WinStreakEffect::OnOpen() {
    onBagOpen.Emit();
}

void WinStreakEffect::OnDisappear() {
    onBagDisappear.Emit();
}

void WinStreakEffect::OnDisable() {
    // Back in the pool: whoever listened hears nothing more from this copy.
    onBagOpen = host::Signal<>();
    onBagDisappear = host::Signal<>();
    // The bag's tweens name this component as their target, although they scale bagRoot, so this
    // one call ends them.
    host::Tween::KillTarget(*this);
}

// ---- the show

const std::vector<glm::vec3>& WinStreakAnimator::EntityLocalPositions(int streak) {
    // One row per streak count. Slot 0 belongs to the move token and the following slots to the
    // booster pieces in their order.
    static const std::array<std::vector<glm::vec3>, 3> kPositions{{
        {{0, 100, 0}},
        {{-50, 90, 0}, {50, 90, 0}},
        {{-75, 90, 0}, {0, 100, 0}, {75, 90, 0}},
    }};
    // The clamp keeps the index in range: a streak of 5 uses the third row, and 0 or less the
    // first.
    return kPositions[static_cast<std::size_t>(std::clamp(streak, 1, 3) - 1)];
}

// A higher target gets a higher hop, within limits: y 0 gives 300, y -250 gives 100 and y 200
// gives 450.
float WinStreakAnimator::JumpPower(float targetY) {
    return std::clamp(targetY + 300, 100.0f, 450.0f);
}

host::Task<> WinStreakAnimator::Animate(CustomPlayGameView& view, WinStreakBoosterInfo info) {
    view_ = &view;
    info_ = std::move(info);
    WinStreakEffect* effect =
        foundation::Pool::GetItem<WinStreakEffect>(WinStreakEffect::kPoolName, &view.GetCameraOffset());
    // One point in time for the whole show, handed on to OnBagGone, so that its waits share what
    // is left instead of each starting a new allowance.
    const double deadline = host::App::Get().Time().time + kMaxShowSeconds;
    if (effect) {
        effect_ = effect;
        effect->Initialize(info_.streakCount);
        opened_ = effect->onBagOpen.Connect([this] { bagOpened_ = true; });
        gone_ = effect->onBagDisappear.Connect([this] { bagGone_ = true; });
        effect->AnimateAppear();
        // The waits test a handle rather than the raw pointer, so a bag destroyed meanwhile ends
        // them at once instead of leaving them to the deadline.
        const host::Handle<WinStreakEffect> bag(effect);
        auto over = [bag, deadline] { return !bag || host::App::Get().Time().time >= deadline; };
        co_await host::WaitUntil([this, over] { return bagOpened_ || over(); });
        // A wait also ends when the bag is lost or time is up, so the flag decides whether the
        // step runs. CleanUp then makes up for a landing that did not happen.
        if (bagOpened_) OnBagOpen();
        co_await host::WaitUntil([this, over] { return bagGone_ || over(); });
        if (bagGone_) co_await OnBagGone(deadline);
    } else {
        host::LogWarning("WinStreak", "no bag to show the streak's presents in");
    }
    CleanUp();
}

void WinStreakAnimator::OnBagOpen() {
    ui::SimpleSound::Instance().Play("winstreak_appear");
    WinStreakEffect* effect = effect_.Get();
    host::Node* parent = effect ? effect->GetBoosterParent() : nullptr;
    CustomPlayGameView* view = view_.Get();
    if (!parent || !view) return;
    const std::vector<glm::vec3>& positions = EntityLocalPositions(info_.streakCount);
    // When the pool gives no token, moveItem_ stays empty and the flight goes on with the pieces
    // alone.
    if (host::Lease<foundation::Recycler> item = foundation::Pool::GetItem(kMoveItemPool, parent)) {
        host::Node& node = item->GetNode();
        node.SetLocalScale(glm::vec3(1));
        node.SetLocalPosition(positions[0]);
        PopOut(node);
        moveItem_ = &node;
    }
    const std::size_t count = info_.createdBoosterInfos.size();
    for (std::size_t k = 0; k < count; ++k) {
        const CreateBoosterInfo& created = info_.createdBoosterInfos[k];
        EntityView* copy = kestrova::view::ViewFactory::CreateEntityView(
            view->Controller(), nullptr, *created.entity, kestrova::DrawMode::GAME, kestrova::Layer::END);
        if (!copy) continue;
        host::Node& node = copy->GetNode();
        node.SetParent(parent, false);
        node.SetLocalScale(glm::vec3(1));
        // Slot 0 is the token's, so piece k takes slot k + 1: with a streak of 3, pieces 0 and 1
        // stand at x 0 and 75. A piece beyond the row's slots goes to the middle.
        node.SetLocalPosition(k + 1 < positions.size() ? positions[k + 1] : glm::vec3(0, 90, 0));
        copy->ResetRenderers("MissionEffect", "MaskSprite0");
        // Two presents: the line piece draws over the bomb.
        if (k == 0 && count == 2)
            for (auto* renderer : node.GetComponentsInChildren<host::render::SpriteRenderer>()) {
                ++renderer->sortingOrder;
                // Remembered so that CleanUp can take the extra step back; the loop stops after
                // one renderer, the one that was raised.
                raised_ = renderer;
                break;
            }
        PopOut(node);
        entityViews_.emplace_back(copy);
    }
}

host::Task<> WinStreakAnimator::OnBagGone(double deadline) {
    CustomPlayGameView* view = view_.Get();
    if (!view) co_return;
    host::Node& offset = view->GetCameraOffset();
    host::Sequence flights;
    if (host::Node* item = moveItem_.Get()) {
        item->SetParent(&offset, true);
        // The pop-out's scale and move tweens may still be running and would pull against the
        // flight, so they are ended before it starts. The pieces below get the same treatment.
        host::Tween::KillTarget(*item);
        if (host::Node* counter = view->MoveLeftTransform()) {
            // Two world units high, where the counter is on the screen.
            flights.Insert(0, host::Tween::Scale(*item, 1.0f, 0.5).Ease(host::Ease::InOutQuad));
            flights.Insert(0, host::Tween::Jump(*item, counter->WorldPosition(), 2.0f, 1, kFlightSeconds,
                                                host::PathSpace::World));
        }
    }
    for (std::size_t k = 0; k < entityViews_.size() && k < info_.createdBoosterInfos.size(); ++k) {
        EntityView* copy = entityViews_[k].Get();
        const kestrova::view::TileView* tile = view->GetTileView(*info_.createdBoosterInfos[k].tile);
        if (!copy || !tile) continue;
        host::Node& node = copy->GetNode();
        node.SetParent(&offset, true);
        host::Tween::KillTarget(node);
        // CustomLocalJump works in the parent's space, which is now the camera offset, so the
        // tile's world position is converted to it. JumpPower's limits are in these units too.
        const glm::vec3 target = offset.InverseTransformPoint(tile->GetNode().WorldPosition());
        const float power = JumpPower(target.y);
        flights.Insert(0, host::Tween::Scale(node, 1.0f, 0.5).Ease(host::Ease::InOutQuad));
        flights.Insert(0, CustomLocalJump(node, target, power, kFlightSeconds));
    }
    ui::SimpleSound::Instance().Play("winstreak_move");
    co_await host::WaitUntil(
        [&flights, deadline] { return !flights.IsActive() || host::App::Get().Time().time >= deadline; });
    // The token is hidden by its scale and stays out of the pool until CleanUp; OnBagOpen sets the
    // scale to 1 when a token is taken again.
    if (host::Node* item = moveItem_.Get()) item->SetLocalScale(glm::vec3(0));
    AddMoves();
    // view_ is read again because the board view may have gone during the wait.
    if (host::Node* counter = view_ ? view_->MoveLeftTransform() : nullptr)
        if (ui::EffectHandler* effect = ui::EffectHandler::CreateEffect("AbilityGet", nullptr, "play"))
            effect->GetNode().SetWorldPosition(counter->WorldPosition());
    ShowRealPieces();
    // The copies wiggle as the real pieces grow in their place.
    host::Sequence wiggles;
    for (auto& copy : entityViews_) {
        if (!copy) continue;
        host::Node& node = copy->GetNode();
        // Between 0.1 and 0.35 s the copy grows to 1.75 and tilts by 15 degrees, and by 0.6 s it
        // is back at scale 1 and upright.
        wiggles.Insert(0.1, host::Tween::Scale(node, 1.75f, 0.25));
        wiggles.Insert(0.1, host::Tween::LocalRotateEuler(node, {0, 0, -15}, 0.25));
        wiggles.Insert(0.35, host::Tween::Scale(node, 1.0f, 0.25));
        wiggles.Insert(0.35, host::Tween::LocalRotateEuler(node, {0, 0, 0}, 0.25));
    }
    ui::SimpleSound::Instance().Play("winstreak_arrive");
    co_await host::WaitUntil(
        [&wiggles, deadline] { return !wiggles.IsActive() || host::App::Get().Time().time >= deadline; });
    isAnimateEnd_ = true;
}

void WinStreakAnimator::AddMoves() {
    // Both OnBagGone and CleanUp call this, and the flag keeps the moves from being added twice.
    // It is set before the checks, so a call that finds no view or controller also counts as done.
    if (movesAdded_) return;
    movesAdded_ = true;
    CustomPlayGameView* view = view_.Get();
    if (view && view->Controller() && info_.moveCount > 0)
        view->Controller()->AddAllowedMove(info_.moveCount);
}

void WinStreakAnimator::ShowRealPieces() {
    // Guarded like AddMoves: the landing normally does this, and the later call from CleanUp then
    // finds nothing to do.
    if (piecesShown_) return;
    piecesShown_ = true;
    CustomPlayGameView* view = view_.Get();
    if (!view) return;
    for (const CreateBoosterInfo& created : info_.createdBoosterInfos) {
        // The board is told of the new entity before its tile view is looked up, so a missing tile
        // view costs the flash and the growth but not this call.
        view->OnCreateEntity(*created.tile, *created.entity);
        kestrova::view::TileView* tile = view->GetTileView(*created.tile);
        if (!tile) continue;
        if (ui::EffectHandler* flash = ui::EffectHandler::CreateEffect("WinStreakAppear", nullptr, "play"))
            flash->GetNode().SetWorldPosition(tile->GetNode().WorldPosition());
        // The replaced entity's view goes after the new one has been announced and before the new
        // one starts to grow.
        if (created.previousEntity) tile->DestroyEntityView(*created.previousEntity);
        if (EntityView* shown = tile->GetEntityView(*created.entity)) shown->StartRoutine(shown->Enlarge({}));
    }
}

void WinStreakAnimator::CleanUp() {
    // Whatever cut the show short, the level gets its move and its pieces.
    AddMoves();
    ShowRealPieces();
    // The handlers capture this animator, so they are disconnected before the bag is given back.
    opened_.Reset();
    gone_.Reset();
    // The raised order is taken back while the copy still exists; once the copies are destroyed,
    // the handle may no longer lead to the renderer.
    if (host::render::SpriteRenderer* renderer = raised_.Get()) --renderer->sortingOrder;
    raised_ = {};
    for (auto& copy : entityViews_)
        if (EntityView* live = copy.Get()) live->DestroySelf();
    entityViews_.clear();
    // Handles are used because the bag or the token may already have been destroyed with the
    // board; what is gone is skipped.
    if (WinStreakEffect* effect = effect_.Get()) foundation::Pool::AbandonImmediate(effect->GetNode());
    if (host::Node* item = moveItem_.Get()) foundation::Pool::AbandonImmediate(*item);
    effect_ = {};
    moveItem_ = {};
}

// ---- registration

void RegisterWinStreakShow(host::prefab::Registry& registry) {
    using host::Node;
    using host::render::SpriteRenderer;
    registry.Add<WinStreakEffect>("WinStreakEffect")
        .Reference<Node>("bagRoot", &WinStreakEffect::bagRoot)
        .Reference<SpriteRenderer>("background", &WinStreakEffect::background)
        .Reference<SpriteRenderer>("foreground", &WinStreakEffect::foreground)
        .Reference<SpriteRenderer>("openedTop", &WinStreakEffect::openedTop)
        .Reference<SpriteRenderer>("closedTop", &WinStreakEffect::closedTop)
        .Reference<Node>("boosterParent", &WinStreakEffect::boosterParent);
}

void RegisterWinStreakShowPools() {
    foundation::Pool::RegisterPrefabPool(WinStreakEffect::kPoolName, "board/effects/WinStreakEffect",
                                         "custom_view");
    foundation::Pool::RegisterPrefabPool(WinStreakAnimator::kMoveItemPool, "board/effects/WinStreakMoveItem",
                                         "custom_view");
    // This name is the one ShowRealPieces passes to CreateEffect, so the two strings must change
    // together.
    foundation::Pool::RegisterPrefabPool("WinStreakAppear", "board/effects/WinStreakAppear", "custom_view");
}

}  // namespace custom::view
