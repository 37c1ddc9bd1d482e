#pragma once
// The solver runner: plays a list of levels with the automatic solver, each level a set number
// of times, and writes one result row a play into a results sheet. It knows nothing of boards:
// the game's `ISolverHandler` prepares and plays each level and hands the row back through
// `OnLevelFinished`, one play at a time; the next play starts on the next frame.
//
//   SolverManager::Instance().SetSolverHandler(handler, header);
//   SolverManager::Instance().StartSolver(SolverSetting("night", "1-3,7", false, 0, false, 3, 1.5f));

#include <string>
#include <vector>

#include "devtools/sheets/result_logger.h"
#include "devtools/sheets/sheet_data.h"
#include "foundation/core/singleton.h"
#include "host/core/counted.h"

namespace devtools {

// The game's side of a run.
class ISolverHandler : public host::Counted {
  public:
    // The highest index a run may reach: the end of an open range.
    virtual int GetLastLevelIndex() = 0;
    virtual void StartLevel(int levelIndex) = 0;
    // Plays the prepared level; reports through SolverManager::OnLevelFinished, or
    // SolverManager::OnLevelFailed when the level cannot be played.
    virtual void StartSolver() = 0;
    virtual void StopSolver() = 0;
    virtual std::string GetGoogleSheetId() = 0;
};

struct SolverSetting {
    SolverSetting() = default;
    SolverSetting(std::string sheetName, std::string levels, bool randomMode, int randomModeCount,
                  bool advanceAfterWinning, int playCount, float allowedMoveMultiplier)
        : sheetName(std::move(sheetName)),
          levels(std::move(levels)),
          randomMode(randomMode),
          randomModeCount(randomModeCount),
          advanceAfterWinning(advanceAfterWinning),
          playCount(playCount),
          allowedMoveMultiplier(allowedMoveMultiplier) {}

    std::string sheetName;  // blank: no rows are written
    std::string levels;     // "1-3,7", "5-", "-4"
    bool randomMode = false;
    int randomModeCount = 0;
    bool advanceAfterWinning = false;
    int playCount = 1;
    float allowedMoveMultiplier = 1;
};

// The level indices of a list text, in play order: comma-separated items, each an index or a
// range "a-b" whose missing or unreadable start is 1 and end `lastLevelIndex`. Other items are
// skipped; duplicates stay.
std::vector<int> ParseLevelList(const std::string& text, int lastLevelIndex);

class SolverManager : public foundation::Singleton<SolverManager> {
  public:
    static constexpr const char* kBlankSheetMessage = "시트 이름을 적지 않으면 로그를 보내지 않습니다.";

    void SetSolverHandler(host::Ref<ISolverHandler> handler) { solverHandler = std::move(handler); }
    void SetSolverHandler(host::Ref<ISolverHandler> handler, host::Ref<IBaseSheetData> header) {
        solverHandler = std::move(handler);
        SheetHeader = std::move(header);
    }

    // Without a handler: the alert "Require ISolverHandler" and no run.
    void StartSolver(const SolverSetting& setting);
    void InitializeSolver(const SolverSetting& setting);
    // Starts the level at levelOrder, or ends the run once the list is done.
    void StartSolver();
    void OnLevelFinished(bool isCleared, host::Ref<IBaseSheetData> result);
    // A level that could not be played: logged (and in an unattended run written to its log),
    // then the run goes on with the next level on the next frame. No row is written.
    void OnLevelFailed(int levelIndex, const std::string& reason);
    void JustFinishLevel(bool isCleared, host::Ref<IBaseSheetData> result);
    void GoNextLevel();
    void StopSolver();
    void CreateLogger(bool createSheet, host::Ref<IBaseSheetData> header);
    int GetLastLevelIndex();
    int GetStart(const std::string& text);
    int GetEnd(const std::string& text);

    int CurrentPlayCount() const { return playCount; }
    int CurrentLevelIndex() const;
    int TotalLevelCount() const { return static_cast<int>(levels.size()); }

    host::Ref<ISolverHandler> solverHandler;
    host::Ref<IBaseSheetData> SheetHeader;
    SolverSetting Setting;
    std::vector<int> levels;
    int levelOrder = 0;
    int playCount = 0;
    int logRow = 2;
    host::Ref<SolverResultLogger> solverResultLogger;
    int SendLogLevelCount = 1;
    std::vector<host::Ref<IBaseSheetData>> LogDataList;
    bool IsActive = false;

  private:
    void CreateLevels();
    void SendLog(host::Ref<IBaseSheetData> result);
    void SendLogToGoogleSheet(host::Ref<IBaseSheetData> result);
    bool IsReachedLogLevel() const;
    void StartNextFrame();
};

}  // namespace devtools
