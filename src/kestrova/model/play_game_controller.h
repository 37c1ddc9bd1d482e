#pragma once
// PlayGameController: runs one level while it is played. It extends the level model with the
// stack of game states (the turn loop), move and mission bookkeeping, the seeded random of the
// play, the dynamic difficulty, the cascade lock and its own event bus, fans every board
// notification out in one fixed order, keeps the camera section, and clones itself for the solver
// and the board preparation steps.

#include <array>
#include <cassert>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/core/subjects.h"
#include "host/core/cancellation.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/board_events.h"
#include "kestrova/model/game_controller.h"
#include "kestrova/model/game_state.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/mission_events.h"
#include "kestrova/model/random.h"
#include "kestrova/model/tile_trait_index.h"
#include "kestrova/rules/color_groups.h"

namespace host {
class Scheduler;
}

namespace kestrova {

class Configuration;
class NarrownessCalculator;

class PlayGameController : public GameController, public virtual IPlayGameController {
  public:
    static constexpr int RANDOM_RETRY_COUNT = 100;

    ~PlayGameController() override;

    // Plain state.
    IPlayGameView* View() const override { return view_; }
    MatchHitSettings HitSettings() override;
    bool KeepsGroupHints() const override { return keepsGroupHints_; }
    // Without a clock of its own, anything that waits on the frame loop's clock may be the board's.
    bool SleepsThrough(int frames) override;
    int AllowedMove() const override { return allowedMove_; }
    int Score() const override { return score; }
    std::int64_t FrameCount() const override { return frameCount; }
    int Seed() const override { return seed_; }
    KestrovaRandom& Random() override { return random_; }
    // The table is set as the board is made or cloned, and the board keeps a list of its states in
    // the table's order: a borrower that changes the table's entries has the board list them again
    // before it next tells or finds a state.
    std::map<GameStateIndex, host::Ref<GameState>>& States() override {
        statesChanged_ = true;
        return states_;
    }
    const std::vector<host::Ref<MatchCondition>>& MatchConditions() const override {
        return initializer_->MatchConditions();
    }
    host::CancellationToken CancellationToken() const override { return cancellation_.Token(); }
    foundation::SubjectManager& SubjectManager() override { return subjects_; }
    DynamicDifficulty CurrentDynamicDifficulty() const override { return currentDynamicDifficulty; }
    // The colour weights follow the difficulty as it is set.
    void SetCurrentDynamicDifficulty(DynamicDifficulty difficulty) override;
    const std::vector<int>& DropEndTiles() const override { return dropEndTiles; }

    // State stack.
    void StartGame() override;
    void ContinueGame(int moveToAddCount) override;
    void PushState(GameStateIndex index, StateParam* param) override;
    void PopState(StateParam* param) override;
    void ClearAllState() override;
    GameStateIndex GetCurrentStateIndex() const override;
    std::vector<host::Ref<GameState>> CurrentStates() const override;
    std::size_t CurrentStateCount() const override { return currentStates_.size(); }
    bool IsCurrentState(GameStateIndex index) const override;
    // The table's state of the index, or null: one read of a list kept with the table, in line
    // (the game's input lock alone asks for two at every tap and frame).
    GameState* StateAt(GameStateIndex index) {
        const auto at = static_cast<std::size_t>(index);
        if (statesChanged_ || at >= stateAt_.size()) return StateAtListing(index);
        assert(StatesListed());
        return stateAt_[at];
    }
    bool CanPlay() const override { return !currentStates_.empty(); }
    void Update() override;

    // Input and abilities.
    bool HandleUserInput(const TileList& tiles) override;
    void UseAbility(Ability& ability, const TileList& tiles) override;
    bool CanUseAbility(Ability& ability, const TileList& tiles) override;
    host::Task<InteractionList> Interact(const TileList& tiles) override;
    host::Ref<IInteraction> GetBestInteraction() override;

    // Moves and missions.
    void DecreaseAllowedMove(bool increaseUsedMove = true) override;
    bool IsMissionCompleted() override;
    int GetTotalRemainMissionCount();
    int GetTotalInitialMissionCount() const;
    void OnGameEnd(bool isWin, bool isForced) override;
    void HandleMissionResult(Tile* tile, Entity* entity, MissionResult result, Mission& mission) override;

    // Difficulty and cascading.
    void CalculateDynamicDifficulty(int fails, int winStreak);
    void LockCascade() override { ++lockCascade_; }
    void UnlockCascade() override;
    bool IsLockCascade() const override { return lockCascade_ > 0; }
    int GetCascadingRate() override;
    float GetExpectedFailCount();
    // Let taps through, or hold them back, while the play state drops pieces.
    void EnableInputOnDrop();
    void DisableInputOnDrop();
    // Writes the stack, top first, to the engine's development log.
    void ShowCurrentStates() const;
    // How narrow the win or loss was; 0 before the level has loaded.
    float ComputeNarrowness(bool isWin, int remainMove);

