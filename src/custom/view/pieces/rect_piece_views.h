#pragma once
// The special pieces that cover a rectangle of tiles and wear down hit by hit: the hit-all
// bookshelf, whose books go one per point, and the spin-hit potion rack, whose bottles break one
// per point. The art is laid out for one tile and stretched or moved over the whole rectangle
// from its first tile.

#include "custom/view/entity/custom_entity_view.h"
#include "custom/view/entity/redrawn_view.h"

namespace host::animation {
class AnimatorComponent;
}

namespace custom::view {

// Where a rectangle's art sits from its first tile: the middle of its `width` x `height` tiles.
glm::vec3 RectCentre(int width, int height);

class CustomHitAllPieceView : public RedrawnView<CustomHitAllPieceView> {
  public:
    host::Task<> OnHit(PlayGameView& view, Tile& tile, Entity& hitEntity, kestrova::HitType hitType) override;
    void Redraw(Entity* shown);
};

class CustomSpinHitPieceView : public CustomEntityView {
  public:
    host::Handle<host::Node> normalRoot;
    host::Handle<host::Node> missionRoot;
    host::Handle<host::Node> rectOffset;
    host::Handle<host::animation::AnimatorComponent> animator;

    void OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    void OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) override;
    host::Task<> OnHit(PlayGameView& view, Tile& tile, Entity& hitEntity, kestrova::HitType hitType) override;
    // The rack is counted where it stands; no copy flies to the goal.
    bool HasGainAnimation(Tile*, Entity*) override { return false; }
    void Redraw(Entity& shown);
};

}  // namespace custom::view
