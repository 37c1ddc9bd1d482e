#pragma once
// The star rush on screen: the side bar's `RushButton` (joinable with the time left to join, or
// the player's rank and the season's countdown; the gain effect after cleared levels), the
// standings popup's core `RushPopupCore` over the events' group list, the rush's rows, and the
// popups that host them with the button's delegate:
// - "RushJoinPopup": the season's opening; Continue closes it with true and the opener queues the
//   level's ready popup.
// - "RushPopup": the standings; once the season is over, a rank with a reward claims it. The claim
//   pays through the rush manager's paid mark (`VardaRushManager::ClaimReward`), so it pays once
//   whatever the confirm answers, and flies what it paid to the counters.
// - "HowToPlayRushPopup": the rush's rules in three pictures, from both popups' how-to-play buttons.
// After the standings close (opened from the button), a player without a team name who has never
// seen the name popup and whose season still runs is asked for a name once.

#include <optional>
#include <string>

#include "game/competitive/competitive_view.h"
#include "game/competitive/event_leaderboard.h"
#include "game/competitive/rush_manager.h"
#include "game/competitive/rush_rules.h"
#include "game/economy/reward_view/event_gain_handler.h"
#include "game/play/tutorial/feature_tutorial.h"
#include "game/seams/side_bar_icon.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/render/graphics.h"
#include "ui/popup/base_popup.h"

namespace host::controls {
class Button;
}
namespace host::text {
class Label;
}
namespace ui {
class TimerHolder;
}

namespace game {

class RewardPreviewer;

class RushTrophyHolder : public host::Component {
  public:
    host::Handle<host::text::Label> rankText;
    // "-" below rank 1.
    void Setup(int rank);
};

class RushRewardHolder : public host::Component {
  public:
    host::Handle<host::render::UiImage> rewardImage;
    host::Handle<RewardPreviewer> rewardPreviewer;

    // Shown exactly when the rank (1 to 10) has a reward.
    void Setup(int oneBasedRank);
    bool HasReward() const { return GetNode().IsActiveSelf(); }
    static const host::render::Sprite* GetRewardSprite(int oneBasedRank);
    void OnClick();
};

// The rows' backgrounds: others', and the player's own.
class RushItemSpriteInfo : public host::Component {
  public:
    std::string bgSprite = "ranking_row";
    std::string textBGSprite = "ranking_score_pill";
    std::string myBGSprite = "ranking_row_me";
    std::string myTextBGSprite = "ranking_score_pill_me";
};

class RushItem : public VardaRushItem {
  public:
    static constexpr const char* kPoolName = "RushItem";

    host::Handle<host::render::UiImage> bg, teamBadge, scoreTextBG, medal;
    host::Handle<host::text::Label> rank, userName, userTeamName, scoreLabel, score;
    host::Handle<RushRewardHolder> rewardHolder;
    host::Handle<RushItemSpriteInfo> spriteInfo;
    host::render::Rgba titleColor{90, 61, 138, 255}, labelColor{154, 122, 200, 255};
    host::render::Rgba myTitleColor{122, 61, 12, 255}, myLabelColor{181, 101, 29, 255};
    host::Ref<RushItemData> castedData;

    glm::vec2 MyPosition() const override;
    bool IsMyItem() const override;
    bool HasTeam() const override { return castedData && castedData->HasTeam; }
    void SetData(const VardaItemRef& data) override;
    void PlayClickSound() override { ExternalFunctionsDelegate::PlayButtonClickSound(); }
    // "-" below 1, the medal's tag for 1 to 3 with `showMedal`, the rank, or "max+" past `max`.
    static std::string SetRank(int rankValue, int max, bool showMedal);
};

class RushItemCreator : public VardaRushItemCreator {
  public:
    VardaRushItem* Create(host::Node& parent, const VardaItemRef& data) override {
        return CreateInternal<RushItem>(parent, RushItem::kPoolName, data);
    }
};

class RushTableView : public VardaRushTableView {
  public:
    VardaRushItemCreator& ItemCreator() override { return itemCreator_; }
    bool HasRank() const override { return static_cast<bool>(MyItemData()); }
    VardaItemRef MyItemData() const override;

