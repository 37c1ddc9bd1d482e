#pragma once
// The weekly collect-block event: from Tuesday to Friday every piece of the week's colour that a
// level clears counts (three times on a hard level, five times on a very hard one). Back on the
// main page after a won level, the banner adds the level's count to the week's progress, which
// climbs a track of 25 steps, each paying its rewards as the gain crosses it; the last step's
// reward is claimed in the event's popup. The week ends at midnight at the start of Saturday.
//
// The week's colour: the first of the four colours in an order drawn from a generator seeded
// with the week's number, so every reset in one week (and every device) picks the same colour; it
// is stored, so a relaunch keeps it whatever day it is.

#include <array>
#include <string>

#include "custom/rules/play/play_hooks.h"
#include "game/economy/reward/reward_info.h"
#include "game/events/event_controller.h"

namespace game {

struct CollectBlockRewardInfo {
    CollectBlockRewardInfo(int goal, RewardList rewards) : Rewards(std::move(rewards)), Goal(goal) {}
    void Init(int index, int accumulatedGoal) {
        Index = index;
        AccumulatedGoal = accumulatedGoal;
    }

    RewardList Rewards;
    int Goal = 0;  // blocks within this step
    int Index = 0;
    int AccumulatedGoal = 0;  // this step's goal and every earlier one's
};

class CollectBlockManager : public CollectEventController, public custom::ICollectBlockEvent {
  public:
    static constexpr const char* kName = "CollectBlockManager";
    static constexpr const char* DidShowOpenPopupKey = "COLLECT_BLOCK_EVENT_DID_SHOW_OPEN_POPUP_KEY";
    static constexpr const char* ColorIndexKey = "COLLECT_BLOCK_EVENT_COLOR_INDEX_KEY";
    static constexpr const char* ReadyBoosterRewardKey = "COLLECT_BLOCK_EVENT_READY_BOOSTER_REWARD_KEY";
    static constexpr const char* kPopup = "CollectBlockPopup";
    static constexpr int kStepCount = 25;

    CollectBlockManager();
    static CollectBlockManager& Instance();

    const std::array<kestrova::ColorIndex, 4>& TargetColors() const noexcept { return targetColors_; }
    const std::vector<CollectBlockRewardInfo>& RewardTable() const noexcept { return rewardTable_; }

    int UnlockLevel() const override { return 12; }
    // Tuesday to Friday.
    bool IsAvailableDay() const override;
    std::string RelatedPopupName() const override { return kPopup; }
    // Runs on past a step's goal: stored as given.
    int CurrentProgress() const override;
    void SetCurrentProgress(int value) override;
    int GoalCount() const override { return GetCurrentRewardInfo().AccumulatedGoal; }
    // On an event day a new colour and the open popup due again, then the base's reset.
    void ResetEvent() override;
    void SaveData(UserGlobalData& data) const override;
    void LoadData(const UserGlobalData& data) override;

    // The first step not yet reached; the last one once the track is complete.
    const CollectBlockRewardInfo& GetCurrentRewardInfo() const;
    int CurrentRewardIndex() const { return GetCurrentRewardInfo().Index; }
    int GetBeforeGoalCount() const;
    // The blocks within the current step, and its goal.
    int GetDisplayProgress() const;
    int GetDisplayGoalCount() const { return GetCurrentRewardInfo().Goal; }
    // The banner and button show in NORMAL, CLAIM, FINISHED and CLAIM_PAST.
    bool CanShow();

    bool DidShowOpenPopup() const;
    void SetDidShowOpenPopup(bool value);
    int TargetColorIndex() const;
    void SetTargetColorIndex(int value);
    std::string CurrentReadyBoosterReward() const;
    void SetCurrentReadyBoosterReward(const std::string& value);
    // "red", "yellow", "green", "blue"; "none" for a stored value out of range.
    std::string TargetColor() const;
    // The colour the reset of a week picks.
    static int WeekColorIndex(int weekOfYear);

    // A cleared piece, from the board's rules.
    void CheckAchieveQuest(kestrova::ColorIndex colorIndex, int howMany) override;
    std::string GetCurrentTargetSprite(bool complete = false) const;

  protected:
    // Midnight at the start of the next Saturday.
    host::DateTime CalculateEventEndTime() const override;

  private:
    void InitRewardTable();
    std::array<kestrova::ColorIndex, 4> targetColors_;
    std::vector<CollectBlockRewardInfo> rewardTable_;
};

}  // namespace game
