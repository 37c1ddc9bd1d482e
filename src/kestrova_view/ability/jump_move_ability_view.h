#pragma once
// Views of abilities, and the view of a boss's jump. An ability that carries a view awaits its
// preparation, starts its run, and finishes the model's move when the run ends.
//
// A jump is shown in one of three ways: a normal jump slides the boss from its tiles to the
// landing tile; a change of direction slides it out over the screen edge it was heading for and
// back in from beyond the opposite edge of its new direction; a new spawn makes a boss view that
// slides in from beyond the edge its direction comes from. Each step is virtual, so a derived
// view can add effects before the jump, before the exit and at landing, or change the motion.
//
// One view object serves one jump at a time (it keeps the jump in its fields); several bosses
// jumping at once need a view each. Whoever attaches a view to an ability keeps it alive.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "host/core/counted.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "kestrova/abilities/boss_abilities.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/contracts/views.h"

namespace host {
class Node;
}

namespace kestrova::view {

class EntityView;
class PlayGameView;
class TileView;

class AbilityView : public host::Counted, public IAbilityView {
  public:
    // Reports every affected tile done, at once.
    host::Task<> OnPrepareAbility(IPlayGameView& view, Ability& ability, TileList targetTiles,
                                  TileList affectedTiles, TileCallback onTileComplete) override;
    // Every concrete view has its own; this one fails.
    host::Task<> OnRun(IPlayGameView& view, Ability& ability, TileList targetTiles,
                       TileList affectedTiles) override;
    host::Task<> OnAfterRun(IPlayGameView&, Ability&, TileList, TileList) override {
        return host::Task<>::Done();
    }

  protected:
    static void CompleteTiles(const TileList& tiles, const TileCallback& onTileComplete);
};

class JumpMoveAbilityView : public AbilityView {
  public:
    static constexpr double kMoveSeconds = 0.5;

    // The screen's corners in world space, taken at the first jump.
    glm::vec2 bottomLeftWorldPosition{0, 0};
    glm::vec2 topRightWorldPosition{0, 0};
    host::Ref<JumpMoveAbility> jumpAbility;
    host::Handle<PlayGameView> view;
    host::Handle<IPlayGameController> controller;

    host::Task<> OnPrepareAbility(IPlayGameView& playView, Ability& ability, TileList targetTiles,
                                  TileList affectedTiles, TileCallback onTileComplete) override;
    // Works from what the preparation stored; an error is logged and the run completes.
    host::Task<> OnRun(IPlayGameView& playView, Ability& ability, TileList targetTiles,
                       TileList affectedTiles) override;

    // How far beyond a screen edge, in world units, the boss goes out and comes in.
    virtual float Margin() const { return 2.5f; }
    virtual void InitializeIfNotInitialized();
    virtual host::Task<> OnBeforeJump(IPlayGameController& playController, JumpMoveData data,
                                      host::Lease<EntityView> entityView);
    virtual host::Task<> MoveBossNormal(host::Lease<EntityView> entityView, JumpMoveData data);
    virtual host::Task<> MoveBossChangeDirection(host::Lease<EntityView> entityView, JumpMoveData data);
    virtual host::Task<host::Lease<EntityView>> MoveBossNewSpawn(JumpMoveData data);
    virtual host::Task<> CreateJumpTween(host::Node& transform, glm::vec3 destPos);
    virtual host::Task<> OnBeforeMoveOut(JumpMoveData data, host::Lease<EntityView> entityView);
    virtual host::Task<> OnMoveOut(JumpMoveData data, host::Lease<EntityView> entityView,
                                   host::Handle<TileView> fromTileView);
    virtual host::Task<> CreateMoveOutTween(host::Node& transform, glm::vec3 destPos);
    virtual host::Task<> OnMoveIn(JumpMoveData data, host::Lease<EntityView> entityView,
                                  host::Handle<TileView> toTileView);
    virtual host::Task<> CreateMoveInTween(host::Node& transform, glm::vec3 destPos);
    virtual host::Task<> OnLand(JumpMoveData data, host::Lease<EntityView> entityView);

  protected:
    TileView* TileViewOf(const Tile* tile) const;
    // The boss's view on the tile view of the jump's start.
    host::Lease<EntityView> BossViewAtStart() const;

  private:
    host::Task<> Prepare(TileList affectedTiles, TileCallback onTileComplete);
    host::Task<> Run();
    host::Task<> Jump();
};

}  // namespace kestrova::view
