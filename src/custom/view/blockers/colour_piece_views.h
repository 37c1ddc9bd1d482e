#pragma once
// Views of single-tile pieces whose look follows a colour or a kind: the crystal that takes the
// colour of what hits it, the absorbed-colour and chameleon pieces (one child per colour), and the
// capture piece that plays its catch and flies to its goal.

#include <string>

#include "custom/view/blockers/fixed_blocker_views.h"

namespace custom::view {

class CustomAbsorbPieceView : public CustomEntityView {
  public:
    host::Handle<host::render::SpriteRenderer> spriteRenderer;
    // The colour word of the crystal's colour, naming its break effect; "White" until it has one.
    std::string colorString;

    static const std::string* SpriteFor(kestrova::ColorIndex color);

    void OnCreate(kestrova::Tile* tile, kestrova::Entity& entity, kestrova::DrawMode mode,
                  kestrova::Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    host::Task<> OnHit(kestrova::view::PlayGameView& view, kestrova::Tile& tile, kestrova::Entity& entity,
                       kestrova::HitType hitType) override;
    bool HasGainAnimation(kestrova::Tile*, kestrova::Entity*) override { return false; }

  private:
    void Redraw(const kestrova::Entity& entity);
};

// A matchable piece drawn by one child per colour.
class ColourChildPieceView : public CustomEntityView {
  public:
    MatchableView matchableView;

    void OnCreate(kestrova::Tile* tile, kestrova::Entity& entity, kestrova::DrawMode mode,
                  kestrova::Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    void OnUpdate(kestrova::Tile* tile, kestrova::Entity& updated, kestrova::Layer visibleMaxLayer) override;
    host::Task<> OnHit(kestrova::view::PlayGameView& view, kestrova::Tile& tile, kestrova::Entity& entity,
                       kestrova::HitType hitType) override;
    void OnMatch(kestrova::view::PlayGameView& playGameView, kestrova::Tile& start,
                 kestrova::Tile& end) override;

    // The child shown for a colour; empty for none.
    virtual std::string ChildFor(kestrova::ColorIndex color) const = 0;

  private:
    void Redraw(const kestrova::Entity* entity);
};

class CustomAbsorbedColorPieceView : public ColourChildPieceView {
  public:
    void OnCreate(kestrova::Tile* tile, kestrova::Entity& entity, kestrova::DrawMode mode,
                  kestrova::Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    std::string ChildFor(kestrova::ColorIndex color) const override;
};

class CustomChameleonPieceView : public ColourChildPieceView {
  public:
    std::string ChildFor(kestrova::ColorIndex color) const override;
};

class CustomCapturePieceView : public CustomEntityView {
  public:
    host::Handle<host::render::SpriteRenderer> sprite;

    void OnCreate(kestrova::Tile* tile, kestrova::Entity& entity, kestrova::DrawMode mode,
                  kestrova::Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    host::Task<> OnDestroyEntity(kestrova::view::GameView& view, bool ignoreEffect) override {
        return host::Task<>::Done();
    }
    host::Task<> OnAchieveMission(kestrova::view::PlayGameView& view, glm::vec3 goalPosition,
                                  kestrova::Tile* tile, kestrova::Entity* removedEntity) override;

  private:
    host::animation::AnimatorComponent* Animator() const;
    void SetSprite(const kestrova::Entity& entity);
    host::Task<> CatchAndFly(glm::vec3 goal);
};

}  // namespace custom::view
