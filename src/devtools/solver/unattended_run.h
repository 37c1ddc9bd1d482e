#pragma once
// Unattended solver runs: a game started with key=value arguments plays the solver over a level
// list with nobody at the screen. It keeps a plain-text log in a folder named after the run
// group, reports every finished play and finally the whole run to the solver-log endpoint with
// one GET each, and quits once the reports are out.
//
//   glimmerfall RunGroup=night Levels=0-59 PlayCount=10 MoveMultiplier=1
//
// Keys match without regard to case: "RunGroup" (default "RunGroup"), "Levels" ("1"),
// "PlayCount" (1), "MoveMultiplier" (3), "ExtraParameter" (a level data set), "Seed" (0, the
// first play's seed of every level).

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "devtools/sheets/sheet_data.h"
#include "devtools/solver/solver_manager.h"

namespace devtools {

// The content of one report.
struct DefaultSolverWebRequestParameter {
    std::string RunGroup;
    int LevelIndex = 0;
    std::chrono::nanoseconds ExecutionTime{0};
    std::string EndResult;
    int InitialMoveCount = 0;
    int UsedMoveCount = 0;
    std::optional<std::vector<std::string>> Values;
};

class SolverWebRequest {
  public:
    // The endpoint: the setting "SolverLogUrl", else the services' own "/log.xlg".
    static std::string LogUrl();
    // The report's address: every value percent-encoded, so that "&", "#" or a blank in a value
    // stays inside its field.
    static std::string BuildUrl(const DefaultSolverWebRequestParameter& parameter);
    // One GET, its answer ignored.
    static void SendLog(const DefaultSolverWebRequestParameter& parameter);
    // Reports sent and not yet answered (or failed).
    static int PendingCount();
};

// "[d.]hh:mm:ss[.fffffff]": 65.5 s is 00:01:05.5000000, whole seconds have no fraction.
std::string FormatTimeSpan(std::chrono::nanoseconds span);

class EnvironmentArgumentHelper {
  public:
    // Parses the arguments; when at least one pair was found, arms the run: the stopwatch, the
    // log file and its first lines. Answers whether the process is armed.
    static bool ParseArguments(const std::vector<std::string>& arguments);
    static bool HasArgument();
    static std::string ExtraParameter();
    // The value of a key (any case), else `fallback`.
    static std::string Value(const std::string& key, const std::string& fallback);
    static std::string RunGroup() { return Value("RunGroup", "RunGroup"); }

    // Starts the run over "Levels". A "PlayCount" or "MoveMultiplier" that is not a number fails
    // the start (std::invalid_argument) and nothing is played.
    static void StartSolver(host::Ref<IBaseSheetData> sheetHeader, host::Ref<ISolverHandler> solverHandler,
                            double timeScale);
    static void OnEndGame(host::Ref<IBaseSheetData> result);
    // The total report, then the app quits once every report is out.
    static void OnStopSolver();
    static void Log(const std::string& text);
    static const std::string& LogFileName();
    // Forgets the arguments (tests that arm more than one run in a process).
    static void Reset();

  private:
    static void InitializeAutoStartSolver();
    static void QuitApplication();
};

}  // namespace devtools
