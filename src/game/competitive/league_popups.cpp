/*
 * Opens and closes the league's popups and carries the result of each button from the popup cores
 * to the next popup. A core reports a press or a server answer through a callback, and the handler
 * here closes its own popup and shows the next by name. The claim runs as a task of the app,
 * because it outlives the popup that started it, and hands its result to the reveal as a
 * Parameter. Callbacks are bound on entry as well as in Start, so they are in place before a core
 * is set going.
 */
#include "game/competitive/league_popups.h"

#include "foundation/diagnostics/debugger.h"
#include "game/economy/reward_view/iap_reward_popup.h"
#include "game/economy/status/status_overlay.h"
#include "host/core/app.h"
#include "ui/popup/popup_manager.h"

namespace game::league {

namespace {

using platform::varda::JoinResultType;
using platform::varda::ReceiveRewardResult;
using platform::varda::ReceiveRewardResultType;

void ClickFeedback() {
    ui::PopupHooks::Instance().PlayButtonFeedback();
}

ui::PopupManager& Popups() {
    return ui::PopupManager::Instance();
}

}  // namespace

// ---- LeagueButtonDelegate

void LeagueButtonDelegate::Start() {
    // A handle set by the prefab wins; otherwise the button is looked for on the delegate's own
    // node. Without either, nothing is connected.
    if (!leagueButton) leagueButton = GetComponent<LeagueButton>();
    LeagueButton* button = leagueButton.Get();
    if (!button) return;
    popup_ = button->ShowLeaguePopup.Connect([] { ShowLeaguePopup(); });
    joinPopup_ = button->ShowLeagueJoinPopup.Connect([] { ShowLeagueJoinPopup(); });
}

void LeagueButtonDelegate::ShowLeaguePopup() {
    Popups().Show(LeaguePopup::kName);
}

void LeagueButtonDelegate::ShowLeagueJoinPopup() {
    Popups().Show(LeagueJoinPopup::kName);
}

// ---- LeagueJoinPopup

// The core's events are bound when the popup first enters or starts, whichever comes first.
void LeagueJoinPopup::Start() {
    LeagueJoinPopupCore* joining = core.Get();
    if (!joining) return;
    joining->OnClickContinueButton = [this] { OnClickContinueButton(); };
    joining->OnReceiveJoinResult = [this](JoinResultType result) { OnReceiveJoinResult(result); };
    joining->OnClickCloseButton = [this] { OnClickCloseButton(); };
}

void LeagueJoinPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    Start();
}

void LeagueJoinPopup::OnEscape() {
    if (CanEscape()) OnClickClose();
}

void LeagueJoinPopup::OnClickContinueButton() {
    ClickFeedback();
}

void LeagueJoinPopup::OnReceiveJoinResult(JoinResultType result) {
    Popups().CloseImmediate();
    const bool joined = result == JoinResultType::Success || result == JoinResultType::AlreadyJoined;
    Popups().Show(joined ? LeaguePopup::kName : kNoConnectionPopup);
}

void LeagueJoinPopup::OnClickCloseButton() {
    ClickFeedback();
    Popups().CloseByName(kName, {}, true);
}

// ---- LeaguePopup

void LeaguePopup::Start() {
    // The callbacks are assigned, not added, so running this again from OnWillEnter replaces them
    // and a press is still reported once.
    if (LeaguePopupCore* standings = core.Get()) {
        standings->OnClickClaimButton = [this](const ReceiveRewardResult& result) {
            OnClickClaimButton(result);
        };
        standings->OnClickCloseButton = [this] { OnClickCloseButton(); };
    }
}

void LeaguePopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    Start();
    // Init comes after Start, so whatever it reports already finds the claim and close callbacks
    // bound.
    if (LeaguePopupCore* standings = core.Get()) standings->StartRoutine(standings->Init());
}

void LeaguePopup::OnEscape() {
    if (!CanEscape()) return;
    LeaguePopupCore* standings = core.Get();
    // While a reward waits to be claimed, Escape claims it instead of closing, so the player can't
    // leave it behind this way.
    if (standings && standings->IsNeedClaim()) {
        standings->ForceClickClaim();
    } else {
        OnClickCloseButton();
    }
}

void LeaguePopup::OnClickCloseButton() {
    ClickFeedback();
    Popups().CloseByName(kName, {}, true);
}

void LeaguePopup::OnClickClaimButton(const ReceiveRewardResult& result) {
    ClickFeedback();
    Popups().CloseImmediate();
    host::App::Get().Tasks().Start(ClaimLeagueReward(result));
}

// The parameter is a copy held by the coroutine: the reference given to OnClickClaimButton may be
// gone when the payment resumes.
host::Task<> ClaimLeagueReward(ReceiveRewardResult result) {
    if (result.result != ReceiveRewardResultType::Success) {
        Popups().Show(kNoConnectionPopup);
        co_return;
    }
    // The list comes back empty if this season was paid before; the reveal still opens, so that
    // its tap can confirm the season.
    RewardList granted = co_await LeagueRewards::PayOnce(LeagueRewards::ToRewardList(result.rewardInfo));
    Popups().Show(LeagueGainRewardPopup::kName, LeagueGainRewardPopup::Parameter{result, std::move(granted)});
}

// ---- LeagueGainRewardPopup

void LeagueGainRewardPopup::Start() {
    if (LeagueGainRewardPopupCore* reveal = core.Get())
        reveal->OnClickTap = [this](const std::optional<ReceiveRewardResult>& result) { OnClickTap(result); };
}

void LeagueGainRewardPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    Start();
    // The pointer form of any_cast gives null instead of throwing when the popup is opened without
    // a Parameter; granted_ is then emptied, so nothing from an earlier showing remains.
    const auto* given = std::any_cast<Parameter>(&param);
    granted_ = given ? given->granted : RewardList{};
    if (LeagueGainRewardPopupCore* reveal = core.Get())
        reveal->Setup(given ? std::optional<ReceiveRewardResult>(given->result) : std::nullopt);
}

bool LeagueGainRewardPopup::CanEscape() const {
    return BasePopupHandler::CanEscape();
}

void LeagueGainRewardPopup::OnEscape() {
    if (!CanEscape()) return;
    if (LeagueGainRewardPopupCore* reveal = core.Get()) reveal->ForceClickTap();
}

void LeagueGainRewardPopup::OnClickTap(const std::optional<ReceiveRewardResult>& result) {
    ClickFeedback();
    // No result means the confirm failed, so what was paid isn't flown to the counters here.
    if (!result) {
        Popups().CloseImmediate();
        Popups().Show(kNoConnectionPopup);
        return;
    }
    for (const auto& [itemId, count] : result->rewardInfo)
        foundation::Debugger::Log(host::LogLevel::Info, "{} : {}", itemId, count);
    Popups().CloseByName(kName, {}, true);
    // The list is moved into a task of the app, so the animation doesn't depend on this popup
    // staying open.
    if (!granted_.empty()) host::App::Get().Tasks().Start(IapRewardPopup::Show(std::move(granted_), true));
}

}  // namespace game::league