    ColorIndex CalculateRandomColor(const std::vector<ColorIndex>* excludeColors = nullptr) override;
    bool DidTimeBombExploded() override;
    void AddTimeBombMove(int moveToAddCount);
    void DestroySelf() override;

    // Notifications (fanned out to entities and tiles, score, missions, camera missions, the
    // subscribers of the board's events, bus listeners, view).
    void SendCreateEntity(Tile& tile, Entity& entity, bool isLoading, bool ignoreMission = false) override;
    void SendHitEntity(Tile& tile, Entity& entity, HitType hitType) override;
    host::Task<> SendDestroyEntity(Tile& tile, Entity& entity, bool ignoreMission = false,
                                   bool ignoreEffect = false, HitType hitType = HitType::NONE) override;
    DestroyProgress SendHitAndDestroy(Tile& tile, Entity& entity, HitType hitType) override;
    int CalculateScoreByHitType(Entity& entity, HitType hitType);
    host::Ref<Entity> CreateEntity(EntityIndex index) override;
    using IGameController::CreateEntity;
    void TellCreateEntity(EntityIndex index) override {
        createListeners_.Notify(
            [&](IPlayGameCreateEntityEvent& listener) { listener.OnCreateEntity(*this, index); });
    }
    void TellStartNewTurn() override {
        turnListeners_.Notify([&](IPlayGameStartNewTurnEvent& listener) { listener.OnStartNewTurn(*this); });
    }
    void AddScoreWithList(int addedScore, const TileList* tiles, Entity* entity);
    // In line: every hit, destroy and creation of a scoring kind adds its score here.
    void AddScoreWithTile(int addedScore, Tile* tile, Entity* entity) {
        if (addedScore < 1) return;
        if (!view_) return AddScoreWithList(addedScore, nullptr, entity);  // only the view shows the tile
        ShowScoreOnTile(addedScore, tile, entity);
    }
    void AddScore(int addedScore) override { AddScoreWithList(addedScore, nullptr, nullptr); }
    void AddMatchScore(int matchedCount, int combo, int destroyedScore, const TileList& tiles,
                       Entity* entity) override;
    virtual int CalculateMatchScore(int matchedCount, int combo) { return 0; }
    void OnShuffle() override;
    void OnCascade(int count) override;
    void OnHit(Tile& tile, Entity& entity, HitType hitType, Ability* hitAbility) override;
    void OnSplashHit(Tile& tile, Tile& caller, HitType hitType, Entity* hitEntity, Entity& entity,
                     Ability* hitAbility) override;
    void OnChangeEntity(Tile& tile, Entity& entity) override;
    void OnChangeEntity(Tile& start, Tile& end, Entity& entity) override;
    void OnAddEntity(Tile& tile, Tile& extraTile, Entity& entity) override;
    void OnUpdateTile(Tile& tile) override;
    void OnChangeAllowedMove(int newAllowedMove) override;
    host::Task<> OnHitEntity(Tile& tile, Entity& entity, HitType hitType) override;
    host::Task<> OnMove(Tile& dropFromTile, Tile& tile) override;
    host::Task<> OnConvert(Tile& tile, Entity& entity, host::Ref<Entity> previousEntity) override;
    host::Task<> OnCreateBooster(Tile& tile, Entity& entity, host::Ref<Entity> previousEntity,
                                 CreateBoosterReason reason) override;
    EntityList MoveEntities(Tile& toTile, const EntityList& moveEntities) override;
    virtual host::Task<> OnMoveEntities(Tile& fromTile, Tile& toTile, EntityList moveEntities);
    host::Task<> OnMoveEntitiesAsync(Tile& fromTile, Tile& toTile, EntityList moveEntities) override;