  private:
    RushItemCreator itemCreator_;
};

class RushButton : public SideBarIcon, public CompetitiveView, public IEventGainHandler {
  public:
    enum class State { None = -1, Joinable = 0, InProgress = 1, Finished = 2, Claim = 3 };

    host::Handle<host::controls::Button> button;
    host::Handle<RushTrophyHolder> trophyHolder;
    host::Handle<ui::TimerHolder> timerHolder;
    host::Handle<host::Node> timerRoot;
    host::Handle<host::Node> badge;
    host::Handle<host::Node> iconRoot;  // what shows and hides with the button
    host::Handle<VardaRushGainHandler> gainHandler;

    State ButtonState = State::None;
    host::Ref<platform::varda::VardaMyData> myData;
    host::Signal<> ShowRushPopup;
    host::Signal<> ShowRushJoinPopup;

    bool CanShow() const override { return VardaRushManager::IsAvailable(); }
    // Whether a rush button shows on the page now: the rush's tutorial points at it.
    static bool AnyShown();
    void Redraw() override;
    void InitializeBeforeDraw();
    void DrawInProgress();
    void DrawJoinable();
    void SetTimer(host::DateTime endTime);
    void OnReceiveJoinResponse(platform::varda::JoinResultType result);
    void OnClickButton();

    bool CanAnimation() override { return VardaRushManager::Instance().CurrentProgressInGame > 0; }
    int GetCurrentProgressInGame() override { return VardaRushManager::Instance().CurrentProgressInGame; }
    int GetCurrentProgress() override { return myData ? myData->rank : 0; }
    int GetMaxProgress() override { return 0; }  // the rush's gain never asks for it
    host::Task<> GainAnimation() override;
    void OnComplete() override;

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    host::Task<> RedrawRoutine();
    void SetShown(bool shown);
    host::Subscription click_, joined_;
    bool registered_ = false;
};

class RushPopupCore : public host::Component {
  public:
    host::Handle<VardaRushRoot> root;
    host::Handle<host::controls::Button> claimButton, quitButton, continueButton;
    host::Handle<RushTrophyHolder> trophyHolder;
    host::Handle<RushRewardHolder> rewardHolder;
    host::Handle<ui::TimerHolder> timerHolder;

    host::Ref<platform::varda::VardaMyData> myData;
    bool ForceClaim = false;
    host::Signal<> OnClickClaimButton;
    host::Signal<> OnClickCloseButton;

    void Init();
    bool IsNeedClaim() const;
    void SetTimer();
    void SetTrophyAndReward();
    void SetMainButtons();
    host::Task<> CheckForceClaim();
    void OnFinish();
    void OnClickClaim();
    void OnClickClose();
    void ForceClickClaim() { OnClickClaim(); }

  protected:
    void Start() override;

  private:
    int Rank() const;
    bool TimerDone() const;
    host::Subscription claim_, quit_, continue_, listState_;
};

class RushButtonDelegate : public host::Component {
  public:
    host::Handle<RushButton> rushButton;
    static host::Task<> ShowRushPopup();
    static bool NeedShowInputNamePopup();
    static host::Task<> ShowRushJoinPopup();

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    host::Subscription popup_, joinPopup_;
};

class HowToPlayRushPopup : public BaseHowToPlayPopup {
  public:
    static constexpr const char* kName = "HowToPlayRushPopup";
    std::string ClassName() const override { return kName; }
};

class RushJoinPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "RushJoinPopup";
    host::Handle<host::controls::Button> howToPlayButton, continueButton;
    host::Handle<ui::TimerHolder> timerHolder;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    bool CanEscape() const override;
    void OnClickClose() override;
    void SetTimer();
    void OnClickContinueButton();
    void OnClickHowToPlayButton();

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    host::Subscription continue_, howToPlay_;
};

class RushPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "RushPopup";
    host::Handle<RushPopupCore> core;
    host::Handle<host::controls::Button> howToPlayButton;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnEscape() override;
    bool CanEscape() const override;
    void OnClickClose() override;
    void OnClickClaimButton();
    void OnClickHowToPlay();

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    void Bind();
    host::Subscription claim_, close_, howToPlay_;
};

// The rush's claim and close after "RushPopup" has gone, by value.
host::Task<> ClaimRushReward();
host::Task<> AfterRushClose(bool continueShown);

}  // namespace game
