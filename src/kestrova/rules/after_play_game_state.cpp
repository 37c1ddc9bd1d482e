/*
 * Runs the after-move steps in one coroutine, ActivateStep, which OnEnterState starts and which
 * takes turns with the play state: it activates a step, pushes PLAY and sleeps until
 * OnRestoreState clears stepPaused. `pass` names the run in charge, and a run compares it with its
 * own before clearing it, so one that ends late cannot drop its successor. OnEnterState and
 * Dispose end a run through CancelPass, which the coroutine notices at its token checks or as
 * host::Cancelled.
 */
#include "kestrova/rules/after_play_game_state.h"

#include <fmt/format.h>

#include <algorithm>

#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/board_events.h"
#include "kestrova/model/tile.h"
#include "kestrova/rules/game_states.h"

namespace kestrova {

namespace {

// The after-play pass's trace, formatted only when some sink takes verbose lines.
template <class... Args>
void Trace(fmt::format_string<Args...> format, Args&&... args) {
    host::LogVerbose("kestrova", format, std::forward<Args>(args)...);
}

// The frame loop's wall clock, which a board with a view measures its passes on.
double FrameClock() {
    return host::Scheduler::Current().Time().realTime;
}

}  // namespace

AfterPlayGameState::AfterPlayGameState(std::vector<host::Ref<AfterMatchStep>> steps)
    : GameState(GameStateIndex::AFTER_PLAY), clock(FrameClock), steps(std::move(steps)) {}

// Points at the state's own clock instead of copying it, so a budget must not outlive its state.
// An empty `clock` counts like a board without a view: Elapsed stays 0 and the budget is never
// spent.
AfterPlayGameState::FrameBudget::FrameBudget(const AfterPlayGameState& state,
                                             const IPlayGameController& controller)
    : clock_(controller.View() && state.clock ? &state.clock : nullptr) {
    Restart();
}

host::Ref<GameState> AfterPlayGameState::Clone() const {
    // The copy shares the original's step objects until the loop replaces them with clones; null
    // entries stay, so the list keeps its positions.
    auto copy = host::MakeRef<AfterPlayGameState>(*this);
    for (auto& step : copy->steps)
        if (step) step = step->Clone();
    copy->pass.reset();  // a clone starts without a running pass
    return copy;
}

void AfterPlayGameState::OnEnterState(IPlayGameController& controller, StateParam* param) {
    const auto* afterPlay = dynamic_cast<AfterPlayParam*>(param);
    timePaused = afterPlay && afterPlay->timePaused;
    if (pass) {
        host::LogWarning("kestrova", "AfterPlayGameState.ActivateStep Previous Job Exist!!!");
        CancelPass();
    }
    Trace("AfterPlayGameState.ActivateStep START!");
    // `pass` and stepPaused are set before the task starts, because the coroutine compares `pass`
    // with its own and raises stepPaused itself.
    auto started = std::make_shared<Pass>();
    started->source = host::CancellationSource::Linked({controller.CancellationToken()});
    pass = started;
    stepPaused = false;
    controller.Tasks().Start(ActivateStep(controller, started));
}

void AfterPlayGameState::OnRestoreState(IPlayGameController&, GameStateIndex, StateParam*) {
    stepPaused = false;
}

void AfterPlayGameState::SubscribeTo(BoardEvents& events) {
    SubscribeSteps(events, steps);
    acting_.FileOn(events, steps);
}

void AfterPlayGameState::UnsubscribeFrom(BoardEvents& events) {
    UnsubscribeSteps(events, steps);
    acting_.Forget(events);
}

const std::vector<ActingSteps::Entry>* AfterPlayGameState::ActingOn(IPlayGameController& controller) const {
    return acting_.For(controller.Events());
}

bool AfterPlayGameState::RemoveStep(BoardEvents& events,
                                    const std::function<bool(const AfterMatchStep&)>& which) {
    const auto found =
        std::find_if(steps.begin(), steps.end(), [&](const auto& step) { return step && which(*step); });
    if (found == steps.end()) return false;
    (*found)->UnsubscribeFrom(events);
    acting_.Removed(static_cast<std::size_t>(found - steps.begin()));
    steps.erase(found);
    return true;
}

void AfterPlayGameState::Dispose() {
    if (!pass) return;
    Trace("AfterPlayGameState.Dispose");
    CancelPass();
}

void AfterPlayGameState::CancelPass() {
    // Takes the pass out first, so whatever Cancel sets off already finds none running. Both
    // callers have checked that there is one.
    auto cancelled = std::move(pass);
    pass.reset();
    cancelled->source.Cancel();
}

host::Task<> AfterPlayGameState::ActivateStep(IPlayGameController& controller, std::shared_ptr<Pass> own) {
    // However the pass ends, it lets go of its own source, and only of its own.
    struct Drop {
        AfterPlayGameState& state;
        const std::shared_ptr<Pass>& own;
        ~Drop() {
            if (state.pass == own) state.pass.reset();
        }
    } drop{*this, own};
    const host::CancellationToken token = own->source.Token();
    try {
        FrameBudget budget(*this, controller);
        for (std::size_t index = 0; index < steps.size(); ++index) {
            // Checked between steps, so a running step is not cut short: with 0.040 seconds since
            // the last restart the next step waits a frame, with 0.020 it runs in this one.
            if (budget.Spent()) {
                Trace("AfterPlayGameState.ActivateStep Too Long: {}", budget.Elapsed());
                co_await host::NextFrame(token);
                if (token.IsCancellationRequested()) co_return;
                Trace("AfterPlayGameState.ActivateStep Restart: {}", budget.Elapsed());
                budget.Restart();
            }
            // This reference keeps the step alive across the await even if RemoveStep takes it out
            // of the list meanwhile.
            const host::Ref<AfterMatchStep> step = steps[index];
            const StepResult result =
                step ? co_await step->Activate(controller, timePaused) : StepResult::FINISHED;
            if (token.IsCancellationRequested()) co_return;
            if (result == StepResult::GAME_OVER) {
                // Let go before the push, so that entering this state again finds no previous pass
                // to cancel.
                if (pass == own) pass.reset();
                ForcedParam forced(true);
                controller.PushState(GameStateIndex::FAIL, &forced);
                co_return;
            }
            // A step that has ended the level itself (it pushed a state over this one) ends the
            // pass there: nothing is played over the lost level.
            if (controller.GetCurrentStateIndex() != GameStateIndex::AFTER_PLAY) co_return;
            // Raised before the push: if the play state finishes within it, OnRestoreState has
            // already cleared the flag, and raising it afterwards would leave the wait below
            // without an end.
            stepPaused = true;
            WaitUpdateParam waitUpdate;
            controller.PushState(GameStateIndex::PLAY,
                                 result == StepResult::WAIT_UPDATE ? &waitUpdate : nullptr);
            co_await host::WaitUntil([this] { return !stepPaused; }, token);
            if (token.IsCancellationRequested()) co_return;
        }
        Trace("AfterPlayGameState.ActivateStep END: {}, {}", budget.Elapsed(),
              controller.CurrentStateCount());
        if (pass == own) pass.reset();
        controller.PopState(nullptr);
    } catch (const host::Cancelled&) {
        Trace("AfterPlayGameState.ActivateStep Operation Cancelled");
    }
}

}  // namespace kestrova
