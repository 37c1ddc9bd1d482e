#pragma once
// The game's side of a solver run: prepares a level, builds a solver from the solver settings,
// plays the level with it (on the live play page when the settings ask for a view, else on a
// board of its own) and hands the runner the game's result row of thirteen columns.
//
// A level without a view is read from the master data set's file index + 1 and played with the
// seed `SolverConfigHelper::Seed()` + the play's try number - 1, so a run repeats exactly. A
// level that cannot be read is reported to the runner, which goes on with the next.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "custom/view/play/game_end_result.h"
#include "devtools/sheets/sheet_data.h"
#include "devtools/solver/solver_manager.h"
#include "host/core/cancellation.h"
#include "host/core/task.h"
#include "kestrova/solver/solver.h"

namespace kestrova {
class IPlayGameController;
}
namespace custom {
class CustomGameInitializer;
}

namespace devtools {

// One play's row.
class CustomSolverResult : public IBaseSheetData {
  public:
    static constexpr const char* kRepoId = "glimmerfall";

    std::vector<std::string> GetValue() const override;
    int LevelIndex() const override { return levelIndex; }
    std::string EndResult() const override { return custom::view::ToString(CustomEndResult); }
    int InitialMoveCount() const override { return initialMoveCount; }
    int UsedMoveCount() const override { return usedMoveCount; }

    std::string RepoId = "Orvanta";
    std::string appVersion;
    int levelIndex = 0;
    int tryNumber = 1;  // the play's number for its level, from 1
    custom::view::GameEndReason CustomEndResult = custom::view::GameEndReason::MOVE;
    int initialMoveCount = 0;
    int usedMoveCount = 0;
    int ShuffleCount = 0;
    std::vector<std::pair<std::string, int>> LeftMissions;
    std::vector<std::pair<std::string, int>> LeftEntities;
    std::vector<std::pair<int, int>> MoveCoordinates;
    int StarCount = 0;
    int DynamicDifficulty = 0;
};

// The column names of CustomSolverResult.
host::Ref<SheetHeaderRow> SheetHeader();

class SolverHandler : public ISolverHandler {
  public:
    SolverHandler();
    ~SolverHandler() override;

    // The results document: the setting "SolverSheetId", else "glimmerfall-solver".
    static std::string SheetId();

    int GetLastLevelIndex() override;
    void StartLevel(int levelIndex) override;
    void StartSolver() override;
    void StopSolver() override;
    std::string GetGoogleSheetId() override { return SheetId(); }

    // The solver of the settings' three choices; an unknown choice throws std::out_of_range.
    static host::Ref<kestrova::ISolver> GetSolver();
    // The board to play on; null when the level cannot be read (`failure` says why).
    host::Task<host::Ref<kestrova::IPlayGameController>> GetController(host::CancellationToken token);

    int levelIndexCache = 0;
    host::CancellationSource cancelTokenSourceCache;

  private:
    host::Task<> Play(host::CancellationToken token);
    std::string failure_;
    // The configuration of the board without a view, which must outlive that board.
    std::unique_ptr<custom::CustomGameInitializer> initializer_;
};

}  // namespace devtools
