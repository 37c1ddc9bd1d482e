#include "custom/rules/play/game_states.h"

#include <fmt/format.h>

#include <cassert>
#include <utility>

#include "custom/rules/play/custom_play_game_controller.h"
#include "foundation/core/subjects.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/board_events.h"
#include "kestrova/model/hit_pipeline.h"
#include "kestrova/model/tile.h"
#include "kestrova/model/tile_changes.h"
#include "kestrova/model/tile_trait_index.h"
#include "kestrova/rules/steps/board_steps.h"

namespace custom {

namespace {

constexpr const char* kCategory = "custom";

// The after-play job's trace, formatted only when some sink takes verbose lines.
template <class... Args>
void Trace(fmt::format_string<Args...> format, Args&&... args) {
    host::LogVerbose(kCategory, format, std::forward<Args>(args)...);
}

bool IsSpecialPiece(const Entity* piece) {
    if (!piece) return false;
    const EntityIndex index = piece->Index();
    return index == EntityIndex::BOMB_PIECE || index == EntityIndex::LINE_PIECE ||
           index == EntityIndex::RAINBOW_PIECE;
}

std::vector<host::Ref<AfterMatchStep>> CloneSteps(const std::vector<host::Ref<AfterMatchStep>>& steps) {
    std::vector<host::Ref<AfterMatchStep>> copies;
    copies.reserve(steps.size());
    for (const auto& step : steps)
        copies.push_back(step ? step->Clone() : host::Ref<AfterMatchStep>());
    return copies;
}

}  // namespace

// ---- ready

void CustomReadyGameState::OnEnterState(IPlayGameController& controller, StateParam* param) {
    ReadyGameState::OnEnterState(controller, param);
    handlingUserInput = false;
}

// A tap the rules refuse enters the play state only where that state would do anything: a board
// without a view, standing still, would pop it again having changed nothing but what it resets.
bool CustomReadyGameState::RefusedTapPlaysNothing(IPlayGameController& controller,
                                                  CustomPlayGameController* custom,
                                                  const InteractionList& interactions) {
    if (!interactions.empty() || !custom) return false;
    using RefusedTap = CustomPlayGameController::RefusedTap;
    const RefusedTap taken = custom->TakeRefusedTap();
    // The play state's pop, with nothing changed, would restore this state, which resets itself.
    assert(taken != RefusedTap::Counted || !useAbility);
    if (taken == RefusedTap::Counted) Initialize(controller);
    return taken != RefusedTap::Enters;
}

namespace {

// Set while a tap is being turned into interactions and the play state entered with them, and
// cleared on every exit, a failed or cancelled resolution included, so that later taps get through.
// A tap still under way hands the flag over to the routine that finishes it.
struct HandlingTap {
    bool& flag;
    bool held = true;
    explicit HandlingTap(bool& handling) : flag(handling) { flag = true; }
    ~HandlingTap() {
        if (held) flag = false;
    }
    HandlingTap(const HandlingTap&) = delete;
    HandlingTap& operator=(const HandlingTap&) = delete;
};

}  // namespace

void CustomReadyGameState::HandleUserInput(IPlayGameController& controller, const TileList& tiles) {
    CustomPlayGameController* const custom = CustomPlayGameController::From(controller);
    if ((custom && custom->IsLockedInput()) || handlingUserInput) return;
    // A tap that is turned at once (a board without a view, or a refused tap) enters the play
    // state here; only one still under way (a merge being shown) waits in a routine. A failure is
    // the board's scope's to log, as a routine's would be. The call holds the board, as the
    // routine did.
    const host::Ref<IPlayGameController> held = host::RefOf(controller);
    try {
        HandlingTap handling{handlingUserInput};
        // The play state takes the interactions where the strategy's answer leaves them.
        InteractionsParam param;
        {
            host::Task<InteractionList> interact = controller.Interact(tiles);
            if (!interact.IsDone()) {
                handling.held = false;
                controller.Tasks().Start(ResolveTap(controller, std::move(interact)));
                return;
            }
            param.interactions = interact.Result();  // a failure is rethrown here
        }  // a finished frame lets go of what it held before the play state starts
        if (RefusedTapPlaysNothing(controller, custom, param.interactions)) return;
        controller.PushState(GameStateIndex::PLAY, &param);
    } catch (...) {
        controller.Tasks().Start(host::Task<>::FromError(std::current_exception()));
    }
}

host::Task<> CustomReadyGameState::ResolveTap(IPlayGameController& controller,
                                              host::Task<InteractionList> interact) {
    HandlingTap handling{handlingUserInput};
    InteractionsParam param(co_await interact);
    if (RefusedTapPlaysNothing(controller, CustomPlayGameController::From(controller), param.interactions))
        co_return;
    controller.PushState(GameStateIndex::PLAY, &param);
}

// ---- play

CustomPlayGameState::CustomPlayGameState(std::vector<host::Ref<AfterMatchStep>> steps)
    : BoardSubscriber(GameStateIndex::PLAY, true), steps(std::move(steps)) {}

host::Ref<GameState> CustomPlayGameState::Clone() const {
    auto copy = host::MakeRef<CustomPlayGameState>(*this);
    copy->steps = CloneSteps(steps);
    return copy;
}

void CustomPlayGameState::HandleUserInput(IPlayGameController& controller, const TileList& tiles) {
    if (lockedInput < 1) SameMatchPlayGameState::HandleUserInput(controller, tiles);
}

void CustomPlayGameState::SubscribeTo(BoardEvents& events) {
    BoardSubscriber::SubscribeTo(events);
    // The play state's steps hear the board's destroys only: the rules tell them of no hit.
    SubscribeSteps(events, steps);
    for (const auto& step : steps)
        if (step) events.Unsubscribe<IBoardHitListener>(*step);
    acting_.FileOn(events, steps);
}

void CustomPlayGameState::UnsubscribeFrom(BoardEvents& events) {
    BoardSubscriber::UnsubscribeFrom(events);
    UnsubscribeSteps(events, steps);
    acting_.Forget(events);
}

// A frame that only took a still pass changed nothing that the frame loop's next call would not
// find as the board left it. Without a view (no frame to show) the board ends such a frame here,
// ticks its clock and takes the next one within the same call, up to a frame that does more (its
// pop, most often), so that the passes a landed fall stands for and the stable frames before the
// pop cost no call of the loop. It stops where the tick left another state on top.
// A tick that ran nobody's code leaves the board as the still frame before it left it, so the next
// frame repeats that frame's answers without asking the board again (RepeatStillFrame).
void CustomPlayGameState::Update(IPlayGameController& controller) {
    auto* custom = CustomPlayGameController::From(controller);
    // The first frame and those after it are taken in one place, so that the frame's code stands once.
    for (bool repeated = false;;) {
        if (!repeated && !TakeFrame(controller)) return;  // after a pop nothing of this state is touched
        if (!custom) return;
        using FrameEnd = CustomPlayGameController::FrameEnd;
        const FrameEnd end = custom->EndFrame(*this);
        if (end == FrameEnd::NotEnded || end == FrameEnd::Left) return;
        repeated = end == FrameEnd::Idle && RepeatStillFrame(controller);
    }
}

bool CustomPlayGameState::RepeatStillFrame(IPlayGameController& controller) {
    // The last frame's still pass found nothing busy, and nothing ran since: the board is stable
    // unless a fall landed in that pass.
    const bool stable = !droppedInLastPass;
    assert(stable == IsBoardStable(controller));
    if (stable && stableFrame + 1 >= kStableFrames) return false;  // the pop, in a frame of its own
    if (!RepeatStillPass(controller)) return false;
    stableFrame = stable ? stableFrame + 1 : 0;
    return true;
}

[[gnu::always_inline]] inline bool CustomPlayGameState::TakeFrame(IPlayGameController& controller) {
    const bool stable = IsBoardStable(controller);
    stableFrame = stable ? stableFrame + 1 : 0;
    if (stableFrame < kStableFrames) {
        // Most of a move's frames without a view find the board at rest, or landed and counting
        // the passes its fall stands for. A board busy without a fall in its last pass has work.
        if ((stable || droppedInLastPass) && TakeStillPass(controller)) return true;
        ValidateEntities(controller);
        DropAndMatch(controller);
        return false;
    }
    stableFrame = 0;
    // The pop may enter further states that re-enter this one: nothing of it is touched after.
    PlayGameStateResult result(StateChanged(), 0);
    controller.PopState(&result);
    return false;
}

bool CustomPlayGameState::IsBoardStable(IPlayGameController& controller) {
    // Without a view a fall ends inside the pass; a pass that moved pieces is not still.
    if (droppedInLastPass) return false;
    if (const TileChanges* record = BusyRecord(controller)) return record->Busy().empty();
    for (const auto& playing : controller.PlayingTiles()) {
        const kestrova::Tile* tile = playing.Get();
        if (tile->IsLocked() || tile->IsLockedDrop() || tile->IsLockedFlyAway() || tile->IsChecked())
            return false;
    }
    return true;
}

void CustomPlayGameState::OnNotFoundStraightDrop(Tile& tile) {
    if (tile.CanPassThrough()) return;
    if (tile.IsLocked() || tile.IsLockedDrop())
        tile.SetDropCount(0);
    else if (tile.CanPlacePiece())
        tile.SetDropCount(tile.DropCount() + 1);
    else if (!tile.CanMove())
        tile.SetDropCount(0);
}

void CustomPlayGameState::ExecuteInteractionInfos(IPlayGameController& controller,
                                                  const InteractionList& interactions) {
    SameMatchPlayGameState::ExecuteInteractionInfos(controller, interactions);
    if (usedMove < 1) return;
    usedMove = 0;
    if (lockedInput < 1)
        ActivateSteps(controller);
    else
        controller.Tasks().Start(ActivateStepsWhenUnlocked(controller));
}

host::Task<> CustomPlayGameState::ActivateStepsWhenUnlocked(IPlayGameController& controller) {
    const host::CancellationToken token = controller.CancellationToken();
    while (lockedInput >= 1)
        co_await host::NextFrame(token);
    ActivateSteps(controller);
}

void CustomPlayGameState::ActivateSteps(IPlayGameController& controller) {
    const std::vector<ActingSteps::Entry>* acting = acting_.For(controller.Events());
    if (!acting) {
        // The steps stay the same during play; each is held while it starts.
        for (std::size_t i = 0; i < steps.size(); ++i)
            if (const host::Ref<AfterMatchStep> step = steps[i])
                controller.Tasks().Start(step->Activate(controller, false));
        return;
    }
    // On a board that plays all its tiles and keeps their keys, a step bound to keys that no tile
    // holds does nothing: its turn is passed over. The keys are read at each step's turn, after the
    // steps before it have acted.
    const PlaceKeys* held = nullptr;
    if (const TileChanges* changes = controller.WholeBoardChanges();
        changes && changes->TileCount() == controller.Tiles().size())
        held = &changes->Keys();
    // Read by place: a step that has the board list its table again makes the record anew.
    bool idle = false;
    for (std::size_t i = 0; i < acting->size(); ++i) {
        const ActingSteps::Entry& entry = (*acting)[i];
        if (held && entry.onlyWithKeys != 0 && held->Next(entry.onlyWithKeys, 0) == PlaceKeys::kNone) {
            assert(controller.TraitIndex().Next(controller, entry.onlyWithKeys, 0) == TileTraitIndex::kNone);
            continue;
        }
        const host::Ref<AfterMatchStep> step = entry.step;
        controller.Tasks().Start(step->Activate(controller, false));
        idle = idle || !step->ActsOnBoard();
    }
    if (idle) acting_.DropIdle();
}

// ---- after play

host::Ref<GameState> CustomAfterPlayGameState::Clone() const {
    auto copy = host::MakeRef<CustomAfterPlayGameState>(CloneSteps(Steps()));
    copy->timePaused = timePaused;
    copy->lockedInput = lockedInput;
    copy->clock = clock;
    return copy;  // without a running job
}

void CustomAfterPlayGameState::OnEnterState(IPlayGameController& controller, StateParam* param) {
    const auto* afterPlay = dynamic_cast<AfterPlayParam*>(param);
    timePaused = afterPlay && afterPlay->timePaused;
    if (job_) {
        host::LogWarning(kCategory, "AfterPlayGameState.ActivateStep Previous Job Exist!!!");
        CancelJob();
    }
    Trace("AfterPlayGameState.ActivateStep START!");
    host::Ref<Job> job = TakeJob(controller.CancellationToken());
    job_ = job;
    RunSteps(controller, std::move(job));
}

host::Ref<CustomAfterPlayGameState::Job> CustomAfterPlayGameState::TakeJob(
    const host::CancellationToken& board) {
    host::Ref<Job> spare = std::exchange(spare_, nullptr);
    // A spare still held by its ending run, cancelled since, or of another board is not taken.
    if (spare && spare->RefCount() == 1 && !spare->source.IsCancellationRequested() && spare->parent == board)
        return spare;
    return host::MakeRef<Job>(board);
}

void CustomAfterPlayGameState::Dispose() {
    AfterPlayGameState::Dispose();
    spare_.Reset();
    if (!job_) return;
    Trace("AfterPlayGameState.Dispose");
    CancelJob();
}

void CustomAfterPlayGameState::CancelJob() {
    auto cancelled = std::move(job_);
    job_.Reset();
    cancelled->source.Cancel();
}

namespace {

// Runs a step's activation; a step that fails costs only itself: the list goes on, unless the job
// was cancelled.
template <class Activate>
void RunGuarded(Activate&& activate) {
    try {
        activate();
    } catch (const host::Cancelled&) {
        throw;
    } catch (const std::exception& error) {
        host::LogError(kCategory, "AfterPlayGameState.ActivateStep Failed: {}", error.what());
    }
}

// The missions' answer that a step's turn, ended at once, left standing: the check for a move
// left asks them first and changes nothing they read after; any other step's turn may change them.
std::optional<bool> MissionsAsLeftBy(const AfterMatchStep* step) {
    const auto* shuffle = dynamic_cast<const CheckShuffleStep*>(step);
    return shuffle ? shuffle->MissionsAsLeft() : std::nullopt;
}

// Debug builds activate a step that passes its turn anyway: it must end at once, as FINISHED.
[[maybe_unused]] bool EndsAtOnce(AfterMatchStep& step, IPlayGameController& controller, bool timePaused) {
    host::Task<StepResult> task = step.Activate(controller, timePaused);
    return task.IsDone() && task.Result() == StepResult::FINISHED;
}

}  // namespace

// Most steps have nothing to wait for and end at once, so a pass usually runs through without a
// routine; the list stays the same while the job runs (only a simulated board's clone trims its
// own, before it plays) and each step is held while it runs.
void CustomAfterPlayGameState::RunSteps(IPlayGameController& controller, host::Ref<Job> own) {
    const host::Ref<CustomAfterPlayGameState> self = host::RefOf(*this);
    const host::Ref<IPlayGameController> board = host::RefOf(controller);
    // However the job ends here, it lets go of its own source, and only of its own; one handed to
    // the routine is the routine's to let go.
    bool handed = false;
    try {
        const FrameBudget budget(*this, controller);
        // The board's acting steps. A board that did not file the state walks the whole list in the
        // routine that a step under way hands on to, from the first step.
        const std::vector<ActingSteps::Entry>* const record = ActingOn(controller);
        if (!record) {
            handed = true;
            controller.Tasks().Start(FinishSteps(controller, std::move(own),
                                                 Steps().empty() ? nullptr : Steps().front(), {}, 0, budget));
            return;
        }
        const std::vector<ActingSteps::Entry>& acting = *record;
        bool idle = false;
        // A step that passes its turn changes nothing, so the answer stands through such turns.
        std::optional<bool> missionsCompleted;
        // Read by index (the record lists no empty place), and its length again after each step
        // that ran: one that has the board list its table again makes the record anew.
        for (std::size_t i = 0, count = acting.size(); i < count; ++i) {
            AfterMatchStep* const listed = acting[i].step.Get();
            if (budget.Spent()) {
                handed = true;
                if (idle) DropIdleSteps();
                controller.Tasks().Start(FinishSteps(controller, std::move(own), host::RefOf(listed), {},
                                                     acting[i].place, budget));
                return;
            }
            // A step with nothing to do changes nothing: the job goes on as it stood.
            if (listed->Waits() || listed->PassesTurn(controller, timePaused)) {
                assert(EndsAtOnce(*listed, controller, timePaused));
                continue;
            }
            const std::size_t place = acting[i].place;
            const host::Ref<AfterMatchStep> step = host::RefOf(listed);
            StepResult result = StepResult::FINISHED;
            bool waits = false;
            host::Task<StepResult> running;
            RunGuarded([&] {
                host::Task<StepResult> task = step->Activate(controller, timePaused);
                waits = !task.IsDone();
                if (waits)
                    running = std::move(task);
                else
                    result = task.Result();  // a finished frame lets go of what it held here
            });
            if (waits) {
                handed = true;
                if (idle) DropIdleSteps();  // the record is not read again in this pass
                controller.Tasks().Start(
                    FinishSteps(controller, std::move(own), step, std::move(running), place, budget));
                return;
            }
            idle = idle || !step->ActsOnBoard();
            missionsCompleted = MissionsAsLeftBy(step.Get());
            if (!GoesOnAfter(controller, own, result)) {
                if (job_ == own) job_.Reset();
                return;
            }
            count = acting.size();
        }
        if (idle) DropIdleSteps();
        EndSteps(controller, own, budget, missionsCompleted);
    } catch (const host::Cancelled&) {
        Trace("AfterPlayGameState.ActivateStep Operation Cancelled");
    } catch (...) {
        // As a routine's failure would be: logged by the board's scope.
        if (!handed && own && job_ == own) job_.Reset();
        controller.Tasks().Start(host::Task<>::FromError(std::current_exception()));
        return;
    }
    if (!handed && own && job_ == own) job_.Reset();
}

host::Task<> CustomAfterPlayGameState::FinishSteps(IPlayGameController& controller, host::Ref<Job> own,
                                                   host::Ref<AfterMatchStep> step,
                                                   host::Task<StepResult> running, std::size_t at,
                                                   FrameBudget budget) {
    // However the job ends, it lets go of its own source, and only of its own.
    struct Release {
        CustomAfterPlayGameState& state;
        const host::Ref<Job>& own;
        ~Release() {
            if (state.job_ == own) state.job_.Reset();
        }
    } release{*this, own};
    const host::CancellationToken token = own->source.Token();
    try {
        for (std::size_t i = at; i < Steps().size(); ++i) {
            if (i != at) step = Steps()[i];
            // The step the plain run stopped at is under way already, or waits for the next frame.
            const bool underWay = i == at && !running.IsDone();
            if (!underWay && budget.Spent()) {
                Trace("AfterPlayGameState.ActivateStep Too Long: {}", budget.Elapsed());
                co_await host::NextFrame(token);
                if (token.IsCancellationRequested()) co_return;
                budget.Restart();
                Trace("AfterPlayGameState.ActivateStep Restart: {}", budget.Elapsed());
            }
            if (!underWay && step && (step->Waits() || step->PassesTurn(controller, timePaused))) {
                assert(EndsAtOnce(*step, controller, timePaused));
                continue;
            }
            StepResult result = StepResult::FINISHED;
            try {
                if (underWay)
                    result = co_await running;
                else if (step)
                    result = co_await step->Activate(controller, timePaused);
            } catch (const host::Cancelled&) {
                throw;
            } catch (const std::exception& error) {
                host::LogError(kCategory, "AfterPlayGameState.ActivateStep Failed: {}", error.what());
            }
            if (!GoesOnAfter(controller, own, result)) co_return;
        }
        EndSteps(controller, own, budget);
    } catch (const host::Cancelled&) {
        Trace("AfterPlayGameState.ActivateStep Operation Cancelled");
    }
}

bool CustomAfterPlayGameState::GoesOnAfter(IPlayGameController& controller, const host::Ref<Job>& own,
                                           StepResult result) {
    if (own->source.IsCancellationRequested()) return false;
    if (result == StepResult::GAME_OVER) {
        if (job_ == own) job_.Reset();
        ForcedParam forced(true);
        controller.PushState(GameStateIndex::FAIL, &forced);
        return false;
    }
    // A step that ended the level itself (it pushed a state over this one) ends the job.
    return controller.GetCurrentStateIndex() == GameStateIndex::AFTER_PLAY;
}

void CustomAfterPlayGameState::EndSteps(IPlayGameController& controller, const host::Ref<Job>& own,
                                        const FrameBudget& budget, std::optional<bool> missionsCompleted) {
    // The line's figures are asked only for a sink that takes it.
    if (host::LogWanted(host::LogLevel::Verbose))
        Trace("AfterPlayGameState.ActivateStep END: {}, {}", budget.Elapsed(),
              controller.CurrentStateCount());
    if (job_ == own) job_.Reset();
    spare_ = own;
    if (!missionsCompleted) {
        controller.PopState(nullptr);
        return;
    }
    AfterPlayResult result(*missionsCompleted);
    controller.PopState(&result);
}

// ---- bonus time

host::Ref<GameState> CustomBonusTimeGameState::Clone() const {
    auto copy = host::MakeRef<CustomBonusTimeGameState>(*this);
    copy->bonusController = nullptr;
    return copy;
}

void CustomBonusTimeGameState::OnEnterState(IPlayGameController& controller, StateParam*) {
    Initialize();
    for (const auto& tile : controller.PlayingTiles())
        tile->ResetMatchStates();
    bonusController = &controller;
    started = false;
    boosterCreationCount = 0;
    hitBoosterDelay = 0;
    controller.LockCascade();
    controller.Tasks().Start(PlaceBoosters(controller));
}

host::Task<> CustomBonusTimeGameState::PlaceBoosters(IPlayGameController& controller) {
    boosterCreationCount = controller.AllowedMove();
    co_await BoosterCreator::Create(controller, {this, host::RefOf(*this)}, CreateBoosterReason::BONUS_TIME);
    started = true;
    if (auto* custom = CustomPlayGameController::From(controller)) custom->OnStartBonusTimeHitBooster();
}

host::Ref<Entity> CustomBonusTimeGameState::GetCreateEntity(IPlayGameController& controller, Tile& tile) {
    host::Ref<Entity> line = controller.CreateEntity(EntityIndex::LINE_PIECE);
    if (!line) return line;
    line->OnCreateInGame(controller);
    if (auto* colored = dynamic_cast<IColor*>(line.Get());
        colored && colored->GetColor() == ColorIndex::RANDOM) {
        const Entity* piece = tile.Piece();
        const ColorIndex pieceColor = piece ? piece->GetColor() : ColorIndex::NONE;
        colored->SetColor(pieceColor.Value() >= 0 ? pieceColor : controller.CalculateRandomColor());
    }
    return line;
}

host::Task<> CustomBonusTimeGameState::AfterCreateBooster(host::CancellationToken token) {
    boosterCreationCount -= 1;
    if (bonusController) bonusController->DecreaseAllowedMove(false);
    try {
        co_await host::Delay(0.1, host::TimeKind::Scaled, token);
    } catch (const host::Cancelled& cancelled) {
        Trace("AfterCreateBooster Cancelled: {}", cancelled.what());
    }
}

void CustomBonusTimeGameState::Update(IPlayGameController& controller) {
    if (!started) return;
    hitBoosterDelay += static_cast<float>(host::Scheduler::Current().Time().deltaTime);
    bool busy = true;
    if (hitBoosterDelay >= PER_HIT_BOOSTER_SECONDS) {
        hitBoosterDelay -= PER_HIT_BOOSTER_SECONDS;
        busy = false;
        for (const auto& tile : TileList(controller.PlayingTiles())) {
            if (!IsSpecialPiece(tile->Piece())) continue;
            play_tile::Hit(*tile, controller, HitType::NONE, nullptr, false);
            busy = true;
            break;
        }
    }
    if (busy || !PlayGameState::IsBoardStable(controller)) {
        ValidateEntities(controller);
        DropAndMatch(controller);
        return;
    }
    controller.PopState(nullptr);
}

Tile* CustomBonusTimeGameState::DropFrom(Tile& target, IPlayGameController& controller) {
    Tile* source = target.SelectDropFromTile();
    if (!source) return nullptr;
    // Creators drop only plain pieces now: no special, treasure or mission piece.
    KeptEntityList moving(movingScratch_);
    play_tile::GetOrCreateCanMoveEntities(*source, controller, &target, false, moving.list);
    for (const auto& entity : moving.list) {
        if (!entity) continue;
        source->RemoveEntity(entity.Get());
        target.AddOrUpdateEntity(entity);
    }
    target.SetLastDropFromTile(source);
    droppedInLastPass = true;
    StartMove(controller, target, *source);
    return source;
}

void CustomBonusTimeGameState::OnLeaveState(IPlayGameController& controller) {
    SameMatchPlayGameState::OnLeaveState(controller);
    controller.UnlockCascade();
    if (boosterCreationCount > 0) controller.AddScore(boosterCreationCount * bonusScore);
    if (auto* custom = CustomPlayGameController::From(controller)) custom->OnEndBonusTime();
}

}  // namespace custom
