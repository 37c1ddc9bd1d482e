#include "game/main_page/entry_popups.h"

#include <fmt/format.h>

#include <any>

#include "foundation/scene/screen_lock.h"
#include "foundation/storage/player_prefs.h"
#include "game/bundles/bundle_items.h"
#include "game/bundles/bundle_popup.h"
#include "game/cloud_save/sync_popups.h"
#include "game/economy/daily_gift/daily_gift_manager.h"
#include "game/economy/daily_gift/daily_gift_popup.h"
#include "game/economy/daily_gift/welcome_back_popup.h"
#include "game/economy/dragon/dragon_screens.h"
#include "game/economy/progress/data_helpers.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/status/status_overlay.h"
#include "game/episodes/episode_manager.h"
#include "game/episodes/episode_unlock.h"
#include "game/events/black_friday/black_friday.h"
#include "game/events/daily_spin/daily_spin.h"
#include "game/events/event_setup.h"
#include "game/events/piggy_bank/piggy_bank.h"
#include "game/events/season_pass/season_pass_screens.h"
#include "game/events/win_streak/win_streak.h"
#include "game/main_page/exit_popups.h"
#include "game/main_page/main_page.h"
#include "game/tutorial/page_tutorial.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/startup/director.h"
#include "ui/page/page_manager.h"
#include "ui/page/page_utility.h"
#include "ui/popup/popup_manager.h"

