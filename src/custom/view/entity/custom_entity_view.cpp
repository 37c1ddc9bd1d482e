/*
 * Prepares entity views for the board, the editor, the placement tool and the mission display, and
 * animates them. The OnCreateIn methods share the reset helpers and differ mainly in sorting
 * layer, material and collider. Motions are tweens bound to a node, so a later one can kill what
 * is still running there; the shock-wave push is also kept in a field so that it can be stopped by
 * itself. DestroySelf ends the push, the move strategy and nested effects before the base class
 * takes the view down. MatchableView adds the slide of a matched piece and the timing of a hit.
 */
#include "custom/view/entity/custom_entity_view.h"

#include <fmt/format.h>

#include <glm/geometric.hpp>
#include <typeinfo>

#include "custom/rules/config/game_parameters.h"
#include "custom/view/mission/ease_conversion.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/scene/singleton_component.h"
#include "foundation/utility/random.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/input/input.h"
#include "host/render/sprite.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/play_game_view.h"
#include "kestrova_view/board/tile_view.h"
#include "ui/effects/effect_handler.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"

namespace custom::view {

namespace {

constexpr glm::vec2 kPlacementColliderSize{60, 60};
constexpr float kWobbleDegrees = 12;
constexpr float kPressedScale = 0.93f;

host::Task<> WaitSeconds(double seconds) {
    co_await host::Delay(seconds);
}

float RandomBetween(const MinMaxParameter& range) {
    // Cosmetic: the app's shared generator, never the level's.
    const double t = foundation::SharedRandom().NextDouble();
    // Linear between the bounds: with min 0.2, max 0.6 and t 0.25 the result is 0.3. Equal bounds
    // give that one value.
    return range.min + static_cast<float>(t) * (range.max - range.min);
}

}  // namespace

// An unknown name is logged and returned as null, so callers must accept a null sprite.
const host::render::Sprite* CachedSprite(const std::string& name) {
    const auto* found = host::App::Get().Service<host::render::SpriteLibrary>().Find(name);
    if (!found) host::LogError("custom_view", "No sprite {}", name);
    return found;
}

void DrawInfo::Draw(host::render::SpriteRenderer& renderer) const {
    // An unknown name assigns null, so the renderer does not keep the sprite it showed before.
    renderer.sprite = CachedSprite(spriteName);
    renderer.SetColour(spriteColor);
}

// ---- CustomEntityView

void CustomEntityView::Awake() {
    host::Node& node = GetNode();
    rectTr = node.rect ? &node : nullptr;
    // May be null for a view without a sorting group; ResetRenderers checks for that.
    sortingGroup = node.GetComponent<host::render::SortingGroup>();
}

MovingState CustomEntityView::GetMovingState() const {
    const auto* strategy = MoveStrategy();
    // A view without a move strategy counts as finished, so code waiting for movement to end is
    // not held up by it.
    return strategy ? strategy->GetMovingState() : MovingState::FINISHED;
}

void CustomEntityView::ResetRenderers(const std::string& sortingLayer, const std::string& materialName) {
    if (auto* group = sortingGroup.Get())
        group->sortingLayer = host::render::SortingLayerByName(sortingLayer);
    // An empty name means that only the sorting layer changes, which is what
    // ResetSortingGroupLayer relies on.
    if (materialName.empty()) return;
    // Only two materials are ever applied: any name other than the off-board one selects the
    // on-board one.
    const char* applied = materialName == kOffBoardMaterial ? kOffBoardMaterial : kOnBoardMaterial;
    for (auto* renderer : GetNode().GetComponentsInChildren<host::render::Renderable>(true)) {
        const std::string& current = renderer->material;
        // Replaces just the plain and mask materials; a renderer with some other material keeps
        // it.
        if (current == "Default" || current.starts_with("MaskSprite")) renderer->material = applied;
    }
}

void CustomEntityView::ResetSortingGroupLayer(const std::string& sortingLayer) {
    ResetRenderers(sortingLayer, std::string());
}

void CustomEntityView::OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                                std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    EntityView::OnCreate(tile, boundEntity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    // OnMatchFailed wobbles the node held here, which at creation is the view's own.
    pivot = &GetNode();
}

void CustomEntityView::ResetTransform() {
    EntityView::ResetTransform();
}

void CustomEntityView::ResetCustomEntityView() {
    ResetTransform();
    // A view used earlier for placement carries a collider and the tool layer; both are undone
    // here before it serves elsewhere.
    if (auto* collider = GetNode().GetComponent<host::input::BoxCollider2D>()) collider->Destroy();
    SetLayer(kestrova::view::kEntityViewLayer);
}

void CustomEntityView::OnCreateInGame() {
    ResetCustomEntityView();
    ResetRenderers("Game", kOnBoardMaterial);
}

void CustomEntityView::OnCreateInEditor(Entity& boundEntity, Layer visibleMaxLayer) {
    ResetCustomEntityView();
    // Redrawn before the renderers are reset, so that the material and layer are applied to the
    // redrawn view.
    RedrawEditorMode(boundEntity, visibleMaxLayer);
    ResetRenderers("Game", kOffBoardMaterial);
}

void CustomEntityView::OnCreateInEditorForPlacement() {
    // Calls only ResetTransform, because the fuller reset would destroy the collider this mode
    // needs. An existing collider is reused, so repeated calls do not add a second.
    ResetTransform();
    auto* collider = GetNode().GetComponent<host::input::BoxCollider2D>();
    if (!collider) collider = &GetNode().AddComponent<host::input::BoxCollider2D>();
    collider->size = kPlacementColliderSize;
    ResetRenderers("Tool", kOffBoardMaterial);
    SetLayer(kestrova::view::kToolViewLayer);
}

void CustomEntityView::OnCreateInMission() {
    ResetCustomEntityView();
    ResetRenderers("GameEffect", kOffBoardMaterial);
}

void CustomEntityView::OnMatchFailed(PlayGameView&, Tile&) {
    ui::SimpleSound::Instance().Play("wrong", false, 0.02f, 1, 1);
    UseTasks().Start(ui::HapticHelper::PlayMatchFailed());

    host::Node* node = pivot.Get();
    // The sound and the haptics have already started, so a view without a pivot still gives that
    // feedback.
    if (!node) return;
    // A second failure during a wobble starts again from rest, not from a half-turned pose. The
    // kill is not limited to the wobble: it reaches other tweens aimed at this node as well.
    host::Tween::KillTarget(*node);
    node->SetLocalEulerAngles(glm::vec3(0));
    node->SetLocalScale(glm::vec3(1));

    host::Sequence rotation;
    // Swings to 12, -12, 12, -12 and back to 0 degrees in 0.05 + 3 * 0.08 + 0.05 = 0.34 s.
    const float steps[] = {kWobbleDegrees, -kWobbleDegrees, kWobbleDegrees, -kWobbleDegrees, 0};
    const double seconds[] = {0.05, 0.08, 0.08, 0.08, 0.05};
    for (int i = 0; i < 5; ++i)
        rotation.Append(
            host::Tween::LocalRotateEuler(*node, {0, 0, steps[i]}, seconds[i]).Ease(host::Ease::Linear));
    rotation.Target(*node);

    // A sequence of its own, so the press runs alongside the wobble: 0.04 s down, 0.24 s held and
    // 0.04 s up, 0.32 s in all.
    host::Sequence scale;
    scale.Append(
        host::Tween::Scale(*node, glm::vec3(kPressedScale, kPressedScale, 1), 0.04).Ease(host::Ease::Linear));
    scale.AppendInterval(0.24);
    scale.Append(host::Tween::Scale(*node, glm::vec3(1), 0.04).Ease(host::Ease::Linear));
    scale.Target(*node);
}

bool CustomEntityView::CanShockWaveMove() const {
    return entity && entity->CanMove();
}

void CustomEntityView::StopShockWave() {
    if (shockWaveTween.IsActive()) shockWaveTween.Kill(false);
    // Leaves an empty handle, so the next DoShockWaveMove may start and a stopped push can tell
    // that it is no longer the current one.
    shockWaveTween = host::Tween();
}

host::Task<> CustomEntityView::DoShockWaveMove(glm::vec3 originPos, float strengthMultiplier) {
    // Starting during a push would take a displaced position as home and let the view drift. A
    // view with a move strategy is left to that strategy.
    if (shockWaveTween.IsActive() || MoveStrategy()) co_return;
    host::Node& node = GetNode();
    const glm::vec3 offset = node.WorldPosition() - originPos;
    const float distance = glm::length(offset);
    // A view at the origin has no direction to be pushed in; zero avoids dividing by zero and
    // leaves it in place.
    const glm::vec3 direction = distance > 1e-5f ? offset / distance : glm::vec3(0);
    const glm::vec3 home = node.LocalPosition();
    const auto& tuning = GameParametersManager::Instance();
    // With strength 0.2 and multiplier 1.5 the push is 100 * 0.2 * 1.5 = 30 units. A duration of
    // 0.4 s and a comeback timing of 0.25 give 0.1 s out and 0.3 s back.
    const float amplitude = 100 * tuning.shockWaveStrength * strengthMultiplier;

    host::Sequence push;
    push.Append(host::Tween::LocalMove(node, home + direction * amplitude,
                                       tuning.shockWaveDuration * tuning.shockWaveComebackTiming));
    push.Append(
        host::Tween::LocalMove(node, home, tuning.shockWaveDuration * (1 - tuning.shockWaveComebackTiming)));
    push.Target(node);
    // Stored before the wait, so StopShockWave can reach the push while it runs.
    shockWaveTween = push;
    co_await push;
    // A newer push may have replaced it meanwhile (after a stop); leave that one alone.
    if (shockWaveTween.Core() == push.Core()) shockWaveTween = host::Tween();
}

host::Task<> CustomEntityView::AnimateMakeEntity() {
    host::Node& node = GetNode();
    if (auto* effect = ui::EffectHandler::CreateEffect("MergeParticle", &node, "play"))
        effect->GetNode().SetLocalPosition({1, 1, 1});
    node.SetLocalPosition({0, 0, node.LocalPosition().z});
    node.SetLocalScale(glm::vec3(0.7f));
    host::Sequence pop;
    pop.Append(host::Tween::Scale(node, 1.2f, 0.1));
    pop.AppendInterval(0.05);
    pop.Append(host::Tween::Scale(node, 1.0f, 0.2));
    pop.Target(node);
    // The pop takes 0.1 + 0.05 + 0.2 = 0.35 s, but the returned task is already done, so nobody
    // awaiting it waits for the animation.
    return host::Task<>::Done();
}

host::Task<> CustomEntityView::OnMakeEntity(Tile&, Entity&, kestrova::MakeEntityReason,
                                            host::CancellationToken) {
    ui::SimpleSound::Instance().Play("booster_create", false, 0.02f, 1, 1);
    return AnimateMakeEntity();
}

host::Task<> CustomEntityView::OnAchieveMission(PlayGameView& view, glm::vec3 goalPosition, Tile* tile,
                                                Entity*) {
    host::Node& node = GetNode();
    // Goal, view and start are all put at z 0, so the flight stays in one plane.
    goalPosition.z = 0;
    node.SetLocalScale(glm::vec3(0));
    const glm::vec3 at = node.WorldPosition();
    node.SetWorldPosition({at.x, at.y, 0});

    const auto& tuning = GameParametersManager::Instance();
    host::Sequence flight;
    if (auto* tileView = tile ? view.GetTileView(*tile) : nullptr) {
        glm::vec3 start = tileView->GetNode().WorldPosition();
        start.z = 0;
        // A move of zero length in time puts the view on its tile as the first step of the flight.
        // Without a tile or a tile view it starts where it is.
        flight.Append(host::Tween::Move(node, start, 0));
    }
    const float scaleSeconds = RandomBetween(tuning.missionScaleRandomDuration);
    const float moveSeconds = RandomBetween(tuning.missionMoveRandomDuration);
    flight.Append(host::Tween::Scale(node, 1.0f, scaleSeconds));
    // Joined, so it runs together with the growth, and the task ends with the longer of the two:
    // 0.3 s of scaling and 0.8 s of moving take 0.8 s.
    flight.Join(host::Tween::Move(node, goalPosition, moveSeconds).Ease(ToHostEase(tuning.missionMoveEase)));
    flight.Target(node);
    return flight.Wait();
}

// The push and the strategy are ended even when the node has gone; the rest needs a live node. An
// effect sitting on the view's own node is left out of the loop, as that node belongs to the view
// being destroyed.
void CustomEntityView::DestroySelf() {
    StopShockWave();
    if (auto* strategy = MoveStrategy()) strategy->OnDestroy();
    if (!HasNode() || IsExpired()) return;
    // Effects still playing on the view go back to their pools now: inside a pooled view they
    // would wait there, stopped, and play again when the view is next taken.
    for (ui::EffectHandler* effect : GetNode().GetComponentsInChildren<ui::EffectHandler>(true))
        if (&effect->GetNode() != &GetNode()) effect->DestroyEffect();
    // A standard exception from the base class is reported with its type and message and goes no
    // further, so the caller carries on.
    try {
        EntityView::DestroySelf();
    } catch (const std::exception& error) {
        foundation::Debugger::Assert(
            false, fmt::format("Exception On Destroy Entity View! ({}: {} / StackTrace: {})",
                               foundation::TypeName(typeid(error)), error.what(), "not recorded"));
    }
}

// ---- MatchableView

int MatchableView::GetDelay() {
    return GameParametersManager::Instance().matchDelay;
}

void MatchableView::OnMatch(CustomEntityView& view, PlayGameView& playGameView, Tile& start, Tile& end) {
    // The first match wins: a later call would restart the slide with another target. The flag
    // also tells OnHit which animation to use.
    if (matched_) return;
    matched_ = true;
    // Stopped first, so that the earlier movement and the slide do not both set the position.
    view.StopMove();
    MoveByTween(view, playGameView, start, end);
}

void MatchableView::MoveByTween(CustomEntityView& view, PlayGameView& playGameView, Tile& start, Tile& end) {
    host::Node& node = view.GetNode();
    glm::vec3 position = node.LocalPosition();
    // The depth changes at once and the tween keeps it, so the piece slides at a constant z.
    position.z -= 10;
    node.SetLocalPosition(position);
    // The offset serves as a local position, which assumes a local origin at the start tile: from
    // (100, 200) to (300, 200) the piece slides to (200, 0).
    const glm::vec3 offset = playGameView.GetTilePosition(end) - playGameView.GetTilePosition(start);
    host::Tween::LocalMove(node, {offset.x, offset.y, position.z}, GetDelaySecond()).Ease(host::Ease::InBack);
}

host::Task<> MatchableView::OnHit(CustomEntityView& view, Entity&) {
    // A matched piece is already sliding, so the hit only waits; an unmatched one shrinks to
    // nothing. Both use the same delay.
    if (matched_) return WaitSeconds(GetDelaySecond());
    return host::Tween::Scale(view.GetNode(), 0.0f, GetDelaySecond()).Wait();
}

// ---- NormalPieceEffectHandler

void NormalPieceEffectHandler::SetActivePiece(bool active) {
    // Does nothing when no piece object is set or it has gone.
    if (auto* piece = pieceObject.Get()) piece->SetActive(active);
}

}  // namespace custom::view
