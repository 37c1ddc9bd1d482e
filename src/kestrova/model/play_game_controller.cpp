/*
 * Carries a board from loading through play to teardown: the load steps set the difficulty, camera
 * and entities, StartGame fills a stack of states, and each Update or accepted tap goes to the
 * state on top. The table of states is mirrored in an ordered list and an array by index, which
 * ListStates rebuilds and subscribes to the event bus. Whether the missions are done is remembered
 * with a note of what the answer depended on, so that a tap can reuse it. A null view_ means a
 * headless board, where calls to the view are skipped. Tasks must be closed before the tiles they
 * use are released.
 */
#include "kestrova/model/play_game_controller.h"

#include <fmt/format.h>

#include <algorithm>
#include <cassert>
#include <stdexcept>

#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/board_services.h"
#include "kestrova/model/config/configuration.h"
#include "kestrova/model/parameters/entity_parameters.h"
#include "kestrova/model/score/narrowness.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/model/util/editor_logger.h"
#include "kestrova/model/util/pool.h"
#include "kestrova/rules/play_game_state.h"

namespace kestrova {

namespace {

constexpr const char* kLogCategory = "Kestrova";

}  // namespace

// A seed of -1 asks the services for one; any other value is used as given, so the same seed
// starts the same sequence of draws. The seed is kept in seed_ as well as fed to random_.
PlayGameController::PlayGameController(IGameInitializer& initializer, IPlayGameView* view, std::int32_t seed)
    : GameController(initializer),
      currentDynamicDifficulty(DynamicDifficulty::NORMAL),
      seed_(seed == -1 ? services_->DrawSeed() : seed),
      random_(seed_),
      view_(view),
      keepsGroupHints_(view != nullptr) {
    for (const auto& [index, state] : initializer.States())
        states_.emplace(index, state);
    ListStates();
}

// Brings stateList_, stateAt_ and the bus subscriptions back in line with states_. Null entries of
// the table are passed over.
void PlayGameController::ListStates() {
    statesChanged_ = false;
    // A table lent out only to be read lists the same states, which stay filed as they are.
    if (StatesListed()) return;
    // The old list is the record of who is subscribed, so it is walked before it is cleared;
    // otherwise replaced states would stay on the bus.
    for (const auto& state : stateList_)
        state->UnsubscribeFrom(events_);
    stateList_.clear();
    stateAt_.fill(nullptr);
    for (const auto& [index, state] : states_) {
        if (!state) continue;
        stateList_.push_back(state);
        // An index beyond the array gets no slot here; StateAtListing finds such a state in the
        // table instead.
        if (const auto at = static_cast<std::size_t>(index); at < stateAt_.size()) stateAt_[at] = state.Get();
    }
    // Subscribing follows the table's order, which is the order in which the bus tells the states.
    for (const auto& state : stateList_) {
        state->SubscribeTo(events_);
        assert(events_.FiledAsItHears(*state));
    }
}

// Walks table and list side by side. With A and B listed, a table of A, null, B still matches; a
// table of A, B, C fails at C because the list has run out.
bool PlayGameController::StatesListed() const {
    std::size_t at = 0;
    for (const auto& [index, state] : states_) {
        if (!state) continue;
        if (at == stateList_.size() || stateList_[at].Get() != state.Get()) return false;
        if (const auto place = static_cast<std::size_t>(index);
            place < stateAt_.size() && stateAt_[place] != state.Get())
            return false;
        ++at;
    }
    // A table that has lost its last state gets through the loop without a mismatch, and is caught
    // here by the count falling short of the list.
    return at == stateList_.size();
}

// Relists first if the table was marked as changed, so a state swapped into the table is both
// found and subscribed before it is used.
GameState* PlayGameController::StateAtListing(GameStateIndex index) {
    if (statesChanged_) ListStates();
    assert(StatesListed());
    if (const auto at = static_cast<std::size_t>(index); at < stateAt_.size()) return stateAt_[at];
    const auto it = states_.find(index);
    return it == states_.end() ? nullptr : it->second.Get();
}

PlayGameController::PlayGameController(IGameInitializer& initializer, IPlayGameView* view,
                                       const Configuration* config, std::int32_t seed)
    : PlayGameController(initializer, view, seed) {
    currentConfiguration = config;
}

PlayGameController::PlayGameController(IGameInitializer& initializer, IPlayGameView* view,
                                       ISolverListener* listener, std::int32_t seed)
    : PlayGameController(initializer, view, seed) {
    solverListener = listener;
}

// The copy is headless, whatever the source was. Its random generator is a deep clone: both boards
// go on from the same point in the sequence, and draws made on one do not advance the other.
PlayGameController::PlayGameController(const PlayGameController& other)
    : host::Counted(other),
      IGameController(other),
      IPlayGameController(other),
      GameController(other),
      usedMove(other.usedMove),
      score(other.score),
      frameCount(other.frameCount),
      currentDynamicDifficulty(other.currentDynamicDifficulty),
      currentConfiguration(other.currentConfiguration),
      continueCount(other.continueCount),
      needCalculateDynamicDifficulty(other.needCalculateDynamicDifficulty),
      failCount(other.failCount),
      winStreakCount(other.winStreakCount),
      dropEndTiles(other.dropEndTiles),
      solverListener(other.solverListener),
      seed_(other.seed_),
      random_(other.random_.DeepClone()),
      view_(nullptr),
      lockCascade_(other.lockCascade_),
      destroysTold_(other.destroysTold_),
      currentCamera_(other.currentCamera_),
      loadCompleted_(other.loadCompleted_),
      narrownessCalculator_(other.narrownessCalculator_) {}

PlayGameController::~PlayGameController() {
    // Tasks of this board end before the tiles and entities they use.
    tasks_.Close();
    ReleaseTiles();
}

// Runs from DestroySelf and again from the destructor, so a board shut down explicitly passes its
// tiles through here twice.
void PlayGameController::ReleaseTiles() {
    // The groups go back to the pool, which hands them on to the thread's next board.
    for (auto& tile : tiles_) {
        if (!tile) continue;
        tile->LeaveColorGroup(GroupPool());
        tile->ReleaseContents();
    }
}

// ---- load pipeline

void PlayGameController::OnLoadStarted() {
    // Settles the difficulty and with it the colour weights before the view hears that loading has
    // begun. The camera chosen next points into the setting's own list, so that list must not be
    // resized while currentCamera_ is in use.
    CalculateDynamicDifficultyInternal();
    if (auto* camera = GetGlobalSetting<CameraGlobalSetting>(GlobalSettingIndex::CAMERA)) {
        if (camera->parameter && !camera->parameter->cameraDetails.empty())
            currentCamera_ = &camera->parameter->cameraDetails.front();
    }
    if (view_) view_->OnLoadStarted();
}

// The templates are prepared before the entities on the tiles, the colour calculator runs once
// those entities are initialized, and the base class's step comes last.
void PlayGameController::InitializeAfterCreateEntity() {
    usedMove = 0;
    for (const auto& [index, entity] : initializer_->EntityTemplates())
        if (entity) {
            entity->InitializeStaticMembers();
            EntityListWithCache::KeepAnswersOf(*entity);
        }
    for (auto& tile : tiles_) {
        // The list is copied, so an entity whose initialization adds to or removes from its tile
        // does not upset the loop.
        const EntityList entities = tile->Entities().List();
        for (const auto& entity : entities)
            entity->InitializeAfterCreateEntityInGame(*this, *tile);
    }
    for (auto& tile : tiles_)
        tile->SetChecked(true);
    if (IRandomColorCalculator* calculator = initializer_->RandomColorCalculator())
        calculator->Calculate(*this);
    GameController::InitializeAfterCreateEntity();
}

// States finish their own setup before the view is shown the entities, and loadCompleted_ is set
// only after the view has been told.
void PlayGameController::OnLoadCompleted() {
    for (auto& [index, state] : states_)
        if (state) state->InitializeAfterLoad(*this);
    if (view_) {
        for (auto& tile : tiles_)
            for (const auto& entity : tile->Entities().List())
                view_->OnUpdateEntity(*tile, *entity);
        view_->OnLoadCompleted();
    }
    loadCompleted_ = true;
    narrownessCalculator_ =
        std::make_shared<NarrownessCalculator>(*this, &initializer_->NarrownessCalculationStrategies());
}

// Gives 0 as long as there is no calculator, which OnLoadCompleted creates as its last step.
float PlayGameController::ComputeNarrowness(bool isWin, int remainMove) {
    return narrownessCalculator_ ? narrownessCalculator_->CalculateNarrowness(isWin, remainMove) : 0.0f;
}

void PlayGameController::OnCreateMission(Mission& mission) {
    if (view_) view_->OnCreateMission(mission);
}

void PlayGameController::OnCreateTile(Tile& tile) {
    if (view_) view_->OnCreateTile(tile);
}

// The difficulty and the colour weights must change together: GetCascadingRate reads the first,
// CalculateRandomColor draws by the second.
void PlayGameController::SetCurrentDynamicDifficulty(DynamicDifficulty difficulty) {
    currentDynamicDifficulty = difficulty;
    if (auto* normal = NormalPieceSetting()) normal->ResetProbabilities(difficulty);
}

// EASY needs the fail count to have been supplied, a configuration, and enough fails: with a
// maximum of 5, the fifth fail gives EASY and the fourth still gives NORMAL. The weights are reset
// in both cases.
void PlayGameController::CalculateDynamicDifficultyInternal() {
    currentDynamicDifficulty = DynamicDifficulty::NORMAL;
    if (needCalculateDynamicDifficulty && currentConfiguration &&
        failCount >= currentConfiguration->maximumFailCount)
        currentDynamicDifficulty = DynamicDifficulty::EASY;
    if (auto* normal = GetGlobalSetting<NormalPieceGlobalSetting>(GlobalSettingIndex::NORMAL_PIECE))
        normal->ResetProbabilities(currentDynamicDifficulty);
}

// Does nothing when the table has no PLAY state or holds one that is not a PlayGameState;
// DisableInputOnDrop follows the same rule.
void PlayGameController::EnableInputOnDrop() {
    auto it = states_.find(GameStateIndex::PLAY);
    if (auto* play = it == states_.end() ? nullptr : dynamic_cast<PlayGameState*>(it->second.Get()))
        play->EnableHandleInput();
}

void PlayGameController::DisableInputOnDrop() {
    auto it = states_.find(GameStateIndex::PLAY);
    if (auto* play = it == states_.end() ? nullptr : dynamic_cast<PlayGameState*>(it->second.Get()))
        play->DisableHandleInput();
}

void PlayGameController::ShowCurrentStates() const {
    if (!services_->logger.LogEnabled()) return;
    EditorLogger::Log(fmt::format("ShowCurrentStates: {}", currentStates_.size()));
    // Walked from the back, so the active state is logged first.
    for (auto it = currentStates_.rbegin(); it != currentStates_.rend(); ++it)
        EditorLogger::Log(fmt::format("    State: {}", ToString((*it)->Index())));
}

float PlayGameController::GetExpectedFailCount() {
    auto* difficulty = GetGlobalSetting<DifficultyGlobalSetting>(GlobalSettingIndex::DIFFICULTY);
    if (!difficulty) throw std::logic_error("Need DifficultyGlobalSetting");
    return difficulty->ExpectedFailCount();
}

// Only stores the figures. They take effect when OnLoadStarted computes the difficulty, so this
// has to be called before the load.
void PlayGameController::CalculateDynamicDifficulty(int fails, int winStreak) {
    failCount = fails;
    winStreakCount = winStreak;
    needCalculateDynamicDifficulty = true;
}

// ---- state stack

void PlayGameController::StartGame() {
    if (services_->logger.LogEnabled()) EditorLogger::Log("StartGame");
    // States left from before are dropped without OnLeaveState or Dispose being called on them.
    currentStates_.clear();
    // A copy is walked, so a setting may alter the controller's settings as the game starts.
    const auto settings = globalSettings_;
    for (const auto& setting : settings)
        if (setting) setting->OnStartGame(*this);
    // READY goes in first and so lies beneath AFTER_PLAY; it is restored when AFTER_PLAY is
    // popped.
    PushState(GameStateIndex::READY, nullptr);
    // The parameter lives on this call's stack, so a state must not keep the pointer after
    // OnEnterState returns.
    AfterPlayParam paused(true);
    PushState(GameStateIndex::AFTER_PLAY, &paused);
}

// Running out of moves and an exploded bomb are checked separately, and both may apply. The bomb's
// part raises every time bomb on the playing tiles: with 5 to add, one at 0 goes to 5 and one at 3
// goes to 8.
void PlayGameController::ContinueGame(int moveToAddCount) {
    ++continueCount;
    if (allowedMove_ == 0) AddAllowedMove(moveToAddCount);
    if (DidTimeBombExploded()) AddTimeBombMove(moveToAddCount);
    // The counts are raised before the stack is rebuilt, so the states entered below already see
    // them.
    ClearAllState();
    PushState(GameStateIndex::READY, nullptr);
    AfterPlayParam paused(true);
    PushState(GameStateIndex::AFTER_PLAY, &paused);
}

void PlayGameController::PushState(GameStateIndex index, StateParam* param) {
    GameState* entered = StateAt(index);
    // An index with no state is ignored without a word, and the stack stays as it was.
    if (!entered) return;
    host::Ref<GameState> state = host::RefOf(entered);
    if (services_->logger.LogEnabled()) LogStateChange(index, true);
    // On the stack before it is entered, so a state that pushes another from OnEnterState ends up
    // beneath it. The local reference keeps it alive even if it pops itself there.
    currentStates_.push_back(state);
    state->OnEnterState(*this, param);
}

void PlayGameController::LogStateChange(GameStateIndex pushed, bool push) const {
    if (push) {
        EditorLogger::Log(fmt::format("PushState: {}", ToString(pushed)));
        return;
    }
    EditorLogger::Log(fmt::format("PopState: {}, {}", currentStates_.size(),
                                  currentStates_.empty() ? "" : ToString(currentStates_.back()->Index())));
}

void PlayGameController::PopState(StateParam* param) {
    // Logged before anything is removed, so the size and name printed are those of the state about
    // to leave.
    if (services_->logger.LogEnabled()) LogStateChange(GameStateIndex::NONE, false);
    if (currentStates_.empty()) return;
    // Held past its removal, because its index is still needed to tell the next state whom it
    // follows.
    host::Ref<GameState> popped = currentStates_.back();
    currentStates_.pop_back();
    popped->OnLeaveState(*this);
    // The stack is looked at again after OnLeaveState, which may have pushed or popped; whichever
    // state is on top by then is restored.
    if (!currentStates_.empty()) {
        host::Ref<GameState> top = currentStates_.back();
        top->OnRestoreState(*this, popped->Index(), param);
    }
}

// Disposes the states from the top down, without OnLeaveState and without restoring those beneath.
// The walk uses a copy, so a state that touches the stack while being disposed does not break it.
void PlayGameController::ClearAllState() {
    const auto states = currentStates_;
    for (auto it = states.rbegin(); it != states.rend(); ++it)
        (*it)->Dispose();
    currentStates_.clear();
}

GameStateIndex PlayGameController::GetCurrentStateIndex() const {
    return currentStates_.empty() ? GameStateIndex::NONE : currentStates_.back()->Index();
}

// Top of the stack first: with AFTER_PLAY over READY the result is AFTER_PLAY, READY, the reverse
// of how they are stored.
std::vector<host::Ref<GameState>> PlayGameController::CurrentStates() const {
    return {currentStates_.rbegin(), currentStates_.rend()};
}

// True for a state anywhere on the stack, not just the top one that GetCurrentStateIndex reports.
bool PlayGameController::IsCurrentState(GameStateIndex index) const {
    return std::any_of(
        currentStates_.begin(), currentStates_.end(),
        [index](const host::Ref<GameState>& state) { return state && state->Index() == index; });
}

// A frame can be slept through only if no view has to be drawn, no task of this board is open and
// nothing waits on the current scheduler. The argument plays no part.
bool PlayGameController::SleepsThrough(int) {
    return !view_ && tasks_.IsEmpty() && host::Scheduler::Current().WaiterCount() == 0;
}

void PlayGameController::Update() {
    // Counted before any state runs, so an answer about the missions noted in an earlier frame no
    // longer matches. frameCount rises only after the state's update, which therefore still sees
    // the previous count.
    ++updates_;
    if (view_) view_->BeforeGameUpdate();
    if (!currentStates_.empty()) {
        // Held for the call, since a state may pop itself during its own update.
        host::Ref<GameState> top = currentStates_.back();
        top->Update(*this);
    }
    ++frameCount;
    if (view_) view_->AfterGameUpdate();
}

// ---- input and abilities

bool PlayGameController::HandleUserInput(const TileList& tiles) {
    // The result tells whether the tap reached the top state, not whether it made a move.
    if (allowedMove_ < 1) return false;
    if (TapFindsMissionsCompleted()) return false;
    // A move touches at least one tile: none would be answered as a move played with nothing done.
    if (tiles.empty()) return false;
    // One null tile or one outside the camera refuses the whole move, so the state is handed
    // neither.
    for (const auto& tile : tiles)
        if (!tile || !IsInsideCurrentCamera(*tile)) return false;
    if (currentStates_.empty()) return false;
    host::Ref<GameState> top = currentStates_.back();
    top->HandleUserInput(*this, tiles);
    return true;
}

void PlayGameController::UseAbility(Ability& ability, const TileList& tiles) {
    if (currentStates_.empty()) return;
    host::Ref<GameState> top = currentStates_.back();
    top->UseAbility(*this, ability, tiles);
}

// Without a current camera the tiles are not checked here, and the ability alone decides.
bool PlayGameController::CanUseAbility(Ability& ability, const TileList& tiles) {
    if (currentCamera_) {
        for (const auto& tile : tiles)
            if (!tile || !IsInsideCurrentCamera(*tile)) return false;
    }
    return ability.CanUseAbility(*this, tiles);
}

host::Task<InteractionList> PlayGameController::Interact(const TileList& tiles) {
    // The strategy's own task, with no routine of this call around it: a failure as the strategy
    // is asked is the returned task's too.
    IInteractionStrategy* strategy = initializer_->InteractionStrategy();
    if (!strategy) return host::Task<InteractionList>::FromResult({});
    try {
        return strategy->Interact(*this, tiles);
    } catch (...) {
        return host::Task<InteractionList>::FromError(std::current_exception());
    }
}

// The strict comparison keeps the first among equals: of priorities 3, 7, 7 the second is
// returned.
host::Ref<IInteraction> PlayGameController::GetBestInteraction() {
    IInteractionStrategy* strategy = initializer_->InteractionStrategy();
    if (!strategy) return {};
    InteractionList interactions = strategy->CreateInteractionInfos(*this, CreateCurrentCameraBoardArea());
    host::Ref<IInteraction> best;
    for (const auto& interaction : interactions)
        if (interaction && (!best || interaction->Priority() > best->Priority())) best = interaction;
    // The candidates not chosen are given up to the pool; the winner is spared, as the caller
    // receives it.
    for (const auto& interaction : interactions)
        if (interaction && interaction != best)
            PoolHelper::Abandon(dynamic_cast<Poolable*>(interaction.Get()));
    return best;
}

// ---- moves and missions

void PlayGameController::DecreaseAllowedMove(bool increaseUsedMove) {
    // The count is lowered before the event, so subscribers hear what is left: from 10 moves they
    // are told 9. With increaseUsedMove false the move is spent but not counted as used.
    SetAllowedMove(allowedMove_ - 1);
    if (increaseUsedMove) ++usedMove;
    events_.TellMoveSpent(allowedMove_);
}

bool PlayGameController::IsMissionCompleted() {
    // Asked several times a move. The mission that had some of its goal left last time mostly still
    // has, and is asked first: a mission that counts what its tiles hold reads them all once it has
    // none left. No mission's answer depends on the order in which they are asked.
    const std::size_t count = missions_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Starts at the remembered mission and wraps round: of three missions with 2 remembered,
        // the order is 2, 0, 1. The remainder also brings a remembered place back into range if
        // the list has shrunk. With no missions the loop is not entered, and the answer is
        // completed.
        const std::size_t at = (unfinishedMission_ + i) % count;
        if (missions_[at] && missions_[at]->HasRemaining(*this)) {
            unfinishedMission_ = at;
            // Noted after the mission has answered, so marks made on the board while answering are
            // part of the note.
            missionsNote_ = NoteMissions(false);
            return false;
        }
    }
    missionsNote_ = NoteMissions(true);
    return true;
}

