#pragma once
// The game initializer: how the game that hosts the engine supplies templates, states, strategies
// and tile factories. One shared instance serves every controller.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/core/counted.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/fwd.h"
#include "kestrova/contracts/interaction.h"
#include "kestrova/contracts/values.h"

namespace kestrova {

class IFlyAwayPieceAttackStrategy;
class IRainbowConvertStrategy;
class IShuffleRule;
class INarrownessCalculationStrategy;

template <class T>
using Named = std::pair<std::string, host::Ref<T>>;

class IGameInitializer {
  public:
    virtual ~IGameInitializer() = default;

    virtual float TileWidth() const = 0;
    virtual float TileHeight() const = 0;
    virtual bool EnableEmptySwap() const = 0;
    virtual bool EnableMergeWithSwap() const = 0;
    virtual const std::map<EntityIndex, host::Ref<Entity>>& EntityTemplates() const = 0;
    // The prototype of a kind, or null. Every new piece asks it, so an initializer may answer from a
    // table by the kind's number rather than walk the map.
    virtual const Entity* EntityTemplate(EntityIndex index) const {
        const auto& templates = EntityTemplates();
        const auto found = templates.find(index);
        return found == templates.end() ? nullptr : found->second.Get();
    }
    virtual const std::map<MissionIndex, host::Ref<Mission>>& MissionTemplates() const = 0;
    virtual IFlyAwayPieceAttackStrategy* FlyAwayPieceAttackStrategy() const = 0;
    virtual ICreatorColorStrategy* CreatorColorStrategy() const = 0;
    virtual IRainbowConvertStrategy* RainbowConvertStrategy() const = 0;
    virtual int MissionCount() const = 0;
    virtual const std::vector<Named<Mission>>& Missions() const = 0;
    // Prototypes, cloned for every loaded level.
    virtual const std::vector<host::Ref<GlobalSetting>>& GlobalSettings() const = 0;
    virtual const EntityList& ForPlacementEntities() const = 0;
    // Their count is the number of colours: ColorIndex 0 ... count - 1.
    virtual const std::vector<std::string>& ColorNames() const = 0;
    virtual int ScoreCount() const = 0;
    virtual const std::vector<Named<Entity>>& MysteryEntities() const = 0;
    virtual const std::vector<CreatorDetail>& CreatorEntities() const = 0;
    virtual const std::vector<CreatorDetail>& SpreaderEntities() const = 0;
    virtual const std::vector<CreatorDetail>& SpecialPieceEntities() const = 0;
    virtual const std::vector<CreatorDetail>& BossAttackEntities() const = 0;
    // Every play controller starts from these state objects.
    virtual const std::map<GameStateIndex, host::Ref<GameState>>& States() const = 0;
    virtual const std::vector<host::Ref<MatchCondition>>& MatchConditions() const = 0;
    // Whether MatchConditions lists the same conditions for the initializer's whole life, so that
    // what a board reads of them at every tap may be kept.
    virtual bool MatchConditionsFixed() const { return false; }
    virtual const std::vector<host::Ref<MergeCondition>>& MergeConditions() const = 0;
    // Whether MergeConditions lists the same rows for the initializer's whole life, so that what a
    // board reads of them (its merge kinds, asked at every tap and every search for a move) may be
    // kept rather than compared row by row each time.
    virtual bool MergeConditionsFixed() const { return false; }
    virtual int FlyCount() const = 0;
    virtual int FirstSelectedEntityForPlacement() const = 0;
    virtual const std::vector<ILevelVerify*>& Verifiers() const = 0;
    virtual int ShowComboCount() const = 0;
    virtual int MinimumViewMatchEventCount() const = 0;
    virtual host::Ref<Tile> CreateTile(IGameController& controller, int x, int y) = 0;
    // A copy for another controller: same position and flags, clones of its entities.
    virtual host::Ref<Tile> CreateTile(IGameController& controller, const Tile& tile) = 0;
    virtual void DestroyTile(Tile& tile) = 0;
    virtual GameType GetGameType() const = 0;
    virtual IInteractionStrategy* InteractionStrategy() const = 0;
    virtual IRandomColorCalculator* RandomColorCalculator() const = 0;
    virtual IShuffleRule* ShuffleRule() const = 0;
    // A tile that an ability has hit resists further hits of the same ability this turn.
    virtual bool SuppressMultiHit() const = 0;
    virtual const std::vector<INarrownessCalculationStrategy*>& NarrownessCalculationStrategies() const = 0;
    virtual std::unique_ptr<IEntityMoveStrategy> CreateEntityMoveStrategy() = 0;
    // What a new board uses beyond its level (pool, configuration, seeds, score tables, logger);
    // each controller asks once when it is made, and its clones share its answer.
    virtual BoardServices MakeBoardServices() const = 0;
};

}  // namespace kestrova
