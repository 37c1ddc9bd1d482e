/*
 * Offers the day's rewarded videos and pays for each through RewardPopup. Redraw reads today's
 * count and picks the reward from it; OnClickWatch shows the ad, whose callback starts PayVideo if
 * the video was completed. PayVideo draws the new count ahead of the claim, lets the claim store
 * it, then tells the listeners and redraws or closes. todayWatchCount_ and currentReward_ are set
 * only in Redraw, so they stand for the last drawing, while the stored count is the one that
 * lasts.
 */
#include "game/economy/reward_popup/reward_video_popup.h"

#include <fmt/format.h>

#include "foundation/network/network_checker.h"
#include "foundation/scene/screen_lock.h"
#include "foundation/time/game_time.h"
#include "game/economy/popups/popup_parts.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/reward_popup/reward_popup.h"
#include "game/economy/reward_view/gauges.h"
#include "game/economy/store/reward_tables.h"
#include "game/economy/store/store_data.h"
#include "game/logs/log_helper.h"
#include "host/animation/tween.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "platform/promotion/ad_formats.h"
#include "ui/popup/popup_manager.h"

namespace game {
namespace {

// Held as an app service and not in the popup, so listeners can connect while no popup is open.
struct RewardVideoEvents {
    host::Signal<int> watched;
};

double Clock() {
    return host::App::Get().GetScheduler().Time().time;
}

}  // namespace

std::shared_ptr<RewardInfo> RewardVideoPopup::BoosterOf(int watchedToday) {
    switch (watchedToday) {
        case 0:
            return RewardInfo::Rocket(1);
        case 1:
            return RewardInfo::Bomb(1);
        // Takes the third video, and also a count of three, which Redraw passes once the day's
        // videos are used up; the button is off by then.
        default:
            return RewardInfo::SpellBook(1);
    }
}

int RewardVideoPopup::GetTodayWatchCount() {
    return foundation::DatePlayerPrefsHelper::GetCountToday(TodayWatchCountKey);
}

bool RewardVideoPopup::CanWatchVideo() {
    // An index of 5 is still refused; 6 is the first to pass.
    return !StoreData::IsRich() && PlayerInfo::HighestClearedLevelIndex() > 5;
}

host::Signal<int>& RewardVideoPopup::OnWatchRewardVideo() {
    return host::App::Get().Service<RewardVideoEvents>().watched;
}

void RewardVideoPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    Redraw();
    // The cast keeps the fraction: one video of three gives about 0.33, where integer division
    // would give 0.
    if (gauge) gauge->UpdateGaugeSlider(static_cast<float>(todayWatchCount_) / DailyVideos, true);
    LogHelper::CreateChanceLoggerIfNotExist(kName, common_log::How::ICON_TOUCH);
    UpdateTimerText();
}

void RewardVideoPopup::OnWillLeave() {
    BasePopupHandler::OnWillLeave();
    // The ad's callback may have ended this process already, hence the call that allows for none.
    LogHelper::RemoveChanceProcessIfExist(kName);
}

void RewardVideoPopup::Redraw() {
    todayWatchCount_ = GetTodayWatchCount();
    const int k = todayWatchCount_;
    if (videoButton) {
        if (auto* button = videoButton->GetComponent<host::controls::Button>())
            button->SetInteractable(k < DailyVideos);
    }
    SetText(videoButtonText, fmt::format("Watch ({}/{})", k, DailyVideos));
    DrawMarks(k);
    // Fixes what the next video pays: with one watched today, 8 coins and a bomb.
    currentReward_ = {RewardInfo::Coin(RewardCoin), BoosterOf(k)};
}

void RewardVideoPopup::DrawMarks(int watched) {
    if (!days) return;
    for (std::size_t i = 0; i < days->ChildCount(); ++i) {
        host::Node* day = days->Child(i);
        // Children count from zero: with two watched, the first two show "Received" and the third
        // still shows "Amount".
        const bool received = static_cast<int>(i) < watched;
        if (host::Node* mark = day->FindChild("Received")) mark->SetActive(received);
        if (host::Node* amount = day->FindChild("Amount")) amount->SetActive(!received);
    }
}

void RewardVideoPopup::Update() {
    // Returns early until nextTick_, so the text is not formatted again at each update.
    if (Clock() < nextTick_) return;
    UpdateTimerText();
}

