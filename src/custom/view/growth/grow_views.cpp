/*
 * Draws the spreading jelly, its maker and the honeycomb by turning an entity's durability and a
 * tile's neighbours into active nodes, animator states, sounds and tweens. Creating or updating a
 * grow piece ends in RedrawBackground, which stores the tile in GrowPieceBackground through Init
 * and then calls Redraw; that order matters because Redraw reads the stored tile. The OnHit
 * methods judge by the durability the entity has when they run, and return either the task of a
 * shrink tween or one that is already done.
 */
#include "custom/view/growth/grow_views.h"

#include <glm/gtc/quaternion.hpp>

#include "custom/rules/entities/pieces.h"
#include "custom/view/blockers/blocker_view_support.h"
#include "foundation/utility/random.h"
#include "host/animation/animator_component.h"
#include "host/animation/tween.h"
#include "host/core/scheduler.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/entities/pieces/counting_pieces.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/util/view_tasks.h"

namespace custom::view {

namespace {

using kestrova::Direction;

// A direction outside these four, such as UP_RIGHT, gives null, which OnMakeEntity takes as no
// state to play.
const char* DirectionState(Direction direction) {
    switch (direction) {
        case Direction::UP:
            return "up";
        case Direction::DOWN:
            return "down";
        case Direction::LEFT:
            return "left";
        case Direction::RIGHT:
            return "right";
        default:
            return nullptr;
    }
}

// The token is taken by value, so the coroutine frame owns it across the suspension. Cancelling
// ends the wait early but the task still completes normally; other exceptions reach the awaiter.
host::Task<> WaitUnlessCancelled(double seconds, host::CancellationToken token) {
    try {
        co_await host::Delay(seconds, host::TimeKind::Scaled, token);
    } catch (const host::Cancelled&) {
        // The board no longer waits: the swell simply plays on.
    }
}

host::Task<> ShrinkToNothing(host::Node& node, double seconds) {
    return kestrova::view::TweenWait::WaitForCompletion(host::Tween::Scale(node, 0.0f, seconds));
}

}  // namespace

// ---- grow piece

void CustomGrowPieceView::Awake() {
    CustomEntityView::Awake();
    animator = GetNode().GetComponent<host::animation::AnimatorComponent>();
}

void CustomGrowPieceView::OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                                   std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, boundEntity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    // Awake looks only on the view's own node, so an animator that sits on a child is found here.
    if (!animator) animator = GetNode().GetComponentInChildren<host::animation::AnimatorComponent>(true);
    // In placement mode the still picture shows while the animator and the glow are off; in the
    // other modes it is the reverse.
    const bool still = IsPlacementMode(mode);
    if (auto* picture = spriteRenderer.Get()) picture->GetNode().SetActive(still);
    if (auto* live = animator.Get()) live->SetEnabled(!still);
    SetActive(glow.Get(), !still);
    PlayState(animator.Get(), Idle);
    RedrawBackground(tile);
}

void CustomGrowPieceView::OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) {
    CustomEntityView::OnUpdate(tile, updated, visibleMaxLayer);
    RedrawBackground(tile);
}

// Passing null to Init makes Redraw fall back to the lone picture. A view with no
// GrowPieceBackground below it is left alone.
void CustomGrowPieceView::RedrawBackground(Tile* tile) {
    auto* jelly = GetNode().GetComponentInChildren<GrowPieceBackground>(true);
    if (!jelly) return;
    // The joined blob belongs to the board; elsewhere the jelly stands alone.
    jelly->Init(drawMode == DrawMode::GAME || drawMode == DrawMode::EDITOR ? tile : nullptr);
    jelly->Redraw();
}

host::Task<> CustomGrowPieceView::OnHit(PlayGameView&, Tile&, Entity& hitEntity, kestrova::HitType) {
    // A missing durability counts as 0, so such a piece pops as well. With 1 left, nothing plays
    // and the caller gets a finished task.
    if (DurabilityOf(&hitEntity).value_or(0) != 0) return host::Task<>::Done();
    PlayViewSound("jelly2");
    MakeEffectAt("Crash_snowman", nullptr, "play", GetNode().WorldPosition());
    return ShrinkToNothing(GetNode(), 0.2);
}

bool CustomGrowPieceView::CanCreateGrowPiece(const Tile* tile) {
    return tile && !tile->HasLock() && tile->HasEntity(kestrova::EntityIndex::GROW_PIECE);
}

host::Task<> CustomGrowPieceView::OnMakeEntity(Tile& tile, Entity&, kestrova::MakeEntityReason,
                                               host::CancellationToken token) {
    PlayViewSound("jelly1");
    std::vector<Tile*> candidates;
    for (Tile* next : tile.AdjacentTiles())
        if (CanCreateGrowPiece(next)) candidates.push_back(next);
    // Without a source there is no swell to wait for, and the random pick below needs at least one
    // candidate.
    if (candidates.empty()) return host::Task<>::Done();
    // Cosmetic: the engine's shared generator, never the level's.
    Tile* from = candidates[foundation::SharedRandom().Next(static_cast<std::int32_t>(candidates.size()))];
    // If the direction has no state name the animator keeps its current state, yet the one-second
    // wait still runs.
    if (const char* state = DirectionState(from->GetDirection(tile))) PlayState(animator.Get(), state);
    return WaitUnlessCancelled(1.0, std::move(token));
}

