/*
 * Plays one level with the configured solver and reports the outcome to SolverManager. StartLevel
 * comes first, since it stores the level index that Play, the routine begun by StartSolver, works
 * with. Play builds the solver, takes a board from GetController (the play page's own, a copy of
 * it, or one loaded from a file), scales its moves, runs the solver and turns the outcome into a
 * result row. A play that cannot start or that throws is reported as a failed level, unless it was
 * cancelled.
 */
#include "devtools/solver/solver_handler.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <span>
#include <stdexcept>

#include "custom/rules/config/game_initializer.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "devtools/solver/hint_score_strategy.h"
#include "devtools/solver/solver_config.h"
#include "devtools/solver/unattended_run.h"
#include "foundation/config/configuration.h"
#include "foundation/core/task_runner.h"
#include "foundation/utility/random.h"
#include "game/economy/progress/data_helpers.h"
#include "game/play/page/level_data_loader.h"
#include "game/play/page/play_page.h"
#include "game/play/popups/ready_popup.h"
#include "game/startup/main_scene.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "kestrova/model/score/score_tables.h"
#include "kestrova/serializer/binary_serializer.h"
#include "kestrova/solver/simulation.h"
#include "kestrova/solver/strategies.h"
#include "platform/native/native_interface.h"
#include "ui/developer/developer_tools.h"
#include "ui/page/page_manager.h"
#include "ui/page/page_utility.h"

