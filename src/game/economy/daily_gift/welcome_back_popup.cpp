/*
 * Decides when a returning player is due a fixed gift and pays it through the shared reward popup.
 * The stored last-online date drives this: pausing, quitting and claiming ask for it to be
 * updated, and the due check measures the time from it to now. A claim needs usable server time,
 * then runs one routine that opens the reward popup, waits for it and closes this one.
 */
#include "game/economy/daily_gift/welcome_back_popup.h"

#include "foundation/config/game_constants.h"
#include "foundation/time/countdown_timers.h"
#include "foundation/time/game_time.h"
#include "game/economy/popups/popup_parts.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/reward_popup/reward_popup.h"
#include "game/economy/status/status_overlay.h"
#include "host/core/app.h"
#include "host/scene/node.h"
#include "ui/popup/popup_manager.h"

namespace game {
namespace {

bool CanUseServerTime() {
    return foundation::ServerTimeManager::Instance().CanUseServerTime();
}

host::DateTime Now() {
    return foundation::ServerTimeManager::GetLocalTime(!foundation::Define::IsTesting());
}

struct OnlineRecorder {
    host::Subscription pause;
    host::Subscription quit;
};

}  // namespace

RewardList WelcomeBackPopup::Rewards() {
    return {RewardInfo::FireBall(1), RewardInfo::Coin(30)};
}

bool WelcomeBackPopup::CanShowWelcomeBackPopup() {
    const host::DateTime last = PlayerInfo::LastOnlineLoginDate();
    // A default date means that no login has been stored yet, so a new player is not welcomed
    // back.
    if (last == host::DateTime() || !CanUseServerTime()) return false;
    // With a threshold of 4, an absence of 3 days and 23 hours is refused and one of exactly 4
    // days passes.
    return (Now() - last).TotalDays() >= comebackDay;
}

bool WelcomeBackPopup::IsOnTimer() {
    const auto* timer = foundation::CountdownTimerManager::Instance().GetTimer(addMoveTimerKey);
    return timer && !timer->IsDone();
}

void WelcomeBackPopup::RecordOnline() {
    PlayerInfo::UpdateLastOnlineLoginDate();
}

void WelcomeBackPopup::Install(host::App& app) {
    auto& recorder = app.Service<OnlineRecorder>();
    recorder.pause = app.onPause.Connect([](bool paused) {
        // Coming back to the foreground must not record, or the absence would be wiped out before
        // it could be measured.
        if (paused) RecordOnline();
    });
    recorder.quit = app.onQuit.Connect([] { RecordOnline(); });
}

void WelcomeBackPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    claiming_ = false;
    SetShown(claimButton, true);
}

void WelcomeBackPopup::OnClickClaim() {
    ButtonFeedback();
    // Tested before the claim starts, so a failure leaves the button shown and the claim open to
    // another try.
    if (!CanUseServerTime()) {
        if (IsPopupBuilt("NoConnectionPopup"))
            ui::PopupManager::Instance().Show("NoConnectionPopup");
        else
            ShowToast("No connection. Try again once you are online.");
        return;
    }
    // Stops a second tap from opening a second reward popup; the flag is cleared only when the
    // popup is entered again.
    if (claiming_) return;
    claiming_ = true;
    StartRoutine(Claim());
}

host::Task<> WelcomeBackPopup::Claim() {
    RewardPopup::Param param;
    param.zone = kName;
    param.rewards = Rewards();
    // Recorded in the same write as the grant: a kill before it leaves the gift due, after it
    // leaves it paid once.
    param.onClickClaim = [] {
        // The end time is taken from the device clock: a claim at 10:00 sets 10:30.
        foundation::CountdownTimerManager::Instance().SetTimer(
            addMoveTimerKey, host::DateTime::Now().AddMinutes(kTimerMinutes), false);
        RecordOnline();
    };
    SetShown(claimButton, false);
    co_await ui::PopupManager::Instance().ShowAsync(RewardPopup::kName, ui::HandlerParam(std::move(param)));
    co_await CloseOwnPopup(kName);
}

}  // namespace game
