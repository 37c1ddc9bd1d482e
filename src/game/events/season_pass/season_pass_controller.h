#pragma once
// The Glimmer Pass: consecutive seasons of 30 days. From level 26 on (highest cleared index 25),
// each won level earns Glimmer Keys (1, 3 on a hard level, 5 on a very hard one, twice that under
// double score) once the player has joined the season by opening its popup. The keys climb a
// fixed track of 32 steps; each reached step pays a free reward and, with the premium pass (the
// wallet item "glimmerpass", bought in the shop and taken back when the season ends), a premium
// one. Step 0 is reached as the season starts; step 31 is a bonus reached with step 30.
//
// The season's progress, claims and checkpoint live in one stored record, written at every change.
// The base's timer is the season's end; the base's progress key is never used.

#include <optional>
#include <string>
#include <vector>

#include "game/economy/reward/reward_info.h"
#include "game/events/event_controller.h"

namespace game {

// One step of the track.
struct SeasonPassReward {
    SeasonPassReward(int targetGoal, RewardList freeRewards, RewardList premiumRewards)
        : targetGoal(targetGoal),
          freeRewards(std::move(freeRewards)),
          premiumRewards(std::move(premiumRewards)) {}
    void Init(int index, int accumulatedGoal) {
        ZeroBasedIndex = index;
        AccumulatedGoal = accumulatedGoal;
    }
    const RewardList& Rewards(bool premium) const { return premium ? premiumRewards : freeRewards; }

    int ZeroBasedIndex = 0;
    int targetGoal = 0;  // keys from the step before
    RewardList freeRewards;
    RewardList premiumRewards;
    int AccumulatedGoal = 0;  // keys from the season's start: the step is reached at this progress
};

// The same track every season; each copy has rewards of its own.
class SeasonPassRewardTable {
  public:
    SeasonPassRewardTable();

    std::vector<SeasonPassReward> rewards;

    int RewardCount() const { return static_cast<int>(rewards.size()); }
    // The last numbered step; the one after it is the bonus.
    int MaxLevel() const { return RewardCount() - 2; }
    int TotalAccumulatedGoal() const { return rewards.back().AccumulatedGoal; }
    const SeasonPassReward& operator[](int index) const {
        return rewards.at(static_cast<std::size_t>(index));
    }
};

// The season's stored record.
struct SeasonPassUserData {
    static constexpr const char* kKey = "JzkecrGqlxZtugByhq_KMJC_LLL_RSVK";

    int seasonNumber = 0;  // 0: an empty record
    int progress = 0;
    int lastCheckedRewardIndex = -1;  // steps the popup has shown unlocked
    std::vector<int> receivedFreeRewards;
    std::vector<int> receivedPremiumRewards;
    int seasonStartLevel = 0;

    template <class V>
    void Fields(V& v) {
        v("seasonNumber", seasonNumber);
        v("progress", progress);
        v("lastCheckedRewardIndex", lastCheckedRewardIndex);
        v("receivedFreeRewards", receivedFreeRewards);
        v("receivedPremiumRewards", receivedPremiumRewards);
        v("seasonStartLevel", seasonStartLevel);
    }

    // A fresh record of the current season.
    void Initialize(int stepCount);
    void Save() const;
    // The stored record; a missing one belongs to the current season, an unreadable one is kept
    // aside and a fresh one serves.
    static SeasonPassUserData Load();
    bool Received(int step, bool premium) const;
    void SetReceived(int step, bool premium);
};

class SeasonPassController : public CollectEventController {
  public:
    static constexpr const char* kName = "SeasonPassController";
    static constexpr const char* kPopup = "SeasonPassPopup";
    static constexpr const char* kPassItem = "glimmerpass";
    static constexpr const char* kShowPopupThisSeasonKey = "SHOW_SEASON_PASS_POPUP_THIS_SEASON";
    static constexpr const char* kShowPremiumUnlockAnimKey = "SHOW_PREMIUM_UNLOCK_ANIM";
    static constexpr const char* kSeenTutorialKey = "SEASON_PASS_HAVE_EVER_SEEN_TUTORIAL";
    static constexpr int kUnlockLevel = 25;
    static constexpr int eventDays = 30;
    static constexpr int eventBreakDays = 0;
    static constexpr int eventInterval = 30;
    static host::DateTime EventBeginDate() { return host::DateTime(2023, 3, 20); }
    // The first season's start: the fixed date, or the moment of a developer activation this run.
    host::DateTime BeginDate() const { return forcedBeginDate_.value_or(EventBeginDate()); }

