/*
 * Gathers the features' popup checks from the seam and walks them one at a time, awaiting each
 * popup to its close before the next check is looked at. A check is used in a fixed order:
 * PreProcess, CanShow, PopupName, GetParam, then the two close callbacks. The check classes add no
 * fields of their own; they ask the popup or helper that knows whether it is due. Two of them also
 * read the value their popup closed with to decide what follows.
 */
#include "game/main_page/entry_popups.h"

#include <fmt/format.h>

#include <any>

#include "foundation/scene/screen_lock.h"
#include "foundation/storage/player_prefs.h"
#include "game/economy/daily_gift/daily_gift_manager.h"
#include "game/economy/daily_gift/daily_gift_popup.h"
#include "game/economy/daily_gift/welcome_back_popup.h"
#include "game/economy/dragon/dragon_screens.h"
#include "game/economy/progress/data_helpers.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/status/status_overlay.h"
#include "game/main_page/exit_popups.h"
#include "game/main_page/main_page.h"
#include "game/main_page/page_tutorial.h"
#include "game/seams/main_page.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "ui/page/page_manager.h"
#include "ui/page/page_utility.h"
#include "ui/popup/popup_manager.h"

namespace game {

namespace {

constexpr std::string_view kCategory = "MainPage";

// The pointer form of any_cast gives null for an empty value or another type instead of throwing,
// so a close with no value is told apart from a close with false.
const bool* AsBool(const ui::HandlerParam& param) {
    return std::any_cast<bool>(&param);
}

}  // namespace

PopupCheckList CheckablePopupHelper::GetAllPopupCheckList() {
    // The features' checks in the seam's order: the season pass's end first of all, the welcome
    // back just before the day's gift.
    PopupCheckList checks;
    // Entries without a maker, and makers that return null, are left out, so the walk can use each
    // check without a test.
    for (const EntryCheck& check : MainPageSeam::Get().entryChecks.Entries())
        if (check.make)
            if (host::Ref<ui::BaseCheckablePopup> made = check.make()) checks.push_back(std::move(made));
    return checks;
}

// Both parameters are taken by value: the coroutine keeps them in its frame, where references
// could dangle after the first wait.
host::Task<> WalkPopupChecks(PopupCheckList checks, std::function<bool()> stillOnPage) {
    for (const host::Ref<ui::BaseCheckablePopup>& check : checks) {
        // A page change that has begun is waited out too: the page may be on its way out.
        co_await host::WaitUntil([] {
            return ui::PopupManager::Instance().GetPopupStackCount() == 0 &&
                   !ui::PageManager::Instance().IsChanging() &&
                   !ui::PageUtility::Instance().IsChangePending();
        });
        // Asked after the wait, during which the page may have changed; a no ends the whole walk,
        // not just this check.
        if (!stillOnPage()) co_return;
        {
            const auto lock = foundation::ScreenMultiLock::Hold();
            co_await check->PreProcess();
        }
        // Asked only once the earlier popups have closed and PreProcess has finished, so the
        // answer takes in what they changed.
        if (!check->CanShow()) continue;
        const std::string name = check->PopupName();
        if (!IsPopupBuilt(name)) {
            host::Log(host::LogLevel::Verbose, kCategory, fmt::format("{} is due but not in the game", name));
            continue;
        }
        ui::HandlerParam result = co_await ui::PopupManager::Instance().QueueAsync(name, check->GetParam());
        // The plain callback must read the result first, since the next line moves it away.
        if (ui::CloseCallback callback = check->GetCloseCallback()) callback(result);
        co_await check->CloseCallbackAsync(std::move(result));
    }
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
    // Closed with no answer, for example by the back key, the rating flow ends here.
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
    // The pointer looks into closeParam, which this coroutine's frame keeps alive until the grant
    // is over; a close without a reward list grants nothing here.
    if (const auto* rewards = std::any_cast<RewardList>(&closeParam))
        co_await DailyGiftPopup::ObtainRewardAfterCloseAsync(*rewards);
}

}  // namespace game
