#include "custom/rules/play/custom_play_game_controller.h"

#include <algorithm>
#include <cassert>
#include <typeinfo>

#include "custom/rules/play/game_states.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/views.h"
#include "kestrova/entities/pieces/normal_pieces.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/rules/coloured_rainbow.h"

namespace custom {

namespace {

constexpr double kHeadlessFrame = 1.0 / 60;

bool IsBonusPiece(const Entity& entity) {
    const EntityIndex index = entity.Index();
    return index == EntityIndex::LINE_PIECE || index == EntityIndex::BOMB_PIECE ||
           index == EntityIndex::RAINBOW_PIECE;
}

using Pending = CustomPlayGameController::Pending;

bool AllDone(const std::vector<host::Ref<Pending>>& pending) {
    return std::all_of(pending.begin(), pending.end(), [](const auto& each) { return each->done; });
}

host::Task<> WaitAllDone(std::vector<host::Ref<Pending>> pending) {
    co_await host::WaitUntil([pending] { return AllDone(pending); });
}

// Marked done however the animation ends, also when the board's tasks are closed.
host::Task<> MarkWhenShown(host::Task<> shown, host::Ref<Pending> mark) {
    struct Finish {
        host::Ref<Pending> pending;
        ~Finish() { pending->done = true; }
    } finish{std::move(mark)};
    co_await shown;
}

}  // namespace

PlayServices* FindPlayServices() {
    if (!host::App::Exists()) return nullptr;
    return host::App::Get().FindService<PlayServices>();
}

CustomPlayGameController::ClockScope::ClockScope(host::Scheduler* clock) {
    if (clock) use.emplace(*clock);
}

CustomPlayGameController::CustomPlayGameController(IGameInitializer& initializer, IPlayGameView* view,
                                                   std::int32_t seed)
    : PlayGameController(initializer, view, seed) {
    if (!view) clock_ = std::make_unique<host::Scheduler>();
    // Without the app's services only the bonus time counts destroys (PushState).
    TellDestroysTold(playServices_ != nullptr);
}

CustomPlayGameController::CustomPlayGameController(IGameInitializer& initializer, IPlayGameView* view,
                                                   const Configuration* config, std::int32_t seed)
    : CustomPlayGameController(initializer, view, seed) {
    currentConfiguration = config;
}

CustomPlayGameController::CustomPlayGameController(const CustomPlayGameController& other)
    : host::Counted(other),
      IGameController(other),
      IPlayGameController(other),
      PlayGameController(other),
      bonusCoin(other.bonusCoin),
      needCalculateGameDifficulty(other.needCalculateGameDifficulty),
      playServices_(other.playServices_),
      simulation_(true),
      clock_(std::make_unique<host::Scheduler>()) {
    // The end of a simulated game is no end of the played one.
    solverListener = nullptr;
}

CustomPlayGameController::~CustomPlayGameController() {
    // The board's waits are registered with its clock: they end before it goes.
    tasks_.Close();
}

host::Ref<PlayGameController> CustomPlayGameController::CopyForClone() const {
    return host::MakeRef<CustomPlayGameController>(*this);
}

CustomPlayGameController* CustomPlayGameController::From(IPlayGameController& controller) {
    // Asked on every tap and input lock. Nearly every board is of this class itself, which one
    // type compare answers (the complete object is then this class); a board of a class derived
    // from it takes the full cast.
    if (typeid(controller) == typeid(CustomPlayGameController))
        return static_cast<CustomPlayGameController*>(dynamic_cast<void*>(&controller));
    return dynamic_cast<CustomPlayGameController*>(&controller);
}

ICustomPlayGameView* CustomPlayGameController::CustomView() const {
    return dynamic_cast<ICustomPlayGameView*>(View());
}

// ---- the turn, on the board's own clock when it has one

void CustomPlayGameController::StartGame() {
    auto clock = UseClock();
    PlayGameController::StartGame();
    bonusTimeAnimation.clear();
}

void CustomPlayGameController::ContinueGame(int moveToAddCount) {
    auto clock = UseClock();
    PlayGameController::ContinueGame(moveToAddCount);
    if (auto* view = CustomView()) view->OnContinueGame(moveToAddCount);
}

void CustomPlayGameController::Update() {
    auto clock = UseClock();
    PlayGameController::Update();
    if (clock_) clock_->Tick(kHeadlessFrame);
}

CustomPlayGameController::FrameEnd CustomPlayGameController::EndFrame(const GameState& running) {
    // Only a board made without a view keeps a clock of its own.
    if (!clock_) return FrameEnd::NotEnded;
    assert(!View());
    ++frameCount;
    const GameStateIndex index = running.Index();
    // A tick that runs nobody's code leaves the states as they stood: `running` is on top.
    if (clock_->TickIdle(kHeadlessFrame)) {
        assert(PlayGameController::GetCurrentStateIndex() == index && StateAt(index) == &running);
        return FrameEnd::Idle;
    }
    clock_->Tick(kHeadlessFrame);
    const bool onTop = PlayGameController::GetCurrentStateIndex() == index && StateAt(index) == &running;
    return onTop ? FrameEnd::Woke : FrameEnd::Left;
}

bool CustomPlayGameController::HandleUserInput(const TileList& tiles) {
    auto clock = UseClock();
    return PlayGameController::HandleUserInput(tiles);
}

void CustomPlayGameController::UseAbility(Ability& ability, const TileList& tiles) {
    auto clock = UseClock();
    PlayGameController::UseAbility(ability, tiles);
}

void CustomPlayGameController::DestroySelf() {
    auto clock = UseClock();
    PlayGameController::DestroySelf();
}

int CustomPlayGameController::CalculateMatchScore(int matchedCount, int combo) {
    return matchedCount * combo * (matchedCount - 3) * 5;
}

void CustomPlayGameController::PushState(GameStateIndex index, StateParam* param) {
    // The bonus time counts the pieces it destroys from its start on.
    if (const GameState* entered = StateAt(index); entered && entered->Index() == GameStateIndex::BONUS)
        TellDestroysTold(true);
    PlayGameController::PushState(index, param);
}

void CustomPlayGameController::OnDestroyTold(Tile& tile, Entity& entity, bool ignoreMission) {
    const GameStateIndex top = PlayGameController::GetCurrentStateIndex();
    if (ignoreMission || top == GameStateIndex::BONUS || top == GameStateIndex::SUCCESS) {
        if (top == GameStateIndex::BONUS) OnDestroyBonusPiece(tile, entity);
    } else if (entity.Has(EntityTrait::NormalPiece) && !simulation_) {
        if (playServices_ && playServices_->collectBlock)
            playServices_->collectBlock->CheckAchieveQuest(entity.GetColor(), 1);
    } else if (!simulation_) {
        CountSpecialPiece(entity);
    }
}

void CustomPlayGameController::CountSpecialPiece(const Entity& entity) const {
    if (!playServices_ || !playServices_->dailyMission) return;
    if (dynamic_cast<const kestrova::LinePiece*>(&entity))
        playServices_->dailyMission->CountSpecialPiece(SpecialPieceKind::Rocket);
    else if (dynamic_cast<const kestrova::BombPiece*>(&entity))
        playServices_->dailyMission->CountSpecialPiece(SpecialPieceKind::Bomb);
    else if (dynamic_cast<const kestrova::ColoredRainbowPiece*>(&entity))
        playServices_->dailyMission->CountSpecialPiece(SpecialPieceKind::Rainbow);
}

void CustomPlayGameController::CountRainbowPair() {
    if (simulation_) return;
    if (playServices_ && playServices_->dailyMission)
        playServices_->dailyMission->CountSpecialPiece(SpecialPieceKind::RainbowPair);
}

void CustomPlayGameController::CalculateDynamicDifficultyInternal() {
    DynamicDifficulty difficulty = DynamicDifficulty::NORMAL;
    if (needCalculateGameDifficulty) {
        if (playServices_ && playServices_->levelRecord)
            difficulty = playServices_->levelRecord->GetDynamicDifficulty(*this);
    }
    SetCurrentDynamicDifficulty(difficulty);  // which the colour weights follow
}

// ---- input lock

// Asked on every tap and input lock: the states are read from the list kept with the table, and
// both classes are final, so each cast is one compare.
CustomPlayGameState* CustomPlayGameController::PlayState() {
    return dynamic_cast<CustomPlayGameState*>(StateAt(GameStateIndex::PLAY));
}

CustomAfterPlayGameState* CustomPlayGameController::AfterPlayState() {
    return dynamic_cast<CustomAfterPlayGameState*>(StateAt(GameStateIndex::AFTER_PLAY));
}

const CustomPlayGameState* CustomPlayGameController::PlayState() const {
    return const_cast<CustomPlayGameController*>(this)->PlayState();
}

const CustomAfterPlayGameState* CustomPlayGameController::AfterPlayState() const {
    return const_cast<CustomPlayGameController*>(this)->AfterPlayState();
}

void CustomPlayGameController::LockInput() {
    if (auto* play = PlayState()) play->LockInput();
    if (auto* afterPlay = AfterPlayState()) afterPlay->LockInput();
}

void CustomPlayGameController::UnlockInput() {
    if (auto* play = PlayState()) play->UnlockInput();
    if (auto* afterPlay = AfterPlayState()) afterPlay->UnlockInput();
}

bool CustomPlayGameController::IsLockedInput() const {
    const auto* play = PlayState();
    const auto* afterPlay = AfterPlayState();
    return (play && play->lockedInput >= 1) || (afterPlay && afterPlay->lockedInput > 0);
}

CustomPlayGameController::RefusedTap CustomPlayGameController::TakeRefusedTap() {
    // A move counted since the state last ran its steps has them run at the state's next entry, a
    // refused tap's too. The state's frames move the board's own clock on: nothing may wait on it
    // (an after-move step waits a while before it looks again), and no routine may be under way.
    CustomPlayGameState* play = PlayState();
    if (!clock_ || !play || play->usedMove >= 1 || clock_->WaiterCount() != 0 || !Tasks().IsEmpty())
        return RefusedTap::Enters;
    // The state pops in its kStableFrames-th frame, each before it a still pass, and the frames go
    // as counted only where every tick runs nobody's code (no work posted to the clock).
    constexpr int kFrames = CustomPlayGameState::kStableFrames;
    using Entry = PlayGameState::EntryWithoutInteractions;
    const Entry entry = play->EnterWithoutInteractions(*this, kFrames - 1);
    if (entry == Entry::Acts) return RefusedTap::Enters;
    if (entry == Entry::StandsStill) return RefusedTap::Refused;
    if (play->stableFrame != 0 || !clock_->SleepsThrough(kHeadlessFrame, kFrames)) return RefusedTap::Enters;
    play->TakeStillEntry(*this, kFrames - 1);
    // Later waits fall due by the clock's sum of ticks, and a kind that keeps a frame compares it
    // with the count: both go on as the state's frames would have left them. The state ends the
    // frames before its pop itself (EndFrame), the board's Update the one it pops in.
    for (int frame = 0; frame < kFrames; ++frame) {
        ++frameCount;
        clock_->Tick(kHeadlessFrame);
    }
    return RefusedTap::Counted;
}

bool CustomPlayGameController::SleepsThrough(int frames) {
    // Every wait of the board's routines starts under its clock (UseClock), so a routine that
    // waits on no timer due within those frames stays asleep through them. A settling wait (a
    // splash's one-frame hold) wakes only to let go of what it holds.
    if (View() || !clock_) return PlayGameController::SleepsThrough(frames);
    return clock_->SleepsThrough(kHeadlessFrame, frames, false);
}

InputLockHold::InputLockHold(IPlayGameController& controller)
    : held_(host::RefOf(controller)), controller_(CustomPlayGameController::From(controller)) {
    if (controller_) controller_->LockInput();
}

InputLockHold::~InputLockHold() {
    if (controller_) controller_->UnlockInput();
}

// ---- bonus time

int CustomPlayGameController::BasedBonusCoin() const {
    Difficulty difficulty = Difficulty::NORMAL;
    if (playServices_ && playServices_->levelRecord)
        difficulty =
            playServices_->levelRecord->GetLevelDifficulty(playServices_->levelRecord->LevelIndex() + 1);
    switch (difficulty) {
        case Difficulty::HARD:
            return 100;
        case Difficulty::VERY_HARD:
            return 150;
        default:
            return 10;
    }
}

void CustomPlayGameController::StartBonusTime() {
    auto clock = UseClock();
    bonusCoin = BasedBonusCoin();
    PushState(GameStateIndex::BONUS, nullptr);
    if (auto* view = CustomView()) view->OnStartBonusTime(bonusCoin);
}

void CustomPlayGameController::StopBonusTime() {
    auto clock = UseClock();
    PopState(nullptr);
    PlayGameController::DestroySelf();
}

void CustomPlayGameController::Track(host::Task<> animation) {
    if (animation.IsDone()) {
        Tasks().Start(std::move(animation));
        return;
    }
    auto pending = host::MakeRef<Pending>();
    bonusTimeAnimation.push_back(pending);
    Tasks().Start(MarkWhenShown(std::move(animation), std::move(pending)));
}

host::Task<> CustomPlayGameController::WaitBonusTimeView() {
    if (AllDone(bonusTimeAnimation)) return host::Task<>::Done();
    return WaitAllDone(bonusTimeAnimation);
}

void CustomPlayGameController::OnStartBonusTimeHitBooster() {
    if (auto* view = CustomView()) view->OnStartBonusTimeHitBooster();
}

void CustomPlayGameController::OnEndBonusTime() {
    int total = 0;
    for (const auto& tile : PlayingTiles())
        total += GetBonusCoinCount(tile->Piece());
    total += bonusCoin + AllowedMove() * bonusCoinPerMove;
    bonusCoin = total;
    if (!simulation_) {
        if (playServices_ && playServices_->coinRewards) {
            playServices_->coinRewards->AddCoinJar(total);
            playServices_->coinRewards->GainCoins(total, "mainscene");
        }
    }
    if (auto* view = CustomView()) view->OnEndBonusTime(total);
}

void CustomPlayGameController::OnDestroyBonusPiece(Tile& tile, Entity& entity) {
    if (!IsBonusPiece(entity)) return;
    bonusCoin += 2;
    if (auto* view = CustomView()) Track(view->OnDestroyBonusPiece(tile, bonusCoin));
}

int CustomPlayGameController::GetBonusCoinCount(const Entity* entity) {
    return entity && IsBonusPiece(*entity) ? 2 : 0;
}

// ---- booster appearances

host::Task<> CustomPlayGameController::OnBeforeCreateFreeBooster(Tile& tile) {
    if (auto* view = CustomView()) return view->OnBeforeCreateFreeBooster(tile);
    return host::Task<>::Done();
}

host::Task<> CustomPlayGameController::OnCreateFreeBooster(Tile& tile, Entity& entity,
                                                           host::Ref<Entity> previousEntity,
                                                           CreateBoosterReason reason) {
    if (auto* view = CustomView())
        return view->OnCreateFreeBooster(tile, entity, std::move(previousEntity), reason);
    return host::Task<>::Done();
}

host::Task<> CustomPlayGameController::OnCreateReadyBooster(Tile& tile, Entity& entity,
                                                            host::Ref<Entity> previousEntity,
                                                            CreateBoosterReason reason) {
    if (auto* view = CustomView())
        return view->OnCreateReadyBooster(tile, entity, std::move(previousEntity), reason);
    return host::Task<>::Done();
}

host::Task<> CustomPlayGameController::OnBeforeCreateDragonBooster(Tile& tile) {
    return OnBeforeCreateFreeBooster(tile);
}

host::Task<> CustomPlayGameController::OnCreateDragonBooster(Tile& tile, Entity& entity,
                                                             host::Ref<Entity> previousEntity,
                                                             CreateBoosterReason reason) {
    return OnCreateFreeBooster(tile, entity, std::move(previousEntity), reason);
}

// ---- counts

int CustomPlayGameController::GetRectEntityCount(EntityIndex entityIndex) {
    int count = 0;
    for (const auto& tile : Tiles())
        for (const auto& entity : tile->Entities()) {
            const auto* rect = dynamic_cast<const IRect*>(entity.Get());
            if (entity->Index() == entityIndex && rect && tile->IsRootInRect(*rect)) ++count;
        }
    return count;
}

int CustomPlayGameController::GetRectEntityCount(const Entity& match) {
    int count = 0;
    for (const auto& tile : Tiles())
        for (const auto& entity : tile->Entities()) {
            const auto* rect = dynamic_cast<const IRect*>(entity.Get());
            if (rect && tile->IsRootInRect(*rect) && entity->CompareTo(&match) == 0) ++count;
        }
    return count;
}

// ---- tile

bool CustomTile::IsInsideCamera() const {
    auto* services = FindPlayServices();
    IPlayGameController* pageController =
        services && services->playPage ? services->playPage->Controller() : nullptr;
    return !pageController || pageController->IsInsideCurrentCamera(*this);
}

bool CustomTile::CanShow(DrawMode mode) const {
    return Tile::CanShow(mode) && IsInsideCamera();
}

bool CustomTile::CanGrow() const {
    if (!IsVisible() || IsLocked() || HasCreator()) return false;
    if (Entities().Empty()) return true;
    bool all = true;
    for (const auto& entity : Entities()) {
        if (entity->PreventGrow()) return false;
        if (!entity->CanGrow()) all = false;
    }
    return all;
}

}  // namespace custom
