/*
 * Declares the abstract calls through which a board reports loading, moves, hits, scores and
 * camera changes to whatever draws it. IGameView has the notifications common to editing and play,
 * and IPlayGameView adds those of a running game. From a play view, GetITileView leads to a tile's
 * view and that to its entity views, each of which points back to its model object. IAbilityView
 * and IEntityMoveStrategy take the play view as an argument where they need it. Calls returning
 * void leave nothing to wait for; those returning a host::Task can be awaited.
 */
#pragma once
// What the board views implement. Every awaitable call completes when its presentation is done,
// at once when nothing is shown. Views are not owned by the engine: a controller holds its view by
// plain pointer and lets go of it in DestroySelf.

#include <functional>
#include <vector>

#include "host/core/task.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/fwd.h"
#include "kestrova/contracts/values.h"

namespace kestrova {

// Only declared here: a pure virtual may name a vector of an incomplete type, but code that
// implements or calls OnShuffle needs the full definition.
struct ShuffleHistory;

struct Vector2 {
    float x = 0;
    float y = 0;
};

enum class MovingReason : std::int32_t { NONE = 0, MOVE = 1, CONVEYOR = 2, SWAP = 3 };
// The numbers are written out, so reordering the names changes no value.
enum class MovingState : std::int32_t {
    READY = 0,
    PORTAL_IN = 1,
    PORTAL_OUT = 2,
    CONVEYOR_PORTAL = 3,
    MOVING = 4,
    FINISHED = 5,
    DESTROYED = 6,
};

using TileCallback = std::function<void(Tile&)>;

class IGameView {
  public:
    virtual ~IGameView() = default;
    virtual void OnLoadStarted() = 0;
    virtual void OnLoadCompleted() = 0;
    virtual void OnCreateTile(Tile& tile) = 0;
    virtual void OnUpdateTile(Tile& tile) = 0;
    virtual void OnCreateEntity(Tile& tile, Entity& entity) = 0;
    virtual void OnUpdateEntity(Tile& tile, Entity& entity) = 0;
    // The default argument goes with the static type of the caller: a call through IGameView
    // passes false, whatever default an override states.
    virtual host::Task<> OnDestroyEntity(Tile& tile, Entity& entity, bool ignoreEffect = false) = 0;
    virtual void OnAddEntity(Tile& originTile, Tile& extraTile, Entity& entity) = 0;
    virtual void OnUpdateCamera(GlobalSetting& cameraSetting) = 0;
};

// Adds no calls, but gives the editor's view a type of its own, so a play view cannot be passed
// where an editor's view is expected.
class IEditGameView : public IGameView {};

class IPlayGameView : public IGameView {
  public:
    virtual host::Task<> OnSwap(Tile& from, Tile& to, SwapReason reason) = 0;
    virtual host::Task<> OnMove(Tile& start, Tile& end) = 0;
    // Lists come by value in the awaitable calls: an implementation written as a coroutine then
    // keeps its own copy while suspended. Parameters taken by reference, such as `Tile&`, are not
    // copied and must outlive the task.
    virtual host::Task<> OnConveyor(std::vector<TileList> belts) = 0;
    virtual host::Task<> OnConveyorEntity(Tile& parentTile, Entity& movingEntity, TileList movingPath) = 0;
    virtual void OnCreateMission(Mission& mission) = 0;
    // Started and not awaited by the engine.
    virtual host::Task<> OnAchieveMission(Mission& mission, Tile* tile, Entity* removedEntity) = 0;
    // `tile` and `entity` are pointers, unlike the references in the calls around, so an
    // implementation has to allow for null in either.
    virtual void OnChangeMission(Mission& mission, Tile* tile, Entity* entity) = 0;
    // Returns no task and borrows the list: a view that animates the match after returning copies
    // the tiles it needs.
    virtual void OnMatch(Tile& selectedTile, const TileList& matchedTiles) = 0;
    virtual void OnMatchFailed(Tile& tile) = 0;
    virtual host::Task<> OnMakeEntity(Tile& parentTile, Entity& entity, MakeEntityReason reason) = 0;
    virtual host::Task<> OnHitEntity(Tile& tile, Entity& entity, HitType hitType) = 0;
    // An empty TileCallback throws std::bad_function_call when invoked, so test `onTileComplete`
    // before calling it for a tile.
    virtual host::Task<> OnPrepareAbility(Ability& ability, TileList targetTiles, TileList affectedTiles,
                                          TileCallback onTileComplete) = 0;
    // `previousEntity` comes as a host::Ref, not a plain reference, so a suspended task can still
    // show the replaced entity after the tile has let go of it.
    virtual host::Task<> OnConvert(Tile& tile, Entity& entity, host::Ref<Entity> previousEntity) = 0;
    virtual host::Task<> OnCreateBooster(Tile& tile, Entity& entity, host::Ref<Entity> previousEntity,
                                         CreateBoosterReason reason) = 0;
    virtual void OnChangeEntity(Tile& start, Tile& end, Entity& entity) = 0;
    virtual host::Task<> OnShuffle(std::vector<ShuffleHistory> shuffleHistories, ShuffleReason reason) = 0;
    virtual host::Task<> OnChangeColor(Tile& tile, Entity& entity) = 0;
    virtual host::Task<> OnMerge(TileList origins, Tile& dest, MergeCondition& mergeCondition) = 0;
    virtual host::Task<> OnFlyAway(Tile& start, Tile& end, ColorIndex color, Ability& ability, int order) = 0;
    virtual host::Task<> OnSpreadPiece(Tile& start, TileList endTiles, Entity& createdEntity,
                                       TileCallback onTileComplete) = 0;
    virtual host::Task<> OnMoveEntities(Tile& fromTile, Tile& toTile, EntityList moveEntities) = 0;
    virtual host::Task<> OnHideEntities(Tile& tile, HideReason reason) = 0;
    virtual host::Task<> OnRestoreHideEntities(Tile& tile, HideReason reason) = 0;
    // The bounds of `boardArea` are inclusive: minX 2 and maxX 10 span nine columns, 10 - 2 + 1.
    virtual host::Task<> ChangeCameraAsync(BoardArea boardArea, bool withAnimation) = 0;
    // `tiles` is a borrowed pointer and may be null, as may `entity`; neither is to be kept after
    // the call.
    virtual void OnChangeScore(int score, int addedScore, const TileList* tiles, Entity* entity) = 0;
    virtual void OnGameEnd(bool isWin, int score, bool isForced) = 0;
    virtual host::Task<> OnCollectEntity(Tile& startTile, Entity& entity, Tile& endTile,
                                         Entity& collectEntity, int displayDurability, int order) = 0;
    virtual void OnCreateEntityInCreator(Tile& tile, Entity& creator) = 0;
    virtual void OnMoveFollower(Tile& tile, Tile& nextTile) = 0;
    virtual host::Task<> OnBeforeMoveClimber(Tile& tile, Tile& nextTile) = 0;
    virtual void OnCombo(int combo) = 0;
    // The awaitable counterpart of OnCombo, for a caller that has to wait until the combo has been
    // shown.
    virtual host::Task<> OnShowCombo(int combo) = 0;
    virtual void OnChangeAllowedMove(int newAllowedMove) = 0;
    // Bracket every controller Update.
    virtual void BeforeGameUpdate() = 0;
    // IEntityMoveStrategy has the same pair of hooks, so a view can pass both ends of an update on
    // to the strategies that move its pieces.
    virtual void AfterGameUpdate() = 0;
    // The result is a plain pointer: holding it does not keep the controller alive.
    virtual IPlayGameController* Controller() const = 0;
    virtual ITileView* GetITileView(const Tile& tile) = 0;
};

class ITileView {
  public:
    virtual ~ITileView() = default;
    virtual Tile* GetTile() const = 0;
    // The vector is returned by value, so views may be added or removed while a caller walks it.
    // The pointers in it are not owned and dangle once their view is destroyed.
    virtual std::vector<IEntityView*> EntityViews() const = 0;
};

class IEntityView {
  public:
    virtual ~IEntityView() = default;
    virtual Vector2 LocalPosition() const = 0;
    virtual Entity* GetEntity() const = 0;
    virtual void ResetRenderers(int sortingLayer, const std::string& materialName) = 0;
    virtual void StopMove() = 0;
};

// An ability's presentation in three phases.
class IAbilityView {
  public:
    virtual ~IAbilityView() = default;
    // Takes the arguments of IPlayGameView::OnPrepareAbility after `view`, so a play view can hand
    // its own call on unchanged.
    virtual host::Task<> OnPrepareAbility(IPlayGameView& view, Ability& ability, TileList targetTiles,
                                          TileList affectedTiles, TileCallback onTileComplete) = 0;
    // Both tile lists are passed again in each phase, so an implementation need not store them
    // between phases.
    virtual host::Task<> OnRun(IPlayGameView& view, Ability& ability, TileList targetTiles,
                               TileList affectedTiles) = 0;
    virtual host::Task<> OnAfterRun(IPlayGameView& view, Ability& ability, TileList targetTiles,
                                    TileList affectedTiles) = 0;
};

// Drives the movement of one entity view.
class IEntityMoveStrategy {
  public:
    virtual ~IEntityMoveStrategy() = default;
    // `parent` is borrowed: an implementation that keeps its address to answer ParentEntityView
    // must not use it after that view is gone. `tile` may be null.
    virtual void OnCreate(IEntityView& parent, Tile* tile) = 0;
    virtual void OnDestroy() = 0;
    // Declared ahead of BeforeGameUpdate although it belongs to the end of the update. Both take
    // the same parameters, so the compiler will not notice if the two are mixed up.
    virtual void AfterGameUpdate(IGameController& controller, IPlayGameView& view, ITileView& tileView) = 0;
    virtual void BeforeGameUpdate(IGameController& controller, IPlayGameView& view, ITileView& tileView) = 0;
    virtual host::Task<> Move(IPlayGameView& view, Tile& start, Tile& end, MovingReason reason,
                              DrawMode drawMode) = 0;
    // Gets no tiles, unlike Move and Conveyor, so the direction is all it has to go by.
    virtual host::Task<> MoveWithDirection(Vector2 direction, MovingReason reason) = 0;
    virtual host::Task<> Conveyor(IPlayGameView& view, Tile& start, Tile& end) = 0;
    virtual MovingState GetMovingState() const = 0;
    virtual MovingReason GetMovingReason() const = 0;
    virtual float Speed() const = 0;
    virtual void SetSpeed(float speed) = 0;
    virtual Vector2 OutDirection() const = 0;
    virtual IEntityView* ParentEntityView() const = 0;
    // Nothing here derives this from GetMovingState: an implementation has to keep the two answers
    // in agreement.
    virtual bool IsMoving() const = 0;
};

}  // namespace kestrova
