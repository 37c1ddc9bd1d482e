// Pieces that travel between tiles for a moment: a spreader throwing new entities onto other
// tiles (a jumping copy, or a bubble for a shade) and a piece collected into a collector.
//
// The spreading ability finishes each target when its callback runs, and holds that tile until
// then. So whatever ends an animation early (its view taken back, its tween killed), every target
// is still reported once before the operation ends; only leaving the level skips them.

#include <algorithm>
#include <array>
#include <glm/geometric.hpp>
#include <memory>

#include "custom/rules/config/game_parameters.h"
#include "custom/rules/entities/pieces.h"
#include "custom/rules/play/match_conditions.h"
#include "custom/view/mission/ease_conversion.h"
#include "custom/view/parts/view_parts.h"
#include "custom/view/play/custom_play_game_view.h"
#include "foundation/utility/random.h"
#include "host/core/scheduler.h"
#include "host/render/particles.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/flying_view.h"
#include "kestrova_view/board/game_view.h"
#include "kestrova_view/board/tile_view.h"
#include "kestrova_view/entity/entity_view.h"
#include "kestrova_view/util/view_tasks.h"
#include "ui/effects/effect_handler.h"

namespace custom::view {

namespace {

using kestrova::EntityIndex;
using kestrova::view::EntityView;
using kestrova::view::FlyingView;
using kestrova::view::KillOnExit;
using kestrova::view::TileView;
using kestrova::view::TweenWait;

constexpr int kCloudDisplayType = 3;
constexpr double kCustomSpreadDelaySeconds = 0.1;
constexpr float kThrowStartScale = 0.2f;
constexpr double kThrowGrowSeconds = 0.255;
constexpr float kThrowJumpPower = 130;
constexpr double kThrowJumpSeconds = 0.85;
constexpr float kBubbleScale = 100;
constexpr double kBubbleGrowSeconds = 0.2;
// Flight time grows with distance: a bubble crossing 500 units takes 500 * 0.002 = 1 second.
constexpr double kBubbleSecondsPerUnit = 0.002;
constexpr float kCollectEndScale = 0.6f;

// Each target's callback, at most once: when its animation lands, or at the end for the rest.
class TargetReports : public host::Counted {
  public:
    // The list is copied, so the caller can go on using its own, and `reported_` gets one false
    // flag for each entry, null entries included.
    TargetReports(const TileList& targets, TileCallback callback)
        : targets_(targets), reported_(targets.size(), false), callback_(std::move(callback)) {}
    // The flag is set before the callback runs, so a callback that leads back here for the same
    // index does nothing the second time. A null target is marked as reported but has no call made
    // for it.
    void Report(std::size_t index) {
        if (index >= reported_.size() || reported_[index]) return;
        reported_[index] = true;
        if (callback_ && targets_[index]) callback_(*targets_[index]);
    }
    // Goes through Report for each index, so targets that already landed are passed over and the
    // others are finished in list order.
    void ReportRest() {
        for (std::size_t index = 0; index < reported_.size(); ++index)
            Report(index);
    }

