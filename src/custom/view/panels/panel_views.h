#pragma once
// Views of the panels under the pieces: the colour-changing panel (which sparkles whenever a
// colour changes anywhere on the board), the colour-eating panel, the switch panel with its group
// and editor order, the create-special-piece panel, and the panel that makes durable covers.

#include <string>
#include <vector>

#include "custom/view/entity/custom_entity_view.h"
#include "custom/view/entity/redrawn_view.h"
#include "custom/view/view_setup.h"

namespace host::prefab {
class Registry;
}
namespace host::render {
class ParticleSystem;
}

namespace custom::view {

class CustomChangeColorPanelView : public CustomEntityView {
  public:
    host::Handle<host::render::ParticleSystem> particle;
    MatchableView matchableView;

    void OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    void OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) override;
    host::Task<> OnHit(PlayGameView& view, Tile& tile, Entity& hitEntity, kestrova::HitType hitType) override;
    void OnMatch(PlayGameView& playGameView, Tile& start, Tile& end) override;
    void OnChangeColor(Tile& tile, Entity& changedEntity) override;
    void Redraw(const Entity* shown);
    // Every child but the particle, so that a running sparkle is not cut off.
    void HideAllChildren();
};

class CustomEatColorPanelView : public RedrawnView<CustomEatColorPanelView> {
  public:
    // Shrinks away on any hit.
    host::Task<> OnHit(PlayGameView& view, Tile& tile, Entity& hitEntity, kestrova::HitType hitType) override;
    void Redraw(const Entity* shown);
    void HideAllChildren();
};

class CustomSwitchPanelView : public CustomEntityView {
  public:
    MatchableView matchableView;

    void OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    void OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) override;
    host::Task<> OnHit(PlayGameView& view, Tile& tile, Entity& hitEntity, kestrova::HitType hitType) override;
    void OnMatch(PlayGameView& playGameView, Tile& start, Tile& end) override;
    void Redraw(const Entity* shown);
    void HideAllChildren();
};

// Drawn by its prefab, with the engine's plain view behaviour.
class CustomCreateSpecialPiecePanelView : public kestrova::view::EntityView {};

class CustomMakeDurableCoverPanelView : public CustomEntityView {
  public:
    // The animated part, restarted when the panel makes a cover.
    host::Handle<host::Node> animator;

    host::Task<> PlayAnimation();
};

void RegisterPanelViews(host::prefab::Registry& registry);
const std::vector<ViewPrefab>& PanelViewPrefabs();

}  // namespace custom::view
