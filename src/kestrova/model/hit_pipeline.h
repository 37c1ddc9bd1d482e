#pragma once
// The one road by which matches, abilities, boosters and splashes damage the board. A hit walks a
// tile's entities from the highest layer down, lets each react, reports every change to the play
// controller, may leave a spread, splashes the four neighbours and then resolves each changed
// entity asynchronously. The tile's drop lock (a splash: its general lock) keeps pieces from
// falling through while that resolution runs; it is released on every exit.

#include <optional>
#include <span>
#include <vector>

#include "host/core/counted.h"
#include "host/core/task.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/fwd.h"
#include "kestrova/contracts/values.h"

namespace kestrova {

struct MatchHitSettings;

struct HitRecord {
    HitResult result;
    host::Ref<Entity> entity;
};

// Decides which entities of a tile a hit reaches.
class IHitValidator : public host::Counted {
  public:
    virtual void Validate(Tile& tile, IPlayGameController& controller, HitType hitType,
                          Ability* hitAbility) = 0;
    // Whether the walk reached every layer.
    virtual bool TraverseAllEntities() const = 0;
    // The results of the last walk, in walk order.
    virtual std::span<const HitRecord> HitResults() const = 0;
};

// Hits each entity once, highest layer first, and stops at the first that prevents the hit.
class DefaultHitValidator : public IHitValidator {
  public:
    void Validate(Tile& tile, IPlayGameController& controller, HitType hitType, Ability* hitAbility) final;
    bool TraverseAllEntities() const override { return traverseAllEntities; }
    std::span<const HitRecord> HitResults() const override { return hitResults; }

    bool traverseAllEntities = true;
    std::vector<HitRecord> hitResults;
};

// Reaches every layer and hammers each destroyable entity until it is destroyed or a hit stops
// changing it.
class InfiniteHitValidator : public IHitValidator {
  public:
    // Bound on the hits one entity takes in one walk, for kinds that change for ever.
    static constexpr int kMaxHitsPerEntity = 1000;

    void Validate(Tile& tile, IPlayGameController& controller, HitType hitType, Ability* hitAbility) override;
    bool TraverseAllEntities() const override { return traverseAllEntities; }
    std::span<const HitRecord> HitResults() const override { return hitResults; }

    bool traverseAllEntities = true;
    std::vector<HitRecord> hitResults;
};

// Play-mode operations on a tile. The fire-and-forget forms start the same work on the board's
// task scope, which logs a failure.
namespace play_tile {

void Hit(Tile& tile, IPlayGameController& controller, HitType hitType, Ability* hitAbility, bool hasSpread);
host::Task<> HitAsync(Tile& tile, IPlayGameController& controller, HitType hitType, Ability* hitAbility,
                      bool hasSpread);
void HitInfinite(Tile& tile, IPlayGameController& controller, HitType hitType, Ability* hitAbility,
                 bool hasSpread);
void HitWithValidator(Tile& tile, IPlayGameController& controller, HitType hitType, Ability* hitAbility,
                      bool hasSpread, host::Ref<IHitValidator> validator);
// With no validator the hit walks as a DefaultHitValidator does, keeping its records in its own
// frame.
host::Task<> HitAsyncWithValidator(Tile& tile, IPlayGameController& controller, HitType hitType,
                                   Ability* hitAbility, bool hasSpread, host::Ref<IHitValidator> validator);
// The hits of one match's tiles, made one after another with what they share worked out once: the
// board's view, the setting that suppresses a second hit of one ability, the ability and its spread,
// whether anything hears the hits.
// On a board without a view a tile of one entity is hit, splashes its neighbours and is resolved
// in one plain call, which holds neither the tile, the controller nor the ability (the match holds
// them while it runs); any other tile takes HitAsync.
class MatchHits {
  public:
    // `tilesStayLocked`: the caller holds every tile it hits locked from before its hit until the
    // last of its hits has ended (a match and its tiles). No splash of the ability then reaches a
    // tile it hit, and nothing else hits with the ability, so those tiles take no resistance to it
    // as their hits change them; the neighbours its splashes change still do.
    MatchHits(IPlayGameController& controller, Ability& hitAbility, bool tilesStayLocked = false);
    MatchHits(const MatchHits&) = delete;
    MatchHits& operator=(const MatchHits&) = delete;

    // What HitAsync(tile, controller, hitType, &hitAbility, hitAbility.hasSpread) does.
    host::Task<> Hit(Tile& tile, HitType hitType);

  private:
    MatchHits(IPlayGameController& controller, Ability& hitAbility, bool tilesStayLocked,
              const MatchHitSettings& settings);
    host::Task<> HitOne(Tile& tile, Entity& entity, HitType hitType);
    void Splash(Tile& tile, HitType hitType);

    IPlayGameController& controller_;
    Ability& hitAbility_;
    const bool headless_;
    const bool suppressMultiHit_;
    // Whether a tile of one entity takes resistance to the ability as its hit changes it.
    const bool resistOnHitTiles_;
    // Whether anything hears the controller's hit event (OnHit): most boards without a view
    // have no such listener, and their hits skip the call.
    const bool hitsHeard_;
    // No camera section: every tile is inside the camera, and a splash need not ask. A section
    // changes only between moves.
    const bool wholeBoard_;
};

HitResult HitEntity(Tile& tile, IPlayGameController& controller, Entity& entity, HitType hitType,
                    Ability* hitAbility);
bool CanSplashHit(IPlayGameController& controller, const Tile& tile);
host::Task<> SplashHitAsync(Tile& tile, IPlayGameController& controller, Tile& caller, HitType hitType,
                            Entity* hitEntity, Ability* hitAbility);
HitResult SplashHit(Tile& tile, IPlayGameController& controller, Tile& caller, HitType hitType,
                    Entity* hitEntity, Entity& entity, Ability* hitAbility);
void SendSplashHit(Tile& tile, IPlayGameController& controller, HitType hitType, Entity* hitEntity,
                   Ability* hitAbility);
host::Task<> SendHitEntity(Tile& tile, IPlayGameController& controller, HitResult result, Entity& entity,
                           HitType hitType);
host::Task<bool> DestroyEntityWithAbilityAsync(Tile& tile, IPlayGameController& controller, Entity& entity,
                                               HitType hitType, bool ignoreEffect = false);
void DestroyEntityWithAbility(Tile& tile, IPlayGameController& controller, Entity& entity, HitType hitType);
host::Task<> Convert(Tile& tile, IPlayGameController& controller, host::Ref<Entity> entity,
                     bool ignoreMission);
void ChangeEntity(Tile& tile, IPlayGameController& controller, Tile& target, Layer layer);
void ValidateEntities(Tile& tile, IPlayGameController& controller);
void OnBeforeDestroy(Tile& tile, IPlayGameController& controller);
std::optional<ColorIndex> GetColor(const Tile* tile);
// Replaces what `into` holds with the entities that leave the tile in a fall to `dropToTile`
// (a creator's new piece among them), in the tile's order.
void GetOrCreateCanMoveEntities(Tile& tile, IPlayGameController& controller, Tile* dropToTile,
                                bool canSpawnByGlobalSetting, EntityList& into);

}  // namespace play_tile

}  // namespace kestrova
