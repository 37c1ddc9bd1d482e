#pragma once
// The jelly that spreads over the board: the grow piece itself (it idles, pops when used up and
// swells in from the side of the jelly it grew from), the jelly well that feeds it, the jelly
// maker, the two-stage propagating honeycomb, and the background that joins neighbouring jelly
// tiles into one blob.

#include <vector>

#include "custom/view/entity/custom_entity_view.h"
#include "custom/view/entity/redrawn_view.h"
#include "host/scene/component.h"

namespace host::animation {
class AnimatorComponent;
}

namespace custom::view {

class CustomGrowPieceView : public CustomEntityView {
  public:
    static constexpr const char* Idle = "idle";

    host::Handle<host::render::SpriteRenderer> spriteRenderer;
    host::Handle<host::Node> glow;
    host::Handle<host::animation::AnimatorComponent> animator;

    void OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    // The jelly blob under the piece follows its neighbours.
    void OnUpdate(Tile* tile, Entity& updated, Layer visibleMaxLayer) override;
    host::Task<> OnHit(PlayGameView& view, Tile& tile, Entity& hitEntity, kestrova::HitType hitType) override;
    bool IsRequireAdjacentUpdateOnCreate() const override { return true; }
    bool IsRequireAdjacentUpdateOnDestroy() const override { return true; }
    bool IsRequireAdjacentUpdateOnHit() const override { return true; }
    // Swells in from a free jelly neighbour, picked at random; at once when there is none.
    host::Task<> OnMakeEntity(Tile& tile, Entity& made, kestrova::MakeEntityReason reason,
                              host::CancellationToken token) override;
    // Jelly counts where it stands; no copy flies to the goal.
    bool HasGainAnimation(Tile*, Entity*) override { return false; }

  protected:
    void Awake() override;

  private:
    static bool CanCreateGrowPiece(const Tile* tile);
    void RedrawBackground(Tile* tile);
};

class CustomGenerateGrowPieceView : public CustomEntityView {
  public:
    bool IsRequireAdjacentUpdateOnCreate() const override { return true; }
    bool IsRequireAdjacentUpdateOnDestroy() const override { return true; }
    bool IsRequireAdjacentUpdateOnHit() const override { return true; }
};

class CustomMakeGrowPieceView : public CustomEntityView {
  public:
    host::Task<> OnHit(PlayGameView& view, Tile& tile, Entity& hitEntity, kestrova::HitType hitType) override;
};

// Children "1" and "2", by durability.
class CustomPropagatePieceView : public RedrawnView<CustomPropagatePieceView> {
  public:
    host::Task<> OnHit(PlayGameView& view, Tile& tile, Entity& hitEntity, kestrova::HitType hitType) override;
    void Redraw(Entity& shown);
};

// The jelly under a grow tile, joined to its jelly neighbours. Its owner calls Init and Redraw.
class GrowPieceBackground : public host::Component {
  public:
    host::Handle<host::Node> foreground;
    // [0] alone; [1] bridge up; [2] bridge right; [3] corner down-left; [4] corner up-left;
    // [5] corner down-right; [6] corner up-right.
    std::vector<host::Handle<host::Node>> backgrounds;
    std::vector<host::Handle<host::Node>> bubbles;
    float bubbleProba = 0;
    Tile* tile = nullptr;

    void Init(Tile* shown) { tile = shown; }
    void Redraw();
    static bool IsGrow(const Tile* tile);

  protected:
    // Lists left empty take the children of "Backgrounds" and "Bubbles", in order.
    void Awake() override;

  private:
    bool CanDrawNormal() const;
    void RedrawNormal();
    void RedrawSimple();
};

}  // namespace custom::view
