#pragma once
// The engine's stock solver decisions besides scoring by simulation: the hint score, picking the
// best or along a normal distribution, moving at any time or only when ready, and the weights.

#include <functional>
#include <limits>

#include "kestrova/solver/solver.h"

namespace kestrova {

// The interaction's own hint strength; the board is not touched.
class GetScoreByHintStrategy : public IScoreStrategy {
  public:
    int ClearScore() const override { return std::numeric_limits<int>::max(); }
    ScoredMove GetScore(IInteraction& interaction, IPlayGameController& controller,
                        IWeightStrategy& weightStrategy) override;
};

// The highest score; of equal scores the one that came first.
class PickOnlyBestStrategy : public IPickStrategy {
  public:
    explicit PickOnlyBestStrategy(bool enableLog = false) : enableLog(enableLog) {}
    std::vector<int> Pick(std::vector<SolverChoice>& choices) override;
    bool enableLog;
};

// Ranks the choices from worst (0) to best (1) and picks around Mean, spread by StdDeviation.
class PickStandardTableStrategy : public IPickStrategy {
  public:
    // The normal draw, mean and deviation in, a value strictly inside (min, max) or the mean out.
    using Draw = std::function<double(double mean, double stdDeviation, double min, double max)>;

    PickStandardTableStrategy(float mean, float stdDeviation, Draw draw = {});
    std::vector<int> Pick(std::vector<SolverChoice>& choices) override;

    float Mean() const;
    float StdDeviation() const;
    void SetMean(float value) { mean = value; }
    void SetStdDeviation(float value) { stdDeviation = value; }

    float mean;
    float stdDeviation;

  private:
    Draw draw_;
};

class MoveAnyTimeStrategy : public IMoveStrategy {
  public:
    bool MoveWhen(IPlayGameController&) override { return true; }
};

// Only in the ready state, and not while a swap that may merge is being resolved.
class MoveReadyStateStrategy : public IMoveStrategy {
  public:
    bool MoveWhen(IPlayGameController& controller) override;
};

class DefaultWeightStrategy : public IWeightStrategy {
  public:
    float GetMissionWeight() const override { return missionWeight; }
    float GetExtraWeight() const override { return extraWeight; }
    float GetEntityWeight(const Entity& entity) override;
    float GetMissionEntityWeight(const Entity&) override { return 1; }
    float GetTimeBombScore(int leftCount) override;

    float missionWeight = 10000;
    float extraWeight = 1000;
};

}  // namespace kestrova
