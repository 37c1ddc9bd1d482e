#pragma once
// Level checks of the board's layout: devices stacked where they may not be, hidden tiles that hold
// pieces, broken roads and portal chains. Each check reads the level and reports one text per
// finding, for the level designer; none changes the level.

#include <set>
#include <vector>

#include "kestrova/contracts/interaction.h"

namespace kestrova {

// A boss may not share its tile with an entity that stops the boss from moving.
class BossPieceOverlapVerify : public ILevelVerify {
  public:
    LevelVerifyResult CheckLevel(IGameController& controller) override;
};

// Collect-colour locks are opened in order; two locks of one order cannot both be next.
class CollectColorLockVerify : public ILevelVerify {
  public:
    LevelVerifyResult CheckLevel(IGameController& controller) override;
};

// A creator's tile holds nothing else.
class CreatorVerify : public ILevelVerify {
  public:
    LevelVerifyResult CheckLevel(IGameController& controller) override;

  protected:
    // The game may report the same findings at another level.
    virtual void Report(LevelVerifyResult& result, std::string message) {
        result.AddError(std::move(message));
    }
};

// A durable cover lies only over what it can cover.
class DurableCoverVerify : public ILevelVerify {
  public:
    LevelVerifyResult CheckLevel(IGameController& controller) override;
    // By default only over a normal piece.
    virtual bool CanDurableCoverExistOn(const Tile& tile) const;
};

// A hidden tile holds only creators and walls.
class InvisibleTileVerify : public ILevelVerify {
  public:
    LevelVerifyResult CheckLevel(IGameController& controller) override;

  protected:
    virtual void Report(LevelVerifyResult& result, std::string message) {
        result.AddError(std::move(message));
    }
};

// Every road tile is joined to a beginning and an end.
class PathEntityVerify : public ILevelVerify {
  public:
    LevelVerifyResult CheckLevel(IGameController& controller) override;

  private:
    // Walks from the tile along the road's input (or output) direction to a beginning (or an end).
    bool Reaches(IGameController& controller, Tile* start, bool towardsBegin);

    std::set<const Tile*> checkedTiles;  // renewed by every check
};

// Portals come in pairs of one index and do not make pieces fall for ever.
class PortalVerify : public ILevelVerify {
  public:
    // A chain of drops this long after an entrance portal never ends.
    static constexpr int kInfiniteFallLength = 1002;
    LevelVerifyResult CheckLevel(IGameController& controller) override;
};

// Shades do not lie under devices that a shade cannot live with.
class ShadePlacementVerify : public ILevelVerify {
  public:
    LevelVerifyResult CheckLevel(IGameController& controller) override;

    std::vector<EntityIndex> cannotPlaceEntityIndices;

    ShadePlacementVerify();
};

}  // namespace kestrova
