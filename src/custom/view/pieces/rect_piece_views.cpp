/*
 * Draws the two rectangle pieces from their current durability: children numbered from 0 are shown
 * while their number is below it. The hit-all view only switches books on and off. The spin-hit
 * view also uses the bottles' active flags as its memory of the last draw, so a bottle that is
 * still on but should be off is one that has just broken. Both place their art with RectCentre
 * outside the modes that show it at the origin.
 */
#include "custom/view/pieces/rect_piece_views.h"

#include <fmt/format.h>

#include "custom/rules/config/game_initializer.h"
#include "custom/rules/entities/rect_pieces.h"
#include "custom/view/blockers/blocker_view_support.h"
#include "host/animation/animator_component.h"
#include "kestrova/model/tile.h"

namespace custom::view {

namespace {

constexpr float kTile = CustomGameInitializer::kTileSize;

}  // namespace

// A 3 x 2 rectangle gives an offset of 1 tile in x and half a tile in y, and a single tile gives
// zero. The 0.5f makes the product a float, so even sizes keep their half tile.
glm::vec3 RectCentre(int width, int height) {
    return {(width - 1) * 0.5f * kTile, (height - 1) * 0.5f * kTile, 0};
}

// ---- hit-all

host::Task<> CustomHitAllPieceView::OnHit(PlayGameView&, Tile&, Entity& hitEntity, kestrova::HitType) {
    Redraw(&hitEntity);
    return host::Task<>::Done();
}

void CustomHitAllPieceView::Redraw(Entity* shown) {
    const auto* shelf = dynamic_cast<const kestrova::HitAllPiece*>(shown);
    host::Node* offset = GetNode().FindChild("RectOffset");
    if (!shelf || !offset) return;
    for (int i = 0; i < shelf->MAX_DURABILITY(); ++i)
        SetActive(offset->FindChild(std::to_string(i)), i < shelf->Durability());
    // The node keeps its transform between draws, so these modes reset both values instead of
    // leaving those of an earlier board draw.
    if (drawMode == DrawMode::EDITOR_FOR_PLACEMENT || drawMode == DrawMode::MISSION) {
        offset->SetLocalPosition(glm::vec3(0));
        offset->SetLocalScale(glm::vec3(1));
        return;
    }
    offset->SetLocalPosition(RectCentre(shelf->Width(), shelf->Height()));
    // Flat in z: the art is a picture stretched over the rectangle.
    offset->SetLocalScale({static_cast<float>(shelf->Width()), static_cast<float>(shelf->Height()), 0});
}

// ---- spin-hit

void CustomSpinHitPieceView::OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                                      std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) {
    CustomEntityView::OnCreate(tile, boundEntity, mode, visibleMaxLayer, std::move(entityMoveStrategy));
    if (!animator) animator = GetNode().GetComponent<host::animation::AnimatorComponent>();
    if (host::Node* normal = normalRoot.Get()) rectOffset = normal->FindChild("RectOffset");
    if (host::Node* offset = rectOffset.Get()) pivot = offset;
    // A shelf shows its bottles as they stand when it appears: only later hits break any, also on
    // a view reused from the pool with more bottles shown than the new shelf holds.
    const auto* rack = dynamic_cast<const kestrova::SpinHitPiece*>(&boundEntity);
    // Redraw bursts any bottle still active at or above the durability, so the flags must be set
    // before it is called below.
    if (host::Node* normal = normalRoot.Get(); rack && normal)
        for (int i = 0; i < rack->MAX_DURABILITY(); ++i)
            SetActive(normal->Find(fmt::format("RectOffset/{}", i)), i < rack->Durability());
    Redraw(boundEntity);
}

void CustomSpinHitPieceView::OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) {
    CustomEntityView::OnUpdate(tile, updated, visibleMaxLayer);
    Redraw(updated);
}

host::Task<> CustomSpinHitPieceView::OnHit(PlayGameView&, Tile& tile, Entity& hitEntity, kestrova::HitType) {
    Redraw(hitEntity);
    PlayState(animator.Get(), "hit");
    tile.ClearAbilityResistance();
    return host::Task<>::Done();
}

void CustomSpinHitPieceView::Redraw(Entity& shown) {
    const auto* rack = dynamic_cast<const kestrova::SpinHitPiece*>(&shown);
    host::Node* normal = normalRoot.Get();
    SetActive(normal, false);
    SetActive(missionRoot.Get(), false);
    // Returning here leaves the bottle flags alone, so a mission icon bursts nothing.
    if (IsMissionMode(drawMode)) {
        SetActive(missionRoot.Get(), true);
        return;
    }
    if (!rack || !normal) return;
    normal->SetActive(true);
    const int durability = rack->Durability();
    for (int i = 0; i < rack->MAX_DURABILITY(); ++i) {
        host::Node* bottle = normal->Find(fmt::format("RectOffset/{}", i));
        if (!bottle) continue;
        // With durability falling from 3 to 1, bottles 1 and 2 are still active and burst, bottle
        // 0 stays, and higher ones were already off. A second Redraw at the same durability finds
        // them off and bursts none, so OnUpdate and OnHit can both call it.
        if (i >= durability && bottle->IsActiveSelf()) {
            PlayViewSound("bookshelf_match");
            MakeEffectAt("Crash_potion", nullptr, "play", bottle->WorldPosition());
        }
        bottle->SetActive(i < durability);
    }
    if (drawMode == DrawMode::EDITOR_FOR_PLACEMENT) {
        normal->SetLocalPosition(glm::vec3(0));
        normal->SetLocalScale(glm::vec3(0.5f));
    } else {
        normal->SetLocalPosition(RectCentre(rack->Width(), rack->Height()));
        normal->SetLocalScale(glm::vec3(1));
    }
    // This comes after the root has been moved, so the group effect appears at the rack's final
    // place.
    if (durability == 0) {
        PlayViewSound("frame_destroy");
        if (host::Node* offset = rectOffset.Get())
            MakeEffectAt("Crash_potionGroup", nullptr, "play", offset->WorldPosition());
    }
}

}  // namespace custom::view
