#pragma once
// Views of the blockers that never fall: the oak barrel, the coloured barrel, the owl cage over
// several tiles, the magic cube, and the two blockers that show one child per durability step
// (the mixed blocker and the balloon crate).
//
// The barrel's and the cage's hit sequences run detached from the board: OnHit starts them in the
// view's own scope and completes at once. The scope is closed whenever the view is created again
// or goes back to the pool, so a reused view never finishes a sequence of its previous entity.

#include <string>
#include <vector>

#include "custom/view/entity/custom_entity_view.h"
#include "custom/view/entity/redrawn_view.h"
#include "host/core/task.h"

namespace host::animation {
class AnimatorComponent;
}
namespace host::render {
class SpriteRenderer;
}

namespace custom::view {

// A game view with a scope for the sequences that one use of it starts and nobody awaits.
class DetachedSequenceView : public CustomEntityView {
  public:
    void OnCreate(kestrova::Tile* tile, kestrova::Entity& entity, kestrova::DrawMode mode,
                  kestrova::Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    void DestroySelf() override;

  protected:
    // The animator on the view object, looked up at first use (a prefab adds it after the view).
    host::animation::AnimatorComponent* Animator();
    // Sequences of the current use; closed by the next creation and by the return to the pool.
    host::TaskScope sequences{"BlockerViewSequence"};
    void OnDropped() override {
        sequences.Close();
        CustomEntityView::OnDropped();
    }

  private:
    host::Handle<host::animation::AnimatorComponent> animator_;
    bool animatorLooked_ = false;
};

class CustomFixedBlockerPieceView : public DetachedSequenceView {
  public:
    void OnCreate(kestrova::Tile* tile, kestrova::Entity& entity, kestrova::DrawMode mode,
                  kestrova::Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    host::Task<> OnHit(kestrova::view::PlayGameView& view, kestrova::Tile& tile, kestrova::Entity& entity,
                       kestrova::HitType hitType) override;
    bool HasGainAnimation(kestrova::Tile*, kestrova::Entity*) override { return false; }

  private:
    void Redraw(const kestrova::Entity& entity);
    host::Task<> HitAsync(kestrova::view::PlayGameView* view, host::Ref<kestrova::Entity> entity);
};

class CustomFixedColorBlockerPieceView : public RedrawnView<CustomFixedColorBlockerPieceView> {
    friend class RedrawnView<CustomFixedColorBlockerPieceView>;  // draws through the private Redraw

  public:
    host::Handle<host::render::SpriteRenderer> sprite;
    // The colour word of the sprite last drawn ("Red"); kept until a redraw finds a table row.
    std::string colorString;

    // "OakBarrel_<Colour>" by colour value; RANDOM is the rainbow barrel.
    static const std::string* SpriteFor(kestrova::ColorIndex color);

    host::Task<> OnHit(kestrova::view::PlayGameView& view, kestrova::Tile& tile, kestrova::Entity& entity,
                       kestrova::HitType hitType) override;
    bool HasGainAnimation(kestrova::Tile*, kestrova::Entity*) override { return false; }

  private:
    void Redraw(const kestrova::Entity& entity);
};

class CustomFixedSpecialRectBlockerPieceView : public DetachedSequenceView {
  public:
    host::Handle<host::Node> mission;        // the icon shown in the placement modes
    host::Handle<host::Node> rootTransform;  // the cage body, which also wobbles on a failed tap
    host::Handle<host::Node> birdAnchor0, birdAnchor1;

    void OnCreate(kestrova::Tile* tile, kestrova::Entity& entity, kestrova::DrawMode mode,
                  kestrova::Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    host::Task<> OnHit(kestrova::view::PlayGameView& view, kestrova::Tile& tile, kestrova::Entity& entity,
                       kestrova::HitType hitType) override;
    bool HasGainAnimation(kestrova::Tile*, kestrova::Entity*) override { return false; }

  private:
    void Redraw(const kestrova::Entity& entity);
    host::Task<> HitAsync(kestrova::view::PlayGameView* view, host::Ref<kestrova::Entity> entity);
};

class FixedSpecialBlockerPieceView : public CustomEntityView {
  public:
    host::Handle<host::Node> root;     // the cube
    host::Handle<host::Node> mission;  // its icon

    void OnCreate(kestrova::Tile* tile, kestrova::Entity& entity, kestrova::DrawMode mode,
                  kestrova::Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    host::Task<> OnHit(kestrova::view::PlayGameView& view, kestrova::Tile& tile, kestrova::Entity& entity,
                       kestrova::HitType hitType) override;
    bool HasGainAnimation(kestrova::Tile*, kestrova::Entity*) override { return false; }
};

// One child per durability step ("1", "2", ...); the board waits for the hit.
class ChildPerDurabilityView : public CustomEntityView {
  public:
    void OnCreate(kestrova::Tile* tile, kestrova::Entity& entity, kestrova::DrawMode mode,
                  kestrova::Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    host::Task<> OnHit(kestrova::view::PlayGameView& view, kestrova::Tile& tile, kestrova::Entity& entity,
                       kestrova::HitType hitType) override;

  protected:
    // How long a surviving hit holds the board after the redraw.
    virtual double SurvivedHoldSeconds() const = 0;

  private:
    void Redraw(const kestrova::Entity& entity);
    host::Task<> ShrinkAway();
    host::Task<> Hold(double seconds);
};

class CustomMixedBlockerPieceView : public ChildPerDurabilityView {
  protected:
    double SurvivedHoldSeconds() const override { return 0.3; }
};

class CustomFlyAwayBlockerPieceView : public ChildPerDurabilityView {
  protected:
    double SurvivedHoldSeconds() const override { return 0; }
};

}  // namespace custom::view
