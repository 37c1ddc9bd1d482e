#pragma once
// Steps that change the board once per move the player makes, alongside the cascade: growth,
// the chameleons' colour cycle, and closing the spawners whose goal needs no more entities.

#include <vector>

#include "host/core/task.h"
#include "kestrova/model/after_match_step.h"
#include "kestrova/rules/steps/turn_steps.h"

namespace custom {

// Grows after a move that destroyed nothing on the grow pieces' tiles but blocker locks.
class CustomCheckGrowStep : public kestrova::CheckGrowStep {
  public:
    static constexpr double waitCheckDestroyed = 0.25;  // seconds before each growth check

    CustomCheckGrowStep() : CheckGrowStep(0) {}
    host::Ref<kestrova::AfterMatchStep> Clone() const override { return CopyOf(*this); }

    host::Task<kestrova::StepResult> Activate(kestrova::IPlayGameController& controller,
                                              bool timePaused) override;
    void OnDestroyEntity(kestrova::Tile& tile, kestrova::Entity& entity) override;
    // Filed on a board, the step starts afresh: one initializer's steps may serve board after board.
    void SubscribeTo(kestrova::BoardEvents& events) override;
    // Some tile of the board, in play or not, holds a grow piece.
    bool IsActive(kestrova::IPlayGameController& controller) const;
    bool ActsOnBoard() const override { return !initialized || isActive; }

    bool isActive = false;  // decided at the first run, for the rest of the board
    bool initialized = false;

  private:
    host::Task<kestrova::StepResult> GrowLater(kestrova::IPlayGameController& controller, bool timePaused);
};

// Moves every chameleon on to the next colour in play, one step per move.
class CustomCheckChameleonStep : public kestrova::CheckChameleonStep {
  public:
    host::Ref<kestrova::AfterMatchStep> Clone() const override { return CopyOf(*this); }

    host::Task<kestrova::StepResult> Activate(kestrova::IPlayGameController& controller,
                                              bool timePaused) override;
    std::uint16_t OnlyWithKeys() const override;  // the chameleon's
    // The colours the level drops, ascending.
    static std::vector<int> GetColorIndices(kestrova::IPlayGameController& controller);
    // The colour after `current` among `colors`, wrapping round; a colour that is not in play
    // moves to the next one in play above it.
    static int NextColor(const std::vector<int>& colors, int current);

  private:
    // The turn of the chameleons the board holds.
    [[gnu::noinline]] static host::Task<kestrova::StepResult> ChangeColors(
        kestrova::IPlayGameController& controller);
    static host::Task<kestrova::StepResult> AwaitShown(std::vector<host::Task<>> shown);
};

// Closes the spawners of one entity once their goal needs no more of it; then rests for the level.
class CustomCheckMissionEntitySpreader : public kestrova::AfterMatchStep {
  public:
    static constexpr double kCheckDelay = 0.1;  // seconds, so that the move's throws are counted

    explicit CustomCheckMissionEntitySpreader(host::Ref<kestrova::Entity> entity)
        : entity(std::move(entity)) {}
    host::Ref<kestrova::AfterMatchStep> Clone() const override { return CopyOf(*this); }

    host::Task<kestrova::StepResult> Activate(kestrova::IPlayGameController& controller,
                                              bool timePaused) override;
    // Filed on a board, the step looks at that board's spawners anew.
    void SubscribeTo(kestrova::BoardEvents& events) override;
    bool IsActive(kestrova::IPlayGameController& controller) const;
    bool ActsOnBoard() const override { return !initialized || isActive; }
    bool CanSpreadable(kestrova::IPlayGameController& controller) const;
    // Whether what the check reads (the goal, and the board's count of the goal's entities) comes
    // out the same however a fall stands while it waits: counted over the whole board, where a
    // fall only moves the entities and its new pieces never count for the goal.
    bool ChecksWhatFallsKeep(kestrova::IPlayGameController& controller) const;
    host::Task<> ActivateAsync(kestrova::IPlayGameController& controller);

    host::Ref<kestrova::Entity> entity;  // the goal entity it watches
    bool isActive = false;               // decided at the first run; off once the spawners are closed
    bool initialized = false;

  private:
    // No template a fall's new pieces are made from counts for the goal.
    bool TemplatesMakeNoGoal(const kestrova::IGameInitializer& initializer) const;

    // What the templates answered, for the initializer and goal it was read for.
    mutable struct {
        const kestrova::IGameInitializer* initializer = nullptr;
        const kestrova::Entity* goal = nullptr;
        bool makeNoGoal = false;
    } templatesRead_;
};

}  // namespace custom
