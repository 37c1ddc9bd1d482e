/*
 * Ranks the playing tiles of a board as landing spots for flyers and hands out the front of that
 * ranking, as plain tiles or as attack records that can also name an entity. Rank does the central
 * work: it opens a record for each eligible tile, lets entity and mission rules write a group and
 * a priority into it, then runs two passes that need the whole set, one for treasures and one for
 * custom scoring, and sorts. The dynamic strategy also keeps the unused part of a ranking per
 * board, so what one call returns depends on the calls before it until ResetCachedData empties it.
 */
#include "kestrova/abilities/fly_away_targets.h"

#include <algorithm>
#include <unordered_map>

#include "kestrova/abilities/fly_away_abilities.h"
#include "kestrova/abilities/hit_abilities.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/blockers/durable_blockers.h"
#include "kestrova/entities/blockers/group_blockers.h"
#include "kestrova/entities/floor/roll_up.h"
#include "kestrova/entities/pieces/counting_pieces.h"
#include "kestrova/entities/pieces/spreaders.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/random.h"
#include "kestrova/model/tile.h"
#include "kestrova/rules/missions/missions.h"

namespace kestrova {

namespace {

// Asks only whether some mission names this kind of entity. The remaining count plays no part, so
// a mission that is already met still gives true.
bool HasMissionOn(IPlayGameController& controller, EntityIndex index) {
    for (const auto& mission : controller.Missions())
        if (mission && mission->missionEntity && mission->missionEntity->Index() == index) return true;
    return false;
}

// A null list ignores nothing. Tiles are compared by address, not by position.
bool Ignored(const TileList* ignoreTiles, const Tile* tile) {
    if (!ignoreTiles) return false;
    return std::any_of(ignoreTiles->begin(), ignoreTiles->end(),
                       [&](const auto& t) { return t.Get() == tile; });
}

// Leaves the record untouched. This differs from having no entry in the table: an entity without
// an entry gets the default rule, so removing an entry would turn that entity into an ordinary
// target.
void NoRule(const DefaultFlyAwayPieceAttackStrategy::CalculationParam&) {}

}  // namespace

// Fills the two tables that CalculatePriority reads, one keyed by entity index and one by mission
// index. CalculationParam is passed as const but refers to the caller's record, so a rule takes
// effect by changing the group and priority of that record.
DefaultFlyAwayPieceAttackStrategy::DefaultFlyAwayPieceAttackStrategy() {
    using P = const CalculationParam&;
    // A tile that holds nothing but these kinds reaches the later passes still in
    // NOT_TARGET_GROUP, unless a mission rule moves it.
    for (EntityIndex index : {EntityIndex::ABSORB_PIECE,
                              EntityIndex::DIRECTION_CLEAR_BLOCKER_PIECE,
                              EntityIndex::FILL_COLOR_PIECE,
                              EntityIndex::FOLLOWER_GOAL,
                              EntityIndex::FOLLOWER_RECEIVER_PIECE,
                              EntityIndex::SPREAD,
                              EntityIndex::GENERATE_GROW_PIECE,
                              EntityIndex::COLLECT_COLOR_PIECE,
                              EntityIndex::COLLECT_COLOR_LOCK,
                              EntityIndex::CHANGE_COLOR_PANEL,
                              EntityIndex::CLIMBER_CHANGER,
                              EntityIndex::NORMAL_CONVEYOR,
                              EntityIndex::CLOCKWISE_CONVEYOR,
                              EntityIndex::COUNTER_CLOCKWISE_CONVEYOR,
                              EntityIndex::EAT_COLOR_PIECE,
                              EntityIndex::REMOVABLE_ROAD,
                              EntityIndex::PERMANENT_ROAD,
                              EntityIndex::EXIT_PORTAL,
                              EntityIndex::ENTRANCE_PORTAL,
                              EntityIndex::REVERSE_GRAVITY_EXIT_PORTAL,
                              EntityIndex::REVERSE_GRAVITY_ENTRANCE_PORTAL,
                              EntityIndex::TREASURE_GOAL,
                              EntityIndex::TOP_WALL,
                              EntityIndex::RIGHT_WALL})
        entityCalculations[index] = NoRule;
    // A bomb whose count is 1 puts its tile in the group that prevents a game over, provided that
    // moves are left; with a count of 2 it stays an ordinary target. The group is set after the
    // default rule, which sets a group of its own.
    entityCalculations[EntityIndex::TIME_BOMB_PIECE] = [](P param) {
        CalculateDefaultEntity(param);
        const auto* bomb = dynamic_cast<const TimeBombPiece*>(param.entity);
        if (bomb && bomb->TimeCount() == 1 && param.controller.GetAllowedMove() > 0)
            param.tilePriority.SetPriorityGroup(fly_away_group::PREVENT_GAMEOVER_GROUP);
    };
    // A piece with a parameter and durability left earns DEFAULT_PRIORITY on top of the default
    // rule, so on a tile that cannot move the amount is added twice.
    entityCalculations[EntityIndex::TURN_ON_PIECE] = [](P param) {
        CalculateDefaultEntity(param);
        const auto* durable = dynamic_cast<const IDurability*>(param.entity);
        if (durable && param.entity->GetParameter() && durable->Durability() > 0)
            param.tilePriority.AddPriority(fly_away_priority::DEFAULT_PRIORITY);
    };
    // With a related mission, each unit of distance from the end costs 1000: a distance of 3 takes
    // off 3000, and 0 or less takes off nothing. Tiles nearer the end so keep the higher priority.
    entityCalculations[EntityIndex::ROLL_UP] = [](P param) {
        CalculateDefaultEntity(param);
        if (!param.mission) return;
        const int distance = RollUp::DistanceFromEnd(param.controller, *param.tilePriority.tile, 0);
        if (distance > 0) param.tilePriority.AddPriority(-distance * 1000);
    };
    // While it is invincible the piece gives its tile neither priority nor a group.
    entityCalculations[EntityIndex::MOVABLE_TURN_INVINCIBLE_BLOCK_PIECE] = [](P param) {
        const auto* blocker = dynamic_cast<const MovableTurnInvincibleBlockerPiece*>(param.entity);
        if (blocker && !blocker->IsInvincible()) CalculateDefaultEntity(param);
    };
    // Only a treasure that is held in place makes its own tile a target. One that can move is left
    // to CalculateTreasurePiecePriority, which favours the tiles it has to fall through.
    entityCalculations[EntityIndex::TREASURE_PIECE] = [](P param) {
        if (!param.tilePriority.tile->CanMove())
            param.tilePriority.SetPriorityGroup(fly_away_group::MISSION_GROUP);
    };
    // The related mission may name another entity than the puzzle, so its index is checked too.
    // Without a normal shade on the same tile the puzzle adds nothing.
    entityCalculations[EntityIndex::PUZZLE] = [](P param) {
        if (param.mission && param.mission->missionEntity &&
            param.mission->missionEntity->Index() == EntityIndex::PUZZLE &&
            param.tilePriority.tile->HasEntity(EntityIndex::NORMAL_SHADE))
            param.tilePriority.SetPriorityGroup(fly_away_group::MISSION_GROUP);
    };
    entityCalculations[EntityIndex::PERMANENT_NORMAL_PIECE_SPREADER] = [](P param) {
        const auto* spreader = dynamic_cast<const PermanentNormalPieceSpreader*>(param.entity);
        if (!spreader || !spreader->IsActive(param.controller)) return;
        param.tilePriority.SetPriorityGroup(fly_away_group::MISSION_GROUP);
        // Assigned, not added: the random start and whatever earlier entities on the tile gave are
        // dropped, while later entities can still add. With a maximum of 3 and a durability of 1
        // the result is (3 - 1) * 300 + 500 = 1100; at full durability it is 500.
        param.tilePriority.priority = (spreader->DurabilityMax() - spreader->Durability()) * 300 + 500;
    };
    // Applies to fill missions that want SPREAD. With hasSpread set, the ability is sent to tiles
    // without an obstacle where the wanted entity can be created; otherwise tiles with an obstacle
    // are favoured. Mission rules receive a null entity, so this one reads only the tile and the
    // mission.
    missionCalculations[MissionIndex::FILL_ENTITY] = [](P param) {
        Entity* wanted = param.mission->missionEntity.Get();
        if (!wanted || wanted->Index() != EntityIndex::SPREAD) return;
        Tile& tile = *param.tilePriority.tile;
        if (param.ability.hasSpread) {
            if (wanted->CanCreateOnTile(tile) && !tile.HasObstacle())
                param.tilePriority.SetPriorityGroup(fly_away_group::MISSION_GROUP);
        } else if (tile.HasObstacle()) {
            // Only the priority grows here; the group stays as the entity rules left it.
            param.tilePriority.AddPriority(tile.HasEntity(EntityIndex::SPREAD) ? 50000 : 20000);
        }
    };
}

// Works once per entity, so a tile that cannot move and holds two such entities gets
// DEFAULT_PRIORITY twice. The group depends on whether an unfinished mission wants the entity.
void DefaultFlyAwayPieceAttackStrategy::CalculateDefaultEntity(const CalculationParam& param) {
    if (!param.tilePriority.tile->CanMove())
        param.tilePriority.AddPriority(fly_away_priority::DEFAULT_PRIORITY);
    param.tilePriority.SetPriorityGroup(param.mission ? fly_away_group::MISSION_GROUP
                                                      : fly_away_group::NORMAL_GROUP);
}

// Returns the first mission, in the controller's order, that has something remaining and accepts
// the entity on this tile. Null means that no open mission wants it, and rules have to expect
// that.
Mission* DefaultFlyAwayPieceAttackStrategy::GetRelatedMission(Tile& tile, Entity& entity,
                                                              IPlayGameController& controller) {
    for (const auto& mission : controller.Missions()) {
        if (!mission || !mission->missionEntity || !mission->HasRemaining(controller)) continue;
        if (entity.IsValidMission(&tile, *mission->missionEntity)) return mission.Get();
    }
    return nullptr;
}

bool DefaultFlyAwayPieceAttackStrategy::HasPreventFlyAwayEntity(const Tile& tile) {
    return tile.HasEntity(EntityIndex::COLLECT_COLOR_LOCK);
}

// Decides eligibility before any scoring, so a tile refused here gets no record and cannot be
// raised by a later pass. An empty tile is refused as well.
bool DefaultFlyAwayPieceAttackStrategy::CanFlyAway(Tile& tile) {
    if (!tile.IsVisible() || tile.IsLocked() || tile.IsLockedDrop() || tile.IsLockedFlyAway() ||
        tile.HasCreator() || tile.Entities().Empty() || tile.IsLockedRainbow())
        return false;
    return !HasPreventFlyAwayEntity(tile);
}

// Works in two rounds on one record. Each entity on the tile goes through its own rule or the
// default one; then each unfinished mission that has a rule gets its turn. The second round comes
// last, so mission rules build on what the entity rules wrote.
void DefaultFlyAwayPieceAttackStrategy::CalculatePriority(TilePriority& tilePriority,
                                                          IPlayGameController& controller, Ability& ability) {
    Tile& tile = *tilePriority.tile;
    const EntityList entities = tile.Entities().List();
    for (const auto& entity : entities) {
        CalculationParam param{tilePriority, entity.Get(), GetRelatedMission(tile, *entity, controller),
                               controller, ability};
        const auto rule = entityCalculations.find(entity->Index());
        if (rule != entityCalculations.end())
            rule->second(param);
        else
            CalculateDefaultEntity(param);
    }
    for (const auto& mission : controller.Missions()) {
        if (!mission || !mission->HasRemaining(controller)) continue;
        const auto rule = missionCalculations.find(mission->Index());
        if (rule == missionCalculations.end()) continue;
        rule->second(CalculationParam{tilePriority, nullptr, mission.Get(), controller, ability});
    }
}

// From each treasure that can move, follows the first gravity link until it meets an eligible tile
// that holds no treasure or has a lock. Treasures without a lock are passed over, so two of them
// stacked above an eligible blocker both lead to that blocker.
void DefaultFlyAwayPieceAttackStrategy::CalculateTreasurePiecePriority(
    std::vector<TilePriority>& tilePriorities, IPlayGameController& controller, Ability&) {
    if (!HasMissionOn(controller, EntityIndex::TREASURE_PIECE)) return;
    std::vector<Tile*> treasures;
    for (const auto& record : tilePriorities)
        if (record.tile->HasEntity(EntityIndex::TREASURE_PIECE) && record.tile->CanMove())
            treasures.push_back(record.tile);
    for (Tile* treasure : treasures) {
        Tile* current = treasure;
        Tile* found = nullptr;
        // A well-formed board never leads a fall back to a tile already passed; the step cap only
        // guards against a malformed one.
        for (std::size_t steps = 0; steps <= controller.PlayingTiles().size() && current; ++steps) {
            const TileLinks& below = current->GravityDirectionTiles();
            if (below.empty()) break;
            current = below.front();
            if (CanFlyAway(*current) &&
                (!current->HasEntity(EntityIndex::TREASURE_PIECE) || current->HasLock())) {
                found = current;
                break;
            }
        }
        if (!found) continue;
        // Raises only a record that is already some kind of target. A tile that was on the ignore
        // list has no record, and since the walk has stopped there, this treasure then favours
        // nothing.
        for (auto& record : tilePriorities)
            if (record.tile == found && record.priorityGroup != fly_away_group::NOT_TARGET_GROUP)
                record.SetPriorityGroup(fly_away_group::MISSION_GROUP);
    }
}

// Scores each tile on its own first. The two passes after the loop need the complete set, because
// they look up or raise the records of other tiles, and the sort has to follow both.
std::vector<TilePriority> DefaultFlyAwayPieceAttackStrategy::Rank(IPlayGameController& controller,
                                                                  const TileList* ignoreTiles,
                                                                  Ability& ability) {
    std::vector<TilePriority> tilePriorities;
    const TileList playing = controller.PlayingTiles();
    for (const auto& tile : playing) {
        if (Ignored(ignoreTiles, tile.Get()) || !CanFlyAway(*tile)) continue;
        // The random start separates tiles that the rules rate alike. One number is drawn per
        // eligible tile, so a change to the filter above also changes which numbers the later
        // tiles get.
        TilePriority record{tile.Get(), fly_away_group::NOT_TARGET_GROUP,
                            controller.Random().Next(0, fly_away_priority::RANDOM_RANGE)};
        CalculatePriority(record, controller, ability);
        tilePriorities.push_back(record);
    }
    CalculateTreasurePiecePriority(tilePriorities, controller, ability);
    CustomCalculatePriority(tilePriorities, controller, ability);
    // Stable, so records that compare equal stay in the order of PlayingTiles.
    std::stable_sort(tilePriorities.begin(), tilePriorities.end(),
                     [](const TilePriority& a, const TilePriority& b) { return a.CompareTo(b) < 0; });
    return tilePriorities;
}

// The result is shorter than searchCount when too few tiles are eligible, and empty for a count of
// 0 or less.
TileList DefaultFlyAwayPieceAttackStrategy::GetTargetTilesOrderByPriority(IPlayGameController& controller,
                                                                          int searchCount,
                                                                          const TileList* ignoreTiles,
                                                                          Ability& ability) {
    const auto ranked = Rank(controller, ignoreTiles, ability);
    TileList result;
    for (const auto& record : ranked) {
        if (static_cast<int>(result.size()) >= searchCount) break;
        result.emplace_back(record.tile);
    }
    return result;
}

namespace {

// Cut to whole thousands, toward zero: the random part of the start goes.
int WholeThousands(int priority) {
    // Integer division turns 2750 into 2000 and -2750 into -2000.
    return priority / 1000 * 1000;
}

// Null for a tile that Rank skipped, so callers have to check. The pointer holds only as long as
// the vector neither grows nor shrinks.
TilePriority* RecordOf(std::vector<TilePriority>& tilePriorities, const Tile* tile) {
    for (auto& record : tilePriorities)
        if (record.tile == tile) return &record;
    return nullptr;
}

// 0 covers a null entity, one without durability and one without a parameter, so callers need only
// test for a value above 0.
int DurabilityWithParameter(const Entity* entity) {
    const auto* durable = dynamic_cast<const IDurability*>(entity);
    return durable && entity->GetParameter() ? durable->Durability() : 0;
}

// Searches upstream for a creator that can supply this tile. A feeder counts when no wall lies
// between, HasSpace accepts the pair and the feeder can itself be fed. A blocked feeder closes
// only its own route; a tile with neither creator nor feeders ends its route with false.
bool CanBeFed(IPlayGameController& controller, Tile& dropToTile, std::size_t depth) {
    if (dropToTile.HasCreator()) return true;
    // A well-formed board has no feeding loop; the depth only guards a malformed one.
    if (depth > controller.PlayingTiles().size()) return false;
    const TileLinks feeders = dropToTile.GravityRiseDirectionTiles();
    for (Tile* feeder : feeders)
        if (!HasWall(dropToTile, *feeder) && HasSpace(controller, *feeder, dropToTile) &&
            CanBeFed(controller, *feeder, depth + 1))
            return true;
    return false;
}

}  // namespace

SmartFlyAwayPieceAttackStrategy::SmartFlyAwayPieceAttackStrategy() {
    treasureCalculations[EntityIndex::TURN_ON_PIECE] = CalculateTurnOnUnderTreasure;
    // On a treasure's path these kinds do not even receive the distance offset. The list is
    // shorter than the one in the default strategy: an absorb piece, for example, is not in it and
    // goes through CalculateDefaultUnderTreasure.
    for (EntityIndex index :
         {EntityIndex::CHANGE_COLOR_PANEL, EntityIndex::CLIMBER_CHANGER, EntityIndex::NORMAL_CONVEYOR,
          EntityIndex::CLOCKWISE_CONVEYOR, EntityIndex::COUNTER_CLOCKWISE_CONVEYOR,
          EntityIndex::EAT_COLOR_PIECE, EntityIndex::EXIT_PORTAL, EntityIndex::ENTRANCE_PORTAL,
          EntityIndex::REVERSE_GRAVITY_EXIT_PORTAL, EntityIndex::REVERSE_GRAVITY_ENTRANCE_PORTAL,
          EntityIndex::TOP_WALL, EntityIndex::RIGHT_WALL, EntityIndex::REMOVABLE_ROAD,
          EntityIndex::PERMANENT_ROAD, EntityIndex::TREASURE_GOAL})
        treasureCalculations[index] = [](const CalculationParam&, int, std::vector<TilePriority>&) {};
}

void SmartFlyAwayPieceAttackStrategy::CalculateDefaultUnderTreasure(const CalculationParam& param,
                                                                    int priorityOffset,
                                                                    std::vector<TilePriority>&) {
    // Lying on the path does not make a target of a tile that the first scoring left in
    // NOT_TARGET_GROUP. The offset is added either way.
    if (param.tilePriority.priorityGroup != fly_away_group::NOT_TARGET_GROUP)
        param.tilePriority.SetPriorityGroup(fly_away_group::MISSION_GROUP);
    param.tilePriority.AddPriority(priorityOffset);
}

// A piece with durability left lifts its own tile, even out of NOT_TARGET_GROUP. Once it has none,
// the tile on the path stays as it is and the boost goes to the group: tiles whose piece still has
// durability get the same offset, if they have a record.
void SmartFlyAwayPieceAttackStrategy::CalculateTurnOnUnderTreasure(
    const CalculationParam& param, int priorityOffset, std::vector<TilePriority>& tilePriorities) {
    if (DurabilityWithParameter(param.entity) > 0) {
        param.tilePriority.SetPriorityGroup(fly_away_group::MISSION_GROUP);
        param.tilePriority.AddPriority(priorityOffset);
        return;
    }
    for (const auto& tile : param.controller.PlayingTiles()) {
        if (!tile->IsSameGroup<TurnOnPiece>(*param.entity, false)) continue;
        if (DurabilityWithParameter(tile->GetEntity<TurnOnPiece>()) <= 0) continue;
        TilePriority* record = RecordOf(tilePriorities, tile.Get());
        if (!record) continue;
        if (record->priorityGroup != fly_away_group::NOT_TARGET_GROUP)
            record->SetPriorityGroup(fly_away_group::MISSION_GROUP);
        record->AddPriority(priorityOffset);
    }
}

bool SmartFlyAwayPieceAttackStrategy::CanDropFromGravityRiseDirection(IPlayGameController& controller,
                                                                      Tile& dropToTile) {
    return CanBeFed(controller, dropToTile, 0);
}

// A side drop counts only into a tile that cannot be supplied from upstream. The source must then
// be listed as a side of one of that tile's direct feeders; feeders reached through a portal are
// not considered.
bool SmartFlyAwayPieceAttackStrategy::CanSideDropFrom(IPlayGameController& controller, Tile& dropToTile,
                                                      Tile& dropFromTile) {
    if (!dropToTile.IsVisible() || !dropFromTile.IsVisible() ||
        CanDropFromGravityRiseDirection(controller, dropToTile))
        return false;
    for (Tile* feeder : dropToTile.GravityRiseDirectionTilesExceptPortal()) {
        const TileLinks sides = feeder->DropFromSideDirectionTiles();
        if (std::find(sides.begin(), sides.end(), &dropFromTile) != sides.end()) return true;
    }
    return false;
}

// Pushes the tiles that a piece could enter next. Diagonal neighbours are tried only when nothing
// lies in the gravity direction. A tile below is pushed only if it names this one among its
// feeders, so a link that holds in one direction only is not followed.
void SmartFlyAwayPieceAttackStrategy::AddNextTile(IPlayGameController& controller, Tile& dropFromTile,
                                                  std::vector<Tile*>& stack) {
    const TileLinks below = dropFromTile.GravityDirectionTiles();
    if (below.empty())
        for (Tile* side : dropFromTile.DiagonalAdjacentTiles())
            if (CanSideDropFrom(controller, *side, dropFromTile)) stack.push_back(side);
    for (Tile* next : below) {
        const TileLinks feeders = next->GravityRiseDirectionTiles();
        if (std::find(feeders.begin(), feeders.end(), &dropFromTile) != feeders.end()) stack.push_back(next);
    }
}

// Rates the whole path of a treasure instead of its first obstacle. The offset drops by 1 per tile
// visited: in a straight column the first tile below the treasure gets 0, the second -1 and the
// third -2. Tiles without a record use up a step too.
void SmartFlyAwayPieceAttackStrategy::CalculateTreasurePiecePriority(
    std::vector<TilePriority>& tilePriorities, IPlayGameController& controller, Ability& ability) {
    if (!HasMissionOn(controller, EntityIndex::TREASURE_PIECE)) return;
    std::vector<Tile*> treasures;
    for (const auto& record : tilePriorities)
        if (record.tile->HasEntity(EntityIndex::TREASURE_PIECE) && record.tile->CanMove())
            treasures.push_back(record.tile);
    for (Tile* treasure : treasures) {
        std::vector<Tile*> stack;
        std::vector<int> visited;
        int offset = 0;
        AddNextTile(controller, *treasure, stack);
        while (!stack.empty()) {
            Tile* tile = stack.back();
            stack.pop_back();
            // Branches can meet again, so the stack may hold a tile twice. This check keeps a tile
            // from being rated twice for one treasure and also ends a loop.
            if (std::find(visited.begin(), visited.end(), tile->Index()) != visited.end()) continue;
            visited.push_back(tile->Index());
            if (TilePriority* record = RecordOf(tilePriorities, tile)) {
                // Has to come before the offsets, which are too small to show through the random
                // part. 12345 and 12800 both become 12000; offsets of 0 and -1 then give 12000 and
                // 11999, which leaves the nearer tile higher.
                record->priority = WholeThousands(record->priority);
                const EntityList entities = tile->Entities().List();
                for (const auto& entity : entities) {
                    // An entity that spans a rectangle is handled only on the tile whose
                    // coordinates match its own, so it does not count again on each tile it
                    // covers.
                    if (const auto* rect = dynamic_cast<const IRect*>(entity.Get()))
                        if (rect->X() != tile->X() || rect->Y() != tile->Y()) continue;
                    CalculationParam param{*record, entity.Get(),
                                           GetRelatedMission(*tile, *entity, controller), controller,
                                           ability};
                    const auto rule = treasureCalculations.find(entity->Index());
                    if (rule != treasureCalculations.end())
                        rule->second(param, offset, tilePriorities);
                    else
                        CalculateDefaultUnderTreasure(param, offset, tilePriorities);
                }
            }
            AddNextTile(controller, *tile, stack);
            --offset;
        }
    }
}

// A null entity means that the flight aims at the tile alone.
DynamicFlyAwayAttackData::DynamicFlyAwayAttackData(DynamicFlyAwayAbility& launcher, Tile* start, Tile* target,
                                                   Entity* entity)
    : ability(&launcher), startTile(start), targetTile(target), targetEntity(entity) {}

void DynamicFlyAwayAttackData::OnDestroyEntity(IPlayGameController& controller) {
    ability->OnDestroyEntity(controller, *this);
}

// Looser than the default check: a drop lock or a rainbow lock does not rule a tile out here.
bool DynamicFlyAwayAttackStrategy::CanFlyAway(Tile& tile) {
    if (!tile.IsVisible() || tile.IsLocked() || tile.IsLockedFlyAway() || tile.HasCreator() ||
        tile.Entities().Empty())
        return false;
    return !HasPreventFlyAwayEntity(tile);
}

// Looser still, for the random fallback in AddFlyAwayDataIfNeeded: an empty tile or one for which
// IsLocked holds is accepted too.
bool DynamicFlyAwayAttackStrategy::CanFlyAwayNotStrictly(Tile& tile) {
    return tile.IsVisible() && !tile.IsLockedFlyAway() && !tile.HasCreator() &&
           !HasPreventFlyAwayEntity(tile);
}

// Rates a landing spot by what the land ability reaches from there. With no land ability, one that
// hits a single tile or one whose range cannot be calculated, priorities stay as they are, so
// landAbility has to be set before the ranking for its range to count.
void DynamicFlyAwayAttackStrategy::CustomCalculatePriority(std::vector<TilePriority>& tilePriorities,
                                                           IPlayGameController& controller,
                                                           Ability& ability) {
    auto* dynamic = dynamic_cast<DynamicFlyAwayAbility*>(&ability);
    if (!dynamic || !dynamic->landAbility || dynamic_cast<HitOneTileAbility*>(dynamic->landAbility.Get()))
        return;
    auto* range = dynamic_cast<ICalculableRangeAbility*>(dynamic->landAbility.Get());
    if (!range) return;
    // Scores are taken before any record changes.
    std::unordered_map<const Tile*, int> scores;
    // A spot that covers a normal tile of 1200 and a tile of 800 in a higher group gains 1200 +
    // 100800 = 102000. Reading live records instead would let a spot raised early pass its gain on
    // to those after it.
    for (const auto& record : tilePriorities)
        scores[record.tile] =
            record.priority + (record.priorityGroup > fly_away_group::NORMAL_GROUP ? 100000 : 0);
    for (auto& record : tilePriorities) {
        TileList covered = range->CalculateAffectedTiles(controller, *record.tile);
        for (const auto& tile : covered) {
            // The record already contains its own priority, so counting this tile would add it a
            // second time.
            if (tile.Get() == record.tile) continue;
            const auto score = scores.find(tile.Get());
            if (score != scores.end()) record.AddPriority(score->second);
        }
    }
}

// Accepts only missions that destroy, hit or eliminate an entity; a null mission or one without an
// entity gives false. Treasure and puzzle missions have their own tests before the general one at
// the end.
bool DynamicFlyAwayAttackStrategy::IsValidTarget(IPlayGameController& controller, Mission* mission,
                                                 Tile& targetTile, Entity& targetEntity) {
    if (!mission || !mission->missionEntity) return false;
    if (!dynamic_cast<DestroyEntityMission*>(mission) && !dynamic_cast<HitEntityMission*>(mission) &&
        !dynamic_cast<EliminateEntityMission*>(mission))
        return false;
    const Entity& wanted = *mission->missionEntity;
    if (wanted.Index() == EntityIndex::TREASURE_PIECE) {
        Tile* current = &targetTile;
        // A treasure upstream makes whatever entity was passed a valid target, since the treasure
        // has to come down this way. The walk starts one tile up and the limit of Height() steps
        // also ends a loop. If it finds none, the general test decides.
        for (int step = 0; step < controller.Height() && current; ++step) {
            const TileLinks& above = current->GravityRiseDirectionTiles();
            if (above.empty()) break;
            current = above.front();
            if (current->HasEntity(EntityIndex::TREASURE_PIECE)) return true;
        }
    } else if (wanted.Index() == EntityIndex::PUZZLE && targetTile.HasEntity(EntityIndex::PUZZLE)) {
        // Where a puzzle is on the tile, the layer alone decides and IsValidMission is not asked.
        return targetEntity.GetLayer() == Layer::SHADE;
    }
    return targetEntity.IsValidMission(&targetTile, wanted);
}

// Takes the first entity, in the tile's order, that some mission accepts; the order of missions
// matters only within one entity. Without a match the record is still made, but with a null
// targetEntity.
host::Ref<DynamicFlyAwayAttackData> DynamicFlyAwayAttackStrategy::CreateAttackData(
    IPlayGameController& controller, Tile& tile, Tile* startTile, DynamicFlyAwayAbility& ability) {
    const EntityList entities = tile.Entities().List();
    for (const auto& entity : entities)
        for (const auto& mission : controller.Missions())
            if (IsValidTarget(controller, mission.Get(), tile, *entity))
                return host::MakeRef<DynamicFlyAwayAttackData>(ability, startTile, &tile, entity.Get());
    return host::MakeRef<DynamicFlyAwayAttackData>(ability, startTile, &tile, nullptr);
}

// Finds or creates the queue of one board. The reference points into cached_, so do not hold it
// across another call of this method, which may erase or add entries.
std::deque<host::Ref<Tile>>& DynamicFlyAwayAttackStrategy::CachedFor(IPlayGameController& controller) {
    // Boards that are gone take their rankings with them.
    cached_.erase(
        std::remove_if(cached_.begin(), cached_.end(), [](const auto& entry) { return !entry.board; }),
        cached_.end());
    for (auto& entry : cached_)
        if (entry.board.Get() == &controller) return entry.tiles;
    cached_.push_back(CachedTargets{host::Handle<IPlayGameController>(&controller), {}});
    return cached_.back().tiles;
}

// The board keeps its entry, now empty, so the next request for at least one target ranks afresh.
void DynamicFlyAwayAttackStrategy::ResetCachedData(IPlayGameController& controller) {
    CachedFor(controller).clear();
}

std::size_t DynamicFlyAwayAttackStrategy::CachedCount(IPlayGameController& controller) {
    return CachedFor(controller).size();
}

// Spreads one ranking over several launches. With a searchCount of 3 and 4 tiles kept, the head is
// checked and taken, the 3 left are enough, two more are taken and 1 stays. The next call uses up
// that one, finds the queue empty and ranks again.
std::vector<host::Ref<DynamicFlyAwayAttackData>> DynamicFlyAwayAttackStrategy::GetDynamicFlyAwayData(
    IPlayGameController& controller, int searchCount, const TileList* ignoreTiles,
    DynamicFlyAwayAbility& ability, Tile* startTile) {
    std::vector<host::Ref<DynamicFlyAwayAttackData>> result;
    auto& queue = CachedFor(controller);
    if (!queue.empty()) {
        host::Ref<Tile> head = std::move(queue.front());
        queue.pop_front();
        // The head serves as a sample for the whole queue: if no mission accepts an entity on it
        // now, the entire ranking is dropped, not just this tile.
        auto record = CreateAttackData(controller, *head, startTile, ability);
        if (record->targetEntity)
            result.push_back(std::move(record));
        else
            queue.clear();  // the kept ranking is out of date
    }
    // Compares with the full count even when the head has already filled a place. For a count of 1
    // and a head that was the last tile kept, a new ranking is built and stays whole for the next
    // call.
    if (static_cast<int>(queue.size()) < searchCount) {
        queue.clear();
        for (const auto& record : Rank(controller, ignoreTiles, ability))
            queue.emplace_back(record.tile);
    }
    while (static_cast<int>(result.size()) < searchCount && !queue.empty()) {
        host::Ref<Tile> tile = std::move(queue.front());
        queue.pop_front();
        // No test for an entity here, so a tile far down the ranking can yield a record that aims
        // only at the tile.
        result.push_back(CreateAttackData(controller, *tile, startTile, ability));
    }
    if (static_cast<int>(result.size()) < searchCount)
        AddFlyAwayDataIfNeeded(controller, result, ability, startTile,
                               searchCount - static_cast<int>(result.size()));
    return result;
}

// Fills the gap with random tiles and names no entity. A drawn tile stays in the pool, so two
// flyers may get the same one. An empty pool adds nothing, and the caller then returns fewer
// records than requested.
void DynamicFlyAwayAttackStrategy::AddFlyAwayDataIfNeeded(
    IPlayGameController& controller, std::vector<host::Ref<DynamicFlyAwayAttackData>>& currentDataList,
    DynamicFlyAwayAbility& ability, Tile* startTile, int needCount) {
    TileList pool;
    for (const auto& tile : controller.PlayingTiles())
        if (CanFlyAwayNotStrictly(*tile)) pool.push_back(tile);
    if (pool.empty()) return;
    for (int i = 0; i < needCount; ++i) {
        const int at = controller.Random().Next(0, static_cast<std::int32_t>(pool.size()));
        currentDataList.push_back(
            host::MakeRef<DynamicFlyAwayAttackData>(ability, startTile, pool[at].Get(), nullptr));
    }
}

}  // namespace kestrova
