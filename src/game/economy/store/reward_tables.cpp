/*
 * Draws rewards by integer weight, shows rewarded videos through hooks that the ad module
 * supplies, and numbers the weeks of a year. A video locks the screen, and its closing callback
 * unlocks it, answers the caller and, after a complete view, logs it and emits a signal shared
 * through the app.
 */
#include "game/economy/store/reward_tables.h"

#include "foundation/diagnostics/debugger.h"
#include "foundation/network/network_checker.h"
#include "foundation/scene/screen_lock.h"
#include "foundation/utility/random.h"
#include "game/logs/log_helper.h"
#include "host/core/app.h"
#include "platform/core/platform.h"
#include "ui/popup/popup_manager.h"
#include "ui/toast/toast.h"

namespace game {
namespace {

struct VideoEvents {
    host::Signal<> successAdRewardWatching;
};

}  // namespace

int RewardProbTable::TotalWeight() const {
    int total = 0;
    for (const auto& reward : rewards)
        total += reward ? reward->probability : 0;
    return total;
}

// Walks the running sum of the weights. With weights 5, 0 and 3 the sums are 5, 5 and 8: a draw of
// 4 gives the first entry, 5 gives the third, and the entry of weight 0 is never drawn. A draw of
// 8 or more gives null.
std::shared_ptr<RewardAndProbInfo> RewardProbTable::EntryAt(int r) const {
    int running = 0;
    for (const auto& reward : rewards) {
        if (!reward) continue;
        running += reward->probability;
        if (r < running) return reward;
    }
    return nullptr;
}

std::shared_ptr<RewardAndProbInfo> RewardProbTable::Pick() const {
    const int total = TotalWeight();
    if (total <= 0) return nullptr;
    return EntryAt(foundation::SharedRandom().Next(0, total));
}

RewardVideoHooks& RewardVideoHooks::Instance() {
    return host::App::Get().Service<RewardVideoHooks>();
}

bool RewardVideoAds::IsAvailableRewardVideoAd() {
    if (!foundation::DeviceNetwork::Instance().isAvailable()) return false;
    const auto& hooks = RewardVideoHooks::Instance();
    return hooks.isPossibleToShowVideo && hooks.isPossibleToShowVideo();
}

void RewardVideoAds::ShowVideoAd(const std::string& zone, std::function<void(Video::Result)> callback) {
    const auto& hooks = RewardVideoHooks::Instance();
    // The second test covers an ad module that reports a video as possible but has set no function
    // to show it.
    if (!IsAvailableRewardVideoAd() || !hooks.showRewardedVideo) {
        if (callback) callback(Video::Result::NOT_POSSIBLE_TO_SHOW);
        return;
    }
    foundation::ScreenLock::Lock();
    // Coming back from the ad is not a return from the background.
    platform::Platform::SetRecoverPoint("videoad");
    foundation::Debugger::Assert(!zone.empty(), "RewardVideoAds :: ShowVideoAd : zone is empty");
    hooks.showRewardedVideo(zone, [callback = std::move(callback)](Video::Result result) {
        // Unlocked before the callback, so the caller can already use the screen.
        foundation::ScreenLock::Unlock();
        if (callback) callback(result);
        if (result != Video::Result::COMPLETE_SHOW) return;
        LogHelper::SendActionEvent(ActionCampaign::GET_AD_REWARD);
        LogHelper::SendEventLog("reward_watch_all");
        OnSuccessAdRewardWatching().Emit();
    });
}

void RewardVideoAds::ShowFailure(Video::Result result) {
    switch (result) {
        case Video::Result::COMPLETE_SHOW:
        case Video::Result::USER_CANCELED:
            return;
        case Video::Result::LOAD_TIMEOUT:
            if (auto* toast = ui::ToastMessageSystem::Instance())
                toast->ShowMessage("The ad is currently unavailable,\ncould you try again in a minute?", 0);
            return;
        default:
            break;
    }
    const bool online = foundation::DeviceNetwork::Instance().isAvailable();
    // Online, only NOT_POSSIBLE_TO_SHOW counts as a lack of ads; other failures get the connection
    // popup.
    const bool noFill = result == Video::Result::NOT_POSSIBLE_TO_SHOW && online;
    ui::PopupManager::Instance().Show(noFill ? "NoAdsPopup" : "NoConnectionPopup");
}

host::Signal<>& RewardVideoAds::OnSuccessAdRewardWatching() {
    return host::App::Get().Service<VideoEvents>().successAdRewardWatching;
}

// If 1 January is a Thursday, firstWeekday is 3: Sunday the 4th gives (3 + 3) / 7 + 1 = 1 and
// Monday the 5th gives (4 + 3) / 7 + 1 = 2.
int GetWeekOfYear(host::DateTime time) {
    const int weekdayOfDay = (time.DayOfWeek() + 6) % 7;  // Monday 0
    const int dayIndex = time.DayOfYear() - 1;
    // The weekday of 1 January, Monday 0.
    const int firstWeekday = ((weekdayOfDay - dayIndex) % 7 + 7) % 7;
    return (dayIndex + firstWeekday) / 7 + 1;
}

}  // namespace game
