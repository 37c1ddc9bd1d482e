#pragma once
// Forward declarations of the engine's shared objects and the list types that pass between them.

#include <vector>

#include "host/core/counted.h"
#include "host/core/small_blocks.h"

namespace kestrova {

class Ability;
class AfterMatchStep;
class BoardEvents;
struct BoardServices;
class ColorGroupPool;
class EntityScoreManager;
class Entity;
class FlyAwayAttackData;
class GameState;
class GlobalSetting;
class NormalPieceGlobalSetting;
class MatchCondition;
class MergeCondition;
class Mission;
class Parameter;
class StateParam;
class Tile;
class TileChanges;

class IGameController;
class IEditGameController;
class IPlayGameController;
class IGameInitializer;
class IGameView;
class IEditGameView;
class IPlayGameView;
class ITileView;
class IEntityView;
class IAbilityView;
class IEntityMoveStrategy;
class IInteraction;
class IInteractionStrategy;
class IRandomColorCalculator;
class ICreatorColorStrategy;
class ISolverListener;
class ILevelVerify;

// Lists of tiles and entities are lists of owning links: a task that holds a list keeps what it
// names alive, even after the board lets go of it. A move makes and drops tile lists by the
// thousand (groups, candidates, a hit's tiles), so their room comes from the thread's small blocks.
using TileList = std::vector<host::Ref<Tile>, host::SmallBlockAllocator<host::Ref<Tile>>>;
using EntityList = std::vector<host::Ref<Entity>>;
// A tap and every search for moves make a list of them, from the thread's small blocks too.
using InteractionList =
    std::vector<host::Ref<IInteraction>, host::SmallBlockAllocator<host::Ref<IInteraction>>>;
// Links between tiles of one board, which the board owns: neighbourhoods and geometric lookups.
using TileLinks = std::vector<Tile*>;

}  // namespace kestrova