  private:
    TileList targets_;
    std::vector<bool> reported_;
    TileCallback callback_;
};

std::uint8_t ToByte(float channel) {
    return static_cast<std::uint8_t>(std::clamp(channel, 0.0f, 1.0f) * 255 + 0.5f);
}

float RandomBetween(const MinMaxParameter& range) {
    // Cosmetic: the app's shared generator, never the level's.
    const double t = foundation::SharedRandom().NextDouble();
    // Linear between the two ends: a range of 0.5 to 0.9 with t = 0.25 gives 0.6.
    return range.min + static_cast<float>(t) * (range.max - range.min);
}

}  // namespace

// ---- spreading

host::Task<> CustomPlayGameView::OnSpreadPiece(Tile& start, TileList endTiles, Entity& createdEntity,
                                               TileCallback onTileComplete) {
    const EntityIndex index = createdEntity.Index();
    // A movable blocker counts as a cloud only with this display type; with another one it falls
    // through to the custom spread below, which starts after a short delay.
    if (index == EntityIndex::MOVABLE_BLOCKER_PIECE && createdEntity.displayType == kCloudDisplayType)
        return OnSpreadCloudPiece(start, std::move(endTiles), createdEntity, std::move(onTileComplete));
    if (index == EntityIndex::NORMAL_SHADE)
        return MoveBubblesAsync(start, std::move(endTiles), std::move(onTileComplete));
    return OnSpreadCustomPiece(start, std::move(endTiles), createdEntity, std::move(onTileComplete));
}

host::Task<> CustomPlayGameView::OnSpreadCloudPiece(Tile& start, TileList endTiles, Entity& createdEntity,
                                                    TileCallback onTileComplete) {
    return ThrowPieces(start, std::move(endTiles), createdEntity, std::move(onTileComplete));
}

host::Task<> CustomPlayGameView::OnSpreadCustomPiece(Tile& start, TileList endTiles, Entity& createdEntity,
                                                     TileCallback onTileComplete) {
    // The level's token can end this wait early by throwing; then no piece is created and no
    // target is reported.
    co_await host::Delay(kCustomSpreadDelaySeconds, host::TimeKind::Scaled,
                         Controller()->CancellationToken());
    co_await ThrowPieces(start, std::move(endTiles), createdEntity, std::move(onTileComplete));
}

host::Task<> CustomPlayGameView::ThrowPieces(Tile& start, TileList endTiles, Entity& createdEntity,
                                             TileCallback onTileComplete) {
    // Shared by reference count between this coroutine and each throw's callback, so the flags
    // outlive whichever of them finishes first. `endTiles` is copied here, not moved, because the
    // loop below still reads it.
    auto reports = host::MakeRef<TargetReports>(endTiles, std::move(onTileComplete));
    host::Sequence sequence;
    // Keeps one holder for each thrown view in the coroutine's frame, so they last until the wait
    // below is over.
    std::vector<std::unique_ptr<FlyingView>> flights;
    for (std::size_t index = 0; index < endTiles.size(); ++index) {
        Tile* end = endTiles[index].Get();
        TileView* endView = end ? GetTileView(*end) : nullptr;
        EntityView* view = endView ? kestrova::view::ViewFactory::CreateEntityView(
                                         Controller(), nullptr, createdEntity, kestrova::DrawMode::GAME,
                                         kestrova::Layer::END)
                                   : nullptr;
        // A target with no tile view or no entity view gets no animation, but it keeps its index
        // in `reports` and is finished by ReportRest after the wait.
        if (!view) continue;
        flights.push_back(std::make_unique<FlyingView>(view, endView));
        view->ResetRenderers("GameEffect", "MaskSprite0");
        endView->AddEntityView(*view, false);
        host::Node& node = view->GetNode();
        // The position is relative to the end tile, where the jump finishes at zero. A start at
        // (100, 200) and an end at (300, 200) place the piece at (-200, 10, 0), lifted slightly.
        node.SetLocalPosition(GetTilePosition(start) - GetTilePosition(*end) + glm::vec3(0, 10, 0));
        node.SetLocalScale(glm::vec3(kThrowStartScale));
        // Growing and jumping begin together; the growth is done after 0.255 seconds, while the
        // jump sets the full length of 0.85.
        host::Sequence throwOne;
        throwOne.Append(host::Tween::Scale(node, glm::vec3(1), kThrowGrowSeconds).Ease(host::Ease::OutBack))
            .Join(host::Tween::Jump(node, glm::vec3(0), kThrowJumpPower, 1, kThrowJumpSeconds)
                      .Ease(host::Ease::Linear));
        const host::Lease<EntityView> thrown(view);
        const host::Lease<TileView> owner(endView);
        // Captures leases instead of raw pointers, because the view or its tile may be gone by the
        // time the piece lands. The lease is asked again after DestroyEntityView, since that call
        // may already have ended the view. The report comes last and is made even when there is
        // nothing left to destroy.
        throwOne.AppendCallback([thrown, owner, reports, index] {
            if (EntityView* live = thrown.Get()) {
                if (TileView* tileView = owner.Get()) tileView->DestroyEntityView(*live);
                if (thrown.Get()) live->DestroySelf();
            }
            reports->Report(index);
        });
        // Join starts all the throws at the same moment, so the whole sequence lasts as long as
        // one throw, however many targets there are.
        sequence.Join(throwOne);
    }
    {
        // The inner block makes the guard act before ReportRest runs, and also when the wait is
        // left by an exception.
        const KillOnExit killOnExit{sequence};
        co_await TweenWait::WaitForCompletion(sequence, Controller()->CancellationToken());
    }
    // Reached only with the level still on: a throw that never landed still finishes its target.
    if (!Controller()->CancellationToken().IsCancellationRequested()) reports->ReportRest();
}

// Three points that make a bent route: mostly sideways first, then up or down into the target.
// From (0, 0) to (100, 50) the bend is at (98, 2), two units short of the corner on each axis.
// Everything is at the end's depth, so the bubble doesn't change depth on the way. When start and
// end share an x or y, that axis takes the -1 side.
std::array<glm::vec3, 3> CustomPlayGameView::BubblePath(glm::vec3 start, glm::vec3 end) {
    const float sx = end.x > start.x ? 1.0f : -1.0f;
    const float sy = end.y > start.y ? 1.0f : -1.0f;
    return {glm::vec3(start.x, start.y, end.z), glm::vec3(end.x - 2 * sx, start.y + 2 * sy, end.z), end};
}

host::Task<> CustomPlayGameView::MoveBubblesAsync(Tile& start, TileList end, TileCallback onTileComplete) {
    std::vector<host::Task<>> bubbles;
    // Null targets get neither a bubble nor a report. Each bubble has its own copy of the callback
    // and finishes its own tile on landing, without waiting for the slower ones.
    for (const auto& target : end)
        if (target) bubbles.push_back(MoveBubblesAsync(start, *target, onTileComplete));
    co_await host::WhenAll(std::move(bubbles));
}

host::Task<> CustomPlayGameView::MoveBubblesAsync(Tile& start, Tile& e, TileCallback onTileComplete) {
    const host::CancellationToken token = Controller()->CancellationToken();
    ui::EffectHandler* bubble = ui::EffectHandler::CreateEffect("MoveBubble", &GetCameraOffset(), "play");
    // Without the effect there is nothing to wait for, so the tile is finished at once; otherwise
    // it would stay held.
    if (!bubble) {
        if (onTileComplete) onTileComplete(e);
        co_return;
    }
    // The effect may be destroyed during the flight, so after the wait it is reached through this
    // handle and not through `bubble` or `node`.
    const host::Handle<ui::EffectHandler> handle(bubble);
    host::Node& node = bubble->GetNode();
    const glm::vec3 from = GetTilePosition(start);
    const glm::vec3 to = GetTilePosition(e);
    node.SetLocalPosition(from);
    node.SetLocalScale(glm::vec3(kBubbleScale * kThrowStartScale));
    // Grows from 20 to 100 alongside the flight and is not awaited; only the flight decides when
    // the bubble lands.
    host::Tween::Scale(node, glm::vec3(kBubbleScale), kBubbleGrowSeconds);
    const auto path = BubblePath(from, to);
    // The time comes from the straight distance, not from the longer way round the bend: 300
    // across and 400 up counts as 500 units, so 1 second.
    host::Tween flight =
        host::Tween::Path(node, {path[0], path[1], path[2]}, glm::distance(from, to) * kBubbleSecondsPerUnit,
                          host::PathSpace::Local)
            .Ease(host::Ease::Linear);
    // Read before the flight as a fallback: if the bubble is gone when the wait ends, the pop
    // appears here.
    glm::vec3 landed = node.WorldPosition();
    {
        const KillOnExit killOnExit{flight};
        co_await TweenWait::WaitForCompletion(flight, token);
    }
    if (token.IsCancellationRequested()) {
        // The level has ended: nobody waits for the target any more.
        if (ui::EffectHandler* live = handle.Get()) live->DestroyEffect();
        co_return;
    }
    if (ui::EffectHandler* live = handle.Get()) {
        landed = live->GetNode().WorldPosition();
        live->DestroyEffect();
    }
    // Runs whether the flight landed or was cut short, as long as the level is on. The tile is
    // finished before the sound and the pop, which are only decoration.
    if (onTileComplete) onTileComplete(e);
    parts::PlaySound("perfume_make", 0.5f);
    if (ui::EffectHandler* pop = ui::EffectHandler::CreateEffect("Crash_cracker_0", nullptr, "play"))
        pop->GetNode().SetWorldPosition(landed);
}

// ---- collecting

EntityView* CustomPlayGameView::CreateEntityViewForCollect(Entity& entity) {
    // The travelling view is built from a new normal piece in the collected entity's colour, not
    // from the entity itself. An entity without a colour uses index 0.
    const kestrova::ColorIndex colour = parts::ColourOf(&entity).value_or(kestrova::ColorIndex(0));
    const host::Ref<CustomNormalPiece> piece = host::MakeRef<CustomNormalPiece>(colour);
    return kestrova::view::ViewFactory::CreateEntityView(Controller(), nullptr, *piece,
                                                         kestrova::DrawMode::GAME, kestrova::Layer::END);
}

host::Task<> CustomPlayGameView::OnCollectEntity(Tile& startTile, Entity& entity, Tile& endTile, Entity&, int,
                                                 int) {
    TileView* startView = GetTileView(startTile);
    TileView* endView = GetTileView(endTile);
    EntityView* view = endView ? CreateEntityViewForCollect(entity) : nullptr;
    // With no collector view or no piece view there is nothing to animate, and the operation
    // completes at once.
    if (!view) co_return;
    FlyingView flight(view, endView);
    view->ResetRenderers("MissionEffect", "MaskSprite0");
    endView->AddEntityView(*view, false);
    host::Node& node = view->GetNode();
    // Set after the view has joined the end tile, and in world space, so the piece starts over its
    // old tile whatever its parent is.
    if (startView) node.SetWorldPosition(startView->GetNode().WorldPosition());
    const auto& tuning = GameParametersManager::Instance();
    const double d = RandomBetween(tuning.missionMoveRandomDuration);
    host::Sequence sequence;
    sequence.Append(host::Tween::Move(node, endView->GetNode().WorldPosition(), d)
                        .Ease(ToHostEase(tuning.missionMoveEase)));
    // The shrink fills the last tenth of the move, so both end together: with d = 0.5 it starts at
    // 0.45 and lasts 0.05 seconds.
    sequence.Insert(0.9 * d, host::Tween::Scale(node, glm::vec3(kCollectEndScale), 0.1 * d));
    {
        const KillOnExit killOnExit{sequence};
        co_await TweenWait::WaitForCompletion(sequence, Controller()->CancellationToken());
    }
    // `node` belongs to the view, so it may be read only while the view is still there; the test
    // must come before the burst uses its position.
    if (flight.view.Get() && !Controller()->CancellationToken().IsCancellationRequested()) {
        if (ui::EffectHandler* burst = ui::EffectHandler::CreateEffect("GetTankCar", nullptr, "play")) {
            burst->GetNode().SetWorldPosition(node.WorldPosition());
            TintFirstParticles(*burst, entity);
        }
    }
}

void CustomPlayGameView::TintFirstParticles(ui::EffectHandler& effect, const Entity& entity) {
    const auto& colours = ScoreColorMatcher::COLORS();
    const std::optional<kestrova::ColorIndex> colour = parts::ColourOf(&entity);
    auto found = colour ? colours.find(colour->Value()) : colours.end();
    if (found == colours.end()) found = colours.find(0);  // red stands in for a colour with no score colour
    if (found == colours.end()) return;
    // Only the effect's first child is tinted. An effect without children, or whose first child
    // has no particle system, keeps its own colours.
    const auto& children = effect.GetNode().Children();
    if (children.empty()) return;
    if (auto* particles = children.front()->GetComponent<host::render::ParticleSystem>())
        particles->settings.colourStart = {ToByte(found->second.r), ToByte(found->second.g),
                                           ToByte(found->second.b), ToByte(found->second.a)};
}

}  // namespace custom::view
