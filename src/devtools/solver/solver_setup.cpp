/*
 * Connects the solver tabs, the solver handler and the play-record sender to the app. When the
 * process has run arguments, it also starts a routine that waits for the first page, then for the
 * account, and then begins the run. The routine is started after everything else is installed, so
 * it finds the handler and hooks in place.
 */
#include "devtools/solver/solver_setup.h"

#include <stdexcept>

#include "devtools/records/play_log_sender.h"
#include "devtools/solver/solver_handler.h"
#include "devtools/solver/solver_views.h"
#include "devtools/solver/unattended_run.h"
#include "foundation/core/task_runner.h"
#include "game/play/page/play_page.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/startup/director.h"
#include "ui/page/page_manager.h"

namespace devtools {

namespace {

// How long an unattended run waits for the account before it starts without one (its reports
// are then refused, and the run still plays and ends).
constexpr double kAccountWaitSeconds = 20;

// The start-up is through once the director has run and the first page is up.
bool StartedUp() {
    // A page still changing counts as not started, so a run does not begin in the middle of a page
    // switch.
    const auto& pages = ui::PageManager::Instance();
    return platform::Director::IsDirectorInitialized() && pages.CurrentPage() && !pages.IsChanging();
}

host::Task<> StartUnattendedRun() {
    co_await host::WaitUntil([] { return StartedUp(); });
    // The clock is read only after the start-up is through, so a slow start does not use up the
    // account's 20 seconds.
    const double since = host::App::Get().Time().realTime;
    co_await host::WaitUntil([since] {
        return platform::orlim::OrlimHelper::Instance().IsReady() ||
               host::App::Get().Time().realTime - since > kAccountWaitSeconds;
    });
    // Arguments the helper rejects end the app, since otherwise the process would stay open with
    // no run to finish it. The reason goes to both the app's log and the run's own log.
    try {
        EnvironmentArgumentHelper::StartSolver(SheetHeader(), host::MakeRef<SolverHandler>(), 1.0);
    } catch (const std::invalid_argument& error) {
        host::LogError("EnvironmentArgumentHelper", "the run does not start: {}", error.what());
        EnvironmentArgumentHelper::Log(std::string("the run does not start: ") + error.what());
        host::App::Get().Quit();
    }
}

}  // namespace

void InstallSolverTools(host::App& app) {
    InstallSolverViews(app);
    SolverManager::Instance().SetSolverHandler(host::MakeRef<SolverHandler>(), SheetHeader());
    KestrovaPlayLogSender::Init(host::MakeRef<PlayRecordHander>());
    auto& hooks = game::PlayPageHooks::Get();
    hooks.onRecordLevelStart = [](int level) { KestrovaPlayLogSender::StartLevel(level); };
    hooks.onRecordLevelEnd = [](kestrova::IPlayGameController& controller, int movesLeft) {
        KestrovaPlayLogSender::SendLog(controller, movesLeft);
    };
    platform::StartupHooks::Instance().isUnattended = [] { return EnvironmentArgumentHelper::HasArgument(); };
    if (EnvironmentArgumentHelper::HasArgument())
        foundation::TaskRunner::Instance().StartRoutine(StartUnattendedRun());
}

}  // namespace devtools
