#pragma once
// The league's screen parts: the main page's `LeagueButton`, the three popup cores the league's
// popups wrap (join, standings with the claim, the reward reveal), the standings' row and list
// view over the events' group list, and the trophy, reward and countdown holders. All of them
// reach the event service through `VardaLeagueHelper` only.
//
// The button redraws on a join, a submission and the end of its countdown. At the countdown's
// end it asks the event service for fresh data first, so a season the server has closed turns
// the button to "Claim!" rather than starting an ended count again.

#include <functional>
#include <optional>
#include <string>

#include "game/competitive/event_leaderboard.h"
#include "game/competitive/league_rules.h"
#include "game/seams/side_bar_icon.h"
#include "host/core/date_time.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "host/scene/component.h"

namespace host::controls {
class Button;
}
namespace host::render {
class UiImage;
}
namespace host::text {
class Label;
}

namespace game::league {

class LeagueTrophyHolder : public host::Component {
  public:
    host::Handle<host::text::Label> rankText;
    // "?" below rank 1.
    void Setup(int rank);
};

class LeagueRewardHolder : public host::Component {
  public:
    host::Handle<host::render::UiImage> rewardImage;
    // Shows the reward of that rank, or hides the picture when the season has none for it.
    host::Task<> Setup(int oneBasedRank);
    bool HasReward() const;
    // The crown of a rewarded rank: gold, silver, bronze, then the plain one.
    static std::string RewardImageName(int oneBasedRank);
};

// A count-down text on the device clock, written once a second while its object is shown.
class LeagueTimerHolder : public host::Component {
  public:
    static constexpr const char* kFinished = "Finished!";
    static constexpr const char* kOff = "--:--:--";

    host::Handle<host::text::Label> timerText;
    host::DateTime destTime;
    std::function<void()> OnFinishTimer;

    // "3D 05h" with a day or more left, else "05:03:09".
    static std::string Format(host::TimeSpan left);

    void SetTimer(host::DateTime endTime, std::function<void()> onFinish);
    void TimerOff();
    void StopTimer() { counting_.Close(); }
    bool IsEnd() const { return destTime < host::DateTime::Now(); }
    bool IsCounting() const noexcept { return !counting_.IsEmpty(); }

  protected:
    void OnDisable() override { counting_.Close(); }
    void OnDropped() override { counting_.Close(); }

  private:
    host::Task<> Count();
    host::TaskScope counting_{"LeagueTimerHolder"};
};

class LeagueItem : public VardaRushItem {
  public:
    static constexpr const char* kPoolName = "LeagueItem";

    host::Handle<host::render::UiImage> bg;
    host::Handle<host::text::Label> rank;
    host::Handle<host::text::Label> userName;
    host::Handle<host::text::Label> userTeamName;
    host::Handle<host::text::Label> score;
    host::Handle<LeagueRewardHolder> rewardHolder;
    host::Ref<LeagueItemData> castedData;

    glm::vec2 MyPosition() const override;
    bool IsMyItem() const override;
    bool HasTeam() const override { return castedData && castedData->HasTeam; }
    void SetData(const VardaItemRef& data) override;
    void PlayClickSound() override { ExternalFunctionsDelegate::PlayButtonClickSound(); }
    void SetUserName(const std::string& name);
    // "-" below 1, the medal's tag for 1 to 3 with `showMedal`, the rank, or "max+" past `max`.
    static std::string SetRank(int rankValue, int max, bool showMedal);
};

class LeagueItemCreator : public VardaRushItemCreator {
  public:
    VardaRushItem* Create(host::Node& parent, const VardaItemRef& data) override {
        return CreateInternal<LeagueItem>(parent, LeagueItem::kPoolName, data);
    }
};

class LeagueTableView : public VardaRushTableView {
  public:
    VardaRushItemCreator& ItemCreator() override { return itemCreator_; }
    bool HasRank() const override { return static_cast<bool>(MyItemData()); }
    VardaItemRef MyItemData() const override;

