/*
 * Runs the consolation from the debt check to the grant. ConsoleIfOwed starts GrantConsolation as
 * a background task, which picks the reward, shows the popup with it, waits for the close and only
 * then grants. The stored show count links the steps: PickReward reads it to choose the turn, and
 * OnWillEnter raises it as the popup opens, so the pick has to come first.
 */
#include "game/economy/reward_popup/video_show_fail_reward_popup.h"

#include <algorithm>

#include "foundation/storage/player_prefs.h"
#include "game/economy/reward_view/iap_reward_popup.h"
#include "game/economy/reward_view/reward_drawer.h"
#include "game/economy/status/status_overlay.h"
#include "game/economy/store/item_ids.h"
#include "game/economy/store/reward_tables.h"
#include "platform/promotion/guidelines.h"
#include "ui/popup/popup_manager.h"

namespace game {
namespace {

// The ready boosters a booster consolation draws from, by weight.
RewardProbTable ReadyBoosterTable(RewardType type, int amount) {
    const auto row = [&](std::string_view id, int weight) {
        return std::make_shared<RewardAndProbInfo>(type, std::string(id), amount, weight);
    };
    return RewardProbTable({row(item::kRocket, 45), row(item::kBomb, 35), row(item::kSpellBook, 20)});
}

// Copies the drawn row into a plain reward, leaving its weight behind.
std::shared_ptr<RewardInfo> Drawn(const RewardProbTable& table) {
    const auto entry = table.Pick();
    return std::make_shared<RewardInfo>(entry->type, entry->itemId, entry->count);
}

}  // namespace

int VideoShowFailRewardPopup::ShowCount() {
    return foundation::StoredPreferences().GetInt(kShowCountKey, 0);
}

std::shared_ptr<RewardInfo> VideoShowFailRewardPopup::PickReward() {
    // With 5 shows counted, 5 % 4 = 1 gives the timed booster. A negative stored count is raised
    // to 0 first, since its remainder could be negative and would fall through to the coins.
    switch (std::max(ShowCount(), 0) % 4) {
        case 0:
            return RewardInfo::InfiniteHeart(15);
        case 1:
            return Drawn(ReadyBoosterTable(RewardType::TIME, 15));
        case 2:
            return Drawn(ReadyBoosterTable(RewardType::COUNT, 1));
        default:
            return RewardInfo::Coin(50);
    }
}

void VideoShowFailRewardPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    const auto* reward = std::any_cast<std::shared_ptr<RewardInfo>>(&param);
    // An opening without a reward returns here, so it does not use up a turn of the rotation.
    if (!reward || !*reward) return;
    if (drawer) drawer->DrawReward(**reward);
    auto& prefs = foundation::StoredPreferences();
    prefs.SetInt(kShowCountKey, ShowCount() + 1);
    prefs.Save();
}

void VideoShowFailRewardPopup::OnClickOk() {
    ui::PopupManager::Instance().CloseByName(kName);
}

host::Task<> VideoShowFailRewardPopup::GrantConsolation(std::string where) {
    // Picked once and shared, so the booster drawn here is the one shown and the one granted.
    auto reward = PickReward();
    auto& popups = ui::PopupManager::Instance();
    auto closing = popups.ShowAsync(kName, ui::HandlerParam(reward));
    platform::promotion::VideoShowFailHandleGuide::RecordAfterFailRewardGranted();
    co_await std::move(closing);
    StatusOverlay::DisableAutoUpdate();
    // A `where` of "life" is recorded as "life_showfail".
    RewardManager::GainRewards({reward}, where + "_showfail");
    co_await IapRewardPopup::Show({reward}, true);
    StatusOverlay::EnableAutoUpdate();
}

bool VideoShowFailRewardPopup::ConsoleIfOwed(const std::string& where) {
    if (!platform::promotion::VideoShowFailHandleGuide::IsRewardNeed()) return false;
    // The task outlives this call, which is why GrantConsolation takes `where` by value. True
    // means started, not yet granted.
    StatusOverlay::Tasks().Start(GrantConsolation(where));
    return true;
}

}  // namespace game
