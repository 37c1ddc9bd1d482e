/*
 * Draws the paper plane and answers the calls that its flight makes on it. The sprite follows from
 * the piece's colour and the type of its departure ability, looked up in a static table. A hit
 * merely sets a flag, which OnDestroyEntity reads later to choose between hiding with a short wait
 * and ending at once. OnCreate undoes what a flight or a hit left behind: the flag, the animation,
 * the sprite and the trail.
 */
#include "custom/view/pieces/fly_away_piece_view.h"

#include <glm/gtc/quaternion.hpp>

#include "custom/rules/config/colors.h"
#include "custom/rules/entities/pieces.h"
#include "custom/view/blockers/blocker_view_support.h"
#include "host/animation/animator_component.h"
#include "host/core/scheduler.h"
#include "kestrova/abilities/spread_abilities.h"
#include "kestrova/model/tile.h"

namespace custom::view {

namespace {

using kestrova::ColorIndex;
using kestrova::EntityIndex;

// Sets an absolute angle about z, so repeated redraws do not add up.
void TurnTo(host::Node& node, float degrees) {
    node.SetLocalRotation(glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1)));
}

host::Task<> WaitSeconds(double seconds) {
    co_await host::Delay(seconds);
}

}  // namespace

// RANDOM borrows the red sprites and differs by its tint. The table is static, so Redraw can point
// into it without copying names.
const std::unordered_map<ColorIndex, CustomFlyAwayPieceView::DrawInfo>& CustomFlyAwayPieceView::DRAW_INFOS() {
    static const std::unordered_map<ColorIndex, DrawInfo> table{
        {ColorIndex::RANDOM, {kRandomTint, "block_two_r", "block_two_line_r", "block_two_bomb_r"}},
        {CustomColorIndex::RED, {kWhiteTint, "block_two_r", "block_two_line_r", "block_two_bomb_r"}},
        {CustomColorIndex::YELLOW, {kWhiteTint, "block_two_y", "block_two_line_y", "block_two_bomb_y"}},
        {CustomColorIndex::GREEN, {kWhiteTint, "block_two_g", "block_two_line_g", "block_two_bomb_g"}},
        {CustomColorIndex::BLUE, {kWhiteTint, "block_two_b", "block_two_line_b", "block_two_bomb_b"}},
        {CustomColorIndex::PURPLE, {kWhiteTint, "block_two_p", "block_two_line_p", "block_two_bomb_p"}},
        {CustomColorIndex::ORANGE, {kWhiteTint, "block_two_o", "block_two_line_o", "block_two_bomb_o"}},
    };
    return table;
}

void CustomFlyAwayPieceView::OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                                      std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, boundEntity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    // A flag left set would make this view wait 0.3 s on a destruction without a hit.
    hitted = false;
    SetTrigger(animator.Get(), Idle);
    // HideSprite switches the renderer's node off, and Redraw changes the sprite but does not
    // activate that node, so it is switched on here.
    ShowSprite();
    HideTrail();
    // Needs the draw mode, so it runs after the base call.
    RedrawIdleEffect(tile);
    Redraw(boundEntity);
}

void CustomFlyAwayPieceView::OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) {
    CustomEntityView::OnUpdate(tile, updated, visibleMaxLayer);
    Redraw(updated);
}

host::Task<> CustomFlyAwayPieceView::OnHit(PlayGameView&, Tile&, Entity&, kestrova::HitType) {
    // The hit itself takes no time; the wait belongs to OnDestroyEntity, which has to come after
    // this call to see the flag.
    hitted = true;
    return host::Task<>::Done();
}

host::Task<> CustomFlyAwayPieceView::OnDestroyEntity(kestrova::view::GameView&, bool) {
    if (!hitted) return host::Task<>::Done();
    HideSprite();
    // The sprite is gone at once, but the view's destruction is held for 0.3 s.
    return WaitSeconds(0.3);
}

void CustomFlyAwayPieceView::OnDestroyOtherEntity(Tile& tile, Entity&) {
    // Something on the tile has been cleared, perhaps a lock, so the glow is decided again from
    // what the tile now holds.
    RedrawIdleEffect(&tile);
}

void CustomFlyAwayPieceView::ShowTrail() {
    SetActive(trailEffect.Get(), true);
}

void CustomFlyAwayPieceView::HideTrail() {
    SetActive(trailEffect.Get(), false);
}

void CustomFlyAwayPieceView::ShowSprite() {
    if (auto* renderer = spriteRenderer.Get()) renderer->GetNode().SetActive(true);
}

void CustomFlyAwayPieceView::HideSprite() {
    if (auto* renderer = spriteRenderer.Get()) renderer->GetNode().SetActive(false);
}

void CustomFlyAwayPieceView::AnimateDeparture() {
    SetTrigger(animator.Get(), Departure);
}

bool CustomFlyAwayPieceView::CanDisplayIdleEffect(const Tile* tile) const {
    // The glow needs game mode and a tile without either lock. A null tile counts as unlocked, so
    // a view without one still glows in game mode.
    return drawMode == DrawMode::GAME && (!tile || (!tile->HasEntity(EntityIndex::BLOCKER_LOCK) &&
                                                    !tile->HasEntity(EntityIndex::CAPTURE_LOCK)));
}

void CustomFlyAwayPieceView::RedrawIdleEffect(const Tile* tile) {
    SetActive(idleEffect.Get(), CanDisplayIdleEffect(tile));
}

void CustomFlyAwayPieceView::Redraw(Entity& shown) {
    TurnTo(GetNode(), 45);
    // A goal icon does not depend on the piece: it replaces the 45 degree turn by 90 and returns
    // before the entity is looked at.
    if (drawMode == DrawMode::MISSION_FOR_PLACEMENT) {
        TurnTo(GetNode(), 90);
        DrawSprite(kWhiteTint, "icon_goal_rocket");
        return;
    }
    const auto* plane = dynamic_cast<const CustomFlyAwayPiece*>(&shown);
    if (!plane) return;
    const auto entry = DRAW_INFOS().find(plane->GetColor());
    // A piece of another type or a colour outside the table keeps the sprite it had; the turn
    // above has been applied all the same.
    if (entry == DRAW_INFOS().end()) return;
    // No departure ability, or one of another type, leaves the plain face. A blue plane shows
    // "block_two_b", with a line ability "block_two_line_b" and with a rhombus bomb ability
    // "block_two_bomb_b".
    const kestrova::Ability* arrival = plane->DepartureAbility().Get();
    const std::string* name = &entry->second.spriteName;
    if (dynamic_cast<const kestrova::RemoveLineWithSpreadAbility*>(arrival))
        name = &entry->second.lineSpriteName;
    else if (dynamic_cast<const kestrova::RemoveRhombusBombWithSpreadAbility*>(arrival))
        name = &entry->second.bombSpriteName;
    DrawSprite(entry->second.color, *name);
}

void CustomFlyAwayPieceView::DrawSprite(glm::vec4 color, const std::string& spriteName) {
    auto* renderer = spriteRenderer.Get();
    SetSpriteByName(renderer, spriteName);
    SetTint(renderer, color);
}

}  // namespace custom::view
