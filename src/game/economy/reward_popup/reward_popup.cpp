/*
 * Shows a reward list with a claim button and plays the icons' gain animation before closing.
 * OnWillEnter resets the state of the last opening and lays out the icons; OnClickClaim lets one
 * Claim through per opening. Claim runs the caller's callback, the gain log and the grant inside
 * one write batch, then locks the screen and picks the animation by willUpdateWallet. For rewards
 * paid beforehand the coin counter is frozen on entering, and coinFrozen_ tells OnWillLeave
 * whether that freeze is still to be undone.
 */
#include "game/economy/reward_popup/reward_popup.h"

#include <algorithm>

#include "game/economy/popups/popup_parts.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/reward_view/gain_item_helper.h"
#include "game/economy/reward_view/reward_drawer.h"
#include "game/economy/status/coin_status.h"
#include "game/economy/status/status_overlay.h"
#include "game/economy/store/item_ids.h"
#include "game/economy/store/wallet.h"
#include "game/logs/log_helper.h"
#include "host/animation/tween.h"
#include "host/controls/layout.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/text/label.h"

namespace game {
namespace {

bool HasItem(const RewardList& rewards, std::string_view id) {
    return std::any_of(rewards.begin(), rewards.end(), [id](const auto& r) { return r && r->itemId == id; });
}

}  // namespace

float RewardPopup::IconScaleRatioByRewardCount(std::size_t count) {
    // Exactly three icons shrink; four or more keep full size, as one or two do.
    return count == 3 ? 0.75f : 1.0f;
}

void RewardPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    // Cleared first, so an opening without a Param shows the defaults and not the rewards of the
    // opening before.
    param_ = {};
    if (const Param* given = std::any_cast<Param>(&param)) param_ = *given;
    // Done before the scale is chosen by count and before drawers are matched to rewards by index;
    // the later steps can then read each reward without a null test.
    std::erase(param_.rewards, nullptr);
    claiming_ = false;
    granted_ = false;
    // Claim switches the grid off for the flights, so each opening has to switch it on again.
    if (gridContainer) gridContainer->SetEnabled(true);
    sendLog_ = param_.willSendLog;

    const float ratio = IconScaleRatioByRewardCount(param_.rewards.size());
    // Three rewards give 50 * 0.75 = 37.5; other counts keep 50.
    if (gridContainer) gridContainer->spacing = glm::vec2(DefaultSpacing * ratio);
    // Paid already: the coin counter shows what was held before, until the icons have landed.
    if (HasItem(param_.rewards, item::kCoin) && !param_.willUpdateWallet) {
        CoinStatus::DisableAutoUpdate(Wallet::GetItemCount(std::string(item::kCoin)));
        // Remembers that this popup froze the counter, so that OnWillLeave lifts only a freeze
        // made here.
        coinFrozen_ = true;
    }
    if (rewardDrawerHolder)
        rewardDrawerHolder->SetDrawers(param_.rewards, ratio, RewardDrawer::kOriginFontSize);
    SetShown(claimButton, true);
    // With no sprite the image is hidden, so a title from an earlier opening does not stay.
    const host::render::Sprite* title =
        param_.titleSpriteName.empty() ? nullptr : FindSprite(param_.titleSpriteName);
    if (titleImage) {
        titleImage->GetNode().SetActive(title != nullptr);
        if (title) titleImage->sprite = title;
    }
    SetText(titleText, param_.titleText);
    SetText(titleGradientText, param_.titleText);
}

void RewardPopup::OnWillLeave() {
    BasePopupHandler::OnWillLeave();
    if (coinFrozen_) {
        CoinStatus::EnableAutoUpdate();
        coinFrozen_ = false;
    }
    lock_.Release();
}

void RewardPopup::OnEscape() {
    // Claim hides the button at once, so a second press of the back key finds nothing to do.
    if (CanEscape() && IsShown(claimButton)) OnClickClaim();
}

void RewardPopup::OnClickClaim() {
    // Stays set until the next OnWillEnter, so a double tap starts one Claim and runs onClickClaim
    // once.
    if (claiming_) return;
    claiming_ = true;
    StartRoutine(Claim());
}

