#include "game/economy/daily_gift/daily_gift_popup.h"

#include <fmt/format.h>

#include "game/economy/daily_gift/daily_gift_manager.h"
#include "game/economy/daily_gift/day_check_helper.h"
#include "game/economy/popups/popup_parts.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/reward_popup/reward_chest.h"
#include "game/economy/reward_view/iap_reward_popup.h"
#include "game/economy/reward_view/reward_drawer.h"
#include "game/economy/status/status_overlay.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "ui/popup/popup_manager.h"

namespace game {
namespace {

// A day's rewards are drawn small enough for two to stand inside a day's cream (three the last
// day's), their counts in a larger face so that they still read at a glance.
constexpr float kDrawerScale = 0.5f;
constexpr float kDrawerFontSize = 54;

}  // namespace

void DailyGiftItem::Setup(int dayIndex, DailyGiftItemStatus status, const RewardList& rewards) {
    status_ = status;
    const bool today = status == DailyGiftItemStatus::TODAY || status == DailyGiftItemStatus::TODAY_RECEIVED;
    const bool received =
        status == DailyGiftItemStatus::RECEIVED || status == DailyGiftItemStatus::TODAY_RECEIVED;
    SetShown(todayBackground, today);
    SetShown(todayFrame, today);
    SetText(dayTitle, today ? std::string("Today") : fmt::format("Day {}", dayIndex + 1));
    SetShown(rewardContent, received);
    SetShown(clearedBackground, received);
    SetShown(giftHolder, !received);

    if (rewardHolder) rewardHolder->SetDrawers(rewards, kDrawerScale, kDrawerFontSize);
}

void DailyGiftPopup::Start() {
    BasePopupHandler::Start();
    FindViews();
}

void DailyGiftPopup::FindViews() {
    if (!items_.empty()) return;
    host::Node& root = dayViewsRoot ? *dayViewsRoot : GetNode();
    for (DailyGiftItem* item : root.GetComponentsInChildren<DailyGiftItem>(true))
        items_.emplace_back(item);
    chestImages_ = FindImages(GetNode(), chestImagePaths);
}

void DailyGiftPopup::OnEnable() {
    BasePopupHandler::OnEnable();
    DailyGiftHelper::ToggleDayCheckListener(true);
    // A day that begins while the calendar is open moves "Today" on with it, so that the gift the
    // claim takes is the one shown; once the chest is up the calendar stays as it was.
    dayRedraw_ = DayCheckHelper::OnDayChanged().Connect([this] {
        DailyGiftHelper::Refresh();
        if (!claimStarted_ && !items_.empty()) Draw();
    });
}

void DailyGiftPopup::OnDisable() {
    BasePopupHandler::OnDisable();
    dayRedraw_.Reset();
    DailyGiftHelper::ToggleDayCheckListener(false);
}

void DailyGiftPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    FindViews();
    dailyRewardInfos_.clear();
    claimStarted_ = false;
    SetShown(claimButton, true);
    if (rewardChest) rewardChest->GetNode().SetActive(false);
    DailyGiftHelper::Refresh();
    Draw();
}

void DailyGiftPopup::Draw() {
    const int stack = DailyGiftManager::StackCount();
    PaintChest(chestImages_, stack < DailyGiftManager::GIFT_COUNT ? blueChestSprites : redChestSprites);
    const bool receivedToday = DailyGiftManager::HasTodayGiftAchieved();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (!items_[i]) continue;
        const int day = static_cast<int>(i);
        DailyGiftItemStatus status = DailyGiftItemStatus::NONE;
        if (day < stack - 1)
            status = DailyGiftItemStatus::RECEIVED;
        else if (day == stack - 1)
            status = receivedToday ? DailyGiftItemStatus::TODAY_RECEIVED : DailyGiftItemStatus::TODAY;
        items_[i]->Setup(day, status, DailyGiftManager::GetDailyRewardIndexOf(day));
    }
}

void DailyGiftPopup::OnDidLeave() {
    BasePopupHandler::OnDidLeave();
    lock_.Release();
}

bool DailyGiftPopup::CanEscape() const {
    return BasePopupHandler::CanEscape() && DailyGiftManager::HasTodayGiftAchieved();
}

void DailyGiftPopup::OnClickClose() {
    PlaySound("btn_click");
    if (dailyRewardInfos_.empty())
        ui::PopupManager::Instance().CloseByName(kName);
    else
        ui::PopupManager::Instance().CloseByName(kName, ui::HandlerParam(dailyRewardInfos_));
}

void DailyGiftPopup::OnClickClaim() {
    if (claimStarted_) return;
    ButtonFeedback();
    RewardList rewards = DailyGiftHelper::GetCurrentDailyRewardInfo();
    if (rewards.empty()) return;
    claimStarted_ = true;
    dailyRewardInfos_ = rewards;
    StartRoutine(Claim(std::move(rewards)));
}

host::Task<> DailyGiftPopup::Claim(RewardList rewards) {
    SetShown(claimButton, false);
    // Released however the chest's appearance ends, a closed popup included.
    lock_ = foundation::ScreenMultiLock::Hold();
    if (rewardChest) {
        rewardChest->GetNode().SetActive(true);
        co_await rewardChest->OpenRewardAsync(std::move(rewards));
    }
    lock_.Release();
}

host::Task<> DailyGiftPopup::ObtainRewardAfterCloseAsync(RewardList currentRewardInfos) {
    StatusOverlay::DisableAutoUpdate();
    {
        // The receipt and the gift reach the disk together: a kill keeps both or neither.
        const StoredWriteBatch batch;
        DailyGiftHelper::SetDidToday();
        RewardManager::GainRewards(currentRewardInfos, kGrantPlace);
    }
    co_await IapRewardPopup::Show(std::move(currentRewardInfos), true);
    StatusOverlay::EnableAutoUpdate();
}

}  // namespace game