void RewardVideoPopup::UpdateTimerText() {
    nextTick_ = Clock() + 1;
    const host::DateTime now = host::DateTime::Now();
    // Time from now to the start of the next date. 3725 seconds left read 01:02:05: 3725 / 3600 is
    // 1, 62 % 60 is 2 and 3725 % 60 is 5.
    const auto left = static_cast<long long>((now.Date().AddDays(1) - now).TotalSeconds());
    SetText(timerText, fmt::format("{:02}:{:02}:{:02}", left / 3600, left / 60 % 60, left % 60));
}

void RewardVideoPopup::OnClickWatch() {
    ButtonFeedback();
    if (!foundation::DeviceNetwork::Instance().isAvailable()) return;
    if (todayWatchCount_ >= DailyVideos) return;
    // Taken only after both early returns, which would otherwise leave the screen locked. The
    // callback releases it first, whatever the result.
    foundation::ScreenLock::Lock("Loading...");
    LogHelper::ChanceClassification(kName, common_log::Classification::REWARD, "watchad");
    // The popup may be gone when the ad reports back; the handle then tests false and PayVideo is
    // not started on it.
    const host::Handle<RewardVideoPopup> self(this);
    RewardVideoAds::ShowVideoAd(kAdZone, [self](Video::Result result) {
        foundation::ScreenLock::Unlock();
        if (result == Video::Result::COMPLETE_SHOW) {
            LogHelper::EndChanceProcessIfExist(kName, "success");
            if (self) self->StartRoutine(self->PayVideo());
            return;
        }
        LogHelper::EndChanceProcessIfExist(kName, std::string(platform::promotion::ToString(result)));
        // A video closed early pays nothing and says nothing more.
        RewardVideoAds::ShowFailure(result);
    });
}

host::Task<> RewardVideoPopup::PayVideo() {
    const RewardList rewards = currentReward_;  // chosen as the popup was drawn
    // The video counts when its reward is claimed, in the claim's commit: a kill before the claim
    // leaves the video unwatched and unpaid, one after it leaves both.
    const int watched = GetTodayWatchCount() + 1;
    // Ahead of the stored count: with one video stored, the label reads "Watch (2/3)" and the
    // gauge moves to about 0.67.
    SetText(videoButtonText, fmt::format("Watch ({}/{})", watched, DailyVideos));
    {
        // Keeps taps out while the gauge and marks move. It has to be released before RewardPopup
        // opens, whose claim button needs a tap.
        foundation::ScreenLock::Lock();
        if (gauge) co_await gauge->UpdateGaugeSlider(static_cast<float>(watched) / DailyVideos, false, 0.5f);
        DrawMarks(watched);
        co_await host::Delay(0.5);
        foundation::ScreenLock::Unlock();
    }
    // Resumes after RewardPopup has closed, so the Redraw below reads a count that includes this
    // video and picks the next booster.
    co_await ui::PopupManager::Instance().ShowAsync(
        RewardPopup::kName, ui::HandlerParam(RewardPopup::Param{
                                .zone = kName,
                                .status = common_log::OmbrickStatus::EARN_AD,
                                .rewards = rewards,
                                .onClickClaim = [] {
                                    // Runs within the write batch of RewardPopup::Claim. It
                                    // captures nothing, so it does not depend on this popup still
                                    // being there.
                                    LogHelper::SendEventLog("reward_free_coins");
                                    foundation::DatePlayerPrefsHelper::AddCountToday(TodayWatchCountKey, 1);
                                }}));
    OnWatchRewardVideo().Emit(watched);
    // After the third video 3 < 3 fails and the popup closes, as there is nothing left to watch
    // today.
    if (watched < DailyVideos)
        Redraw();
    else
        ui::PopupManager::Instance().CloseByName(kName);
}

void RewardVideoPopup::OnClickQuit() {
    ButtonFeedback();
    ui::PopupManager::Instance().CloseByName(kName);
}

bool RewardVideoButton::CanShow() const {
    // The first test is about the player, the second about today; the popup does not repeat the
    // first when it opens, so this button is where it is applied.
    return RewardVideoPopup::CanWatchVideo() &&
           RewardVideoPopup::GetTodayWatchCount() < RewardVideoPopup::DailyVideos;
}

void RewardVideoButton::OnClickRewardVideo() {
    ButtonFeedback();
    ui::PopupManager::Instance().Show(RewardVideoPopup::kName);
}

}  // namespace game