  private:
    LeagueItemCreator itemCreator_;
};

class LeagueButton : public SideBarIcon {
  public:
    enum class State { None = -1, Joinable = 0, InProgress = 1, Finished = 2, Claim = 3 };
    static constexpr const char* kOpenText = "OPEN!";
    static constexpr const char* kClaimText = "Claim!";

    host::Handle<host::controls::Button> button;
    host::Handle<LeagueTrophyHolder> trophyHolder;
    host::Handle<LeagueTimerHolder> timerHolder;
    host::Handle<host::Node> timerRoot;
    host::Handle<host::text::Label> labelText;
    host::Handle<host::Node> scaleRoot;
    host::Handle<host::Node> gainTf;
    host::Handle<host::text::Label> gainCountText;

    State ButtonState = State::None;
    host::Ref<platform::varda::VardaMyData> myData;
    host::Signal<> ShowLeaguePopup;
    host::Signal<> ShowLeagueJoinPopup;

    bool CanShow() const override { return VardaLeagueHelper::IsRegistered(); }
    void Redraw() override { RefreshBackground(); }
    host::Task<> Refresh();
    void RefreshBackground();
    void OnReceiveJoinResponse(platform::varda::JoinResultType result);
    void OnReceiveSubmitResponse(const std::optional<platform::varda::LeaderboardData>& data);
    void OnClickButton();
    void SetTimer();

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    void SetShown(bool shown);
    host::Task<> RefreshAfterCountdown();
    host::Subscription click_, joined_, submitted_, settled_;
};

class LeagueJoinPopupCore : public host::Component {
  public:
    host::Handle<host::controls::Button> continueButton;
    host::Handle<host::controls::Button> closeButton;
    std::function<void()> OnClickContinueButton;
    std::function<void(platform::varda::JoinResultType)> OnReceiveJoinResult;
    std::function<void()> OnClickCloseButton;

    void OnClickContinue();
    void OnClickClose();

  protected:
    void Start() override;

  private:
    host::Task<> JoinAndTell();
    host::Subscription continue_, close_;
};

class LeaguePopupCore : public host::Component {
  public:
    host::Handle<VardaRushRoot> root;
    host::Handle<host::controls::Button> claimButton;
    host::Handle<host::controls::Button> closeButton;
    host::Handle<host::controls::Button> smallCloseButton;
    host::Handle<host::controls::Button> continueButton;
    host::Handle<host::Node> noRewardRoot;
    host::Handle<LeagueTrophyHolder> soloTrophyHolder;
    host::Handle<host::Node> hasRewardRoot;
    host::Handle<LeagueTrophyHolder> trophyHolder;
    host::Handle<LeagueRewardHolder> rewardHolder;
    host::Handle<LeagueTimerHolder> timerHolder;

    host::Ref<platform::varda::VardaMyData> myData;
    std::function<void(const platform::varda::ReceiveRewardResult&)> OnClickClaimButton;
    std::function<void()> OnClickCloseButton;

    host::Task<> Init();
    bool IsNeedClaim() const;
    host::Task<> OnClickClaim();
    void ForceClickClaim();
    void OnClickClose();
    void OnFinish() { SetMainButtons(); }
    void SetTimer();
    void SetMainButtons();
    host::Task<> SetTrophyAndReward();

  protected:
    void Start() override;

  private:
    host::Task<> Redraw();
    host::Subscription claim_, close_, smallClose_, continue_, listState_;
};

class LeagueGainRewardPopupCore : public host::Component {
  public:
    host::Handle<LeagueTrophyHolder> trophyHolder;
    host::Handle<LeagueRewardHolder> rewardHolder;
    host::Handle<host::controls::Button> tapButton;

    std::optional<platform::varda::ReceiveRewardResult> rewardResult;
    // Called once the claim is settled: the result, or none when the confirm failed.
    std::function<void(const std::optional<platform::varda::ReceiveRewardResult>&)> OnClickTap;

    void Setup(std::optional<platform::varda::ReceiveRewardResult> result);
    host::Task<> OnClick();
    void ForceClickTap();

  protected:
    void Start() override;

  private:
    host::Subscription tap_;
    bool settling_ = false;
};

}  // namespace game::league