namespace game {

namespace {

constexpr std::string_view kCategory = "MainPage";

const bool* AsBool(const ui::HandlerParam& param) {
    return std::any_cast<bool>(&param);
}

}  // namespace

PopupCheckList CheckablePopupHelper::GetAllPopupCheckList() {
    // The game's features in the fixed order; the welcome back stands just before the day's gift.
    // The season pass's end comes first of all.
    return {host::MakeRef<SeasonPassEndCheck>(),      host::MakeRef<PiggyBankOpenPopupCheck>(),
            host::MakeRef<BundlePopupCheck>(),        host::MakeRef<BlackFridayPopupCheck>(),
            host::MakeRef<DragonUnlockPopupCheck>(),  host::MakeRef<RateUsPopupCheck>(),
            host::MakeRef<CollectBlockEndCheck>(),    host::MakeRef<CollectBlockOpenCheck>(),
            host::MakeRef<WinStreakOpenCheck>(),      host::MakeRef<SeasonPassPopupCheck>(),
            host::MakeRef<DailyMissionPopupCheck>(),  host::MakeRef<WelcomeBackPopupCheck>(),
            host::MakeRef<EpisodeUnlockPopupCheck>(), host::MakeRef<DailyGiftPopupCheck>(),
            host::MakeRef<DailySpinOpenCheck>(),      host::MakeRef<SaveYourProgressPopupCheck>()};
}

std::string EpisodeUnlockPopupCheck::PopupName() const {
    return episode::EpisodeUnlockPopup::kName;
}

bool EpisodeUnlockPopupCheck::CanShow() {
    return episode::EpisodeManager::Instance().NeedShowUnlockPopup();
}

host::Task<> WalkPopupChecks(PopupCheckList checks, std::function<bool()> stillOnPage) {
    for (const host::Ref<ui::BaseCheckablePopup>& check : checks) {
        // A page change that has begun is waited out too: the page may be on its way out.
        co_await host::WaitUntil([] {
            return ui::PopupManager::Instance().GetPopupStackCount() == 0 &&
                   !ui::PageManager::Instance().IsChanging() &&
                   !ui::PageUtility::Instance().IsChangePending();
        });
        if (!stillOnPage()) co_return;
        {
            const auto lock = foundation::ScreenMultiLock::Hold();
            co_await check->PreProcess();
        }
        if (!check->CanShow()) continue;
        const std::string name = check->PopupName();
        if (!IsPopupBuilt(name)) {
            host::Log(host::LogLevel::Verbose, kCategory, fmt::format("{} is due but not in the game", name));
            continue;
        }
        ui::HandlerParam result = co_await ui::PopupManager::Instance().QueueAsync(name, check->GetParam());
        if (ui::CloseCallback callback = check->GetCloseCallback()) callback(result);
        co_await check->CloseCallbackAsync(std::move(result));
    }
}

// ---- BundlePopupCheck

std::string BundlePopupCheck::PopupName() const {
    return BundlePopup::kName;
}

ui::HandlerParam BundlePopupCheck::GetParam() {
    return BundlePopupParam{currentBundleId, false};
}

bool BundlePopupCheck::CanShow() {
    if (MainPage::PageEnterCount() < 2) return false;
    const auto due = BundleItemManager::GetBundleIdWhenEnterMainPage();
    if (!due) return false;
    currentBundleId = *due;
    return true;
}

ui::CloseCallback BundlePopupCheck::GetCloseCallback() {
    return [id = currentBundleId](const ui::HandlerParam&) { BundleItemManager::SetAsEverShown(id, true); };
}

// ---- DragonUnlockPopupCheck

std::string DragonUnlockPopupCheck::PopupName() const {
    return DragonUnlockPopup::kName;
}

bool DragonUnlockPopupCheck::CanShow() {
    // The nest's tutorial comes first: the dragon's arrival follows on a later entry.
    return MainPageTutorialHelper::IsClearTutorial() && DragonUnlockPopup::IsDue();
}

// ---- RateUsPopupCheck

std::string RateUsPopupCheck::PopupName() const {
    return HavingFunPopup::kName;
}

bool RateUsPopupCheck::CanShow() {
    return RateData::CanShowRatePopup();
}

host::Task<> RateUsPopupCheck::CloseCallbackAsync(ui::HandlerParam closeParam) {
    const bool* enjoys = AsBool(closeParam);
    if (!enjoys) co_return;
    co_await ui::PopupManager::Instance().QueueAsync(*enjoys ? RateUsPopup::kName
                                                             : SendUsFeedbackPopup::kName);
}

// ---- WelcomeBackPopupCheck

std::string WelcomeBackPopupCheck::PopupName() const {
    return WelcomeBackPopup::kName;
}

bool WelcomeBackPopupCheck::CanShow() {
    return WelcomeBackPopup::CanShowWelcomeBackPopup();
}

// ---- DailyGiftPopupCheck

std::string DailyGiftPopupCheck::PopupName() const {
    return DailyGiftPopup::kName;
}

bool DailyGiftPopupCheck::CanShow() {
    return DailyGiftHelper::CanShowDailyGiftPopup();
}

host::Task<> DailyGiftPopupCheck::CloseCallbackAsync(ui::HandlerParam closeParam) {
    if (const auto* rewards = std::any_cast<RewardList>(&closeParam))
        co_await DailyGiftPopup::ObtainRewardAfterCloseAsync(*rewards);
}

// ---- SaveYourProgressPopupCheck

namespace {
struct SaveYourProgressOffer {
    bool needShow = false;
};
}  // namespace

bool SaveYourProgressPopupCheck::NeedShow() {
    return host::App::Get().Service<SaveYourProgressOffer>().needShow;
}

void SaveYourProgressPopupCheck::SetNeedShow(bool value) {
    host::App::Get().Service<SaveYourProgressOffer>().needShow = value;
}

std::string SaveYourProgressPopupCheck::PopupName() const {
    return SaveYourProgressPopup::kName;
}

bool SaveYourProgressPopupCheck::CanShow() {
    return platform::orlim::OrlimHelper::Instance().IsReadyToSocialLogin() &&
           platform::Director::IsNetworkOK() && NeedShow();
}

ui::CloseCallback SaveYourProgressPopupCheck::GetCloseCallback() {
    return [](const ui::HandlerParam& result) {
        SetNeedShow(false);
        if (const bool* signedIn = AsBool(result); signedIn && *signedIn)
            ui::PopupManager::Instance().CloseByName(SaveYourProgressPopup::kName, {}, true);
    };
}

}  // namespace game
