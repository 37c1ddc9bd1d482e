#pragma once
// Abilities that send flyers from the tile where they go off to targets elsewhere on the board and
// act on each target when its flyer lands. Run only starts the flights: the board waits for them
// through the locks and claims the flyers hold on their targets, and every claim is given back when
// a flight ends, however it ends.
//
// Target arrays: a single piece passes its own tile as targets[0]; a merge passes three tiles, the
// tile where the combination goes off and the tiles of its two pieces.

#include <vector>

#include "host/core/task.h"
#include "kestrova/abilities/fly_away_targets.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/values.h"
#include "kestrova/model/ability.h"

namespace kestrova {

// Implemented by a play view that animates dynamic flights.
class IDynamicFlyAwayAbilityHandler {
  public:
    virtual ~IDynamicFlyAwayAbilityHandler() = default;
    // Completes when the flyer has arrived.
    virtual host::Task<> OnDynamicFlyAway(DynamicFlyAwayAttackData& attackData, int order) = 0;
    virtual void OnDynamicFlyAwayChangeTarget(DynamicFlyAwayAttackData& attackData) = 0;
};

// The configuration's strategy, or a default one when it names none.
IFlyAwayPieceAttackStrategy& FlyAwayStrategyOf(IPlayGameController& controller);

// Targets are chosen once, at launch; with a view each flyer holds its target until it lands.
class AbstractFlyAwayAbility : public Ability {
  public:
    bool CanUseAbility(IPlayGameController& controller, const TileList& targets) override;
    // At most `searchCount` tiles, none of `ignoreTiles`.
    TileList SearchFlyReceiver(IPlayGameController& controller, int searchCount, const TileList& ignoreTiles);
    // Starts one flight from targets[0] to `tile` that then runs `entityAbility` on `tile`.
    virtual void FlyAwayAsync(IPlayGameController& controller, const TileList& targets, Tile& tile,
                              ColorIndex color, host::Ref<Ability> entityAbility, int order);

    host::Ref<Ability> departureAbility;  // may be empty

  protected:
    AbstractFlyAwayAbility() = default;
    AbstractFlyAwayAbility(const AbstractFlyAwayAbility&) = default;
    // A random draw, replaced by the colour of the piece on `tile` when it has one.
    static ColorIndex FlyerColor(IPlayGameController& controller, const Tile& tile);
};

class FlyAwayAbility final : public AbstractFlyAwayAbility {
  public:
    explicit FlyAwayAbility(int count, host::Ref<Ability> departure = {}) : flyCount(count) {
        departureAbility = std::move(departure);
    }
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;

    int flyCount;
};

// Two merged specials: the targets are searched while both pieces are still on the board.
class FlyAwayByMergeAbility final : public AbstractFlyAwayAbility {
  public:
    explicit FlyAwayByMergeAbility(int count, host::Ref<Ability> departure = {}) : flyCount(count) {
        departureAbility = std::move(departure);
    }
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;

    int flyCount;
};

// The special piece on targets[1] rides on one flyer, coloured like the piece on targets[2].
class FlyAwayWithEntityAbility final : public AbstractFlyAwayAbility {
  public:
    explicit FlyAwayWithEntityAbility(host::Ref<Ability> departure = {}) {
        departureAbility = std::move(departure);
    }
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    void FlyAwayAsync(IPlayGameController& controller, const TileList& targets, Tile& tile, ColorIndex color,
                      host::Ref<Ability> entityAbility, int order) override;
};

// Each flyer aims at an entity a mission wants, follows it when it moves and picks a new target
// when it is destroyed first. Needs the dynamic strategy in the configuration.
class DynamicFlyAwayAbility final : public Ability {
  public:
    DynamicFlyAwayAbility(int count, host::Ref<Ability> departure, host::Ref<Ability> land)
        : flyCount(count), departureAbility(std::move(departure)), landAbility(std::move(land)) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    bool CanUseAbility(IPlayGameController& controller, const TileList& targets) override;

    std::vector<host::Ref<DynamicFlyAwayAttackData>> SearchFlyReceiver(IPlayGameController& controller,
                                                                       int searchCount,
                                                                       const TileList* ignoreTiles,
                                                                       Tile* startTile);
    void FlyAwayAsync(IPlayGameController& controller, DynamicFlyAwayAttackData& attackData, int order);
    host::Task<> OnLandTarget(IPlayGameController& controller, DynamicFlyAwayAttackData& attackData);
    // Moves the flyer's claim from its destroyed target entity to a new target.
    void OnDestroyEntity(IPlayGameController& controller, DynamicFlyAwayAttackData& attackData);
    // The tile that holds the target entity now, else the tile aimed at.
    static Tile& GetCurrentTargetTile(IPlayGameController& controller, DynamicFlyAwayAttackData& attackData);

    int flyCount;
    host::Ref<Ability> departureAbility;  // may be empty
    host::Ref<Ability> landAbility;       // made on the first run when empty, then kept
};

class DynamicFlyAwayByMergeAbility final : public Ability {
  public:
    explicit DynamicFlyAwayByMergeAbility(int count, host::Ref<Ability> departure = {},
                                          host::Ref<Ability> land = {})
        : flyCount(count), departureAbility(std::move(departure)), landAbility(std::move(land)) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    bool CanUseAbility(IPlayGameController& controller, const TileList& targets) override;
    host::Ref<DynamicFlyAwayAbility> CreateAbility() const;

    int flyCount;
    host::Ref<Ability> departureAbility;
    host::Ref<Ability> landAbility;
};

class DynamicFlyAwayWithEntityAbility final : public Ability {
  public:
    explicit DynamicFlyAwayWithEntityAbility(host::Ref<Ability> departure = {})
        : departureAbility(std::move(departure)) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    // Needs all three merge tiles.
    bool CanUseAbility(IPlayGameController& controller, const TileList& targets) override;
    static host::Ref<DynamicFlyAwayAbility> CreateAbility(host::Ref<Ability> landAbility);

    host::Ref<Ability> departureAbility;
};

}  // namespace kestrova
