#pragma once
// The hit animations of the in-level boosters. Each pooled effect ("BoosterFireball",
// "BoosterIceArrow", "BoosterThunderBolt", "Tornado") carries one of these components: it places
// the effect over its target, plays the opening sound and completes its awaitable when the clip
// reaches its hit (an animation event), so the board ability runs from that moment while the
// clip's impact and fade play on. The clip's last event gives the effect back to its pool.

#include <string>

#include "custom/view/play/combine_effects.h"
#include "host/core/completion.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "kestrova/contracts/fwd.h"

namespace custom::view {
class CustomPlayGameView;
}

namespace game {

class BoosterAnimationHandler : public custom::view::AnimationEventComponent {
  public:
    // Plays the opening sound, places the effect and completes at the hit; `tiles` holds the
    // tapped tile first.
    host::Task<> HandleBoosterAnimation(custom::view::CustomPlayGameView& view, kestrova::TileList tiles);
    // The clip's end: back to the pool.
    void OnFinishAnimation();
    // The clip's "OnHitTile" event, for the clips that name their hit so.
    virtual void OnHitTile() {}

  protected:
    // Places the effect over its target.
    virtual void Place(custom::view::CustomPlayGameView& view, const kestrova::TileList& tiles) = 0;
    // Runs once the hit has come, before the board ability does.
    virtual void OnHitCame() {}
    void OnAnimationEvent(const std::string& name) override;
    // The clip's events other than the end and "OnHitTile".
    virtual void OnClipEvent(const std::string&) {}
    // A fresh signal for this firing.
    host::Task<bool> AwaitHit();
    void CompleteHit();

    host::CompletionSource<bool> canUseAbility;
    host::Handle<custom::view::CustomPlayGameView> View;
};

// The fireball: mirrored over the left half of the board; its hit shakes the board.
class FireballAnimationHandler : public BoosterAnimationHandler {
  public:
    void OnUseHammer();
    void OnUseAbility();

  protected:
    void Place(custom::view::CustomPlayGameView& view, const kestrova::TileList& tiles) override;
    void OnClipEvent(const std::string& name) override;
};

// The ice arrow: starts at the leftmost tile of the tapped row.
class IceArrowAnimationHandler : public BoosterAnimationHandler {
  public:
    void OnHitTile() override;

  protected:
    void Place(custom::view::CustomPlayGameView& view, const kestrova::TileList& tiles) override;
};

// The thunderbolt: strikes the tapped column from world height 0 and shakes the board.
class ThunderBoltAnimationHandler : public BoosterAnimationHandler {
  public:
    void OnHitTile() override;

  protected:
    void Place(custom::view::CustomPlayGameView& view, const kestrova::TileList& tiles) override;
    void OnDropped() override { tasks_.Close(); }

  private:
    host::Task<> ShakeLater();
    host::TaskScope tasks_{"ThunderBoltAnimationHandler"};
};

// The tornado: whirls over the board's centre, then shakes it with the long shake.
class RainbowAnimationHandler : public BoosterAnimationHandler {
  public:
    void OnHitTile() override;

  protected:
    void Place(custom::view::CustomPlayGameView& view, const kestrova::TileList& tiles) override;
    void OnHitCame() override;
};

}  // namespace game
