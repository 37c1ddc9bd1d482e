#pragma once
// The play controller's contract: the state stack, moves, missions, events and the camera.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "host/core/cancellation.h"
#include "host/core/task.h"
#include "kestrova/contracts/events.h"
#include "kestrova/contracts/game_controller.h"
#include "kestrova/contracts/values.h"

namespace kestrova {

class KestrovaRandom;
class TileTraitIndex;
class ColorGroups;
struct CameraDetailParameter;

// How far IPlayGameController::SendHitAndDestroy took an entity's destroy.
enum class DestroyProgress : std::uint8_t {
    Refused,     // it cannot be destroyed, had left its tile or was destroyed already
    Destroyed,   // taken off its tile and told
    AbilityDue,  // readied with an ability that runs before it is taken off: the caller's to run
};

// What the hits of one match read of the board once (play_tile::MatchHits), in one call.
struct MatchHitSettings {
    bool headless = false;          // no view
    bool suppressMultiHit = false;  // the initializer's SuppressMultiHit
    bool hitsHeard = false;         // something hears the controller's hit event (OnHit)
    bool wholeBoard = false;        // no camera section: every tile is inside the camera
};

class IPlayGameController : public virtual IGameController {
  public:
    virtual IPlayGameView* View() const = 0;
    // View, the initializer's SuppressMultiHit, whether anything hears OnHit and whether there is
    // no camera section, answered together.
    virtual MatchHitSettings HitSettings() = 0;
    // The switch of the board's work that only a view reads, its group hints: the same-colour
    // groups regrouped after each match (and redrawn) and walked again a frame after a piece's
    // hit. On while a view is attached; a board without one (a clone, the solver, a headless test)
    // leaves it off and regroups only in its after-move steps.
    virtual bool KeepsGroupHints() const = 0;
    // Whether nothing of the board acts of itself during its next `frames` frames, beside the work
    // its state does in them: no view paces it, and no routine of the board wakes (a routine may
    // sleep on a timer due later) but to let go of the tile locks a splash's one-frame hold counts
    // on its tile (Tile::LockedOnlyBySplashHolds).
    virtual bool SleepsThrough(int frames) = 0;
    virtual const TileList& PlayingTiles() = 0;
    // The board's record of its tiles where the playing tiles are the whole board (no camera
    // section): its busy, unready and resisting lists then stand for the playing tiles. Null on a
    // board with a camera section or without a record. Asked several times a frame.
    virtual TileChanges* WholeBoardChanges() { return &PlayingTiles() == &Tiles() ? Changes() : nullptr; }
    // Which tiles hold the kinds that some passes look for, walked in board order.
    virtual TileTraitIndex& TraitIndex() = 0;
    // Who hears the board's destroys, hits and creations: the table's states and their steps, filed
    // in the table's order, and whatever else subscribed.
    virtual BoardEvents& Events() = 0;
    // The same-colour groups of the playing tiles, regrouped from the tiles marked since the last
    // regroup.
    virtual ColorGroups& Groups() = 0;
    virtual const std::vector<int>& DropEndTiles() const = 0;
    virtual int AllowedMove() const = 0;
    virtual int Score() const = 0;
    virtual std::int64_t FrameCount() const = 0;
    virtual int Seed() const = 0;
    virtual KestrovaRandom& Random() = 0;
    virtual void StartGame() = 0;
    virtual void Update() = 0;
    virtual bool HandleUserInput(const TileList& tiles) = 0;
    virtual bool CanUseAbility(Ability& ability, const TileList& tiles) = 0;
    virtual void UseAbility(Ability& ability, const TileList& tiles) = 0;
    virtual GameStateIndex GetCurrentStateIndex() const = 0;
    // Top first.
    virtual std::vector<host::Ref<GameState>> CurrentStates() const = 0;
    // What the stack holds, asked without a copy of it.
    virtual std::size_t CurrentStateCount() const = 0;
    virtual bool IsCurrentState(GameStateIndex index) const = 0;
    // The state below reads `param` (or none) only while it is restored: the caller keeps it, most
    // often on its stack.
    virtual void PopState(StateParam* param) = 0;
    virtual const std::vector<host::Ref<MatchCondition>>& MatchConditions() const = 0;
    virtual std::map<GameStateIndex, host::Ref<GameState>>& States() = 0;
    virtual CameraDetailParameter* CurrentCameraDetailParameter() const = 0;
    virtual DynamicDifficulty CurrentDynamicDifficulty() const = 0;
    virtual void SetCurrentDynamicDifficulty(DynamicDifficulty difficulty) = 0;
    virtual host::CancellationToken CancellationToken() const = 0;
    // The same for the pushed state as it enters.
    virtual void PushState(GameStateIndex stateIndex, StateParam* param) = 0;
    virtual host::Task<> OnChangeCamera(BoardArea boardArea, bool withAnimation) = 0;
    // The strategy's answer to a touch of the tiles, which it reads during the call only.
    virtual host::Task<InteractionList> Interact(const TileList& tiles) = 0;
    // Tells the board's listeners of a new entity of the kind, as CreateEntity does before its
    // copy: for a maker that copies the prototype itself (a creator's plain pieces).
    virtual void TellCreateEntity(EntityIndex index) = 0;
    // Tells the board's listeners that a new turn starts (IPlayGameStartNewTurnEvent), in the order
    // of their places on the board's subject manager: one that joins takes the place last freed, not
    // the end (a spawn setting hearing again after a spawn). None joins as a turn starts, and the
    // place of one that leaves is passed over.
    virtual void TellStartNewTurn() = 0;
    virtual bool IsMissionCompleted() = 0;
    virtual ColorIndex CalculateRandomColor(const std::vector<ColorIndex>* excludeColors = nullptr) = 0;
    virtual void CopyColorFrom(IPlayGameController& from) = 0;
    virtual void CloneTilesFrom(IPlayGameController& from) = 0;
    // Takes the movable entities out of toTile, puts moveEntities in, answers what it took out.
    virtual EntityList MoveEntities(Tile& toTile, const EntityList& moveEntities) = 0;
    virtual host::Task<> OnMoveEntitiesAsync(Tile& fromTile, Tile& toTile, EntityList moveEntities) = 0;
    virtual host::Task<> OnHitEntity(Tile& tile, Entity& entity, HitType hitType) = 0;
    virtual host::Task<> OnMove(Tile& dropFromTile, Tile& tile) = 0;
    virtual host::Task<> OnConvert(Tile& tile, Entity& entity, host::Ref<Entity> previousEntity) = 0;
    virtual host::Task<> OnCreateBooster(Tile& tile, Entity& entity, host::Ref<Entity> previousEntity,
                                         CreateBoosterReason reason) = 0;
    virtual void OnChangeEntity(Tile& start, Tile& end, Entity& entity) = 0;
    using IGameController::OnChangeEntity;
    virtual void SendHitEntity(Tile& tile, Entity& entity, HitType hitType) = 0;
    // On a board without a view, an entity that a hit changed and destroyed: tells its hit as
    // SendHitEntity does and goes on with its destroy as the hit pipeline does once a view has
    // shown the hit (none does): readies it (OnBeforeDestroy) and, unless that left it an ability
    // to run first, takes it off `tile` and tells its destroy as SendDestroyEntity does, all in
    // one call. The caller holds the tile and the entity for the call.
    virtual DestroyProgress SendHitAndDestroy(Tile& tile, Entity& entity, HitType hitType) = 0;
    virtual void AddScore(int score) = 0;
    virtual void AddMatchScore(int matchedCount, int combo, int destroyedScore, const TileList& tiles,
                               Entity* entity) = 0;
    virtual bool CanPlay() const = 0;
    virtual void DestroySelf() = 0;
    virtual void OnGameEnd(bool isWin, bool isForced) = 0;
    virtual bool IsInsideCurrentCamera(const Tile& tile) const = 0;
    virtual int GetCascadingRate() = 0;
    virtual void ChangeCamera(CameraDetailParameter* nextCamera) = 0;
    virtual void ContinueGame(int moveToAddCount) = 0;
    virtual std::optional<BoardArea> CreateCurrentCameraBoardArea() const = 0;
    virtual host::Ref<IInteraction> GetBestInteraction() = 0;
    virtual void ClearAllState() = 0;
    virtual bool DidTimeBombExploded() = 0;
    virtual void DecreaseAllowedMove(bool increaseUsedMove = true) = 0;
    virtual void HandleMissionResult(Tile* tile, Entity* entity, MissionResult missionResult,
                                     Mission& mission) = 0;
    virtual void UpdateDropEndTiles() = 0;
    virtual void OnShuffle() = 0;
    virtual void OnCascade(int count) = 0;
    virtual void LockCascade() = 0;
    virtual void UnlockCascade() = 0;
    virtual bool IsLockCascade() const = 0;
    virtual void OnHit(Tile& tile, Entity& entity, HitType hitType, Ability* hitAbility) = 0;
    virtual void OnSplashHit(Tile& tile, Tile& caller, HitType hitType, Entity* hitEntity, Entity& entity,
                             Ability* hitAbility) = 0;
    virtual foundation::SubjectManager& SubjectManager() = 0;
    // A copy of this board that plays on with the same draws and leaves this one untouched.
    virtual host::Ref<IPlayGameController> Clone() const = 0;
};

}  // namespace kestrova