// The list's address and length stand for the mission list, and the scheduler's address keeps tick
// counts of different clocks from being compared. Without a whole-board record the note holds
// null, which TapFindsMissionsCompleted takes as a reason to ask afresh.
PlayGameController::MissionsNote PlayGameController::NoteMissions(bool completed) {
    const TileChanges* record = WholeBoardChanges();
    const host::Scheduler& clock = host::Scheduler::Current();
    return {record,
            record ? record->Version() : 0,
            updates_,
            &clock,
            clock.BusyTicks(),
            missionReports_,
            missions_.data(),
            missions_.size(),
            completed};
}

bool PlayGameController::TapFindsMissionsCompleted() {
    // A tap most often comes where the missions were last asked with nothing run since: after a
    // refused tap, which leaves the board as it found it, or as the move before ended (its last
    // steps asked, and the ready state's turn start changes nothing they read). Nothing run means
    // no new frame begun (a move takes several), no tick of the clock that ran code, no mark on
    // the board's record, no report to the missions, and the mission list neither set nor lent
    // out: the missions read only what those follow.
    if (!missionsLent_ && missionsNote_.record && NoteMissions(false) == missionsNote_) {
        const bool completed = missionsNote_.completed;
        assert(completed == IsMissionCompleted());
        return completed;
    }
    return IsMissionCompleted();
}

