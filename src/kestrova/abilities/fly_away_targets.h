#pragma once
// How flyers choose where to land. A strategy ranks the eligible tiles of the board into groups
// (what kind of target a tile is) and, inside a group, by priority (how good it is). Every
// candidate starts from a draw of the board's seeded random, so equal tiles are picked at random
// but the same seed picks the same tiles.

#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "host/core/counted.h"
#include "host/core/handle.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/fwd.h"
#include "kestrova/model/ability.h"

namespace kestrova {

class DynamicFlyAwayAbility;

// A higher group is always preferred.
namespace fly_away_group {
constexpr int NOT_TARGET_GROUP = 0;
constexpr int NORMAL_GROUP = 1;
constexpr int MISSION_GROUP = 2;
constexpr int PREVENT_GAMEOVER_GROUP = 3;
constexpr int LAST_FOR_CLEAR_GROUP = 4;
}  // namespace fly_away_group

namespace fly_away_priority {
constexpr int NEVER_TARGET = -100000;
constexpr int DEFAULT_PRIORITY = 10000;
// Starting priorities are drawn from [0, RANDOM_RANGE).
constexpr int RANDOM_RANGE = 1000;
}  // namespace fly_away_priority

struct TilePriority {
    Tile* tile = nullptr;
    int priorityGroup = fly_away_group::NOT_TARGET_GROUP;
    int priority = 0;

    // Raises the group, never lowers it.
    void SetPriorityGroup(int value) { priorityGroup = priorityGroup > value ? priorityGroup : value; }
    void AddPriority(int value) { priority += value; }
    // Negative when this record ranks first: higher group, then higher priority.
    int CompareTo(const TilePriority& other) const {
        return priorityGroup == other.priorityGroup ? other.priority - priority
                                                    : other.priorityGroup - priorityGroup;
    }
};

class IFlyAwayPieceAttackStrategy {
  public:
    virtual ~IFlyAwayPieceAttackStrategy() = default;
    // At most `searchCount` tiles, best first, none of `ignoreTiles` (may be null).
    virtual TileList GetTargetTilesOrderByPriority(IPlayGameController& controller, int searchCount,
                                                   const TileList* ignoreTiles, Ability& ability) = 0;
};

class DefaultFlyAwayPieceAttackStrategy : public IFlyAwayPieceAttackStrategy {
  public:
    // What one rule sees: the record, the entity (null for mission rules) and its related mission.
    struct CalculationParam {
        TilePriority& tilePriority;
        Entity* entity;
        Mission* mission;
        IPlayGameController& controller;
        Ability& ability;
    };
    using Rule = std::function<void(const CalculationParam&)>;

    DefaultFlyAwayPieceAttackStrategy();

    TileList GetTargetTilesOrderByPriority(IPlayGameController& controller, int searchCount,
                                           const TileList* ignoreTiles, Ability& ability) override;

    // The ranked candidates, best first, before the count is applied.
    std::vector<TilePriority> Rank(IPlayGameController& controller, const TileList* ignoreTiles,
                                   Ability& ability);

    virtual void CustomCalculatePriority(std::vector<TilePriority>& tilePriorities,
                                         IPlayGameController& controller, Ability& ability) {}
    virtual bool CanFlyAway(Tile& tile);
    virtual bool HasPreventFlyAwayEntity(const Tile& tile);
    virtual void CalculateTreasurePiecePriority(std::vector<TilePriority>& tilePriorities,
                                                IPlayGameController& controller, Ability& ability);

    // The first mission still open that `entity` on `tile` serves, or null.
    static Mission* GetRelatedMission(Tile& tile, Entity& entity, IPlayGameController& controller);
    static void CalculateDefaultEntity(const CalculationParam& param);

    std::map<EntityIndex, Rule> entityCalculations;
    std::map<MissionIndex, Rule> missionCalculations;

  private:
    void CalculatePriority(TilePriority& tilePriority, IPlayGameController& controller, Ability& ability);
};

// Ranks the whole path a falling treasure can take, sideways slides included, by distance from
// the treasure, in place of the single tile under it.
class SmartFlyAwayPieceAttackStrategy : public DefaultFlyAwayPieceAttackStrategy {
  public:
    // A rule for an entity on a treasure's path: the offset is 0 for the first tile reached, -1 for
    // the next and so on.
    using PathRule =
        std::function<void(const CalculationParam&, int priorityOffset, std::vector<TilePriority>&)>;