    SeasonPassController();
    static SeasonPassController& Instance();

    // Loads the record (a fresh one when there is none) and builds the table.
    void Initialize();
    bool Initialzed() const noexcept { return userData_.has_value(); }
    // Null until the first Initialize.
    SeasonPassUserData* UserData() { return userData_ ? &*userData_ : nullptr; }
    const SeasonPassRewardTable& RewardTable() const { return table_; }

    int UnlockLevel() const override { return kUnlockLevel; }
    bool IsAvailableDay() const override { return !IsBreakSeason(); }
    std::string RelatedPopupName() const override { return kPopup; }
    // The record's progress, kept within 0..260; a write saves the record.
    int CurrentProgress() const override;
    void SetCurrentProgress(int value) override;
    int GoalCount() const override { return GetNextRewardInfo().AccumulatedGoal; }
    bool CanCollect() override;
    Status GetCurrentStatus() override;
    // A new season: table, record and flags afresh, the premium pass taken back, a new timer.
    void ResetEvent() override;
    void SaveData(UserGlobalData& data) const override;
    void LoadData(const UserGlobalData& data) override;

    // 1 from 2023-03-20, changing at local midnight every 30 days.
    int GetSeasonNumber() const;
    bool IsBreakSeason() const;
    bool HasPremiumPass() const;
    bool CanBuyPremiumPass() const;

    // The keys a won level earns, by its difficulty.
    static int GetProgressInLevel();
    // At the end of a won level: its keys go to the level's progress while the season collects.
    void CheckAddProgress();

    // Reached steps' rewards not claimed yet (premium ones only with the pass).
    int GetAvailableRewardCount() const;
    bool HasUncheckedReward() const;
    bool IsAllClear() const;
    // The number of steps reached; with `clamp` at most the last step's index.
    int GetHighestClearedZeroBasedIndex(bool clamp) const;
    bool IsCleared(int zeroBasedIndex) const {
        return zeroBasedIndex < GetHighestClearedZeroBasedIndex(true);
    }
    // The first step not yet reached, or the last.
    const SeasonPassReward& GetNextRewardInfo() const;
    int GetNextGoalCount() const { return GetNextRewardInfo().AccumulatedGoal; }
    int GetDisplayGoalCount() const { return GetNextRewardInfo().targetGoal; }
    int GetBeforeGoalCount() const;
    // The keys within the next step.
    int GetDisplayProgress() const;
    // The whole minutes left in the season, never below 0.
    int RemainingSeasonMinutes() const;

    bool NeedShowTutorial() const;
    static void OnFinishTutorial() { SetHaveEverSeenTutorial(true); }
    static void ResetTutorial() { SetHaveEverSeenTutorial(false); }
    static bool ShowPopupThisSeason();
    static void SetShowPopupThisSeason(bool value);
    static bool ShowPremiumUnlockAnim();
    static void SetShowPremiumUnlockAnim(bool value);
    static bool HaveEverSeenTutorial();
    static void SetHaveEverSeenTutorial(bool value);

    // Redraws only the registered views of type T.
    template <class T>
    void SendRedraw() {
        SendRedrawWhere([](IEventView& view) { return dynamic_cast<T*>(&view) != nullptr; });
    }
    using EventController::SendRedraw;

    // Developer mode only: seasons count from now for the rest of the run, the player stands at
    // the pass's level with its tutorial done, and a new season starts.
    void ForcedActivate();

    // The analytics of a visit to the popup.
    std::string LogGuid;
    void LogEventUnlock();
    void LogEventOpen();
    void LogEventIng(const std::string& stage, const RewardInfo* rewardInfo);
    void LogEventClose();
    void LogEventPurchase(const std::string& where);
    void LogEventFinish(const std::string& stage, const RewardInfo* rewardInfo);

  protected:
    host::DateTime CalculateEventEndTime() const override;
    // A new day only redraws: the season resets where the main page finds it due.
    void OnDayChanged() override { SendRedraw(); }

  private:
    // Fractional days from the first season's start.
    double DaysSinceBegin() const;
    const SeasonPassUserData* Data() const;
    SeasonPassRewardTable table_;
    mutable std::optional<SeasonPassUserData> userData_;
    std::optional<host::DateTime> forcedBeginDate_;
};

}  // namespace game
