#pragma once
// After-play steps that put boosters on the board: the ready boosters chosen before the level, the
// free boosters granted for it, the selected dragon's booster and the win streak's reward. A
// booster always replaces a normal piece. What finds no tile now waits for a later move.

#include <cstdint>
#include <optional>
#include <vector>

#include "host/core/cancellation.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/values.h"
#include "kestrova/model/after_match_step.h"

namespace custom {

// Places its queue of boosters, first in first out, on the normal pieces of the smallest groups.
class CustomCheckBoosterStep : public kestrova::AfterMatchStep {
  public:
    static constexpr const char* kNoPieceMessage = "Booster Create Only On NormalPiece";

    CustomCheckBoosterStep() { SetWaits(true); }
    // A board's copy gets copies of the boosters still queued.
    CustomCheckBoosterStep(const CustomCheckBoosterStep& other);
    host::Ref<kestrova::AfterMatchStep> Clone() const override { return CopyOf(*this); }

    host::Task<kestrova::StepResult> Activate(kestrova::IPlayGameController& controller,
                                              bool timePaused) override;
    bool IsValidForStep(kestrova::IPlayGameController&) const override { return true; }
    using AfterMatchStep::IsValidForStep;
    // With nothing to create its turn is only a finished task.
    bool PassesTurn(kestrova::IPlayGameController& controller, bool) override {
        return !CanCreate(controller);
    }

    virtual host::Task<> AfterCreateBooster(host::CancellationToken token);
    // The first queued booster; a RANDOM colour becomes the colour of the piece it replaces.
    virtual host::Ref<kestrova::Entity> GetCreateEntity(kestrova::IPlayGameController& controller,
                                                        kestrova::Tile& tile);
    virtual bool CanCreate(kestrova::IPlayGameController& controller) { return !boosterEntities.empty(); }
    virtual void AddStartBooster(kestrova::BoosterIndex boosterIndex);
    // Places as many queued boosters as there are suitable tiles, all at once.
    virtual host::Task<> Create(kestrova::IPlayGameController& controller,
                                kestrova::CreateBoosterReason reason);
    // A normal piece under no blocker lock.
    virtual bool CanCreateBooster(const kestrova::Tile& tile) const;
    virtual host::Task<> CreateBooster(kestrova::Tile& tile, kestrova::IPlayGameController& controller,
                                       host::Ref<kestrova::Entity> entity,
                                       kestrova::CreateBoosterReason reason);
    virtual host::Task<> OnCreateBooster(kestrova::IPlayGameController& controller, kestrova::Tile& tile,
                                         kestrova::Entity& entity, host::Ref<kestrova::Entity> previousEntity,
                                         kestrova::CreateBoosterReason reason);

    // The very objects placed, queued by AddStartBooster and taken as they are placed: the step
    // waits (Waits) while it is empty.
    std::vector<host::Ref<kestrova::Entity>> boosterEntities;

  protected:
    // The booster takes the tile's entity of its layer, normally the replaced piece; a coloured
    // booster (a rainbow) takes it without counting it for missions.
    static host::Ref<kestrova::Entity> PreviousEntity(const kestrova::Tile& tile,
                                                      const kestrova::Entity& entity);
    static bool IgnoreMission(const kestrova::Entity& entity);
    static void StartConvert(kestrova::Tile& tile, kestrova::IPlayGameController& controller,
                             const host::Ref<kestrova::Entity>& entity);

  private:
    host::Task<kestrova::StepResult> CreateQueued(kestrova::IPlayGameController& controller);
};

class CustomCheckFreeBoosterStep : public CustomCheckBoosterStep {
  public:
    host::Ref<kestrova::AfterMatchStep> Clone() const override { return CopyOf(*this); }

    host::Task<> CreateBooster(kestrova::Tile& tile, kestrova::IPlayGameController& controller,
                               host::Ref<kestrova::Entity> entity,
                               kestrova::CreateBoosterReason reason) override;
    host::Task<> OnCreateBooster(kestrova::IPlayGameController& controller, kestrova::Tile& tile,
                                 kestrova::Entity& entity, host::Ref<kestrova::Entity> previousEntity,
                                 kestrova::CreateBoosterReason reason) override;
};

// The player's win streak, kept by the live events. Without them the streak is 0.
class IWinStreakSource {
  public:
    virtual ~IWinStreakSource() = default;
    virtual int CurrentWinStreak() const = 0;
};

// Places one booster per board at most; its queue's further entries go unplaced.
class CustomCheckDragonBoosterStep : public CustomCheckBoosterStep {
  public:
    static constexpr double kStreakWait = 1.0;  // seconds the after-play waits while a streak runs

