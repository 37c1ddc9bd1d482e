#pragma once
// Abilities that throw copies of an entity onto plain coloured pieces elsewhere on the board, in
// batches, until they have thrown their count or their time runs out.

#include <cstddef>
#include <map>

#include "kestrova/model/ability.h"

namespace kestrova {

class StableTiles;

class AbstractSpreadEntityAbility : public Ability {
  public:
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    bool CanUseAbility(IPlayGameController& controller, const TileList& targets) override;

    // At most searchCount destinations, in candidate order.
    virtual TileList SearchDestination(IPlayGameController& controller, int searchCount,
                                       const TileList& ignoreTiles);
    virtual host::Task<> CreateSpreadEntities(IPlayGameController& controller, TileList targets);
    // A destination holds a normal piece and nothing equal to the thrown entity.
    virtual bool CanThrow(const Tile& destTile, const Entity& throwEntity) const;
    // Visible, inside the camera, stable, neither locked nor drop-locked. The search asks every
    // tile of a board that stands still meanwhile: `stable` keeps what its walks found.
    virtual bool CanThrowTile(Tile* destTile, IPlayGameController& controller, StableTiles& stable) const;
    virtual TileList SetCandidateOrder(TileList candidates, IPlayGameController& controller) = 0;
    // The first `count` of SetCandidateOrder's order, with its draws. An order that can tell its
    // first few without ordering the rest says so here (a search throws a few of many).
    virtual TileList OrderFirst(const TileLinks& candidates, std::size_t count,
                                IPlayGameController& controller);
    // The candidates in SetCandidateOrder's order.
    TileList GetCandidateTiles(IPlayGameController& controller, const TileList& ignoreTiles);
    // The candidates in board order: every playing tile that neither list holds and that takes the
    // throw (CanThrow, then CanThrowTile). Plain links, ordered before the board moves: only the
    // destinations a search takes are held.
    TileLinks FindCandidates(IPlayGameController& controller, const TileList& ignoreTiles);
    virtual void OnTileComplete(IPlayGameController& controller, Tile& tile);

    int pieceCount;
    host::Ref<Entity> createEntity;
    TileList ignoreTiles;
    float timeOut;

  protected:
    AbstractSpreadEntityAbility(int count, host::Ref<Entity> entity, TileList ignore, float seconds)
        : pieceCount(count),
          createEntity(std::move(entity)),
          ignoreTiles(std::move(ignore)),
          timeOut(seconds) {}
    AbstractSpreadEntityAbility(const AbstractSpreadEntityAbility&) = default;

    // The pause between batches.
    virtual host::Task<> WaitBetweenBatches(IPlayGameController& controller);
};

// For pieces: the destination is locked and already holds the thrown kind while the throw flies.
class AbstractSpreadPieceAbility : public AbstractSpreadEntityAbility {
  public:
    host::Task<> CreateSpreadEntities(IPlayGameController& controller, TileList targets) override;
    // A cover on the destination goes before the thrown piece lands.
    void OnTileComplete(IPlayGameController& controller, Tile& tile) override;

  protected:
    AbstractSpreadPieceAbility(int count, host::Ref<Entity> entity, TileList ignore, float seconds);
    AbstractSpreadPieceAbility(const AbstractSpreadPieceAbility&) = default;
    host::Task<> WaitBetweenBatches(IPlayGameController& controller) override;
};

// Nearest destinations first.
class SpreadPieceNearbyAbility : public AbstractSpreadPieceAbility {
  public:
    SpreadPieceNearbyAbility(int count, host::Ref<Entity> entity, TileList ignore, float seconds)
        : AbstractSpreadPieceAbility(count, std::move(entity), std::move(ignore), seconds) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    TileList SetCandidateOrder(TileList candidates, IPlayGameController& controller) override;
};

// Destinations in the board's seeded random order.
class SpreadPieceRandomAbility : public AbstractSpreadPieceAbility {
  public:
    SpreadPieceRandomAbility(int count, host::Ref<Entity> entity, TileList ignore, float seconds)
        : AbstractSpreadPieceAbility(count, std::move(entity), std::move(ignore), seconds) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    TileList SetCandidateOrder(TileList candidates, IPlayGameController& controller) override;
};

// Treasure pieces, thrown to the top of the columns that lead to a treasure goal.
class SpreadTreasurePieceAbility final : public AbstractSpreadPieceAbility {
  public:
    SpreadTreasurePieceAbility(int count, host::Ref<Entity> treasure, TileList ignore, float seconds)
        : AbstractSpreadPieceAbility(count, std::move(treasure), std::move(ignore), seconds) {}
    host::Ref<Ability> Clone() const override { return CopyOf(*this); }
    host::Task<> Run(IPlayGameController& controller, TileList targets) override;
    // The highest candidate of each goal column, in the shared unseeded order; else the highest
    // candidates of the whole board.
    TileList SearchDestination(IPlayGameController& controller, int searchCount,
                               const TileList& ignoreTiles) override;
    // Top rows first, in random order within a row.
    TileList SetCandidateOrder(TileList candidates, IPlayGameController& controller) override;
};

}  // namespace kestrova
