#include "kestrova/model/play_game_controller.h"

#include <algorithm>
#include <random>

#include "host/core/app.h"
#include "host/core/log.h"
#include "kestrova/model/ability.h"

namespace kestrova {

namespace {

constexpr const char* kLogCategory = "Kestrova";

std::int32_t DrawSeed() {
    if (host::App::Exists()) {
        if (auto* source = host::App::Get().FindService<SeedSource>()) return source->Next();
    }
    foundation::Random unpredictable;
    return unpredictable.Next(0, 2147483647);
}

}  // namespace

std::int32_t SeedSource::Next() {
    if (draw) return draw();
    foundation::Random unpredictable;
    return unpredictable.Next(0, 2147483647);
}

PlayGameController::PlayGameController(IGameInitializer& initializer, IPlayGameView* view, std::int32_t seed)
    : GameController(initializer),
      currentDynamicDifficulty(DynamicDifficulty::NORMAL),
      seed_(seed == -1 ? DrawSeed() : seed),
      random_(seed_),
      view_(view) {
    for (const auto& [index, state] : initializer.States())
        states_.emplace(index, state);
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
      currentCamera_(other.currentCamera_),
      loadCompleted_(other.loadCompleted_) {}

PlayGameController::~PlayGameController() {
    // Tasks of this board end before the tiles and entities they use.
    tasks_.Close();
}

// ---- load pipeline

void PlayGameController::OnLoadStarted() {
    CalculateDynamicDifficultyInternal();
    if (view_) view_->OnLoadStarted();
}

void PlayGameController::InitializeAfterCreateEntity() {
    usedMove = 0;
    for (const auto& [index, entity] : initializer_->EntityTemplates())
        if (entity) entity->InitializeStaticMembers();
    for (auto& tile : tiles_) {
        const EntityList entities = tile->entities.List();
        for (const auto& entity : entities)
            entity->InitializeAfterCreateEntityInGame(*this, *tile);
    }
    for (auto& tile : tiles_)
        tile->checked = true;
    if (IRandomColorCalculator* calculator = initializer_->RandomColorCalculator())
        calculator->Calculate(*this);
    GameController::InitializeAfterCreateEntity();
}

void PlayGameController::OnLoadCompleted() {
    for (auto& [index, state] : states_)
        if (state) state->InitializeAfterLoad(*this);
    if (view_) {
        for (auto& tile : tiles_)
            for (const auto& entity : tile->entities.List())
                view_->OnUpdateEntity(*tile, *entity);
        view_->OnLoadCompleted();
    }
    loadCompleted_ = true;
}

void PlayGameController::OnCreateMission(Mission& mission) {
    if (view_) view_->OnCreateMission(mission);
}

void PlayGameController::OnCreateTile(Tile& tile) {
    if (view_) view_->OnCreateTile(tile);
}

void PlayGameController::CalculateDynamicDifficultyInternal() {
    currentDynamicDifficulty = DynamicDifficulty::NORMAL;
}

void PlayGameController::CalculateDynamicDifficulty(int fails, int winStreak) {
    failCount = fails;
    winStreakCount = winStreak;
    needCalculateDynamicDifficulty = true;
}

// ---- state stack

void PlayGameController::StartGame() {
    currentStates_.clear();
    const auto settings = globalSettings_;
    for (const auto& setting : settings)
        if (setting) setting->OnStartGame(*this);
    PushState(GameStateIndex::READY, nullptr);
    PushState(GameStateIndex::AFTER_PLAY, host::MakeRef<AfterPlayParam>(true));
}

void PlayGameController::ContinueGame(int moveToAddCount) {
    ++continueCount;
    if (allowedMove_ == 0) AddAllowedMove(moveToAddCount);
    if (DidTimeBombExploded()) AddTimeBombMove(moveToAddCount);
    ClearAllState();
    PushState(GameStateIndex::READY, nullptr);
    PushState(GameStateIndex::AFTER_PLAY, host::MakeRef<AfterPlayParam>(true));
}

void PlayGameController::PushState(GameStateIndex index, host::Ref<StateParam> param) {
    auto it = states_.find(index);
    if (it == states_.end() || !it->second) return;
    host::Ref<GameState> state = it->second;
    currentStates_.push_back(state);
    state->OnEnterState(*this, param.Get());
}

void PlayGameController::PopState(host::Ref<StateParam> param) {
    if (currentStates_.empty()) return;
    host::Ref<GameState> popped = currentStates_.back();
    currentStates_.pop_back();
    popped->OnLeaveState(*this);
    if (!currentStates_.empty()) {
        host::Ref<GameState> top = currentStates_.back();
        top->OnRestoreState(*this, popped->Index(), param.Get());
    }
}

void PlayGameController::ClearAllState() {
    const auto states = currentStates_;
    for (auto it = states.rbegin(); it != states.rend(); ++it)
        (*it)->Dispose();
    currentStates_.clear();
}

GameStateIndex PlayGameController::GetCurrentStateIndex() const {
    return currentStates_.empty() ? GameStateIndex::NONE : currentStates_.back()->Index();
}

std::vector<host::Ref<GameState>> PlayGameController::CurrentStates() const {
    return {currentStates_.rbegin(), currentStates_.rend()};
}

void PlayGameController::Update() {
    if (view_) view_->BeforeGameUpdate();
    if (!currentStates_.empty()) {
        host::Ref<GameState> top = currentStates_.back();
        top->Update(*this);
    }
    ++frameCount;
    if (view_) view_->AfterGameUpdate();
}

// ---- input and abilities

bool PlayGameController::HandleUserInput(const TileList& tiles) {
    if (allowedMove_ < 1) return false;
    if (IsMissionCompleted()) return false;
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

bool PlayGameController::CanUseAbility(Ability& ability, const TileList& tiles) {
    if (currentCamera_) {
        for (const auto& tile : tiles)
            if (!tile || !IsInsideCurrentCamera(*tile)) return false;
    }
    return ability.CanUseAbility(*this, tiles);
}

host::Task<InteractionList> PlayGameController::Interact(TileList tiles) {
    IInteractionStrategy* strategy = initializer_->InteractionStrategy();
    if (!strategy) co_return InteractionList{};
    co_return co_await strategy->Interact(*this, std::move(tiles));
}

host::Ref<IInteraction> PlayGameController::GetBestInteraction() {
    IInteractionStrategy* strategy = initializer_->InteractionStrategy();
    if (!strategy) return {};
    InteractionList interactions = strategy->CreateInteractionInfos(*this, CreateCurrentCameraBoardArea());
    host::Ref<IInteraction> best;
    for (const auto& interaction : interactions)
        if (interaction && (!best || interaction->Priority() > best->Priority())) best = interaction;
    for (const auto& interaction : interactions)
        if (interaction && interaction != best) interaction->OnAbandoned();
    return best;
}

// ---- moves and missions

void PlayGameController::DecreaseAllowedMove(bool increaseUsedMove) {
    SetAllowedMove(allowedMove_ - 1);
    if (increaseUsedMove) ++usedMove;
    const int left = allowedMove_;
    subjects_.Notify<IAllowedMoveEvent>(
        [&](IAllowedMoveEvent& listener) { listener.OnDecreaseAllowedMove(left); });
}

bool PlayGameController::IsMissionCompleted() {
    for (const auto& mission : missions_)
        if (mission && mission->GetRemainCount(*this) > 0) return false;
    return true;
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

void PlayGameController::HandleMissionResult(Tile* tile, Entity* entity, MissionResult result,
                                             Mission& mission) {
    switch (result) {
        case MissionResult::CHANGED:
            if (view_) view_->OnChangeMission(mission, tile, entity);
            break;
        case MissionResult::ACHIEVED:
            if (entity) entity->OnAchieveMission(mission);
            if (view_) tasks_.Start(view_->OnAchieveMission(mission, tile, entity));
            break;
        case MissionResult::NONE:
            break;
    }
}

// ---- cascading

void PlayGameController::UnlockCascade() {
    if (lockCascade_ < 1) {
        host::LogError(kLogCategory, "lockCascade is already unlocked!!!");
        return;
    }
    --lockCascade_;
}

int PlayGameController::GetCascadingRate() {
    // Cascading rates come from the engine configuration; without one nothing qualifies.
    if (IsLockCascade()) return 0;
    return kIntNone;
}

void PlayGameController::EnableInputOnDrop() {}
void PlayGameController::DisableInputOnDrop() {}

ColorIndex PlayGameController::CalculateRandomColor(const std::vector<ColorIndex>* excludeColors) {
    return ColorIndex::NONE;
}

bool PlayGameController::DidTimeBombExploded() {
    return false;
}

void PlayGameController::AddTimeBombMove(int moveToAddCount) {}

void PlayGameController::DestroySelf() {
    if (view_) {
        for (const auto& [index, entity] : initializer_->EntityTemplates())
            if (entity) entity->ReleaseStaticMembers();
        view_ = nullptr;
    }
    cancellation_.Cancel();
    tasks_.Close();
    for (auto& tile : tiles_)
        initializer_->DestroyTile(*tile);
}

}  // namespace kestrova
