#include "game/competitive/rush_screens.h"

#include <fmt/format.h>

#include "foundation/diagnostics/debugger.h"
#include "foundation/time/countdown_timers.h"
#include "game/economy/popups/popup_parts.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/reward_view/iap_reward_popup.h"
#include "game/economy/reward_view/reward_drawer.h"
#include "game/economy/status/status_overlay.h"
#include "game/play/popups/ready_popup.h"
#include "host/controls/layout.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/text/label.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/team/team_db_controller.h"
#include "ui/popup/popup_manager.h"
#include "ui/widgets/small_widgets.h"

namespace game {

namespace {

using foundation::Debugger;
using platform::varda::JoinResultType;

constexpr const char* kInputNamePopup = "InputNamePopup";
constexpr const char* kTutorialPopup = "RushTutorialPopup";

// The rush's tutorial stands over its popups while it runs; they refuse the back key meanwhile.
bool TutorialRuns() {
    return ui::PopupManager::Instance().Find(kTutorialPopup) != nullptr;
}

void ClickFeedback() {
    ui::PopupHooks::Instance().PlayButtonFeedback();
}
ui::PopupManager& Popups() {
    return ui::PopupManager::Instance();
}
VardaRushManager& Manager() {
    return VardaRushManager::Instance();
}

template <class C>
void SetActive(const host::Handle<C>& handle, bool active) {
    if constexpr (std::is_same_v<C, host::Node>) {
        if (host::Node* node = handle.Get()) node->SetActive(active);
    } else {
        if (C* live = handle.Get()) live->GetNode().SetActive(active);
    }
}

bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

std::shared_ptr<foundation::CountdownTimer> TimerTo(host::DateTime when) {
    return std::make_shared<foundation::CountdownTimer>(when.ToLocalTime(), true);
}

// The standings after they close: the season's opening when it is due, then the ready popup
// when the player chose to play.
host::Task<> OfferNextSeason() {
    if (!co_await Manager().NeedShowOpenPopup()) co_return;
    VardaRushManager::SetHaveEverSeenThisSeasonOpenPopup(true);
    const ui::HandlerParam answer = co_await Popups().ShowAsync(RushJoinPopup::kName);
    if (const bool* play = std::any_cast<bool>(&answer); play && *play)
        ReadyPopup::Show(PlayerInfo::HighestClearedLevelIndex());
}

}  // namespace

// ---- holders

void RushTrophyHolder::Setup(int rank) {
    SetText(rankText, rank < 1 ? "-" : std::to_string(rank));
}

const host::render::Sprite* RushRewardHolder::GetRewardSprite(int oneBasedRank) {
    return ExternalFunctionsDelegate::GetRewardImage(oneBasedRank);
}

void RushRewardHolder::Setup(int oneBasedRank) {
    const RewardList* rewards = Manager().GetRewardOrNull(oneBasedRank);
    if (rewards) {
        if (auto* image = rewardImage.Get()) image->sprite = GetRewardSprite(oneBasedRank);
        if (RewardPreviewer* preview = rewardPreviewer.Get()) preview->Setup(*rewards);
    }
    GetNode().SetActive(rewards != nullptr);
}

void RushRewardHolder::OnClick() {
    ClickFeedback();
    if (RewardPreviewer* preview = rewardPreviewer.Get()) preview->OnClick();
}

// ---- rows

std::string RushItem::SetRank(int rankValue, int max, bool showMedal) {
    if (rankValue < 1) return "-";
    if (rankValue <= 3 && showMedal) return fmt::format("<sprite name=\"number_{}\">", rankValue);
    if (max == -1 || max >= rankValue) return std::to_string(rankValue);
    return fmt::format("{}+", max);
}

glm::vec2 RushItem::MyPosition() const {
    const glm::vec3 at = (bg ? bg->GetNode() : GetNode()).WorldPosition();
    return {at.x, at.y};
}

bool RushItem::IsMyItem() const {
    const std::optional<std::string> mine = platform::orlim::OrlimHelper::Instance().UserId();
    return Data && mine && Data->UserId() == *mine;
}

void RushItem::SetData(const VardaItemRef& data) {
    if (!data) {
        Debugger::Warning("VardaRush :: Rush :: RushItem :: data is null");
        return;
    }
    VardaRushItem::SetData(data);
    castedData = host::Ref<RushItemData>(dynamic_cast<RushItemData*>(data.Get()));
    const bool mine = IsMyItem();
    static const RushItemSpriteInfo kSprites;
    const RushItemSpriteInfo& sprites = spriteInfo ? *spriteInfo : kSprites;
    if (auto* image = bg.Get()) image->sprite = FindSprite(mine ? sprites.myBGSprite : sprites.bgSprite);
    if (auto* image = teamBadge.Get())
        image->sprite = TeamDelegate::GetTeamBadgeSprite(HasTeam() ? castedData->TeamBadgeIndex : -1);
    // Ranks 1 to 3 are medals: the rank's tag names the medal's sprite.
    const std::string rankText = SetRank(data->Rank(), 1000, true);
    const bool medalled = rankText.starts_with("<sprite");
    SetText(rank, medalled ? std::string() : rankText);
    if (auto* image = medal.Get()) {
        image->GetNode().SetActive(medalled);
        if (medalled) image->sprite = FindSprite(fmt::format("number_{}", data->Rank()));
    }
    if (RushRewardHolder* holder = rewardHolder.Get()) holder->Setup(data->Rank());
    const std::string team = castedData ? castedData->TeamName() : std::string();
    if (auto* label = userTeamName.Get()) {
        label->GetNode().SetActive(!IsBlank(team));
        label->colour = mine ? myLabelColor : labelColor;
        label->SetText(team);
    }
    if (auto* label = userName.Get()) {
        label->colour = mine ? myTitleColor : titleColor;
        label->SetText(data->Name());
    }
    if (auto* label = scoreLabel.Get()) label->colour = mine ? myLabelColor : labelColor;
    if (auto* label = score.Get()) {
        label->colour = mine ? myTitleColor : titleColor;
        label->SetText(std::to_string(data->Score()));
    }
    if (auto* image = scoreTextBG.Get())
        image->sprite = FindSprite(mine ? sprites.myTextBGSprite : sprites.textBGSprite);
}

VardaItemRef RushTableView::MyItemData() const {
    const platform::varda::VardaMyData* mine = VardaRushHelper::GetMyData();
    return mine ? mine->myItemData : VardaItemRef();
}

// ---- RushButton

void RushButton::Start() {
    if (!gainHandler) gainHandler = GetComponent<VardaRushGainHandler>();
    if (host::controls::Button* target = button.Get())
        click_ = target->onClick.Connect([this] { OnClickButton(); });
    joined_ = VardaRushHelper::OnReceiveJoinResponse().Connect(
        [this](JoinResultType result) { OnReceiveJoinResponse(result); });
    Manager().AddView(*this);
    registered_ = true;
    if (VardaRushGainHandler* gain = gainHandler.Get()) gain->AddHandler(*this);
    InitializeBeforeDraw();
    Redraw();
}

void RushButton::OnDestroy() {
    click_.Reset();
    joined_.Reset();
    if (registered_) Manager().RemoveView(*this);
    registered_ = false;
}

bool RushButton::AnyShown() {
    for (CompetitiveView* view : Manager().Views()) {
        const auto* rush = dynamic_cast<const RushButton*>(view);
        const host::Node* shown = rush ? (rush->iconRoot ? rush->iconRoot.Get() : &rush->GetNode()) : nullptr;
        if (shown && shown->IsActiveInHierarchy()) return true;
    }
    return false;
}

void RushButton::SetShown(bool shown) {
    SetActive(iconRoot, shown);
    if (auto* layout = GetComponent<host::controls::LayoutElement>()) layout->ignoreLayout = !shown;
}

void RushButton::InitializeBeforeDraw() {
    ButtonState = State::None;
    SetShown(false);
    SetActive(timerRoot, false);
    SetActive(badge, false);
}

void RushButton::Redraw() {
    if (!CanShow() || !IsActiveAndEnabled()) return;
    StartRoutine(RedrawRoutine());
}

host::Task<> RushButton::RedrawRoutine() {
    Debugger::Verbose("------- RushButton Refresh");
    host::Handle<RushButton> self(this);
    host::Ref<platform::varda::VardaMyData> mine = co_await VardaRushHelper::GetMyDataAsync();
    if (!self) co_return;
    myData = mine;
    if (myData) {
        SetShown(true);
        DrawInProgress();
        co_return;
    }
    Debugger::Verbose("------- RushButton Refresh : myData is null");
    const std::optional<platform::varda::RankingDocument> doc = co_await Manager().GetTargetRankingAsync();
    if (!self) co_return;
    if (!doc) {
        Debugger::Verbose("------- RushButton Refresh : rankingDoc is null");
        SetShown(false);
    } else if (VardaRushManager::IsJoinable(doc)) {
        SetShown(true);
        DrawJoinable();
    } else {
        SetShown(false);
    }
}

void RushButton::DrawInProgress() {
    Debugger::Verbose("StarRush button status: normal");
    ButtonState = State::InProgress;
    VardaRushManager& manager = Manager();
    SetActive(badge, manager.FirstJoin);
    manager.CurrRank = myData->rank;
    if (RushTrophyHolder* trophy = trophyHolder.Get())
        trophy->Setup(manager.CurrentProgressInGame >= 1 ? manager.PrevRank : myData->rank);
    if (manager.TargetRanking) SetTimer(manager.TargetRanking->endTime);
}

void RushButton::DrawJoinable() {
    Debugger::Verbose("StarRush button status: joinable");
    ButtonState = State::Joinable;
    if (RushTrophyHolder* trophy = trophyHolder.Get()) trophy->Setup(0);
    if (Manager().TargetRanking) SetTimer(Manager().TargetRanking->lastTimeToJoin);
}

void RushButton::SetTimer(host::DateTime endTime) {
    if (!Manager().TargetRanking) return;
    if (ui::TimerHolder* timer = timerHolder.Get()) timer->SetTimer(TimerTo(endTime));
    SetActive(timerRoot, true);
}

void RushButton::OnReceiveJoinResponse(JoinResultType result) {
    if (result == JoinResultType::Success || result == JoinResultType::AlreadyJoined) Redraw();
}

void RushButton::OnClickButton() {
    ClickFeedback();
    if (ButtonState != State::Joinable) {
        Debugger::Verbose("Show RushPopup");
        ShowRushPopup.Emit();
        Manager().FirstJoin = false;
        SetActive(badge, false);
    } else {
        Debugger::Verbose("Show RushJoinPopup");
        ShowRushJoinPopup.Emit();
    }
}

host::Task<> RushButton::GainAnimation() {
    if (VardaRushGainHandler* gain = gainHandler.Get())
        host::App::Get().Tasks().Start(gain->GainWithAnimation());
    return host::Task<>::Done();
}

void RushButton::OnComplete() {
    Manager().PrevRank = myData ? myData->rank : 0;
    Manager().ResetProgressInLevel();
}

// ---- RushPopupCore

void RushPopupCore::Start() {
    if (host::controls::Button* target = claimButton.Get())
        claim_ = target->onClick.Connect([this] { OnClickClaim(); });
    if (host::controls::Button* target = quitButton.Get())
        quit_ = target->onClick.Connect([this] { OnClickClose(); });
    if (host::controls::Button* target = continueButton.Get())
        continue_ = target->onClick.Connect([this] { OnClickClose(); });
}

int RushPopupCore::Rank() const {
    if (!myData) return 0;
    if (myData->myItemData && myData->myItemData->Rank() > 0) return myData->myItemData->Rank();
    return myData->rank;
}

bool RushPopupCore::TimerDone() const {
    const ui::TimerHolder* timer = timerHolder.Get();
    return !timer || timer->IsDone();
}

// Each opening reads the group afresh, so the table shows where the rivals stand now, and draws
// the rank again once the rows have come.
void RushPopupCore::Init() {
    Debugger::Verbose("--------- RushPopupCore.Init()");
    if (VardaRushRoot* list = root.Get()) {
        listState_ = list->StateChanged.Connect([this](VardaRushState state) {
            if (state != VardaRushState::Connected) return;
            myData = host::Ref<platform::varda::VardaMyData>(VardaRushHelper::GetMyData());
            SetTrophyAndReward();
            SetMainButtons();
        });
        VardaRushHelper::ReserveUpdateCache();
        list->Init(VardaRushHelper::User());
        list->Refresh();
    }
    SetActive(timerHolder, false);
    ForceClaim = false;
    myData = host::Ref<platform::varda::VardaMyData>(VardaRushHelper::GetMyData());
    SetTimer();
    SetTrophyAndReward();
    SetMainButtons();
    StartRoutine(CheckForceClaim());
}

void RushPopupCore::SetTimer() {
    const std::optional<platform::varda::RankingDocument>& target = Manager().TargetRanking;
    ui::TimerHolder* timer = timerHolder.Get();
    if (!target || !timer) return;
    timer->SetTimer(TimerTo(target->endTime), [self = host::Handle<RushPopupCore>(this)] {
        if (RushPopupCore* live = self.Get()) live->OnFinish();
    });
    timer->GetNode().SetActive(true);
}

bool RushPopupCore::IsNeedClaim() const {
    return TimerDone() && rewardHolder && rewardHolder->HasReward();
}

void RushPopupCore::SetTrophyAndReward() {
    if (!myData) {
        SetActive(trophyHolder, false);
        SetActive(rewardHolder, false);
        return;
    }
    SetActive(trophyHolder, true);
    if (RushTrophyHolder* trophy = trophyHolder.Get()) trophy->Setup(Rank());
    if (RushRewardHolder* holder = rewardHolder.Get()) {
        holder->Setup(Rank());
        holder->GetNode().SetActive(TimerDone() && holder->HasReward());
    }
}

void RushPopupCore::SetMainButtons() {
    SetActive(claimButton, false);
    SetActive(continueButton, false);
    if (!TimerDone()) return;
    const bool rewarded = rewardHolder && rewardHolder->HasReward();
    SetActive(claimButton, rewarded);
    SetActive(continueButton, !rewarded);
}

void RushPopupCore::OnFinish() {
    SetTrophyAndReward();
    SetMainButtons();
}

host::Task<> RushPopupCore::CheckForceClaim() {
    host::Handle<RushPopupCore> self(this);
    SetActive(quitButton, false);
    if (!IsNeedClaim()) {
        SetActive(quitButton, true);
        co_return;
    }
    const std::optional<std::vector<platform::varda::RankingDocument>> offered =
        co_await VardaRushHelper::GetRankings();
    RushPopupCore* live = self.Get();
    if (!live || !offered) co_return;
    if (offered->size() >= 2) {
        const platform::varda::RankingDocument* newest = &offered->front();
        for (const auto& doc : *offered)
            if (doc.seasonNumber > newest->seasonNumber) newest = &doc;
        live->ForceClaim =
            VardaRushManager::IsJoinable(std::optional<platform::varda::RankingDocument>(*newest));
    }
    SetActive(live->quitButton, !live->ForceClaim);
}

void RushPopupCore::OnClickClaim() {
    if (VardaRushRoot* list = root.Get()) list->Abandon();
    if (OnClickClaimButton.HasListeners()) OnClickClaimButton.Emit();
}

void RushPopupCore::OnClickClose() {
    if (VardaRushRoot* list = root.Get()) list->Abandon();
    host::Signal<>& raised = ForceClaim ? OnClickClaimButton : OnClickCloseButton;
    if (raised.HasListeners()) raised.Emit();
}

// ---- RushButtonDelegate

void RushButtonDelegate::Start() {
    if (!rushButton) rushButton = GetComponent<RushButton>();
    RushButton* button = rushButton.Get();
    if (!button) return;
    popup_ = button->ShowRushPopup.Connect([] { host::App::Get().Tasks().Start(ShowRushPopup()); });
    joinPopup_ =
        button->ShowRushJoinPopup.Connect([] { host::App::Get().Tasks().Start(ShowRushJoinPopup()); });
}

void RushButtonDelegate::OnDestroy() {
    popup_.Reset();
    joinPopup_.Reset();
}

bool RushButtonDelegate::NeedShowInputNamePopup() {
    return !VardaRushManager::HaveEverSeenInputNamePopup() && !Manager().IsEnd() &&
           !platform::band::TeamDBController::Instance().IsMyUserExist();
}

host::Task<> RushButtonDelegate::ShowRushPopup() {
    (void)co_await Popups().ShowAsync(RushPopup::kName);
    if (!NeedShowInputNamePopup()) co_return;
    Popups().Show(kInputNamePopup);
    VardaRushManager::SetHaveEverSeenInputNamePopup(true);
}

host::Task<> RushButtonDelegate::ShowRushJoinPopup() {
    const ui::HandlerParam answer = co_await Popups().ShowAsync(RushJoinPopup::kName);
    if (const bool* play = std::any_cast<bool>(&answer); play && *play)
        ReadyPopup::Show(PlayerInfo::HighestClearedLevelIndex());
}

// ---- RushJoinPopup

void RushJoinPopup::Start() {
    if (host::controls::Button* target = continueButton.Get())
        continue_ = target->onClick.Connect([this] { OnClickContinueButton(); });
    if (host::controls::Button* target = howToPlayButton.Get())
        howToPlay_ = target->onClick.Connect([this] { OnClickHowToPlayButton(); });
}

void RushJoinPopup::OnDestroy() {
    continue_.Reset();
    howToPlay_.Reset();
}

void RushJoinPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    VardaRushManager::SetHaveEverSeenThisSeasonEndPopup(false);
    SetActive(timerHolder, false);
    SetTimer();
    host::App::Get().Tasks().Start(Manager().GetTargetRankingAsync());
}

