#pragma once
// The engine's stock solver decisions besides scoring by simulation: the hint score, picking the
// best or along a normal distribution, moving at any time or only when ready, and the weights.

#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>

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

// Weights read from the designers' weight file, for tuning them between repeated runs. Until the
// file is read (on the first weight asked for) nothing is loaded; a missing or unreadable file
// gives the defaults, and an entity kind the file does not name weighs 1 from then on.
class FileWeightStrategy : public IWeightStrategy {
  public:
    // Where the designers keep the file; packaged, it is the resource kResourcePath.
    static constexpr const char* Path = "Assets/Resources/ScoreWeight.json";
    static constexpr const char* kResourcePath = "ScoreWeight";

    // The file's content. Its maps are keyed by the entity index's number, as the file writes it.
    struct ScoreWeight {
        float missionWeight = 20;
        float extraWeight = 15;
        std::map<std::string, float> entityWeight{{Key(EntityIndex::NORMAL_PIECE), 1.0f}};
        std::map<std::string, float> missionEntityWeight{{Key(EntityIndex::NORMAL_PIECE), 1.0f}};

        static std::string Key(EntityIndex index) { return std::to_string(static_cast<int>(index)); }

        template <class V>
        void Fields(V& v) {
            v("missionWeight", missionWeight);
            v("extraWeight", extraWeight);
            v("entityWeight", entityWeight);
            v("missionEntityWeight", missionEntityWeight);
        }
    };

    float GetMissionWeight() const override { return Weights().missionWeight; }
    float GetExtraWeight() const override { return Weights().extraWeight; }
    float GetEntityWeight(const Entity& entity) override;
    float GetMissionEntityWeight(const Entity& entity) override;
    float GetTimeBombScore(int) override { return Weights().extraWeight; }

    // The weights in use, loaded if they were not yet; a regulator changes them here.
    ScoreWeight& Weights() const;
    // Outside the editor the weights cannot be written back; that is logged.
    void Save() const;

  private:
    mutable std::optional<ScoreWeight> scoreWeightCached;
};

}  // namespace kestrova
