#pragma once
// The automatic level player. A solver bundles four exchangeable decisions (how a candidate move
// is scored, which candidate is played, when it may move, what each hit is worth) and plays a
// started level move by move until it ends, with or without a view, through the play
// controller's contract alone. The run and its result live in solver_executor.h.

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/core/subjects.h"
#include "host/core/cancellation.h"
#include "host/core/counted.h"
#include "host/core/task.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/fwd.h"

namespace kestrova {

enum class FailReason : std::int32_t {
    OutOfMoves = 0,
    TimeBombExploded = 1,
    ShuffleFailed = 2,
    InvalidSolver = 3
};

using EntityCounts = std::vector<std::pair<EntityIndex, int>>;

// How a run ended, and every input it played.
struct SolverResult {
    int dynamicDifficulty = 0;  // at the start of the run
    int initialMoveCount = 0;   // the allowed moves at the start of the run
    bool isCleared = false;
    int usedMoveCount = 0;
    int shuffleCount = 0;
    int cascadeCount = 0;
    int maxCascadeCount = 0;
    FailReason failReason = FailReason::OutOfMoves;  // stays so on a cleared level
    EntityCounts leftMissions;                       // mission entity and remaining count, in mission order
    EntityCounts leftEntities;                       // on the playing tiles, in order of first appearance
    std::vector<int> moveInfos;                      // the input tile indexes of every accepted move

    // "dd: .., cl: .., im: .., um: .., sh: .., cc: .., Mcc: .." and the left entities and moves.
    std::string ToString() const;
};

// One candidate move: its input tiles, its score, and the board it leads to when the score strategy
// played it on a copy. The choice owns such a copy and destroys it with itself.
class SolverChoice {
  public:
    SolverChoice() = default;
    SolverChoice(std::vector<int> inputs, int score, host::Ref<IPlayGameController> controller,
                 bool ownsController);
    SolverChoice(SolverChoice&& other) noexcept;
    SolverChoice& operator=(SolverChoice&& other) noexcept;
    SolverChoice(const SolverChoice&) = delete;
    SolverChoice& operator=(const SolverChoice&) = delete;
    ~SolverChoice();

    // The board after this move (or the board it was scored on); replaces an owned copy.
    IPlayGameController& Controller() const;
    void SetController(host::Ref<IPlayGameController> controller, bool ownsController);
    const host::Ref<IPlayGameController>& ControllerRef() const { return controller_; }
    // Gives up the copy without destroying it, for whoever takes the link next; true when it was owned.
    bool ReleaseOwnership();
    // "Tile(n):(index)" for each input, n counted from 1.
    std::string GetInputIndexString() const;

    std::vector<int> inputs;
    int score = 0;

  private:
    void Release();

    host::Ref<IPlayGameController> controller_;
    bool ownsController_ = false;
};

class IWeightStrategy {
  public:
    virtual ~IWeightStrategy() = default;
    virtual float GetMissionWeight() const = 0;
    virtual float GetExtraWeight() const = 0;
    virtual float GetEntityWeight(const Entity& entity) = 0;
    virtual float GetMissionEntityWeight(const Entity& entity) = 0;
    virtual float GetTimeBombScore(int leftCount) = 0;
};

struct ScoredMove {
    int score = 0;
    host::Ref<IPlayGameController> controller;  // the board after the move, or the one given
    bool isCopy = false;                        // the controller is a copy the caller now owns
};

class IScoreStrategy {
  public:
    virtual ~IScoreStrategy() = default;
    // A move scoring at or above it clears the level.
    virtual int ClearScore() const = 0;
    virtual ScoredMove GetScore(IInteraction& interaction, IPlayGameController& controller,
                                IWeightStrategy& weightStrategy) = 0;
};

class IPickStrategy {
  public:
    virtual ~IPickStrategy() = default;
    // The inputs of one of the choices; there is at least one.
    virtual std::vector<int> Pick(std::vector<SolverChoice>& choices) = 0;
};

class IMoveStrategy {
  public:
    virtual ~IMoveStrategy() = default;
    virtual bool MoveWhen(IPlayGameController& controller) = 0;
};

// Told of every accepted move of a run, through the event hub the run is given.
class ISolverMoveEvent : public virtual foundation::ISubjectEvent {
  public:
    virtual void OnStart(IPlayGameController& controller, int levelIndex) = 0;
    virtual void Move(const std::vector<int>& moveInfo, IPlayGameController& controller) = 0;
    virtual void OnEnd(IPlayGameController& controller) = 0;
};

// The settings of one run. They are the run's own, so two runs never share them.
struct SolverSettings {
    bool enableLog = false;           // console lines of the look-ahead and the strategies
    float moveLimitSeconds = 3;       // time budget of the look-ahead of one move
    float simulationMultiple = 0.5f;  // factor of the look-ahead scores
    foundation::SubjectManager* subjectManager = nullptr;  // where ISolverMoveEvent listeners are
    // Seconds, for the look-ahead's budget; the host's steady clock when empty. A run that must
    // repeat exactly gives a budget of infinity (NoTimeLimit) instead of relying on speed.
    std::function<double()> clock;