    host::Ref<kestrova::AfterMatchStep> Clone() const override { return CopyOf(*this); }

    host::Task<> CreateBooster(kestrova::Tile& tile, kestrova::IPlayGameController& controller,
                               host::Ref<kestrova::Entity> entity,
                               kestrova::CreateBoosterReason reason) override;
    host::Task<> OnCreateBooster(kestrova::IPlayGameController& controller, kestrova::Tile& tile,
                                 kestrova::Entity& entity, host::Ref<kestrova::Entity> previousEntity,
                                 kestrova::CreateBoosterReason reason) override;
    host::Task<> CreateDragonBoosterAsync(kestrova::Tile& tile, kestrova::IPlayGameController& controller,
                                          host::Ref<kestrova::Entity> entity,
                                          kestrova::CreateBoosterReason reason);

    // The board it placed a booster for: a weak link, so that a new board made where a finished
    // one stood is not taken for it.
    host::Handle<kestrova::IPlayGameController> cachedController;
    const IWinStreakSource* winStreak = nullptr;  // none: no streak
};

// What a win streak gives for one level: boosters (templates) and extra moves.
struct WinStreakReward {
    int streakCount = 0;
    std::vector<host::Ref<kestrova::Entity>> boosterEntities;
    int moveCount = 0;
};

struct CreateBoosterInfo {
    CreateBoosterInfo(host::Ref<kestrova::Tile> tile, host::Ref<kestrova::Entity> entity,
                      host::Ref<kestrova::Entity> previousEntity)
        : tile(std::move(tile)), entity(std::move(entity)), previousEntity(std::move(previousEntity)) {}

    const host::Ref<kestrova::Tile> tile;
    const host::Ref<kestrova::Entity> entity;
    const host::Ref<kestrova::Entity> previousEntity;
};

// What the view shows of a placed reward, in placement order.
struct WinStreakBoosterInfo {
    std::vector<CreateBoosterInfo> createdBoosterInfos;
    int moveCount = 0;
    int streakCount = 0;
};

// The game's play view, as the win-streak step calls it: it locks input, shows the boosters and
// adds the reward's moves. Without it no moves are added.
class IWinStreakRewardView {
  public:
    virtual ~IWinStreakRewardView() = default;
    virtual host::Task<> OnCreateWinStreakReward(WinStreakBoosterInfo info) = 0;
};

// Places the current win streak's reward once the board has a normal piece free for each booster.
class CheckWinStreakBoosterStep : public kestrova::AfterMatchStep {
  public:
    CheckWinStreakBoosterStep() { SetWaits(true); }
    host::Ref<kestrova::AfterMatchStep> Clone() const override { return CopyOf(*this); }

    host::Task<kestrova::StepResult> Activate(kestrova::IPlayGameController& controller,
                                              bool timePaused) override;
    bool IsValidForStep(kestrova::IPlayGameController&) const override { return true; }
    using AfterMatchStep::IsValidForStep;

    // Without a streak's reward its turn is only a finished task.
    bool PassesTurn(kestrova::IPlayGameController&, bool) override {
        return !winStreakReward || winStreakReward->streakCount == 0;
    }

    void SetWinStreakReward(std::optional<WinStreakReward> reward) {
        winStreakReward = std::move(reward);
        SetWaits(!winStreakReward || winStreakReward->streakCount == 0);
    }
    bool CanCreate(kestrova::IPlayGameController& controller) const;
    // A normal piece with nothing on the lock layer.
    static bool CanCreateBooster(const kestrova::Tile& tile);
    host::Task<> Create(kestrova::IPlayGameController& controller);
    host::Ref<kestrova::Entity> GetCreateEntity(kestrova::IPlayGameController& controller,
                                                kestrova::Tile& tile,
                                                const kestrova::Entity& boosterEntity) const;
    // Sets the booster silently in place of the tile's entity of its layer, which it answers.
    static host::Ref<kestrova::Entity> CreateBooster(kestrova::Tile& tile,
                                                     const host::Ref<kestrova::Entity>& entity);

    // Given by SetWinStreakReward and cleared once placed: the step waits (Waits) while there is
    // no streak to reward.
    std::optional<WinStreakReward> winStreakReward;

  private:
    host::Task<kestrova::StepResult> CreateReward(kestrova::IPlayGameController& controller);
};

}  // namespace custom