void RushJoinPopup::SetTimer() {
    const std::optional<platform::varda::RankingDocument>& target = Manager().TargetRanking;
    ui::TimerHolder* timer = timerHolder.Get();
    if (!target || !timer) return;
    timer->SetTimer(TimerTo(target->lastTimeToJoin));
    timer->GetNode().SetActive(true);
}

bool RushJoinPopup::CanEscape() const {
    return !TutorialRuns() && BasePopupHandler::CanEscape();
}

void RushJoinPopup::OnClickContinueButton() {
    ClickFeedback();
    Popups().Close(ui::HandlerParam(true), true);
}

void RushJoinPopup::OnClickClose() {
    ClickFeedback();
    Popups().CloseByName(kName, {}, true);
    Manager().SendRedraw();
}

void RushJoinPopup::OnClickHowToPlayButton() {
    ClickFeedback();
    Popups().Show(HowToPlayRushPopup::kName);
}

// ---- RushPopup

void RushPopup::Bind() {
    RushPopupCore* standings = core.Get();
    if (!standings || claim_.IsConnected()) return;
    claim_ = standings->OnClickClaimButton.Connect([this] { OnClickClaimButton(); });
    close_ = standings->OnClickCloseButton.Connect([this] { OnClickClose(); });
}

void RushPopup::Start() {
    Bind();
    if (host::controls::Button* target = howToPlayButton.Get())
        howToPlay_ = target->onClick.Connect([this] { OnClickHowToPlay(); });
}