    static constexpr float NoTimeLimit = std::numeric_limits<float>::infinity();
};

class ISolver : public virtual host::Counted {
  public:
    virtual IScoreStrategy& ScoreStrategy() = 0;
    virtual IMoveStrategy& MoveStrategyStrategy() = 0;
    virtual IPickStrategy& PickStrategyStrategy() = 0;
    virtual IWeightStrategy& WeightStrategy() = 0;
    virtual host::Task<SolverResult> StartSolver(IPlayGameController& controller,
                                                 host::CancellationToken token) = 0;
};

// A solver of four strategies that it owns.
class BasicSolver : public ISolver {
  public:
    // A missing weight strategy is the default one.
    BasicSolver(std::unique_ptr<IScoreStrategy> scoreLogic, std::unique_ptr<IMoveStrategy> moveStrategy,
                std::unique_ptr<IPickStrategy> pickStrategyStrategy,
                std::unique_ptr<IWeightStrategy> weightStrategy = nullptr, SolverSettings settings = {});
    ~BasicSolver() override;

    IScoreStrategy& ScoreStrategy() override { return *scoreStrategy_; }
    IMoveStrategy& MoveStrategyStrategy() override { return *moveStrategy_; }
    IPickStrategy& PickStrategyStrategy() override { return *pickStrategy_; }
    IWeightStrategy& WeightStrategy() override { return *weightStrategy_; }
    host::Task<SolverResult> StartSolver(IPlayGameController& controller,
                                         host::CancellationToken token) override;

    SolverSettings settings;

  private:
    std::unique_ptr<IScoreStrategy> scoreStrategy_;
    std::unique_ptr<IMoveStrategy> moveStrategy_;
    std::unique_ptr<IPickStrategy> pickStrategy_;
    std::unique_ptr<IWeightStrategy> weightStrategy_;
};

class FileWeightStrategy;

// Adjusts the file weights after a run, from how the run went.
class IScoreWeightRegulator {
  public:
    virtual ~IScoreWeightRegulator() = default;
    virtual void Regulate(const SolverResult& result, FileWeightStrategy& strategy) = 0;
};

// Plays a level RepeatCount times, each time on a fresh copy of the started board, and lets the
// regulator tune the file weights after every run. The result is the last run's; with no run it is
// an empty result.
class BasicSolverWithWeight : public ISolver {
  public:
    BasicSolverWithWeight(std::unique_ptr<IScoreStrategy> scoreLogic,
                          std::unique_ptr<IMoveStrategy> moveStrategyLogic,
                          std::unique_ptr<IScoreWeightRegulator> weightRegulator, int repeatCount,
                          std::unique_ptr<IPickStrategy> pickStrategyStrategy, SolverSettings settings = {});
    ~BasicSolverWithWeight() override;

    IScoreStrategy& ScoreStrategy() override { return *scoreStrategy_; }
    IMoveStrategy& MoveStrategyStrategy() override { return *moveStrategy_; }
    IPickStrategy& PickStrategyStrategy() override { return *pickStrategy_; }
    IWeightStrategy& WeightStrategy() override;
    host::Task<SolverResult> StartSolver(IPlayGameController& controller,
                                         host::CancellationToken token) override;

    std::unique_ptr<IScoreWeightRegulator> WeightRegulator;
    int RepeatCount;
    SolverSettings settings;

  private:
    std::unique_ptr<IScoreStrategy> scoreStrategy_;
    std::unique_ptr<IMoveStrategy> moveStrategy_;
    std::unique_ptr<IPickStrategy> pickStrategy_;
    std::unique_ptr<FileWeightStrategy> weightStrategy_;
};

// One line of the solver's console: its look-ahead, its picks and its warnings.
void SolverConsole(std::string_view message);

namespace SolverUtility {

// Plays the started level with the solver: a new executor's run.
host::Task<SolverResult> Start(IPlayGameController& controller, ISolver& solver,
                               host::CancellationToken token, SolverSettings settings = {});
// The level is over: failed, no move left, missions complete, or a time bomb gone off.
bool IsGameEnd(IPlayGameController& controller);

}  // namespace SolverUtility

}  // namespace kestrova