int PlayGameController::GetTotalRemainMissionCount() {
    int total = 0;
    for (const auto& mission : missions_)
        if (mission) total += mission->GetRemainCount(*this);
    return total;
}

int PlayGameController::GetTotalInitialMissionCount() const {
    int total = 0;
    for (const auto& mission : missions_)
        if (mission) total += mission->initialGoalCount;
    return total;
}

void PlayGameController::OnGameEnd(bool isWin, bool isForced) {
    if (view_) view_->OnGameEnd(isWin, score, isForced);
    if (solverListener) solverListener->OnGameEnd(isWin, score, isForced);
}

// The entity learns of an achievement even on a headless board; a mere change concerns the view
// alone.
void PlayGameController::HandleMissionResult(Tile* tile, Entity* entity, MissionResult result,
                                             Mission& mission) {
    switch (result) {
        case MissionResult::CHANGED:
            if (view_) view_->OnChangeMission(mission, tile, entity);
            break;
        case MissionResult::ACHIEVED:
            if (entity) entity->OnAchieveMission(mission);
            // Started but not awaited, so play goes on while it is shown. tasks_ owns it, and
            // closing tasks_ ends it before the tiles are released.
            if (view_) tasks_.Start(view_->OnAchieveMission(mission, tile, entity));
            break;
        case MissionResult::NONE:
            break;
    }
}

