#pragma once
// Climbers rise against gravity: after each move every climber swaps with the piece above it,
// climbers at the top are dealt with, and normal pieces on climber changers become climbers. Each
// of the three jobs is an exchangeable strategy.

#include <memory>
#include <vector>

#include "kestrova/model/after_match_step.h"

namespace kestrova {

class IClimberHandleTopStrategy {
  public:
    virtual ~IClimberHandleTopStrategy() = default;
    virtual void HandleTopClimbers(IPlayGameController& controller) = 0;
};

class IClimberRiseStrategy {
  public:
    virtual ~IClimberRiseStrategy() = default;
    // The swaps it starts are under way when it returns.
    virtual std::vector<host::Task<>> RiseClimbers(IPlayGameController& controller,
                                                   const TileList& startTiles);
    virtual void RiseClimber(IPlayGameController& controller, std::vector<host::Task<>>& tasks,
                             Tile& climberTile) = 0;
};

class IClimberChangeStrategy {
  public:
    virtual ~IClimberChangeStrategy() = default;
    virtual std::vector<host::Task<>> ChangeClimbers(IPlayGameController& controller) = 0;
};

// A climber with nothing but creators, pass-through tiles and the edge above it is destroyed, or
// becomes a normal piece of a random colour when another climber stands right below it.
class ClimberTopRandomNormalStrategy : public IClimberHandleTopStrategy {
  public:
    void HandleTopClimbers(IPlayGameController& controller) override;
};

// Rises into the first movable tile above; a wall stops it.
class ClimberRiseImpassableWallStrategy : public IClimberRiseStrategy {
  public:
    void RiseClimber(IPlayGameController& controller, std::vector<host::Task<>>& tasks,
                     Tile& climberTile) override;
};

// Rises past pass-through tiles to the first movable tile above them.
class ClimberRisePassThroughStrategy : public IClimberRiseStrategy {
  public:
    void RiseClimber(IPlayGameController& controller, std::vector<host::Task<>>& tasks,
                     Tile& climberTile) override;
};

// Turns the normal pieces on climber changers into climbers while the climbers' spawn rule allows.
class ClimberChangePieceStrategy : public IClimberChangeStrategy {
  public:
    std::vector<host::Task<>> ChangeClimbers(IPlayGameController& controller) override;
    virtual bool IsChangablePiece(const Entity& piece) const;
    host::Task<> Spawn(IPlayGameController& controller, host::Ref<Entity> entity, Tile& tile);
};

class CheckClimberStep : public AfterMatchStep {
  public:
    // Without a rise or change strategy the engine's own are used; without a top strategy climbers
    // at the top stay where they are.
    CheckClimberStep(std::shared_ptr<IClimberHandleTopStrategy> climberHandleTopStrategy = nullptr,
                     std::shared_ptr<IClimberRiseStrategy> climberRiseStrategy = nullptr,
                     std::shared_ptr<IClimberChangeStrategy> climberChangeStrategy = nullptr);

    host::Task<StepResult> Activate(IPlayGameController& controller, bool timePaused) override;
    bool IsValidForStep(const Tile& tile) const override;
    using AfterMatchStep::IsValidForStep;
    host::Ref<AfterMatchStep> Clone() const override { return CopyOf(*this); }

    // Stateless, so shared with clones.
    const std::shared_ptr<IClimberHandleTopStrategy> climberHandleTopStrategy;
    const std::shared_ptr<IClimberRiseStrategy> climberRiseStrategy;
    const std::shared_ptr<IClimberChangeStrategy> climberChangeStrategy;
};

}  // namespace kestrova
