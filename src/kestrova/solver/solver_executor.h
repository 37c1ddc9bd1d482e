#pragma once
// One run of the solver over a started level: candidate moves from the game's interaction strategy,
// scored and deepened by greedy best replies, picked and handed to the controller as taps, pass
// after pass until the level ends. Without a view the whole run completes inside the call.

#include <vector>

#include "kestrova/contracts/events.h"
#include "kestrova/solver/solver.h"

namespace kestrova {

class SolverExecutor
    : public host::Counted,
      public foundation::SubjectListener<IShuffleEvent, IPlayGameShuffleEvent, IPlayGameCascadeEvent> {
  public:
    // A run that goes this many passes without an accepted move is stuck.
    static constexpr int kIdleLimit = 1000;
    // A level played this many times over its move count is stuck too.
    static constexpr int kMoveInfoFactor = 10;
    // Updates a headless board gets to come to rest after the last move.
    static constexpr int kSettleLimit = 6000;

    host::Task<SolverResult> ExecuteSolver(IPlayGameController& controller, ISolver& solver,
                                           host::CancellationToken token, SolverSettings settings);

    static std::vector<SolverChoice> GetAvailableChoices(IPlayGameController& controller,
                                                         IScoreStrategy& scoreStrategy,
                                                         IWeightStrategy& weightStrategy);
    // Highest score first; equal scores keep their order.
    static void SortByScore(std::vector<SolverChoice>& choices);
    static void CalculateExtraScores(ISolver& solver, const SolverSettings& settings,
                                     std::vector<SolverChoice>& availableChoices);
    static bool IsFinished(IPlayGameController& controller, const host::CancellationToken& token);
    static TileList ConvertIndexesToTiles(IPlayGameController& controller, const std::vector<int>& indexes);
    static std::vector<int> ConvertTilesToIndexes(const TileList& tiles);
    static EntityCounts GetLeftEntities(IPlayGameController& controller);
    static EntityCounts GetLeftMissions(IPlayGameController& controller);
    // One move for callers outside the run loop; with withMove it is played and the board stepped
    // until the solver may move again. Empty when the board offers no move.
    static host::Task<std::vector<int>> MoveOne(IPlayGameController& controller, ISolver& solver,
                                                bool withMove);

    void OnShuffleFailed() override { ShuffleFailed = true; }
    void OnShuffle() override { ++shuffleCount; }
    void OnCascade(int count) override;

    int shuffleCount = 0;
    int cascadeCount = 0;
    int maxCascadeCount = 0;
    bool ShuffleFailed = false;

  private:
    void WriteResult(IPlayGameController& controller, SolverResult& result, bool invalidSolver) const;
};

}  // namespace kestrova
