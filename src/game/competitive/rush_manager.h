#pragma once
// The star rush's state between screens and its decisions: whether a season can be joined (two
// minutes after its start, by the total time since then), whether the tutorial or the join popup
// is due, whether the player's season has ended, the join and submit after a cleared level, and
// the close of a finished season. An app service.
//
// A finished season's reward is paid exactly once: `ClaimReward` writes the paid mark of the
// season and group together with the grant (one stored write), then confirms with the server.
// A confirm that failed keeps the mark and the season's data, so a later claim (or the next
// start, `Initialize`) confirms again and pays nothing; a mark whose season the server no longer
// lists is dropped at the next start.
//
// A won level's stars are counted once with its clear: the win's commit keeps them with the
// season they were won in (`KeepWonLevel`): the player's, or out of any the one open to the player
// that the win joins; none else. `SubmitWonLevels` joins when that season is open to the player,
// and moves them into the score in one commit with the level's progress that the rush button
// takes in, before the score is sent; a start after a kill sends what was kept and not sent, and
// stars whose join did not go through wait for the next submit while their season is open.
// Stars of another season than the one sent to are let go in that commit.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/competitive/rush_rules.h"
#include "game/economy/reward/reward_info.h"
#include "game/economy/reward_view/event_gain_handler.h"
#include "host/core/counted.h"
#include "host/core/date_time.h"
#include "host/core/task.h"

namespace host::animation {
class AnimatorComponent;
}

namespace game {

class CompetitiveView;

// The season whose reward was paid and not yet confirmed with the server.
struct RushPaidMark {
    std::string season;  // the season's ranking unique id
    std::string group;   // the group's id
    template <class V>
    void Fields(V& v) {
        v("season", season);
        v("group", group);
    }
};

// What a claim did: the rewards it granted now (none when the season was paid before or the rank
// has none), and whether the server took the confirm.
struct RushClaim {
    RewardList granted;
    bool confirmed = false;
};

class VardaRushManager : public host::Counted {
  public:
    static constexpr int JoinableMinuts = 2;
    static constexpr int UnlockLevel = 31;
    static constexpr const char* OpenPopupName = "RushJoinPopup";
    static constexpr const char* HaveEverSeenThisSeasonEndPopupKey = "SHOW_VARDA_RUSH_POPUP_THIS_SEASON_END";
    static constexpr const char* HaveEverSeenTutorialPopupKey = "VARDA_RUSH_HAVE_EVER_SEEN_TUTORIAL";
    static constexpr const char* HaveEverSeenInputNamePopupKey = "VARDA_RUSH_HAVE_EVER_SEEN_INPUT_NAME_POPUP";
    static constexpr const char* RankingTierKey = "STAR_RUSH_GROUP_TIER";
    static constexpr const char* JoinIndexKey = "STAR_RUSH_GROUP_JOIN_INDEX";
    static constexpr const char* PaidMarkKey = "STAR_RUSH_PAID_REWARD_MARK";
    static constexpr const char* WonLevelPointsKey = "STAR_RUSH_WON_LEVEL_POINTS";
    static constexpr const char* ProgressInGameKey = "STAR_RUSH_PROGRESS_IN_GAME";
    static constexpr const char* kRewardPlace = "event_starrush";

    static VardaRushManager& Instance();
    VardaRushManager();

    const std::map<int, RewardList>& RewardInfos() const noexcept { return rewardInfos_; }
    // The rewards of a final rank, none outside 1 to 10.
    const RewardList* GetRewardOrNull(int rank) const;

    int CurrentProgressInGame = 0;
    int PrevRank = 0;
    int CurrRank = 0;
    std::optional<platform::varda::RankingDocument> TargetRanking;
    bool FirstJoin = false;

    static bool IsAvailableLevel();
    static bool IsAvailable();

    host::Task<> Initialize();
    host::Task<std::optional<platform::varda::RankingDocument>> GetTargetRankingAsync();
    // Joinable from two whole minutes after the season's start, on the client clock.
    static bool IsJoinable(const std::optional<platform::varda::RankingDocument>& rankingDoc);
    static bool IsJoinable(const platform::varda::RankingDocument& rankingDoc, host::DateTime now);
    host::Task<bool> IsJoinable();
    host::Task<bool> NeedShowOpenPopup();
    host::Task<bool> NeedShowTutorial();
    // A won level: its stars kept, then sent.
    host::Task<> Submit();
    // Keeps the stars of the level being played, in the commit of the saves around it.
    static void KeepWonLevel();
    // Joins when the stars' season is open to the player, adds the kept stars to the score and the
    // level's progress, then sends the score; stars of a player in no season, or of another
    // season, are let go, but stars won to join a season wait through a join that did not go
    // through while that season is still the one open to the player.
    host::Task<> SubmitWonLevels();
    host::Task<> LogEventIn();
    host::Task<> LogEventResult();
    // The rush button has taken in the level's progress.
    void ResetProgressInLevel();
    void AddView(CompetitiveView& view) { views_.push_back(&view); }
    void RemoveView(CompetitiveView& view);
    const std::vector<CompetitiveView*>& Views() const noexcept { return views_; }
    void SendRedraw();
    bool IsEnd() const;
    host::Task<bool> SetFinishRush();
    void ResetRush();

    // Pays the final rank of the player's season once and closes the season with the server.
    host::Task<RushClaim> ClaimReward();
    std::optional<RushPaidMark> PaidMark() const;

    static bool HaveEverSeenThisSeasonOpenPopup();
    static void SetHaveEverSeenThisSeasonOpenPopup(bool value);
    static bool HaveEverSeenThisSeasonEndPopup();
    static void SetHaveEverSeenThisSeasonEndPopup(bool value);
    static bool HaveEverSeenTutorialPopup();
    static void SetHaveEverSeenTutorialPopup(bool value);
    static bool HaveEverSeenInputNamePopup();
    static void SetHaveEverSeenInputNamePopup(bool value);
    static int RankingTier();
    static void SetRankingTier(int value);
    static int JoinIndex();
    static void SetJoinIndex(int value);

  private:
    host::Task<> SendLog(std::string kind, bool keep);
    void ForgetMark();

    std::map<int, RewardList> rewardInfos_;
    std::vector<CompetitiveView*> views_;
};

// The rush button's gain: the "+N" badge, the icon's "get", the rank text popping when it rose.
class VardaRushGainHandler : public EventGainHandler {
  public:
    host::Handle<host::text::Label> rank;
    host::Handle<host::animation::AnimatorComponent> animator;

    void IconAnimation() override;
    host::Task<> GainWithAnimation() override;
};

}  // namespace game