host::Task<> RewardPopup::Claim() {
    ButtonFeedback();
    SetShown(claimButton, false);
    if (titleText) titleText->GetNode().SetActive(false);
    if (titleGradientText) titleGradientText->GetNode().SetActive(false);
    {
        // What the caller records on claim and the grant reach the disk together.
        const StoredWriteBatch batch;
        if (param_.onClickClaim) param_.onClickClaim();
        // Has to come before the grant, which sets granted_ and would make this test fail. Rewards
        // the caller granted itself are not logged here.
        if (sendLog_ && param_.willUpdateWallet && !granted_)
            LogHelper::SendGainLog(param_.rewards, param_.status, param_.zone);
        if (param_.willUpdateWallet && !granted_) {
            // The counters hold still until each icon lands, then count what the wallet holds.
            StatusOverlay::DisableAutoUpdate();
            RewardManager::GainRewards(param_.rewards, param_.zone);
            granted_ = true;
        }
    }

    // The batch has closed by now: its scope ends before the first co_await, so it is not held
    // open while the icons move.
    lock_ = foundation::ScreenMultiLock::Hold();
    // Coins are tested first: a list with both coins and hearts selects the coin status.
    const std::string select = HasItem(param_.rewards, item::kCoin)    ? GainItemHelper::kCoinStatus
                               : HasItem(param_.rewards, item::kHeart) ? GainItemHelper::kHeartStatus
                                                                       : "";
    StatusOverlay::ShowUpOnPopup(false, true, select);
    // Laid out once: the icons move on their own from here on.
    if (gridContainer) {
        gridContainer->Arrange();
        gridContainer->SetEnabled(false);
    }
    if (param_.willUpdateWallet)
        co_await FlyToDestinations();
    else
        co_await AnimateInPlace();

    // Claim lifts the freeze itself here; clearing coinFrozen_ keeps OnWillLeave from doing it
    // once more.
    StatusOverlay::EnableAutoUpdate();
    coinFrozen_ = false;
    StatusOverlay::ShowDownUnderPopup(false);
    lock_.Release();
    co_await CloseOwnPopup(kName);
}

host::Task<> RewardPopup::FlyToDestinations() {
    // The conditional yields a temporary vector, which the reference keeps alive across the
    // co_awaits below.
    const auto& drawers =
        rewardDrawerHolder ? rewardDrawerHolder->GetAllDrawers() : std::vector<host::Handle<RewardDrawer>>{};
    host::Sequence flights;
    std::vector<std::pair<IGainAnimatable*, std::shared_ptr<RewardInfo>>> arrivals;
    for (std::size_t i = 0; i < drawers.size() && i < param_.rewards.size(); ++i) {
        const auto& reward = param_.rewards[i];
        IGainAnimatable* target = GainItemHelper::GetDestination(reward.get());
        // A reward without a destination gets no flight, and its icon stays in the row.
        if (!drawers[i] || !target) continue;
        target->GainItem(reward.get());
        host::Node& node = drawers[i]->GetNode();
        host::Sequence one;
        one.Append(host::Tween::Move(node, target->GetDestPos(reward.get()), 0.8).Ease(host::Ease::InBack));
        // Not every target is a host::Counted. For one that is not, `life` is empty from the
        // start, so `counted` records the difference: an empty handle means "gone" only if it was
        // set when the flight began.
        host::Handle<host::Counted> life(dynamic_cast<host::Counted*>(target));
        const bool counted = static_cast<bool>(life);
        one.AppendCallback([target, life, counted, reward] {
            // The target may have gone while the icon flew (its popup closed).
            if (!counted || life) target->OnArrived(reward.get());
            PlaySound("item_get");
        });
        one.Append(host::Tween::Scale(node, 0.0f, 0.2));
        // Inserted at 0, the flights run side by side: 0.8 to move and 0.2 to shrink make 1.0 in
        // all, for one icon or five.
        flights.Insert(0, one);
    }
    co_await flights;
    co_await host::Delay(0.5);
}

host::Task<> RewardPopup::AnimateInPlace() {
    const auto& drawers =
        rewardDrawerHolder ? rewardDrawerHolder->GetAllDrawers() : std::vector<host::Handle<RewardDrawer>>{};
    // Started on the overlay's tasks and not awaited, so the fixed delay after the loop is what
    // keeps the popup open meanwhile.
    for (std::size_t i = 0; i < drawers.size() && i < param_.rewards.size(); ++i)
        if (drawers[i])
            StatusOverlay::Tasks().Start(
                GainItemHelper::AnimateGainItem(drawers[i]->GetNode(), param_.rewards[i]));
    co_await host::Delay(1.5);
}

}  // namespace game
