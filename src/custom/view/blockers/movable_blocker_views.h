#pragma once
// Views of the blockers that fall with the pieces: the magic ball / sandglass / wooden statue /
// cloud blocker, the coloured magic ball, the small owl cage, the switching blocker and the frog
// that throws bubbles.

#include <array>
#include <string>

#include "custom/view/blockers/fixed_blocker_views.h"

namespace custom::view {

class CustomMovableBlockerPieceView : public DetachedSequenceView {
  public:
    static constexpr int kTypeCount = 4;  // CustomMovableBlockerPiece::TYPE
    std::array<host::Handle<host::Node>, kTypeCount> displays;
    std::array<host::Handle<host::render::SpriteRenderer>, kTypeCount> sprites;
    host::Handle<host::Node> cloudCenter, cloudMission;
    host::Handle<host::animation::AnimatorComponent> animator;       // sandglass and statue
    host::Handle<host::animation::AnimatorComponent> cloudAnimator;  // cloud
    std::int32_t displayType = 0;

    void OnCreate(kestrova::Tile* tile, kestrova::Entity& entity, kestrova::DrawMode mode,
                  kestrova::Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    host::Task<> OnHit(kestrova::view::PlayGameView& view, kestrova::Tile& tile, kestrova::Entity& entity,
                       kestrova::HitType hitType) override;
    host::Task<> OnAchieveMission(kestrova::view::PlayGameView& view, glm::vec3 goalPosition,
                                  kestrova::Tile* tile, kestrova::Entity* removedEntity) override;
    // The magic ball counts for its goal without a flight; the other looks fly.
    bool HasGainAnimation(kestrova::Tile*, kestrova::Entity* entity) override;

  private:
    void Redraw(const kestrova::Entity& entity);
    host::Task<> HitSandglass(host::Ref<kestrova::Entity> entity);
    host::Task<> HitWoodenStatue(host::Ref<kestrova::Entity> entity);
    host::Task<> CloudHitLater();
};

class MovableColorBlockerPieceView : public RedrawnView<MovableColorBlockerPieceView> {
    friend class RedrawnView<MovableColorBlockerPieceView>;  // draws through the private Redraw

  public:
    host::Handle<host::render::SpriteRenderer> sprite;
    // The colour word of the ball last drawn; the colourless ball's is "White".
    std::string colorString;

    struct Look {
        std::string sprite;
        std::string word;
    };
    static const Look* LookFor(kestrova::ColorIndex color);

    host::Task<> OnHit(kestrova::view::PlayGameView& view, kestrova::Tile& tile, kestrova::Entity& entity,
                       kestrova::HitType hitType) override;
    bool HasGainAnimation(kestrova::Tile*, kestrova::Entity*) override { return false; }

  private:
    void Redraw(const kestrova::Entity& entity);
};

class MovableSpecialBlockerPieceView : public CustomEntityView {
  public:
    host::Handle<host::Node> rectOffset;  // the cage
    host::Handle<host::Node> mission;     // its icon

    void OnCreate(kestrova::Tile* tile, kestrova::Entity& entity, kestrova::DrawMode mode,
                  kestrova::Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    host::Task<> OnHit(kestrova::view::PlayGameView& view, kestrova::Tile& tile, kestrova::Entity& entity,
                       kestrova::HitType hitType) override;
    bool HasGainAnimation(kestrova::Tile*, kestrova::Entity*) override { return false; }
};

class CustomMovableTurnInvincibleBlockerPieceView
    : public RedrawnView<CustomMovableTurnInvincibleBlockerPieceView> {
    friend class RedrawnView<CustomMovableTurnInvincibleBlockerPieceView>;  // draws through the private
                                                                            // Redraw

  public:
    host::Handle<host::render::SpriteRenderer> sprite;

    host::Task<> OnHit(kestrova::view::PlayGameView& view, kestrova::Tile& tile, kestrova::Entity& entity,
                       kestrova::HitType hitType) override;

  private:
    void Redraw(const kestrova::Entity& entity);
};

class CustomMovableDestroyWithShadeBlockerPieceView : public DetachedSequenceView {
  public:
    host::Handle<host::Node> root;     // the frog
    host::Handle<host::Node> mission;  // its icon
    bool isEnableIdleAnimation = false;

    void OnCreate(kestrova::Tile* tile, kestrova::Entity& entity, kestrova::DrawMode mode,
                  kestrova::Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    host::Task<> OnHit(kestrova::view::PlayGameView& view, kestrova::Tile& tile, kestrova::Entity& entity,
                       kestrova::HitType hitType) override;
    bool HasGainAnimation(kestrova::Tile*, kestrova::Entity*) override { return false; }

  protected:
    void OnDisable() override;

  private:
    void Redraw();
    host::Task<> IdleAnimationAsync();
    host::Task<> HitAsync(host::Handle<kestrova::view::PlayGameView> view, host::Ref<kestrova::Tile> tile,
                          host::Ref<kestrova::Entity> entity);
    // Runs on the level's own tasks: the frog's view has gone back to the pool before it lands.
    static host::Task<> MoveBubbleAsync(host::Handle<kestrova::view::PlayGameView> view,
                                        host::Ref<kestrova::Tile> tile, host::Ref<kestrova::Entity> entity);
};

}  // namespace custom::view