    SmartFlyAwayPieceAttackStrategy();

    void CalculateTreasurePiecePriority(std::vector<TilePriority>& tilePriorities,
                                        IPlayGameController& controller, Ability& ability) override;
    // Pushes the tiles a piece on `dropFromTile` can fall or slide into.
    void AddNextTile(IPlayGameController& controller, Tile& dropFromTile, std::vector<Tile*>& stack);
    bool CanSideDropFrom(IPlayGameController& controller, Tile& dropToTile, Tile& dropFromTile);
    // Whether something can reach `dropToTile` from above.
    static bool CanDropFromGravityRiseDirection(IPlayGameController& controller, Tile& dropToTile);

    static void CalculateDefaultUnderTreasure(const CalculationParam& param, int priorityOffset,
                                              std::vector<TilePriority>& tilePriorities);
    static void CalculateTurnOnUnderTreasure(const CalculationParam& param, int priorityOffset,
                                             std::vector<TilePriority>& tilePriorities);

    std::map<EntityIndex, PathRule> treasureCalculations;
};

// The record of one dynamic flyer: where it leaves from and what it aims at. While it aims at an
// entity it is listed in that entity's comingFlyAways instead of holding a lock on the tile.
class DynamicFlyAwayAttackData final : public FlyAwayAttackData {
  public:
    DynamicFlyAwayAttackData(DynamicFlyAwayAbility& launcher, Tile* start, Tile* target, Entity* entity);
    void OnDestroyEntity(IPlayGameController& controller) override;

    host::Ref<DynamicFlyAwayAbility> ability;
    Tile* startTile = nullptr;  // may be null for a retarget search
    host::Ref<Tile> targetTile;
    host::Handle<Entity> targetEntity;  // may be empty
    bool claimsEntity = false;          // the flight's claim is on targetEntity, not on the tile
};

// Serves the dynamic flyers: ranked tiles become records that name an entity a mission wants,
// and the ranking is kept between searches so that flyers launched one after another take the
// next-best targets. The ranking is kept per board, so a cloned or later board never sees it.
class DynamicFlyAwayAttackStrategy : public SmartFlyAwayPieceAttackStrategy {
  public:
    bool CanFlyAway(Tile& tile) override;
    // The blast bonus: when the landing ability is a carried special, a tile whose blast also covers
    // good targets gains their scores.
    void CustomCalculatePriority(std::vector<TilePriority>& tilePriorities, IPlayGameController& controller,
                                 Ability& ability) override;

    // Normally exactly `searchCount` records; fewer only when no tile qualifies at all.
    std::vector<host::Ref<DynamicFlyAwayAttackData>> GetDynamicFlyAwayData(IPlayGameController& controller,
                                                                           int searchCount,
                                                                           const TileList* ignoreTiles,
                                                                           DynamicFlyAwayAbility& ability,
                                                                           Tile* startTile);
    // Appends `needCount` records on random eligible tiles, drawn from the board's seeded random;
    // nothing when no tile is eligible.
    void AddFlyAwayDataIfNeeded(IPlayGameController& controller,
                                std::vector<host::Ref<DynamicFlyAwayAttackData>>& currentDataList,
                                DynamicFlyAwayAbility& ability, Tile* startTile, int needCount);
    bool CanFlyAwayNotStrictly(Tile& tile);
    host::Ref<DynamicFlyAwayAttackData> CreateAttackData(IPlayGameController& controller, Tile& tile,
                                                         Tile* startTile, DynamicFlyAwayAbility& ability);
    virtual bool IsValidTarget(IPlayGameController& controller, Mission* mission, Tile& targetTile,
                               Entity& targetEntity);
    // Forgets the ranking kept for `controller`.
    void ResetCachedData(IPlayGameController& controller);
    // How many ranked tiles are kept for `controller`.
    std::size_t CachedCount(IPlayGameController& controller);

  private:
    struct CachedTargets {
        host::Handle<IPlayGameController> board;
        std::deque<host::Ref<Tile>> tiles;
    };
    std::deque<host::Ref<Tile>>& CachedFor(IPlayGameController& controller);

    std::vector<CachedTargets> cached_;
};

}  // namespace kestrova
