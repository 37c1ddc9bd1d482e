#pragma once
// How the game's pieces move: they fall faster and faster (the engine's acceleration plus 1.5 %
// a frame, up to the end speed, a swap keeping its own speed), and squash and recoil when they
// land, harder the further they fell. A board's initializer gets its strategies from
// InstallEntityMoveStrategies: every view a new composite of the falling strategy and one
// bounce component, all of a board's components sharing one manager.

#include <memory>

#include "host/animation/tween.h"
#include "host/core/app.h"
#include "kestrova_view/move/move_components.h"
#include "kestrova_view/move/move_strategies.h"

namespace custom {
class CustomGameInitializer;
}

namespace custom::view {

using kestrova::DrawMode;
using kestrova::IGameController;
using kestrova::IPlayGameView;
using kestrova::ITileView;
using kestrova::MovingReason;
using kestrova::Tile;
using kestrova::Vector2;

class CustomInstantEntityMoveStrategy : public kestrova::view::InstantEntityMoveStrategy {
  public:
    void BeforeGameUpdate(IGameController& controller, IPlayGameView& view, ITileView& tileView) override;
};

class CustomBounceTweenEntityMoveComponent : public kestrova::view::BounceTweenEntityMoveComponent {
  public:
    using BounceTweenEntityMoveComponent::BounceTweenEntityMoveComponent;
    ~CustomBounceTweenEntityMoveComponent() override { StopBounce(); }

    void CreateBounceTween(IPlayGameView& view, Vector2 currentOutDirection) override;
    void StopBounce() override;

    // The landing under way; inactive when none runs.
    const host::Tween& BounceTween() const { return bounceTween; }

  private:
    host::Tween bounceTween;
};

// Moves that can be awaited: each completes when the view lands or is destroyed or moved again.
// It moves even where nobody sees it, ignores portals and keeps its speed for swaps.
class CustomWaitEntityMoveStrategy : public kestrova::view::WaitEntityMoveStrategy {
  public:
    void AfterGameUpdate(IGameController& controller, IPlayGameView& view, ITileView& tileView) override;
    host::Task<> Move(IPlayGameView& view, Tile& start, Tile& end, MovingReason reason,
                      DrawMode drawMode) override;
};

// The strategy of one view of a board made by `initializer`: the falling strategy with the
// tuning's speeds, and its bounce, registered with `manager`.
std::unique_ptr<kestrova::IEntityMoveStrategy> CreateGameEntityMoveStrategy(
    const host::Ref<kestrova::view::BounceTweenEntityMoveComponentManager>& manager);

// Makes the game's initializers answer CreateEntityMoveStrategy with the strategies above.
void InstallEntityMoveStrategies(host::App& app);

}  // namespace custom::view
