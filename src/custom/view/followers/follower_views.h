#pragma once
// Views of the follower: the spinning top that spins faster with each hit banked and rides its
// road to a goal box, the goal, the coloured sender pieces and the receivers.

#include <map>
#include <string>
#include <vector>

#include "custom/view/entity/custom_entity_view.h"
#include "custom/view/view_setup.h"
#include "foundation/scene/asset_pool.h"
#include "host/core/handle.h"

namespace host::prefab {
class Registry;
}
namespace host::animation {
class AnimatorComponent;
}
namespace ui {
class EffectHandler;
}

namespace custom::view {

class CustomFollowerBlockerPieceView : public CustomEntityView {
  public:
    static constexpr const char* DEFAULT_SPRITE = "spinning_top";
    static constexpr const char* MISSION_SPRITE = "spinning_top_mission";
    // The spin played for each banked hit count.
    static const std::map<int, std::string>& HitAnimations();

    host::Handle<host::render::SpriteRenderer> spriteRenderer;
    host::Handle<host::animation::AnimatorComponent> animator;

    void OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    host::Task<> OnHit(PlayGameView& view, Tile& tile, Entity& hitEntity, kestrova::HitType hitType) override;
    host::Task<> OnDestroyEntity(kestrova::view::GameView&, bool) override { return host::Task<>::Done(); }
    void OnEndMoveEntity(Tile& fromTile, Tile& toTile) override;
    host::Task<> OnAchieveMission(PlayGameView& view, glm::vec3 goalPosition, Tile* tile,
                                  Entity* removedEntity) override;
    void OnMoveFollower(kestrova::IPlayGameController& controller, Tile& tile, Tile& nextTile) override;
    // Gives back the hit effect before the view goes back itself.
    void DestroySelf() override;

    void SetSprite(DrawMode mode);
    void ClearHitFollowerEffect();
    // Nothing drops through the top's tile for a moment after a hit.
    host::Task<> AddLockDrop(host::Ref<Tile> tile);
    // The sparkle of a top arriving in its box; left to the top's own animation to call.
    void CreateGoalFollower();
    // The running hit effect, while it is this view's.
    ui::EffectHandler* HitFollowerEffect() const;

  private:
    void ResetTrigger(const std::string& trigger);
    host::Lease<foundation::Recycler> hitFollowerEffect_;
};

class CustomFollowerGoalView : public CustomEntityView {
  public:
    host::Handle<host::render::SpriteRenderer> spriteRenderer;

    void OnCreate(Tile* tile, Entity& boundEntity, DrawMode mode, Layer visibleMaxLayer,
                  std::unique_ptr<kestrova::IEntityMoveStrategy> entityMoveStrategy) override;
    host::Task<> OnHit(PlayGameView&, Tile&, Entity&, kestrova::HitType) override {
        return host::Task<>::Done();
    }
    void Redraw(const Entity& shown);
};

class CustomFollowerSenderPieceView : public CustomEntityView {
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

class CustomFollowerReceiverPieceView : public CustomEntityView {
  public:
    // Shrinks away.
    host::Task<> OnHit(PlayGameView& view, Tile& tile, Entity& hitEntity, kestrova::HitType hitType) override;
};

void RegisterFollowerViews(host::prefab::Registry& registry);
const std::vector<ViewPrefab>& FollowerViewPrefabs();
const std::vector<const char*>& FollowerViewEffects();

}  // namespace custom::view
