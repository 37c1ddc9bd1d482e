/*
 * Draws the league's button, standings rows and popups from the player's stored season data, and
 * passes taps on to the event service. Work that waits for the service runs as a coroutine that
 * holds a handle to its own component and checks it after the wait, since the component may be
 * gone by then. In the standings popup the order matters: the reward picture and the end time are
 * set first, because the choice of buttons reads both. A claim passes its result to a callback,
 * and the reveal popup confirms a paid season with the server before it reports back.
 */
#include "game/competitive/league_screens.h"

#include <fmt/format.h>

#include "foundation/diagnostics/debugger.h"
#include "game/economy/popups/popup_parts.h"
#include "host/controls/layout.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/text/label.h"
#include "platform/accounts/orlim_helper.h"

namespace game::league {

namespace {

using foundation::Debugger;
using platform::varda::JoinResultType;
using platform::varda::ReceiveRewardResultType;

// A handle whose node is gone is skipped, so callers need no check of their own.
void SetActive(const host::Handle<host::Node>& node, bool active) {
    if (host::Node* live = node.Get()) live->SetActive(active);
}

// Switches the component's whole node, not just the component. A `Handle<host::Node>` still picks
// the overload above, as a plain function wins over a template on an equal match.
template <class C>
void SetActive(const host::Handle<C>& component, bool active) {
    if (C* live = component.Get()) live->GetNode().SetActive(active);
}

void SetText(const host::Handle<host::text::Label>& label, std::string text) {
    if (host::text::Label* live = label.Get()) live->SetText(std::move(text));
}

// Empty text counts as blank too, because the search finds no character and gives `npos`.
bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

// ---- holders

void LeagueTrophyHolder::Setup(int rank) {
    SetText(rankText, rank < 1 ? "?" : std::to_string(rank));
}

std::string LeagueRewardHolder::RewardImageName(int oneBasedRank) {
    switch (oneBasedRank) {
        case 1:
            return "league_crown_gold";
        case 2:
            return "league_crown_silver";
        case 3:
            return "league_crown_bronze";
        default:
            return "league_crown_plain";
    }
}

// The reward table is keyed by the rank as decimal text, so rank 4 looks up "4". The image node's
// active flag is the result of this method, and `HasReward` reads it back; a caller that needs the
// answer has to await this first.
host::Task<> LeagueRewardHolder::Setup(int oneBasedRank) {
    host::Handle<LeagueRewardHolder> self(this);
    const std::optional<platform::varda::RewardInfo> rewards = co_await VardaLeagueHelper::GetRewardsInfo();
    LeagueRewardHolder* live = self.Get();
    if (!live || !rewards) co_return;  // nothing known: left as it was
    host::render::UiImage* image = live->rewardImage.Get();
    if (!image) co_return;
    const bool rewarded = rewards->contains(std::to_string(oneBasedRank));
    // The sprite changes only for a rewarded rank. An unrewarded one keeps the old sprite and is
    // just hidden, so the sprite alone says nothing about a reward.
    if (rewarded) image->sprite = FindSprite(RewardImageName(oneBasedRank));
    image->GetNode().SetActive(rewarded);
}

// Looks at the image node's own flag and not at its parents, so a reward still counts while the
// root around it is hidden.
bool LeagueRewardHolder::HasReward() const {
    const host::render::UiImage* image = rewardImage.Get();
    return image && image->GetNode().IsActiveSelf();
}

std::string LeagueTimerHolder::Format(host::TimeSpan left) {
    // Exactly 24 hours gives "1D 00h" and one second less gives "23:59:59". In the second form the
    // total hours are below 24, so the cast only drops the fraction.
    if (left.Days() >= 1) return fmt::format("{}D {:02}h", left.Days(), left.Hours());
    return fmt::format("{:02}:{:02}:{:02}", static_cast<int>(left.TotalHours()), left.Minutes(),
                       left.Seconds());
}

void LeagueTimerHolder::SetTimer(host::DateTime endTime, std::function<void()> onFinish) {
    OnFinishTimer = std::move(onFinish);
    destTime = endTime;
    Debugger::Verbose("setted destTime : " + destTime.ToString());
    // An inactive holder keeps the new end and callback, so `IsEnd` answers for the new end, but
    // no count runs and the callback does not fire. The count begins only when `SetTimer` is
    // called again on an active holder.
    if (!IsActiveAndEnabled()) return;
    // One count at a time: a new end replaces the running one's.
    counting_.Close();
    counting_.Start(Count());
}

void LeagueTimerHolder::TimerOff() {
    SetText(timerText, kOff);
}

host::Task<> LeagueTimerHolder::Count() {
    while (true) {
        // `IsEnd` is a strict comparison, so at the very end time the text can still read
        // "00:00:00" before the next pass finishes the count. An end already past finishes on the
        // first pass, without a wait.
        if (IsEnd()) {
            Debugger::Verbose("---------- finish");
            SetText(timerText, kFinished);
            // The callback comes last because it can lead to a new `SetTimer`, which closes this
            // very count.
            if (OnFinishTimer) OnFinishTimer();
            co_return;
        }
        SetText(timerText, Format(destTime - host::DateTime::Now()));
        co_await host::Delay(1);
    }
}

// ---- rows

glm::vec2 LeagueItem::MyPosition() const {
    // Measured at the background when the row has one, else at the row's own node.
    const host::Node& node = bg ? bg->GetNode() : GetNode();
    const glm::vec3 at = node.WorldPosition();
    return {at.x, at.y};
}

bool LeagueItem::IsMyItem() const {
    // With no signed-in user id, or before the row has data, no row counts as the player's own.
    const std::optional<std::string> mine = platform::orlim::OrlimHelper::Instance().UserId();
    return Data && mine && Data->UserId() == *mine;
}

std::string LeagueItem::SetRank(int rankValue, int max, bool showMedal) {
    if (rankValue < 1) return "-";
    // Ranks 1 to 3 map to sprites 7 to 9, so rank 2 gives "<sprite=8>". The medal is tested before
    // the cap, so a small `max` does not affect it.
    if (rankValue <= 3 && showMedal) return fmt::format("<sprite={}>", rankValue + 6);
    // A `max` of -1 means no cap. With a `max` of 1000, rank 1000 shows "1000" and rank 1001 shows
    // "1000+".
    if (max == -1 || max >= rankValue) return std::to_string(rankValue);
    return fmt::format("{}+", max);
}

void LeagueItem::SetUserName(const std::string& name) {
    SetText(userName, name);
}

void LeagueItem::SetData(const VardaItemRef& data) {
    // A null item leaves the row showing what it had.
    if (!data) {
        Debugger::Warning("VardaRush :: League :: LeagueItem :: data is null");
        return;
    }
    // Stays ahead of the background choice below, because `IsMyItem` reads `Data`.
    VardaRushItem::SetData(data);
    // The cast gives null for an item that is not a league row. The row is still filled, only with
    // an empty team name and its team label hidden.
    castedData = host::Ref<LeagueItemData>(dynamic_cast<LeagueItemData*>(data.Get()));
    if (host::render::UiImage* image = bg.Get())
        image->sprite = FindSprite(IsMyItem() ? "fl_crown_rank_ListTap_me" : "fl_crown_rank_ListTap");
    SetText(rank, SetRank(data->Rank(), 1000, false));
    if (LeagueRewardHolder* holder = rewardHolder.Get()) holder->StartRoutine(holder->Setup(data->Rank()));
    const std::string teamName = castedData ? castedData->TeamName() : std::string();
    if (host::text::Label* team = userTeamName.Get()) {
        team->GetNode().SetActive(!IsBlank(teamName));
        team->SetText(teamName);
    }
    SetUserName(data->Name());
    SetText(score, std::to_string(data->Score()));
}

VardaItemRef LeagueTableView::MyItemData() const {
    // Without a joined season the reference is empty, and `HasRank` then answers false.
    const platform::varda::VardaMyData* mine = VardaLeagueHelper::GetMyData();
    return mine ? mine->myItemData : VardaItemRef();
}

// ---- LeagueButton

void LeagueButton::Start() {
    if (host::controls::Button* target = button.Get())
        click_ = target->onClick.Connect([this] { OnClickButton(); });
    joined_ = VardaLeagueHelper::OnReceiveJoinResponse().Connect(
        [this](JoinResultType result) { OnReceiveJoinResponse(result); });
    submitted_ = VardaLeagueHelper::OnReceiveSubmitResponse().Connect(
        [this](const std::optional<platform::varda::LeaderboardData>& data) {
            OnReceiveSubmitResponse(data);
        });
    settled_ = VardaLeagueHelper::OnSeasonSettled().Connect([this] { RefreshBackground(); });
    RefreshBackground();
}

// The join, submit and settled signals are reached through static functions and can outlive the
// button, while the handlers hold a bare `this`. They must be cut here or a later signal would
// call into a destroyed button.
void LeagueButton::OnDestroy() {
    click_.Reset();
    joined_.Reset();
    submitted_.Reset();
    settled_.Reset();
}

// The button's own node stays live for its routines; what shows is its icon, and a hidden one
// leaves no gap in the side bar.
void LeagueButton::SetShown(bool shown) {
    if (host::Node* root = scaleRoot.Get()) root->SetActive(shown);
    if (auto* layout = GetComponent<host::controls::LayoutElement>()) layout->ignoreLayout = !shown;
}

// Starts from a hidden button in state `None`, then settles on one of three outcomes: own data
// with a live season gives the countdown, own data with an ended one gives the claim, and no own
// data gives the open label if the season on offer can be joined. Otherwise the button stays
// hidden.
host::Task<> LeagueButton::Refresh() {
    SetActive(gainTf, false);
    ButtonState = State::None;
    SetShown(false);
    SetActive(timerRoot, false);
    SetActive(labelText, true);

    host::Handle<LeagueButton> self(this);
    host::Ref<platform::varda::VardaMyData> mine = co_await VardaLeagueHelper::GetMyDataAsync();
    if (!self) co_return;
    myData = mine;
    if (myData) {
        SetShown(true);
        if (myData->isAlive) {
            Debugger::Verbose("CrownLeague button status: normal");
            ButtonState = State::InProgress;
            // The timer's root goes live before `SetTimer`, as a holder that is not active starts
            // no count.
            SetActive(timerRoot, true);
            SetActive(labelText, false);
            if (LeagueTrophyHolder* trophy = trophyHolder.Get()) trophy->Setup(myData->rank);
            SetTimer();
        } else {
            Debugger::Verbose("CrownLeague button status: claim");
            ButtonState = State::Claim;
            SetText(labelText, kClaimText);
        }
        co_return;
    }
    const std::optional<platform::varda::RankingDocument> target =
        co_await VardaLeagueHelper::GetTargetRanking();
    if (!self || !target || !target->isJoinable) co_return;
    SetShown(true);
    Debugger::Verbose("CrownLeague button status: joinable");
    ButtonState = State::Joinable;
    SetText(labelText, kOpenText);
    // No rank exists before joining, so 0 makes the trophy show "?".
    if (LeagueTrophyHolder* trophy = trophyHolder.Get()) trophy->Setup(0);
}

void LeagueButton::RefreshBackground() {
    // A redraw asked for while the button is inactive is dropped, not kept for later.
    if (IsActiveAndEnabled()) StartRoutine(Refresh());
}

void LeagueButton::OnReceiveJoinResponse(JoinResultType result) {
    // `AlreadyJoined` also means that the player is in a group, so it redraws like a fresh join.
    // Other results leave the button as it is.
    if (result == JoinResultType::Success || result == JoinResultType::AlreadyJoined) RefreshBackground();
}

void LeagueButton::OnReceiveSubmitResponse(const std::optional<platform::varda::LeaderboardData>&) {
    RefreshBackground();
}

void LeagueButton::OnClickButton() {
    ExternalFunctionsDelegate::PlayButtonClickSound();
    if (ButtonState == State::Joinable) {
        Debugger::Verbose("Show LeagueJoinPopup");
        ShowLeagueJoinPopup.Emit();
    } else {
        // Covers every state but `Joinable`, including `None`.
        Debugger::Verbose("Show LeaguePopup");
        ShowLeaguePopup.Emit();
    }
}

void LeagueButton::SetTimer() {
    LeagueTimerHolder* timer = timerHolder.Get();
    if (!timer) return;
    if (!myData) {
        timer->TimerOff();
        return;
    }
    // The callback is stored in another component, so it holds a handle and does nothing once the
    // button is gone.
    timer->SetTimer(myData->localEndTime, [self = host::Handle<LeagueButton>(this)] {
        if (LeagueButton* live = self.Get()) live->StartRoutine(live->RefreshAfterCountdown());
    });
}

// The stored data still says the season runs when its count ends; the server's word comes
// first, so the redraw shows the claim instead of a count that ends at once.
host::Task<> LeagueButton::RefreshAfterCountdown() {
    host::Handle<LeagueButton> self(this);
    // Reserved ahead of the request so that the request fetches fresh data. The answer itself is
    // ignored, because `Refresh` reads the stored data again, and it runs even if nothing came
    // back.
    VardaLeagueHelper::ReserveUpdateCache();
    (void)co_await VardaLeagueHelper::GetLeaderboardData();
    if (LeagueButton* live = self.Get()) co_await live->Refresh();
}

// ---- LeagueJoinPopupCore

void LeagueJoinPopupCore::Start() {
    if (host::controls::Button* target = continueButton.Get())
        continue_ = target->onClick.Connect([this] { OnClickContinue(); });
    if (host::controls::Button* target = closeButton.Get())
        close_ = target->onClick.Connect([this] { OnClickClose(); });
}

void LeagueJoinPopupCore::OnClickContinue() {
    // This callback runs before the join is sent and must leave the popup alive, since the routine
    // is started on it right after. The outcome of the join comes later through
    // `OnReceiveJoinResult`.
    if (OnClickContinueButton) OnClickContinueButton();
    StartRoutine(JoinAndTell());
}

host::Task<> LeagueJoinPopupCore::JoinAndTell() {
    host::Handle<LeagueJoinPopupCore> self(this);
    const JoinResultType result = co_await VardaLeagueHelper::Join();
    if (LeagueJoinPopupCore* live = self.Get(); live && live->OnReceiveJoinResult)
        live->OnReceiveJoinResult(result);
}

void LeagueJoinPopupCore::OnClickClose() {
    if (OnClickCloseButton) OnClickCloseButton();
}

// ---- LeaguePopupCore

void LeaguePopupCore::Start() {
    if (host::controls::Button* target = claimButton.Get())
        claim_ = target->onClick.Connect([this] { ForceClickClaim(); });
    // All three buttons end in `OnClickClose`, the continue button included. Each has a
    // subscription of its own, so connecting one does not replace another.
    for (auto [target, subscription] :
         {std::pair{closeButton.Get(), &close_}, std::pair{smallCloseButton.Get(), &smallClose_},
          std::pair{continueButton.Get(), &continue_}})
        if (target) *subscription = target->onClick.Connect([this] { OnClickClose(); });
}

// Each opening shows the group as it stands now: the list asks past the group's cache, and the
// trophy, the countdown and the buttons are drawn again from the fresh rank once it arrives.
host::Task<> LeaguePopupCore::Init() {
    if (VardaRushRoot* list = root.Get()) {
        // Connected before the list's refresh, so its `Connected` state is not missed. The popup
        // is thus drawn at once from the stored data and again when the list connects.
        listState_ = list->StateChanged.Connect([this](VardaRushState state) {
            if (state == VardaRushState::Connected) StartRoutine(Redraw());
        });
        VardaLeagueHelper::ReserveUpdateCache();
        list->Init(VardaLeagueHelper::User());
        list->Refresh();
    }
    co_await Redraw();
}

host::Task<> LeaguePopupCore::Redraw() {
    host::Handle<LeaguePopupCore> self(this);
    myData = host::Ref<platform::varda::VardaMyData>(VardaLeagueHelper::GetMyData());
    // Awaited before the buttons are chosen, because they depend on `HasReward`. `SetTimer` also
    // goes ahead of them, as it sets the end that `IsEnd` compares.
    co_await SetTrophyAndReward();
    if (LeaguePopupCore* live = self.Get()) {
        live->SetTimer();
        live->SetMainButtons();
    }
}

host::Task<> LeaguePopupCore::SetTrophyAndReward() {
    host::Handle<LeaguePopupCore> self(this);
    if (!myData) {
        SetActive(hasRewardRoot, false);
        SetActive(noRewardRoot, false);
        co_return;
    }
    // Copied before the wait, as another `Redraw` may replace `myData` meanwhile.
    const int rank = myData->rank;
    if (LeagueRewardHolder* holder = rewardHolder.Get()) co_await holder->Setup(rank);
    LeaguePopupCore* live = self.Get();
    if (!live) co_return;
    const bool rewarded = live->rewardHolder && live->rewardHolder->HasReward();
    SetActive(live->hasRewardRoot, rewarded);
    SetActive(live->noRewardRoot, !rewarded);
    // Only the trophy under the root just shown gets the rank; the other keeps its old text.
    if (LeagueTrophyHolder* trophy = (rewarded ? live->trophyHolder : live->soloTrophyHolder).Get())
        trophy->Setup(rank);
}

void LeaguePopupCore::SetTimer() {
    LeagueTimerHolder* timer = timerHolder.Get();
    if (!timer) return;
    if (!myData) {
        timer->TimerOff();
        return;
    }
    timer->SetTimer(myData->localEndTime, [self = host::Handle<LeaguePopupCore>(this)] {
        if (LeaguePopupCore* live = self.Get()) live->OnFinish();
    });
}

// The same test as the claim case in `SetMainButtons`, so the two must change together. A missing
// timer counts as ended.
bool LeaguePopupCore::IsNeedClaim() const {
    const LeagueTimerHolder* timer = timerHolder.Get();
    const bool ended = !timer || timer->IsEnd();
    return ended && rewardHolder && rewardHolder->HasReward();
}

void LeaguePopupCore::SetMainButtons() {
    // Hides all four first, so each case below names only what it shows. A running season offers
    // continue and the small close. An ended one with a reward, say rank 2 with a "2" entry in the
    // table, offers the claim alone. An ended one without a reward offers both close buttons.
    for (const auto& each : {claimButton, closeButton, smallCloseButton, continueButton})
        SetActive(each, false);
    const LeagueTimerHolder* timer = timerHolder.Get();
    const bool ended = !timer || timer->IsEnd();
    if (!ended) {
        SetActive(continueButton, true);
        SetActive(smallCloseButton, true);
    } else if (rewardHolder && rewardHolder->HasReward()) {
        SetActive(claimButton, true);
    } else {
        SetActive(closeButton, true);
        SetActive(smallCloseButton, true);
    }
}

host::Task<> LeaguePopupCore::OnClickClaim() {
    host::Handle<LeaguePopupCore> self(this);
    if (VardaRushRoot* list = root.Get()) list->Abandon();
    const std::optional<platform::varda::ReceiveRewardResult> answer =
        co_await VardaLeagueHelper::ReceiveReward();
    // No answer becomes a default result, so the callback is still told that the claim ended.
    platform::varda::ReceiveRewardResult result = answer.value_or(platform::varda::ReceiveRewardResult{});
    // Settled on the server without a reward to give: the season can go.
    if (result.IsAllowRemoveCacheBeforeClaim() && co_await VardaLeagueHelper::Confirm()) {
        // Dropped only after a successful confirm; when that fails, the season's data stay. This
        // happens even if the popup has closed meanwhile, and only the callback below needs it
        // alive.
        VardaLeagueHelper::RemoveCache();
    }
    if (LeaguePopupCore* live = self.Get(); live && live->OnClickClaimButton)
        live->OnClickClaimButton(result);
}

void LeaguePopupCore::ForceClickClaim() {
    StartRoutine(OnClickClaim());
}

void LeaguePopupCore::OnClickClose() {
    if (VardaRushRoot* list = root.Get()) list->Abandon();
    if (OnClickCloseButton) OnClickCloseButton();
}

// ---- LeagueGainRewardPopupCore

void LeagueGainRewardPopupCore::Start() {
    if (host::controls::Button* target = tapButton.Get())
        tap_ = target->onClick.Connect([this] { ForceClickTap(); });
}

void LeagueGainRewardPopupCore::Setup(std::optional<platform::varda::ReceiveRewardResult> result) {
    rewardResult = std::move(result);
    settling_ = false;
    // The rank is read here, while the season's data are still stored; a successful `ConfirmPaid`
    // drops them. Without data the rank is 0 and the trophy shows "?".
    const platform::varda::VardaMyData* mine = VardaLeagueHelper::GetMyData();
    const int rank = mine ? mine->rank : 0;
    if (LeagueTrophyHolder* trophy = trophyHolder.Get()) trophy->Setup(rank);
    if (LeagueRewardHolder* holder = rewardHolder.Get()) holder->StartRoutine(holder->Setup(rank));
}

host::Task<> LeagueGainRewardPopupCore::OnClick() {
    if (settling_) co_return;  // one confirm at a time; a second tap waits for it
    host::Handle<LeagueGainRewardPopupCore> self(this);
    // Anything but a success has no paid season to confirm, so the result goes straight to the
    // callback.
    if (!rewardResult || rewardResult->result != ReceiveRewardResultType::Success) {
        if (OnClickTap) OnClickTap(rewardResult);
        co_return;
    }
    settling_ = true;
    // Grants nothing; it only confirms with the server a season that was already paid.
    const bool confirmed = co_await LeagueRewards::ConfirmPaid();
    LeagueGainRewardPopupCore* live = self.Get();
    if (!live) co_return;
    // Cleared before the callback and on failure too, so a later tap can try the confirm again.
    live->settling_ = false;
    if (live->OnClickTap) live->OnClickTap(confirmed ? live->rewardResult : std::nullopt);
}

void LeagueGainRewardPopupCore::ForceClickTap() {
    StartRoutine(OnClick());
}

}  // namespace game::league