void RushPopup::OnDestroy() {
    claim_.Reset();
    close_.Reset();
    howToPlay_.Reset();
}

void RushPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    Bind();
    if (RushPopupCore* standings = core.Get()) standings->Init();
}

bool RushPopup::CanEscape() const {
    return !TutorialRuns() && BasePopupHandler::CanEscape();
}

void RushPopup::OnEscape() {
    if (!CanEscape()) return;
    RushPopupCore* standings = core.Get();
    if (!standings) return;
    if (standings->ForceClaim) {
        standings->ForceClickClaim();
    } else {
        standings->OnClickClose();
    }
}

void RushPopup::OnClickHowToPlay() {
    ClickFeedback();
    Popups().Show(HowToPlayRushPopup::kName);
}

void RushPopup::OnClickClaimButton() {
    ClickFeedback();
    Popups().CloseImmediate();
    host::App::Get().Tasks().Start(ClaimRushReward());
}

void RushPopup::OnClickClose() {
    ClickFeedback();
    const RushPopupCore* standings = core.Get();
    const bool continueShown =
        standings && standings->continueButton && standings->continueButton->GetNode().IsActiveSelf();
    Popups().CloseByName(kName, {}, true);
    host::App::Get().Tasks().Start(AfterRushClose(continueShown));
}

host::Task<> ClaimRushReward() {
    const RushClaim claim = co_await Manager().ClaimReward();
    if (!claim.granted.empty()) {
        StatusOverlay::DisableAutoUpdate();
        co_await IapRewardPopup::Show(claim.granted, true);
        StatusOverlay::EnableAutoUpdate();
    }
    if (claim.confirmed) co_await OfferNextSeason();
    Manager().SendRedraw();
}

host::Task<> AfterRushClose(bool continueShown) {
    if (continueShown && co_await Manager().SetFinishRush()) co_await OfferNextSeason();
    Manager().SendRedraw();
}

}  // namespace game