namespace devtools {

namespace {

constexpr const char* kCategory = "SolverHandler";

// Two pairs become "a:1,b:2" and an empty list gives empty text. The still empty text marks the
// first pair, which gets no comma.
std::string Pairs(const std::vector<std::pair<std::string, int>>& pairs) {
    std::string text;
    for (const auto& [name, count] : pairs)
        text += fmt::format("{}{}:{}", text.empty() ? "" : ",", name, count);
    return text;
}

// Replaces each entity index by its name, so the sheet's cells can be read without knowing the
// indexes.
std::vector<std::pair<std::string, int>> Named(const kestrova::EntityCounts& counts) {
    std::vector<std::pair<std::string, int>> named;
    for (const auto& [index, count] : counts)
        named.emplace_back(kestrova::EntityIndexName(index), count);
    return named;
}

// The play page when it is the current page and has a board.
game::PlayPage* PlayPageWithBoard() {
    auto* page = dynamic_cast<game::PlayPage*>(ui::PageManager::Instance().CurrentPage());
    return page && page->GetGameController() ? page : nullptr;
}

}  // namespace

// The cells stand in the same order as the names in SheetHeader. A column added or moved in one
// must be changed in the other, or values land under the wrong heading.
std::vector<std::string> CustomSolverResult::GetValue() const {
    std::string moves;
    // Moves (3, 4) and (5, 6) are written as "3:4,5:6", in their stored order.
    for (const auto& [x, y] : MoveCoordinates)
        moves += fmt::format("{}{}:{}", moves.empty() ? "" : ",", x, y);
    return {RepoId,
            appVersion,
            std::to_string(levelIndex),
            std::to_string(tryNumber),
            custom::view::ToString(CustomEndResult),
            std::to_string(initialMoveCount),
            std::to_string(usedMoveCount),
            std::to_string(ShuffleCount),
            Pairs(LeftMissions),
            Pairs(LeftEntities),
            moves,
            std::to_string(StarCount),
            std::to_string(DynamicDifficulty)};
}

host::Ref<SheetHeaderRow> SheetHeader() {
    return host::MakeRef<SheetHeaderRow>(std::vector<std::string>{
        "RepoId", "AppVersion", "LevelIndex", "TryNumber", "EndResult", "InitialMoveCount", "UsedMoveCount",
        "ShuffleCount", "LeftMissions", "LeftEntities", "MoveCoordinates", "StarCount", "DynamicDifficulty"});
}

SolverHandler::SolverHandler() = default;

SolverHandler::~SolverHandler() = default;

std::string SolverHandler::SheetId() {
    return foundation::Configuration::Instance().Get<std::string>("SolverSheetId", "glimmerfall-solver");
}

int SolverHandler::GetLastLevelIndex() {
    return game::LevelDataLoader::MaxLevel();
}

// Without a view no page is opened; the index is just kept for GetController and for the report.
void SolverHandler::StartLevel(int levelIndex) {
    levelIndexCache = levelIndex;
    if (SolverConfigHelper::WithView()) game::ReadyPopup::GoToLevel(levelIndex, true, false);
}

void SolverHandler::StartSolver() {
    // A cancelled source stays cancelled, so each run gets a new one; otherwise a run after
    // StopSolver would start out cancelled.
    cancelTokenSourceCache = host::CancellationSource();
    foundation::TaskRunner::Instance().StartRoutine(Play(cancelTokenSourceCache.Token()));
}

void SolverHandler::StopSolver() {
    // The cancel comes before the page change, so the play is told to stop before its board's page
    // is left.
    cancelTokenSourceCache.Cancel();
    // A run on screen leaves its last level for the main page: a solver's level has no end popups.
    if (SolverConfigHelper::WithView() && game::PlayPage::IsProcessingSolver() && PlayPageWithBoard())
        ui::PageUtility::Change(std::string(game::MainPageCaller::kMainPage));
}

host::Ref<kestrova::ISolver> SolverHandler::GetSolver() {
    // The settings' rule with the game's own hint scoring; an unknown choice throws.
    std::unique_ptr<kestrova::IScoreStrategy> score;
    if (SolverConfigHelper::ScoreStrategy() == ScoreStrategy::HintBased) {
        // This is the one strategy that differs from SolverConfigHelper::GetSolver, which uses the
        // library's GetScoreByHintStrategy.
        score = std::make_unique<CustomGetScoreByHintStrategy>();
    } else {
        score = std::make_unique<kestrova::GetScoreBySimulationStrategy>(
            SolverConfigHelper::SimulationDimension());
    }
    std::unique_ptr<kestrova::IMoveStrategy> move;
    if (SolverConfigHelper::MoveStrategy() == MoveStrategy::WhenReady) {
        move = std::make_unique<kestrova::MoveReadyStateStrategy>();
    } else {
        move = std::make_unique<kestrova::MoveAnyTimeStrategy>();
    }
    std::unique_ptr<kestrova::IPickStrategy> pick;
    if (SolverConfigHelper::PickStrategy() == PickStrategy::PickBest) {
        pick = std::make_unique<kestrova::PickOnlyBestStrategy>();
    } else {
        pick = std::make_unique<kestrova::PickStandardTableStrategy>(SolverConfigHelper::PickAIMean(),
                                                                     SolverConfigHelper::PickAIDeviation());
    }
    kestrova::SolverSettings settings;
    // The look-ahead is bounded by its depth, never by the time a move takes, so a seed repeats.
    settings.moveLimitSeconds = kestrova::SolverSettings::NoTimeLimit;
    return host::MakeRef<kestrova::BasicSolver>(std::move(score), std::move(move), std::move(pick), nullptr,
                                                settings);
}

// Returns null with failure_ set when the level file gives no board. A cancelled wait throws
// Cancelled instead, which Play takes as a quiet end.
host::Task<host::Ref<kestrova::IPlayGameController>> SolverHandler::GetController(
    host::CancellationToken token) {
    if (SolverConfigHelper::WithView()) {
        // StartLevel only asks for the level, so the play page or its board may not be there yet.
        co_await host::WaitUntil([] { return PlayPageWithBoard() != nullptr; }, token);
        // The live board itself is returned, not a copy, so the solver's moves show on screen.
        // Play must leave it to the page.
        kestrova::IPlayGameController* live = PlayPageWithBoard()->GetGameController();
        co_return host::RefOf(live);
    }
    // Beside the play page a run solves the level open there; an unattended run keeps to its list
    // (a fresh install opens on level 1).
    if (game::PlayPage* page = PlayPageWithBoard(); page && !EnvironmentArgumentHelper::HasArgument())
        co_return page->GetGameController()->Clone();

    // Level indexes count from 0 and the files from 1: index 0 loads file 1.
    const auto asset = game::LevelDownloadHelper::LoadLevelTextAsset(game::LevelDownloadHelper::kMasterPrefix,
                                                                     levelIndexCache + 1);
    if (!asset) {
        failure_ = fmt::format("the level file {} of the master set is missing", levelIndexCache + 1);
        co_return nullptr;
    }
    // The play's seed, also for the rules that draw on the app's shared generator.
    const int tryNumber = SolverManager::Instance().CurrentPlayCount() + 1;
    // Each try shifts the seed by one: seed 5 on the third try gives 7. The sum is unsigned
    // because signed overflow is undefined, and the mask keeps the result from going negative:
    // 2147483647 on the second try becomes 0.
    const auto seed = static_cast<std::int32_t>(
        (static_cast<std::uint32_t>(SolverConfigHelper::Seed()) + static_cast<std::uint32_t>(tryNumber - 1)) &
        0x7fffffffu);
    foundation::SharedRandom() = foundation::Random(seed);
    // The controller built on this object is still in use after this coroutine returns, so it is
    // kept in a member and not in a local.
    initializer_ = std::make_unique<custom::CustomGameInitializer>();
    auto controller = host::MakeRef<custom::CustomPlayGameController>(*initializer_, nullptr, seed);
    try {
        kestrova::binary_level::Load(*controller, std::span<const std::uint8_t>(asset->bytes));
    } catch (const std::exception& error) {
        // Play never receives this partly loaded board, so it has to be destroyed here.
        controller->DestroySelf();
        failure_ = fmt::format("the level file {} of the master set is not readable: {}", levelIndexCache + 1,
                               error.what());
        co_return nullptr;
    }
    controller->StartGame();
    co_return controller;
}

host::Task<> SolverHandler::Play(host::CancellationToken token) {
    host::Ref<kestrova::IPlayGameController> controller;
    host::Ref<kestrova::ISolver> solver;
    failure_.clear();
    // A play on screen is watched: the cheat panel gives way to the board.
    if (auto& pad = ui::CheatPadManager::Instance(); SolverConfigHelper::WithView() && pad.IsActive())
        pad.CloseCheatPad();
    try {
        // GetSolver stands inside the try because an invalid stored strategy throws; the level is
        // then reported as failed with that text.
        solver = GetSolver();
        controller = co_await GetController(token);
    } catch (const host::Cancelled&) {
        // The run was stopped while waiting for the page: no board was taken, so there is nothing
        // to destroy or report.
        co_return;
    } catch (const std::exception& error) {
        failure_ = error.what();
    }
    // Both kinds of failure meet here: a null board with failure_ set by GetController, and an
    // exception whose text was just copied.
    if (!controller) {
        SolverManager::Instance().OnLevelFailed(levelIndexCache, failure_);
        co_return;
    }
    // A board of its own (or a copy of the play page's) goes when the play ends.
    game::PlayPage* page = PlayPageWithBoard();
    // Comparing the pointers tells the page's live board from a copy or a loaded one. With no play
    // page open, the board counts as this play's own.
    const bool ownBoard = !page || page->GetGameController() != controller.Get();
    const float multiplier = SolverManager::Instance().Setting.allowedMoveMultiplier;
    // The multiplier applies to the initial allowance and the fraction is dropped: 25 moves at 1.5
    // give 37.
    controller->SetAllowedMove(
        static_cast<int>(std::trunc(static_cast<float>(controller->InitialAllowedMove()) * multiplier)));
    controller->StartGame();

    const auto started = std::chrono::steady_clock::now();
    kestrova::SolverResult outcome;
    try {
        outcome = co_await solver->StartSolver(*controller, token);
    } catch (const std::exception& error) {
        // The normal cleanup below is not reached from here, so the board is destroyed on this
        // path too. An error that follows a stop is not reported, since the level did not fail by
        // itself.
        if (ownBoard) controller->DestroySelf();
        if (!token.IsCancellationRequested())
            SolverManager::Instance().OnLevelFailed(levelIndexCache, error.what());
        co_return;
    }
    // The outcome is held by value, so the board can go before the row is filled in.
    if (ownBoard) controller->DestroySelf();

    auto result = host::MakeRef<CustomSolverResult>();
    result->RepoId = CustomSolverResult::kRepoId;
    result->appVersion = platform::NativeInterface::GetBundleVersion();
    result->levelIndex = levelIndexCache;
    // The same count plus one as in GetController. For a board loaded from a file, the play's seed
    // is therefore the configured seed plus this number minus 1, within the mask.
    result->tryNumber = SolverManager::Instance().CurrentPlayCount() + 1;
    using custom::view::GameEndReason;
    // A cleared level is a win whatever the fail reason says. Among failures only the time bomb
    // has its own value here; the other reasons are reported as MOVE.
    result->CustomEndResult = outcome.isCleared ? GameEndReason::WIN
                              : outcome.failReason == kestrova::FailReason::TimeBombExploded
                                  ? GameEndReason::TIME_BOMB
                                  : GameEndReason::MOVE;
    result->DynamicDifficulty = outcome.dynamicDifficulty;
    result->initialMoveCount = outcome.initialMoveCount;
    result->usedMoveCount = outcome.usedMoveCount;
    result->ShuffleCount = outcome.shuffleCount;
    result->LeftMissions = Named(outcome.leftMissions);
    result->LeftEntities = Named(outcome.leftEntities);
    // A steady clock does not jump when the system time is changed, so the span cannot come out
    // negative.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    host::LogInfo(kCategory, "<color=yellow>{:.3f} s</color> <color=cyan>{}</color>", seconds,
                  outcome.ToString());
    // The win flag is taken from the row's own end result, so the two cannot disagree.
    SolverManager::Instance().OnLevelFinished(result->CustomEndResult == GameEndReason::WIN, result);
}

}  // namespace devtools
