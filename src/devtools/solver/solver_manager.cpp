/*
 * Turns the level text of a setting into a list and walks it one play at a time. A start builds
 * the list and the logger, then the handler plays the level at levelOrder and reports through
 * OnLevelFinished or OnLevelFailed, which move the counters first and then queue the next start.
 * levelOrder and playCount hold the place in the run and logRow the next free sheet row. Reports
 * that arrive while IsActive is false are dropped, so a late result after a stop changes nothing.
 */
#include "devtools/solver/solver_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>

#include "devtools/solver/unattended_run.h"
#include "devtools/text_numbers.h"
#include "foundation/core/task_runner.h"
#include "host/core/entropy.h"
#include "host/core/log.h"
#include "platform/native/native_interface.h"

namespace devtools {

namespace {

constexpr const char* kCategory = "SolverManager";

// Empty text counts as blank too, since the search finds no other character in it.
bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

// lastLevelIndex only fills in an open end and does not cap a written one: with 8 as the last
// level, "5-" gives 5 to 8, while "7-9" still gives 7, 8 and 9.
std::vector<int> ParseLevelList(const std::string& text, int lastLevelIndex) {
    std::vector<int> levels;
    std::string_view rest = text;
    while (true) {
        const auto comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        // The first hyphen splits the item, so "-4" is the range 1 to 4 and not a negative index.
        if (const auto hyphen = item.find('-'); hyphen != std::string_view::npos) {
            const int start = ParseInt(item.substr(0, hyphen)).value_or(1);
            const int end = ParseInt(item.substr(hyphen + 1)).value_or(lastLevelIndex);
            // A start past the end adds nothing, as in "5-3".
            for (int index = start; index <= end; ++index)
                levels.push_back(index);
        } else if (const auto index = ParseInt(item)) {
            levels.push_back(*index);
        }
        // Must leave before the prefix is cut: npos + 1 wraps to 0, so the text would not shrink
        // and the loop would not end.
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return levels;
}

void SolverManager::StartSolver(const SolverSetting& setting) {
    if (!solverHandler) {
        platform::NativeInterface::ShowAlert("Error", "Require ISolverHandler", "OK");
        return;
    }
    InitializeSolver(setting);
    StartSolver();
}

// The setting is stored first because both the level list and the logger are built from it.
void SolverManager::InitializeSolver(const SolverSetting& setting) {
    Setting = setting;
    CreateLevels();
    IsActive = true;
    CreateLogger(true, SheetHeader);
}

void SolverManager::CreateLevels() {
    levelOrder = 0;
    playCount = 0;
    logRow = 2;
    levels = ParseLevelList(Setting.levels, GetLastLevelIndex());
    if (Setting.randomMode) {
        // A fresh random key an entry, then the first entries by key.
        std::vector<std::pair<std::uint32_t, int>> keyed;
        for (const int level : levels)
            keyed.emplace_back(host::Entropy(), level);
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // The count is held between 0 and the list's size: of five entries, a count of 3 keeps
        // three, 9 keeps all five and -1 keeps none, which ends the run at its first start.
        const auto kept = std::min<std::size_t>(
            keyed.size(), static_cast<std::size_t>(std::max(Setting.randomModeCount, 0)));
        levels.clear();
        for (std::size_t i = 0; i < kept; ++i)
            levels.push_back(keyed[i].second);
    }
    LogDataList.clear();
}

void SolverManager::StartSolver() {
    if (levelOrder >= static_cast<int>(levels.size())) {
        StopSolver();
        return;
    }
    solverHandler->StartLevel(levels[static_cast<std::size_t>(levelOrder)]);
    solverHandler->StartSolver();
}

// Waiting a frame lets the handler's reporting call return before StartLevel is called again.
void SolverManager::StartNextFrame() {
    foundation::TaskRunner::Instance().DoNextFrame([] {
        auto& manager = SolverManager::Instance();
        // A stop in between ends the run for good.
        if (manager.IsActive) manager.StartSolver();
    });
}

void SolverManager::OnLevelFinished(bool isCleared, host::Ref<IBaseSheetData> result) {
    if (!IsActive) return;
    JustFinishLevel(isCleared, std::move(result));
    StartNextFrame();
}

// Moving on drops the level's remaining plays, so a level that fails is not tried again for the
// same list entry.
void SolverManager::OnLevelFailed(int levelIndex, const std::string& reason) {
    if (!IsActive) return;
    const std::string line = fmt::format("level {} cannot be played: {}", levelIndex, reason);
    host::LogError(kCategory, "{}", line);
    if (EnvironmentArgumentHelper::HasArgument()) EnvironmentArgumentHelper::Log(line);
    GoNextLevel();
    StartNextFrame();
}

// The play is counted before the row is sent, because IsReachedLogLevel compares playCount with
// the setting, and the level advances last, because that resets the count. With three plays a
// level, the third is logged at count 3 and then levelOrder moves.
void SolverManager::JustFinishLevel(bool isCleared, host::Ref<IBaseSheetData> result) {
    if (!IsActive) return;
    host::LogInfo(kCategory, "<color=lime>OnLevelFinished: {}</color>", isCleared ? "True" : "False");
    ++playCount;
    SendLog(std::move(result));
    if ((Setting.advanceAfterWinning && isCleared) || playCount >= Setting.playCount) GoNextLevel();
}

void SolverManager::GoNextLevel() {
    playCount = 0;
    ++levelOrder;
}

// Also reached when the list runs out. IsActive falls first, so a result reported while the
// handler stops is ignored.
void SolverManager::StopSolver() {
    IsActive = false;
    if (solverHandler) solverHandler->StopSolver();
    if (EnvironmentArgumentHelper::HasArgument()) EnvironmentArgumentHelper::OnStopSolver();
}

// A blank name drops the logger of an earlier run; any other name needs a handler, which supplies
// the document id.
void SolverManager::CreateLogger(bool createSheet, host::Ref<IBaseSheetData> header) {
    if (IsBlank(Setting.sheetName)) {
        host::LogInfo(kCategory, "{}", kBlankSheetMessage);
        solverResultLogger.Reset();
        return;
    }
    solverResultLogger = host::MakeRef<SolverResultLogger>(solverHandler->GetGoogleSheetId());
    if (createSheet)
        foundation::TaskRunner::Instance().StartRoutine(
            solverResultLogger->Create(Setting.sheetName, std::move(header)));
}

int SolverManager::GetLastLevelIndex() {
    return solverHandler ? solverHandler->GetLastLevelIndex() : -1;
}

int SolverManager::GetStart(const std::string& text) {
    return ParseInt(text).value_or(1);
}

int SolverManager::GetEnd(const std::string& text) {
    if (const auto end = ParseInt(text)) return *end;
    return solverHandler ? solverHandler->GetLastLevelIndex() : -1;
}

// After the last level levelOrder equals the list's size, so the clamp keeps showing the last
// entry: for 4, 7 and order 2 it is 7.
int SolverManager::CurrentLevelIndex() const {
    if (levels.empty()) return 0;
    return levels[static_cast<std::size_t>(std::clamp(levelOrder, 0, static_cast<int>(levels.size()) - 1))];
}

void SolverManager::SendLog(host::Ref<IBaseSheetData> result) {
    if (EnvironmentArgumentHelper::HasArgument()) {
        EnvironmentArgumentHelper::OnEndGame(std::move(result));
        return;
    }
    SendLogToGoogleSheet(std::move(result));
}

void SolverManager::SendLogToGoogleSheet(host::Ref<IBaseSheetData> result) {
    if (IsBlank(Setting.sheetName) || !solverResultLogger) return;
    if (SendLogLevelCount < 2) {
        foundation::TaskRunner::Instance().StartRoutine(
            solverResultLogger->SetRow(logRow, 1, std::move(result)));
        // The row number moves on without waiting for the write, so the next result gets its own
        // row.
        ++logRow;
        return;
    }
    LogDataList.push_back(std::move(result));
    if (IsReachedLogLevel()) {
        const int rows = static_cast<int>(LogDataList.size());
        foundation::TaskRunner::Instance().StartRoutine(solverResultLogger->SetRange(logRow, 1, LogDataList));
        logRow += rows;
        LogDataList.clear();
    }
}

bool SolverManager::IsReachedLogLevel() const {
    const auto gathered = static_cast<int>(LogDataList.size());
    // Two levels of three plays make a batch of six rows. The other case writes a shorter batch
    // once the last level has used its full play count.
    if (gathered == SendLogLevelCount * Setting.playCount) return true;
    return levelOrder == static_cast<int>(levels.size()) - 1 && playCount == Setting.playCount;
}

}  // namespace devtools