    // Camera, drop ends and clones.
    CameraDetailParameter* CurrentCameraDetailParameter() const override { return currentCamera_; }
    void ChangeCamera(CameraDetailParameter* nextCamera) override { currentCamera_ = nextCamera; }
    host::Task<> OnChangeCamera(BoardArea boardArea, bool withAnimation) override;
    bool IsInsideCurrentCamera(const Tile& tile) const override;
    bool IsVisibleInCamera(const Tile& tile) const { return IsInsideCurrentCamera(tile); }
    std::optional<BoardArea> CreateCurrentCameraBoardArea() const override;
    const TileList& PlayingTiles() override;
    TileChanges* WholeBoardChanges() final { return currentCamera_ ? nullptr : GameController::Changes(); }
    TileTraitIndex& TraitIndex() override { return traitIndex_; }
    BoardEvents& Events() override { return ListedEvents(); }
    ColorGroups& Groups() override { return colorGroups_; }
    TileList GetPlayingTiles() const;
    void UpdateDropEndTiles() override;
    host::Ref<IPlayGameController> Clone() const override;
    void CopyColorFrom(IPlayGameController& from) override;
    void CloneTilesFrom(IPlayGameController& from) override;

    // Plain fields.
    int usedMove = 0;
    int score = 0;
    std::int64_t frameCount = 1;
    DynamicDifficulty currentDynamicDifficulty = DynamicDifficulty::NORMAL;
    const Configuration* currentConfiguration = nullptr;
    int continueCount = 0;
    bool needCalculateDynamicDifficulty = false;
    int failCount = 0;
    int winStreakCount = 0;
    std::vector<int> dropEndTiles;
    ISolverListener* solverListener = nullptr;

  protected:
    PlayGameController(IGameInitializer& initializer, IPlayGameView* view, std::int32_t seed = -1);
    PlayGameController(IGameInitializer& initializer, IPlayGameView* view, const Configuration* config,
                       std::int32_t seed = -1);
    PlayGameController(IGameInitializer& initializer, IPlayGameView* view, ISolverListener* listener,
                       std::int32_t seed = -1);
    // The clone's copy: plain values; the clone replaces the rest.
    PlayGameController(const PlayGameController& other);

    // The concrete controller answers a copy of itself made with the copy constructor; Clone then
    // gives it its own tiles, states, missions, settings and random.
    virtual host::Ref<PlayGameController> CopyForClone() const = 0;

    void OnLoadStarted() override;
    void InitializeAfterCreateEntity() override;
    void OnLoadCompleted() override;
    void OnCreateMission(Mission& mission) override;
    void OnCreateTile(Tile& tile) override;
    virtual void CalculateDynamicDifficultyInternal();
    // Whether the destroys are told to OnDestroyTold (on unless turned off): a board whose own
    // counts hear none turns it off, and on again before anything comes to hear them.
    void TellDestroysTold(bool told) { destroysTold_ = told; }

  private:
    // The board's events with the table's states filed on them, as the table stands now.
    BoardEvents& ListedEvents() {
        if (statesChanged_) ListStates();
        assert(StatesListed());
        return events_;
    }
    // Most reports change no mission: only a result that did goes out of line.
    void TellMissionResult(Tile* tile, Entity* entity, MissionResult result, Mission& mission) {
        if (result != MissionResult::NONE) HandleMissionResult(tile, entity, result, mission);
    }
    // Lists the table's states, as the table is set: the states listed before leave the board's
    // events and the table's join them, in the table's order.
    void ListStates();
    // Whether the list holds the table's states (a check for debug builds).
    bool StatesListed() const;
    // StateAt for a table lent out since it was listed, or an index beyond the enum's.
    GameState* StateAtListing(GameStateIndex index);
    // IsMissionCompleted for a tap, answered as it was last where nothing of the board has run or
    // changed since (debug builds ask the missions anyway and compare).
    bool TapFindsMissionsCompleted();
    // The level's missions that hear `report`, as the list stands, each with its result.
    template <class Call>
    void TellMissions(MissionEvents::Report report, Tile* tile, Entity* entity, Call tell) {
        if (missionsLent_ && missionEvents_.Follow(missions_)) missionsLent_ = false;
        ++missionReports_;
        missionEvents_.Tell(
            report, [&](Mission& mission) { TellMissionResult(tile, entity, tell(mission), mission); });
    }
    // The camera section's missions that hear `report`, told without their results.
    template <class Call>
    void TellCameraMissions(MissionEvents::Report report, Call tell) {
        if (!currentCamera_) return;  // most levels have no camera section
        FollowCameraMissions();
        cameraMissionEvents_.Tell(report, tell);
    }
    void FollowCameraMissions();
    void CopyTilesFrom(const TileList& sources);
    // Empties every tile, so that nothing a cut-short move left on them keeps the board alive.
    void ReleaseTiles();
    // A destroy about to be told (SendDestroyEntity, SendHitAndDestroy), before anything hears it:
    // the game's own counts of what the player cleared. Not called while TellDestroysTold is off.
    virtual void OnDestroyTold(Tile& tile, Entity& entity, bool ignoreMission) {}
    // What a destroy tells once the entity has left its tile: the tiles that hold it or hear of
    // destructions, the score, the missions and the board's subscribers. `covers`: the entity
    // covers several tiles.
    void TellDestroyed(Tile& tile, Entity& entity, bool ignoreMission, HitType hitType, bool covers);
    // An entity that had left its tile by the time its destroy came. Out of line: seldom met.
    [[gnu::cold, gnu::noinline]] void WarnNotRemoved(const Tile& tile, const Entity& entity) const;
    // AddScoreWithTile with a view, which shows the score at the tile.
    void ShowScoreOnTile(int addedScore, Tile* tile, Entity* entity);
    // The view's part of a destroy: the tile stays drop-locked while the view shows it.
    host::Task<> ShowDestroy(Tile& tile, host::Ref<Entity> entity, bool ignoreEffect);
    // The tile's place in tiles_, or TileTraitIndex::kNone for a tile of another board.
    std::size_t PlaceOf(const Tile& tile) const;
    // Whether no tile that a destroy leaves untold holds the entity (a check for debug builds).
    bool HeldOnlyWhereTold(const Entity& entity, std::size_t own, bool covers) const;

