#pragma once
// The race's state between screens: the rewards by finishing rank, the last fetched race, the
// points won since the race button last showed them, the rank last shown, the race's stored
// counters and flags, and the race views to redraw. An app service.
//
// A finished race's reward is paid exactly once, whatever stops the app on the way:
// - `PayReward` writes the paid mark of the race's season and group together with the grant (one
//   stored write), so the two stand or fall together; a race whose mark is stored pays nothing
//   again.
// - `ConfirmRace` tells the server; only once the server took it do the per-race flags reset and
//   the mark go (again one write). A confirm that failed leaves the race finished and marked, and
//   the next look at it (the progress screen, or `Initialize` at the next start) confirms again
//   without paying.
// - At start-up a mark whose race the server no longer lists (the confirm went through before a
//   kill) finishes the reset.
//
// A won level's point is counted once with its clear: the win's commit keeps it with the race it
// was won in, its season and group (`KeepWonLevel`; a win out of any race keeps nothing),
// `SubmitWonLevels` moves it into the race's score in one commit with the level's progress that
// the race button takes in, before the score is sent, and a start after a kill sends what was
// kept and not sent. A point of another race than the one sent to is let go in that commit.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/competitive/race_rules.h"
#include "game/economy/reward/reward_info.h"
#include "host/core/counted.h"
#include "host/core/signal.h"
#include "host/core/task.h"

namespace game {

class CompetitiveView;

// The race whose reward was paid and not yet confirmed with the server.
struct RacePaidMark {
    std::string season;  // the season's ranking unique id
    std::string group;   // the group's id
    int rank = 0;
    template <class V>
    void Fields(V& v) {
        v("season", season);
        v("group", group);
        v("rank", rank);
    }
};

class VardaRaceManager : public host::Counted {
  public:
    static constexpr int MaxLaneCount = 5;
    static constexpr int UnlockLevel = 31;
    static constexpr const char* CachedRacerScoreKey = "VardaRaceManager_CachedRacerScore_{0}";
    static constexpr const char* CurrentSeasonNumberKey = "RACE_CURRENT_SEASON_NUMBER";
    static constexpr const char* CurrentSeasonRestartCountKey = "RACE_CURRENT_SEASON_RESTART_COUNT";
    static constexpr const char* CurrentSeasonClearLevelCountKey = "RACE_CURRENT_SEASON_CLEAR_LEVEL_COUNT";
    static constexpr const char* CurrentTierKey = "RACE_CURRENT_TIER";
    static constexpr const char* CurrentLaneKey = "RACE_CURRENT_LANE";
    static constexpr const char* CurrentRankKey = "RACE_CURRENT_RANK";
    static constexpr const char* FinishedRankKey = "RACE_FINISHED_RANK";
    static constexpr const char* CheckedProgressFinishKey = "RACE_CHECKED_PROGRESS_FINISH";
    static constexpr const char* HaveEverSeenTutorialPopupKey = "VARDA_RACE_HAVE_EVER_SEEN_TUTORIAL";
    static constexpr const char* PaidMarkKey = "RACE_PAID_REWARD_MARK";
    static constexpr const char* WonLevelPointsKey = "RACE_WON_LEVEL_POINTS";
    static constexpr const char* ProgressInGameKey = "RACE_PROGRESS_IN_GAME";
    static constexpr const char* EnterPopupName = "VardaRaceEnterPopup";
    static constexpr const char* kRewardPlace = "event_ririvuvez";

    static VardaRaceManager& Instance();
    VardaRaceManager();

    // The rewards by finishing rank (1 to 3).
    const std::map<int, RewardList>& RewardInfos() const noexcept { return rewardInfos_; }
    const RewardList* RewardsOf(int rank) const;

    host::Ref<VardaRaceData> Data;  // the last completed race fetch
    int CurrentProgressInGame = 0;
    int PrevRank = 0;
    bool DidShowClaimButton = false;
    host::Signal<host::Ref<VardaRaceData>> OnRedraw;

    static bool IsAvailableLevel();
    static bool IsAvailable();
    LeaderBoardState State() const;
    VardaRaceItemData* MyItemData() const;

    host::Task<> Initialize();
    // A won level: its point kept, then sent.
    host::Task<> Submit();
    // Keeps a won level's point for the race the player is in, in the commit of the saves around
    // it.
    static void KeepWonLevel();
    // Adds the kept points to the race's score and the level's progress, then sends the score;
    // points of a player in no race, or of another race, are let go.
    host::Task<> SubmitWonLevels();
    // The race button has taken in the level's progress.
    void ResetProgressInLevel();
    void AddView(CompetitiveView& view) { views_.push_back(&view); }
    void RemoveView(CompetitiveView& view);
    void SendRedraw();
    host::Task<> ConfirmRace();
    void ResetRace();
    host::Task<bool> NeedShowTutorial();
    // The same from the last fetch, without asking the services (the main page's tutorial chain).
    bool NeedShowTutorialNow() const;

    // The paid mark of the current race, when it is the one in `data`.
    bool IsPaid(const VardaRaceData& data) const;
    std::optional<RacePaidMark> PaidMark() const;
    // Grants `rank`'s rewards with the paid mark of `data`'s season and group in one stored
    // write; false (nothing granted) when that race is marked paid or the rank has no rewards.
    bool PayReward(const VardaRaceData& data, int rank);

    void OpenedLog();
    void JoinedLog(const std::string& where);
    void ProgressLog(const std::string& eventName, const std::string& custom);
    void FinishedLog();
    void EndedLog();

    // Stored properties.
    static int CurrentSeasonNumber();
    // A larger season starts the season's counts afresh and sends the season's open log.
    static void SetCurrentSeasonNumber(int value);
    static int CurrentSeasonRestartCount();
    static void SetCurrentSeasonRestartCount(int value);
    static int CurrentSeasonClearLevelCount();
    static void SetCurrentSeasonClearLevelCount(int value);
    static int CurrentTier();
    static void SetCurrentTier(int value);
    static int CurrentLane();
    static void SetCurrentLane(int value);
    static int CurrentRank();
    static void SetCurrentRank(int value);
    static int FinishedRank();
    static void SetFinishedRank(int value);
    static bool CheckedProgressFinish();
    static void SetCheckedProgressFinish(bool value);
    static bool HaveEverSeenTutorialPopup();
    static void SetHaveEverSeenTutorialPopup(bool value);
    static bool HaveEverSeenEnterPopup();
    static void SetHaveEverSeenEnterPopup(bool value);
    static std::string CachedRacerScoreKeyOf(int lineIndex);

  private:
    // Confirms a paid race left unconfirmed, or finishes the reset of one the server took.
    host::Task<> SettlePaidRace();
    void ResetAndForgetMark();

    std::map<int, RewardList> rewardInfos_;
    std::vector<CompetitiveView*> views_;
};

}  // namespace game