// ---- cascading

void PlayGameController::UnlockCascade() {
    // The lock is a count: two locks need two unlocks. An unlock too many is logged and dropped,
    // so the count never goes below zero here.
    if (lockCascade_ < 1) {
        host::LogError(kLogCategory, "lockCascade is already unlocked!!!");
        return;
    }
    --lockCascade_;
}

// Two different refusals: 0 while cascading is locked, kIntNone when no option applies.
int PlayGameController::GetCascadingRate() {
    if (IsLockCascade()) return 0;
    // Without an engine configuration no option qualifies.
    if (!currentConfiguration) return kIntNone;
    // The first option that qualifies wins, so the list's order matters. With limits 5 then 10, 3
    // moves left take the first, 7 take the second, and 12 find none.
    for (const auto& option : currentConfiguration->GetCascadingConfig(currentDynamicDifficulty).options)
        if (option.remainMove >= allowedMove_) return option.rate;
    return kIntNone;
}

// Weights 3, 0, 2 total 5: r of 0 to 2 gives colour 0, and 3 or 4 gives colour 2. If colour 0 is
// excluded the total is 2, and either r gives colour 2.
ColorIndex PlayGameController::CalculateRandomColor(const std::vector<ColorIndex>* excludeColors) {
    auto* normal = GetGlobalSetting<NormalPieceGlobalSetting>(GlobalSettingIndex::NORMAL_PIECE);
    if (!normal) return ColorIndex::NONE;
    auto excluded = [&](int colour) {
        return excludeColors && std::find(excludeColors->begin(), excludeColors->end(), ColorIndex(colour)) !=
                                    excludeColors->end();
    };
    // A weighted draw over the colours with a weight: r in [0, total), the first running total above
    // r. When the exclusions leave nothing, the colours are drawn again without them.
    for (bool exclude : {true, false}) {
        // With no exclusions a second pass would repeat the first, so it is skipped.
        if (!exclude && !excludeColors) break;
        int total = 0;
        for (std::size_t i = 0; i < normal->probabilities.size(); ++i)
            if (normal->probabilities[i] > 0 && !(exclude && excluded(static_cast<int>(i))))
                total += normal->probabilities[i];
        // Moves on without drawing. A call therefore uses at most one random number, and changing
        // that would shift every later draw from the same seed.
        if (total < 1) continue;
        const int r = random_.Next(0, total);
        int running = 0;
        for (std::size_t i = 0; i < normal->probabilities.size(); ++i) {
            if (normal->probabilities[i] <= 0 || (exclude && excluded(static_cast<int>(i)))) continue;
            running += normal->probabilities[i];
            if (running > r) return ColorIndex(static_cast<int>(i));
        }
    }
    return ColorIndex::NONE;
}

