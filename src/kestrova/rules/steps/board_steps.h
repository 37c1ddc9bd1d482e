#pragma once
// Steps about the board as a whole: reshuffling a board without moves (or losing when no shuffle
// gives one), and moving the camera over a large board.

#include <chrono>
#include <optional>
#include <vector>

#include "kestrova/contracts/enums.h"
#include "kestrova/model/after_match_step.h"

namespace kestrova {

struct CameraDetailParameter;

class CheckShuffleStep final : public AfterMatchStep {
  public:
    host::Task<StepResult> Activate(IPlayGameController& controller, bool timePaused) override;
    bool IsValidForStep(IPlayGameController&) const override { return true; }
    using AfterMatchStep::IsValidForStep;
    host::Ref<AfterMatchStep> Clone() const override { return CopyOf(*this); }

    // Whether the missions were completed as the last turn found them, where it ended at once
    // without a shuffle (the missions are its first question, and the search for a move changes
    // nothing they read); none after a turn that shuffled.
    std::optional<bool> MissionsAsLeft() const { return missionsAsLeft_; }

  private:
    std::optional<bool> missionsAsLeft_;
};

// Advances to the next camera window once the current one's missions are done; a chasing window
// slides along its area towards the remaining mission entities.
class CameraMoveStep : public AfterMatchStep {
  public:
    static constexpr int BOARD_WIDTH = 9;
    static constexpr int BOARD_HEIGHT = 9;

    host::Task<StepResult> Activate(IPlayGameController& controller, bool timePaused) override;
    bool IsValidForStep(IPlayGameController& controller) const override;
    using AfterMatchStep::IsValidForStep;
    host::Ref<AfterMatchStep> Clone() const override { return CopyOf(*this); }

    virtual host::Task<> MoveChaseMissionCamera(IPlayGameController& controller);
    virtual void CheckCameraMission(IPlayGameController& controller,
                                    std::vector<CameraDetailParameter>& options);
    virtual CameraDetailParameter* FindNextCamera(IPlayGameController& controller,
                                                  std::vector<CameraDetailParameter>& options);
    virtual host::Task<> MoveToNextCamera(IPlayGameController& controller);

    // The way the view moves from one window to the next.
    static Direction GetMoveDirection(const CameraDetailParameter& current,
                                      const CameraDetailParameter& next);
};

// Just before the camera leaves a finished window, clears the entities there that block matching
// or moving, one tile after another.
class DestroyPreventEntityBeforeCameraMoveStep : public AfterMatchStep {
  public:
    explicit DestroyPreventEntityBeforeCameraMoveStep(std::chrono::duration<double> delay) : delay(delay) {}

    host::Task<StepResult> Activate(IPlayGameController& controller, bool timePaused) override;
    host::Ref<AfterMatchStep> Clone() const override { return CopyOf(*this); }

    const std::chrono::duration<double> delay;
};

}  // namespace kestrova