// ---- jelly maker

host::Task<> CustomMakeGrowPieceView::OnHit(PlayGameView&, Tile&, Entity& hitEntity, kestrova::HitType) {
    if (DurabilityOf(&hitEntity).value_or(0) == 0)
        MakeEffectAt("Crash_makeGrow", nullptr, "play", GetNode().WorldPosition());
    return host::Task<>::Done();
}

// ---- honeycomb

void CustomPropagatePieceView::Redraw(Entity& shown) {
    const int durability = DurabilityOf(&shown).value_or(0);
    // Only 1 and 2 name a child. Any other value, including a missing durability read as 0, passes
    // an empty name.
    ShowOnlyChild(GetNode(), durability == 1 || durability == 2 ? std::to_string(durability) : std::string());
}

host::Task<> CustomPropagatePieceView::OnHit(PlayGameView&, Tile&, Entity& hitEntity, kestrova::HitType) {
    if (DurabilityOf(&hitEntity).value_or(0) != 0) {
        Redraw(hitEntity);
        return host::Task<>::Done();
    }
    // No Redraw at zero: the picture of the last stage stays up while the node shrinks.
    return ShrinkToNothing(GetNode(), 0.3);
}

// ---- background

void GrowPieceBackground::Awake() {
    auto collect = [this](const char* name, std::vector<host::Handle<host::Node>>& into) {
        // A list that already has entries is kept whole. Otherwise the order of the group's
        // children fixes the indices, and RedrawNormal gives each background index its own
        // meaning.
        if (!into.empty()) return;
        if (host::Node* group = GetNode().FindChild(name))
            for (const auto& child : group->Children())
                into.emplace_back(child.Get());
    };
    collect("Backgrounds", backgrounds);
    collect("Bubbles", bubbles);
}

// Decides whether a neighbour joins the blob. A grow piece counts only while it has durability
// left, so one at 0 loses its bridges at the next redraw; a GenerateGrowPiece counts whatever its
// state. A null tile, as at a missing neighbour, is no jelly.
bool GrowPieceBackground::IsGrow(const Tile* tile) {
    if (!tile) return false;
    const Entity* piece = tile->Piece();
    if (const auto* grow = dynamic_cast<const CustomGrowPiece*>(piece)) return grow->Durability() > 0;
    return dynamic_cast<const kestrova::GenerateGrowPiece*>(piece) != nullptr;
}

void GrowPieceBackground::Redraw() {
    if (CanDrawNormal())
        RedrawNormal();
    else
        RedrawSimple();
}

// A piece without a durability still draws joined; only an exact 0 or a missing tile forces the
// lone picture. RedrawNormal relies on this check, since it uses the tile without testing it.
bool GrowPieceBackground::CanDrawNormal() const {
    if (!tile) return false;
    const auto durability = DurabilityOf(tile->Piece());
    return !durability || *durability != 0;
}

void GrowPieceBackground::RedrawSimple() {
    for (const auto& node : backgrounds)
        SetActive(node.Get(), false);
    for (const auto& node : bubbles)
        SetActive(node.Get(), false);
    if (!backgrounds.empty()) SetActive(backgrounds[0].Get(), true);
    SetActive(foreground.Get(), false);
}

void GrowPieceBackground::RedrawNormal() {
    const bool up = IsGrow(tile->Neighbour(Direction::UP)), right = IsGrow(tile->Neighbour(Direction::RIGHT)),
               down = IsGrow(tile->Neighbour(Direction::DOWN)),
               left = IsGrow(tile->Neighbour(Direction::LEFT));
    // Entry i drives backgrounds[i + 1]; index 0 is not touched here. With jelly up and left only,
    // entries 0 and 3 are true, so the upward bridge [1] and the up-left corner [4] show.
    const bool shown[] = {up, right, down && left, up && left, right && down, up && right};
    for (std::size_t i = 1; i < backgrounds.size() && i <= 6; ++i)
        SetActive(backgrounds[i].Get(), shown[i - 1]);
    SetActive(foreground.Get(), up && right && IsGrow(tile->Neighbour(Direction::UP_RIGHT)));
    auto& random = foundation::SharedRandom();
    int bubble = -1;
    // Only tiles whose coordinates are both even or both odd may get a bubble, as on a
    // checkerboard: (1, 3) may, (2, 3) never does. With jelly on both sides any bubble can be
    // drawn, otherwise it is index 1; -1 hides them all.
    if ((tile->X() % 2 == 0) == (tile->Y() % 2 == 0) && random.NextDouble() < bubbleProba)
        bubble = left && right ? random.Next(static_cast<std::int32_t>(bubbles.size())) : 1;
    for (std::size_t i = 0; i < bubbles.size(); ++i) {
        host::Node* node = bubbles[i].Get();
        if (!node) continue;
        node->SetActive(static_cast<int>(i) == bubble);
        if (static_cast<int>(i) == bubble) {
            // Gives a tilt from -50 up to 50 degrees; a draw of 0.75 becomes 25.
            const float degrees = static_cast<float>(random.NextDouble() * 100 - 50);
            node->SetWorldRotation(glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1)));
        }
    }
}

}  // namespace custom::view