    std::vector<host::Ref<GameState>> currentStates_;  // the top is the back
    host::CancellationSource cancellation_;
    std::map<GameStateIndex, host::Ref<GameState>> states_;
    std::vector<host::Ref<GameState>> stateList_;  // the table's states, as last listed
    std::array<GameState*, 9> stateAt_{};          // the same by index, for the indices of the enum
    bool statesChanged_ = false;                   // the table was lent out for a change since it was listed
    BoardEvents events_;                           // a clone files its own states on its own
    [[gnu::cold, gnu::noinline]] void LogStateChange(GameStateIndex pushed, bool push) const;
    std::int32_t seed_ = 0;
    KestrovaRandom random_;
    std::optional<TileList> playingTilesCache_;
    TileTraitIndex traitIndex_;      // a clone starts its own from its tiles
    ColorGroups colorGroups_;        // likewise
    IPlayGameView* view_ = nullptr;  // the level page owns the view and outlives the controller
    bool keepsGroupHints_ = false;   // on with the view, off once it goes
    int lockCascade_ = 0;
    // The mission that IsMissionCompleted last found with some of its goal left, asked first.
    std::size_t unfinishedMission_ = 0;
    // IsMissionCompleted's last answer, with what the board stood at as it was given
    // (TapFindsMissionsCompleted). A copy keeps it, but for another record, which it never matches.
    struct MissionsNote {
        const TileChanges* record = nullptr;
        std::uint64_t version = 0;
        std::uint64_t updates = 0;
        const host::Scheduler* clock = nullptr;  // the scheduler current as it was given
        std::uint64_t busyTicks = 0;             // that scheduler's
        std::uint64_t missionReports = 0;
        const host::Ref<Mission>* missions = nullptr;
        std::size_t missionCount = 0;
        bool completed = false;
        bool operator==(const MissionsNote& other) const {
            return record == other.record && version == other.version && updates == other.updates &&
                   clock == other.clock && busyTicks == other.busyTicks &&
                   missionReports == other.missionReports && missions == other.missions &&
                   missionCount == other.missionCount;
        }
    };
    MissionsNote NoteMissions(bool completed);
    MissionsNote missionsNote_;
    std::uint64_t missionReports_ = 0;  // the reports told to the level's missions
    std::uint64_t updates_ = 0;         // the calls of Update begun
    bool destroysTold_ = true;          // TellDestroysTold; a copy keeps it
    foundation::SubjectManager subjects_;
    // Told of every new entity (CreateEntity), so kept rather than looked up each time.
    foundation::SubjectManager::Kept<IPlayGameCreateEntityEvent> createListeners_ =
        subjects_.Keep<IPlayGameCreateEntityEvent>();
    // Told at the start of every turn, so kept too.
    foundation::SubjectManager::Kept<IPlayGameStartNewTurnEvent> turnListeners_ =
        subjects_.Keep<IPlayGameStartNewTurnEvent>();
    CameraDetailParameter* currentCamera_ = nullptr;  // a section of the level's camera setting
    MissionEvents missionEvents_;                     // the level's missions by report; a clone files its own
    MissionEvents cameraMissionEvents_;               // likewise the camera section's
    std::shared_ptr<CameraDetailParameter> ownedCamera_;  // a clone's own copy of the section
    bool loadCompleted_ = false;
    // Made when the load completes; a clone shares its source's, which keeps reporting on the source.
    std::shared_ptr<NarrownessCalculator> narrownessCalculator_;
};

}  // namespace kestrova