namespace {

// The time bombs on the playing tiles, in their piece layer: only the tiles that the trait index
// finds holding one are read, since the solver and the move count ask after every frame.
template <class Visit>
void ForEachTimeBomb(IPlayGameController& controller, Visit visit) {
    controller.TraitIndex().ForEachPlaying(
        controller, TileTraitIndex::Of(EntityTrait::TimeBomb), [&](Tile& tile) {
            Entity* piece = tile.Piece();
            // The trait only narrows down the tiles; the piece itself must still be a time bomb
            // and carry a time bomb's record to be visited.
            if (!piece || piece->Index() != EntityIndex::TIME_BOMB_PIECE) return;
            if (auto* record = dynamic_cast<const TimeBombParameter*>(piece->GetParameter()))
                visit(*piece, *record);
        });
}

}  // namespace

bool PlayGameController::DidTimeBombExploded() {
    bool exploded = false;
    ForEachTimeBomb(*this, [&](Entity&, const TimeBombParameter& record) {
        // Exactly 0 counts as exploded, which is why adding moves in ContinueGame clears the
        // condition.
        if (record.timeCount == 0) exploded = true;
    });
    return exploded;
}

void PlayGameController::AddTimeBombMove(int moveToAddCount) {
    if (moveToAddCount == 0) return;
    ForEachTimeBomb(*this, [&](Entity& bomb, const TimeBombParameter& record) {
        // The visited record is read-only, so a changed copy is handed back through SetParameter.
        TimeBombParameter changed = record;
        changed.timeCount += moveToAddCount;
        bomb.SetParameter(&changed);
    });
}

// The order matters: the view is let go first so that nothing below reaches it, then work is
// cancelled and the tasks closed, and only then are the tiles taken apart.
void PlayGameController::DestroySelf() {
    if (view_) {
        // Done only by a board that has a view; a headless one leaves the templates' static
        // members in place. As view_ is cleared here, a second call skips this part.
        for (const auto& [index, entity] : initializer_->EntityTemplates())
            if (entity) entity->ReleaseStaticMembers();
        view_ = nullptr;
        keepsGroupHints_ = false;
    }
    cancellation_.Cancel();
    tasks_.Close();
    for (auto& tile : tiles_)
        initializer_->DestroyTile(*tile);
    // A move cut short leaves its matches and abilities on the tiles it was resolving.
    ReleaseTiles();
}

}  // namespace kestrova
