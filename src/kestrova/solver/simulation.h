#pragma once
// Scoring a move by playing it on a private copy of the board and adding up what it hits, weighted.
// The copy has no view, no shuffle and no chance refills: its creators drop inert placeholder
// pieces, so a move earns nothing from pieces that chance would bring.

#include <memory>
#include <string>

#include "kestrova/contracts/events.h"
#include "kestrova/entities/pieces/normal_pieces.h"
#include "kestrova/solver/solver.h"

namespace kestrova {

// What a simulated board's creators drop: it never matches, never counts for a mission, takes no
// spread, and breaks at the first hit that finds it ready.
class DummyPiece final : public Coloured<Piece<ColorParameter>> {
  public:
    DummyPiece() : Coloured(EntityIndex::DUMMY, ColorIndex::RANDOM) { rules_.preventSpread = true; }
    host::Ref<Entity> Clone() const override { return CopyOf(*this); }
    host::Ref<Entity> CloneInColour(ColorIndex colour) const override { return CopyInColour(*this, colour); }
    bool CanMatch() const override { return false; }
    bool IsValidMission(const Tile*, const Entity&) const override { return false; }
    HitResult Hit(IPlayGameController&, Tile&, HitType, Ability*) override {
        return hit_rules::Single(*this);
    }
};

// The weighted sum of one simulated move, collected from the copy's events.
class SimulationResult : public foundation::SubjectListener<IPlayGameHitEvent, IPlayGameSplashHitEvent,
                                                            IPlayGameCreateEntityEvent> {
  public:
    SimulationResult(host::Ref<IPlayGameController> controller, IWeightStrategy& weightStrategy,
                     bool keepHistories);
    SimulationResult(const SimulationResult&) = delete;
    SimulationResult& operator=(const SimulationResult&) = delete;
    ~SimulationResult() override;

    void OnHit(IPlayGameController& controller, Tile& tile, Entity& entity, HitType hitType,
               Ability* hitAbility) override;
    void OnSplashHit(IPlayGameController& controller, Tile& tile, Tile& caller, HitType hitType,
                     Entity* hitEntity, Entity& entity, Ability* hitAbility) override;
    void OnCreateEntity(IPlayGameController& controller, EntityIndex index) override;

    void AddScore(IPlayGameController& controller, Tile* tile, Entity& entity);
    int GetScore(IPlayGameController& controller, Tile* tile, Entity& entity);
    static bool IsUnderTreasurePiece(IPlayGameController& controller, const Tile& tile);
    static bool IsUnderCreatorPiece(IPlayGameController& controller, const Tile& tile);

    bool IsCleared() const;
    // Takes the copy off this result: it stops listening, and the board is the caller's.
    host::Ref<IPlayGameController> Detach();
    // Destroys the copy, unless it was detached.
    void Dispose();

    int Score = 0;
    host::Ref<IPlayGameController> Controller;
    IWeightStrategy& WeightStrategy;
    std::string Histories;  // one line per scored hit, kept only while the solver logs

  private:
    void Unsubscribe();
    bool keepHistories_;
    bool subscribed_ = false;
};

namespace SimulationUtility {

// Plays the interaction on a copy of the board; the result holds the copy after the move.
std::unique_ptr<SimulationResult> Simulate(IPlayGameController& controller, IInteraction& interaction,
                                           IWeightStrategy& weightStrategy, bool keepHistories = false);
// Takes the chance out of a copy: no shuffle or special-piece-creator step, creators drop dummies.
void Initialize(IPlayGameController& controller, bool spawnDummyPiece);
std::unique_ptr<SimulationResult> GenerateResult(host::Ref<IPlayGameController> controller,
                                                 IWeightStrategy& weightStrategy, bool keepHistories = false);
// Taps the interaction's tiles on the copy and runs it until it is ready again or the game ends.
void ProgressOneStep(IPlayGameController& clonedCtrl, IInteraction& interaction);

}  // namespace SimulationUtility

class GetScoreBySimulationStrategy : public IScoreStrategy {
  public:
    // Updates a simulated move may take before it counts as never settling.
    static constexpr int kStepLimit = 100;

    explicit GetScoreBySimulationStrategy(int dimension, bool enableLog = false,
                                          float simulationMultiple = 0.5f)
        : Dimension(dimension), EnableLog(enableLog), SimulationMultiple(simulationMultiple) {}

    int ClearScore() const override { return 10000000; }
    ScoredMove GetScore(IInteraction& interaction, IPlayGameController& controller,
                        IWeightStrategy& weightStrategy) override;
    // The move's score plus the weighted best reply, and the board after the move.
    ScoredMove GetScoreByTwoDepth(IInteraction& interaction, IPlayGameController& controller,
                                  IWeightStrategy& weightStrategy);

    int Dimension;
    int CurrentDimension = 1;
    bool EnableLog;
    float SimulationMultiple;

  private:
    int ScoreOf(const SimulationResult& result) const;
};

}  // namespace kestrova
