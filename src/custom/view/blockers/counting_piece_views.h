#pragma once
// Views of pieces that carry a number: the time bomb (moves left before it goes off), the
// add-move piece (the moves it grants, or the wrappings left) and the line-resistance balloon.

#include <optional>
#include <string>

#include "custom/view/blockers/fixed_blocker_views.h"

namespace host::text {
class Label;
}
namespace kestrova {
class TimeBombPiece;
}

namespace custom::view {

class CustomTimeBombPieceView : public CustomEntityView {
  public:
    MatchableView matchableView;
    host::Handle<host::render::SpriteRenderer> spriteRenderer;
    host::Handle<host::render::SpriteRenderer> centerRenderer;  // shown in the mission modes only
    host::Handle<host::text::Label> countText;                  // optional
    std::int32_t previousCount = 0;

    // The bomb's look by colour, and the effect it breaks with (none for the random colour, whose
    // bomb is never on a board in play).
    static const DrawInfo* DrawInfoFor(kestrova::ColorIndex color);
    static const std::string* CrashEffectFor(kestrova::ColorIndex color);
    // The trigger a change of count plays: "alive", "safe", "alertCrash" or "dead".
    static const char* TriggerFor(std::int32_t timeCount, std::int32_t previousCount, bool missionsComplete);

    void OnCreate(kestrova::Tile* tile, kestrova::Entity& entity, kestrova::DrawMode mode,
                  kestrova::Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    void OnUpdate(kestrova::Tile* tile, kestrova::Entity& updated, kestrova::Layer visibleMaxLayer) override;
    void OnMatch(kestrova::view::PlayGameView& playGameView, kestrova::Tile& start,
                 kestrova::Tile& end) override;
    host::Task<> OnDestroyEntity(kestrova::view::GameView& view, bool ignoreEffect) override;
    host::Task<> OnAchieveMission(kestrova::view::PlayGameView& view, glm::vec3 goalPosition,
                                  kestrova::Tile* tile, kestrova::Entity* removedEntity) override;

  private:
    host::animation::AnimatorComponent* Animator() const;
    void Redraw(const kestrova::Entity& entity);
    void DrawSprite(const kestrova::TimeBombPiece& bomb);
    void DrawCountText(const kestrova::TimeBombPiece& bomb);
    void PlayAnimation(std::int32_t timeCount);
    void PlayCrashEffect(const kestrova::Entity& bomb);
    host::Task<> WaitMatchDelay();
};

class CustomAddMovePieceView : public CustomEntityView {
  public:
    // The child shown for these numbers: "1".."5" for display type 0, "wrap1".."wrap4" for 1.
    static std::string ChildFor(std::int32_t displayType, std::int32_t move, std::int32_t durability);

    void OnCreate(kestrova::Tile* tile, kestrova::Entity& entity, kestrova::DrawMode mode,
                  kestrova::Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    host::Task<> OnHit(kestrova::view::PlayGameView& view, kestrova::Tile& tile, kestrova::Entity& entity,
                       kestrova::HitType hitType) override;

  private:
    void Redraw(const kestrova::Entity& entity);
    host::Task<> ShrinkAway();
};

class CustomLineResistancePieceView : public CustomEntityView {
  public:
    host::Handle<host::render::SpriteRenderer> spriteRenderer;

    void OnCreate(kestrova::Tile* tile, kestrova::Entity& entity, kestrova::DrawMode mode,
                  kestrova::Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    host::Task<> OnHit(kestrova::view::PlayGameView& view, kestrova::Tile& tile, kestrova::Entity& entity,
                       kestrova::HitType hitType) override;
    host::Task<> OnDestroyEntity(kestrova::view::GameView& view, bool ignoreEffect) override;

  private:
    void Redraw(const kestrova::Entity& entity);
    host::Task<> Pop();
};

}  // namespace custom::view
