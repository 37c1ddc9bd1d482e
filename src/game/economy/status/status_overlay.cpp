/*
 * Raises the coin and heart counters over popups, lowers them again, and plays rewards into them.
 * One app-wide state holds the current overlay, the entered flag, the coin jar and a stack of
 * saved views. ShowUpOnPopup pushes the view it replaces and ShowDownUnderPopup pops and applies
 * it, so the calls must come in nested pairs, after OnWillEnter has run once. Counter sources may
 * be handed over before the overlay exists; tasks wait until Awake has registered the instance,
 * then pass them on.
 */
#include "game/economy/status/status_overlay.h"

#include <filesystem>
#include <stdexcept>

#include "foundation/scene/screen_lock.h"
#include "game/economy/reward_view/gain_item_helper.h"
#include "game/economy/status/coin_status.h"
#include "game/economy/status/heart_status.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "ui/popup/base_popup.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_manager.h"

namespace game {
namespace {

constexpr std::string_view kCategory = "StatusOverlay";

struct OverlayState {
    host::Handle<StatusOverlay> instance;
    bool isInited = false;
    int coinJar = 0;
    std::vector<StatusViewState> statusActiveStack;
    // The late hand-overs of the counters' sources, which wait for the overlay to exist.
    host::TaskScope tasks{"StatusOverlay"};
};

OverlayState& State() {
    return host::App::Get().Service<OverlayState>();
}

// A source handed over before the overlay exists, with the life of its object when that is
// counted (the main page), so that one gone meanwhile is not handed on.
template <class T>
struct LateSource {
    T* source = nullptr;
    host::Handle<host::Counted> life;
    bool counted = false;
    // The cast finds out at run time whether the source is a counted object. If it is not, there
    // is no life to watch and Get() returns the pointer unconditionally, so such a source has to
    // outlive the wait by itself.
    explicit LateSource(T& given) : source(&given) {
        auto* object = dynamic_cast<host::Counted*>(&given);
        life = host::Handle<host::Counted>(object);
        counted = object != nullptr;
    }
    T* Get() const { return !counted || life ? source : nullptr; }
};

// The source is taken by value, so the coroutine keeps its own copy while it waits, long after the
// caller has returned.
host::Task<> SetLazyHeart(LateSource<IHeartStatusMediator> mediator) {
    co_await host::WaitUntil([] { return State().instance.Get() != nullptr; });
    StatusOverlay& overlay = *State().instance;
    // Asked for only after the wait, because a counted source may have gone in the meantime; the
    // overlay then keeps the mediator it had.
    IHeartStatusMediator* source = mediator.Get();
    if (!source) co_return;
    overlay.heartMediator = source;
    if (overlay.heartStatus) overlay.heartStatus->InitOverlay(overlay, source);
}

host::Task<> SetLazyCoin(LateSource<IMainCoinStatusListener> mediator) {
    co_await host::WaitUntil([] { return State().instance.Get() != nullptr; });
    StatusOverlay& overlay = *State().instance;
    IMainCoinStatusListener* source = mediator.Get();
    if (!source) co_return;
    overlay.coinMediator = source;
    if (overlay.coinStatus) overlay.coinStatus->InitOverlay(overlay, source);
}

bool IsOverlayOpen() {
    try {
        // An out_of_range here counts as not open. ShowUpOnPopup then tries Show, which reports
        // the missing overlay through its own catch.
        return ui::OverlayManager::Instance().IsActive(StatusOverlay::kName);
    } catch (const std::out_of_range&) {
        return false;
    }
}

}  // namespace

bool IsPopupBuilt(const std::string& popupName) {
    // A registered popup needs no file, so the disk is looked at only for the others. The
    // error_code form of exists gives false on a file system error instead of throwing into the
    // button that asks.
    if (ui::PopupManager::Instance().Contains(popupName)) return true;
    const auto& library = host::App::Get().Service<host::prefab::PrefabLibrary>();
    std::error_code ignored;
    return std::filesystem::exists(
        std::filesystem::path(library.Folder()) / (ui::PopupPrefabPath(popupName) + ".xml"), ignored);
}

StatusOverlay* StatusOverlay::Instance() {
    return State().instance.Get();
}
host::Node* StatusOverlay::RootTransform() {
    StatusOverlay* overlay = Instance();
    return overlay ? overlay->rootTransform.Get() : nullptr;
}
bool StatusOverlay::IsInited() {
    return State().isInited;
}
int StatusOverlay::CoinJar() {
    return State().coinJar;
}
host::TaskScope& StatusOverlay::Tasks() {
    return State().tasks;
}

const std::vector<StatusViewState>& StatusOverlay::StatusActiveStack() {
    return State().statusActiveStack;
}

void StatusOverlay::Awake() {
    State().instance = this;
}

void StatusOverlay::OnDestroy() {
    // Clears the entry only if it still names this overlay. When a newer overlay has already run
    // its Awake, the older one's end must not unregister it.
    if (State().instance.Get() == this) State().instance = nullptr;
}

void StatusOverlay::OnWillEnter(const ui::HandlerParam&) {
    if (heartStatus) heartStatus->SetActive(true);
    if (coinStatus) coinStatus->SetActive(true);
    host::LogInfo(kCategory, "StatusOverlay Inited");
    // Set on the first entering and not cleared in OnDidLeave, so the popup and shop-tab
    // operations stay enabled while the overlay is closed.
    State().isInited = true;
    if (coinStatus) GainItemHelper::AddAsListener(GainItemHelper::kCoinStatus, *coinStatus);
    if (heartStatus) GainItemHelper::AddAsListener(GainItemHelper::kHeartStatus, *heartStatus);
}

void StatusOverlay::OnDidLeave() {
    // A popup may have left just one counter active; both are switched on again so that a
    // one-counter view does not carry over to the next opening.
    if (heartStatus) heartStatus->SetActive(true);
    if (coinStatus) coinStatus->SetActive(true);
    GainItemHelper::ReleaseFromListener(GainItemHelper::kCoinStatus);
    GainItemHelper::ReleaseFromListener(GainItemHelper::kHeartStatus);
}

void StatusOverlay::SetLazyHeartMediator(IHeartStatusMediator& mediator) {
    State().tasks.Start(SetLazyHeart(LateSource<IHeartStatusMediator>(mediator)));
}

void StatusOverlay::SetLazyCoinMediator(IMainCoinStatusListener& mediator) {
    State().tasks.Start(SetLazyCoin(LateSource<IMainCoinStatusListener>(mediator)));
}

StatusViewState StatusOverlay::CurrentState() const {
    StatusViewState state;
    state.HeartActive = heartStatus && heartStatus->GetNode().IsActiveSelf();
    state.CoinActive = coinStatus && coinStatus->GetNode().IsActiveSelf();
    // Blocked means that a button exists and is not interactable. A counter without a button is
    // recorded as not blocked, and without a canvas the default layer "Tool" and order 0 stay in
    // the record.
    state.CoinBlockInteraction =
        coinStatus && coinStatus->statusButton && !coinStatus->statusButton->IsInteractable();
    if (overlayCanvas) {
        state.SortingLayerName = host::render::SortingLayerName(overlayCanvas->sortingLayer);
        state.SortingOrderIndex = overlayCanvas->sortingOrder;
    }
    return state;
}

// Restores the canvas sorting and which counters are shown, but not CoinBlockInteraction, which
// ShowDownUnderPopup handles afterwards. The flag coinFirst changes only the order of switching,
// not the result.
void StatusOverlay::Apply(const StatusViewState& state, bool coinFirst) {
    if (overlayCanvas) {
        overlayCanvas->sortingLayer = host::render::SortingLayerByName(state.SortingLayerName);
        overlayCanvas->sortingOrder = state.SortingOrderIndex;
    }
    if (coinFirst && coinStatus) coinStatus->SetActive(state.CoinActive);
    if (heartStatus) heartStatus->SetActive(state.HeartActive);
    if (!coinFirst && coinStatus) coinStatus->SetActive(state.CoinActive);
}

void StatusOverlay::ShowUpOnPopup(bool willInteractCoin, bool, const std::string& selectStatus) {
    if (!IsInited()) return;
    StatusViewState next = StatusViewState::Default();
    // Any other text, including the default empty one, leaves both counters shown. With
    // "HeartStatus", HeartActive becomes true and CoinActive false.
    if (selectStatus == GainItemHelper::kHeartStatus || selectStatus == GainItemHelper::kCoinStatus) {
        next.HeartActive = selectStatus == GainItemHelper::kHeartStatus;
        next.CoinActive = !next.HeartActive;
        next.SortingLayerName.clear();
        next.SortingOrderIndex = 0;
    }
    if (auto* popup = dynamic_cast<ui::BasePopupHandler*>(ui::PopupManager::Instance().CurrentPopup())) {
        if (host::render::Canvas* canvas = popup->Canvas()) {
            next.SortingLayerName = host::render::SortingLayerName(canvas->sortingLayer);
            // One above the popup on the popup's own layer: a popup canvas at order 30 puts the
            // counters at 31.
            next.SortingOrderIndex = canvas->sortingOrder + 1;
        }
    }
    // Read before anything below changes the counters; otherwise lowering would restore this
    // popup's view instead of the earlier one. If the overlay was closed there is no view to read,
    // so the default one is saved.
    StatusViewState saved = StatusViewState::Default();
    if (IsOverlayOpen()) {
        saved = Instance()->CurrentState();
    } else {
        try {
            ui::OverlayManager::Instance().Show(kName);
        } catch (const std::out_of_range&) {
            host::LogError(kCategory, "no StatusOverlay in the scene to raise");
            return;
        }
    }
    StatusOverlay* overlay = Instance();
    if (!overlay) return;
    if (overlay->coinStatus) overlay->coinStatus->SetActive(next.CoinActive);
    if (overlay->heartStatus) overlay->heartStatus->SetActive(next.HeartActive);
    State().statusActiveStack.push_back(saved);
    if (overlay->overlayCanvas) {
        overlay->overlayCanvas->sortingLayer = host::render::SortingLayerByName(next.SortingLayerName);
        overlay->overlayCanvas->sortingOrder = next.SortingOrderIndex;
    }
    if (overlay->coinStatus) overlay->coinStatus->ToggleToBlockInteraction(!willInteractCoin);
}

void StatusOverlay::ShowDownUnderPopup(bool willForceToInteract) {
    if (!IsInited()) return;
    auto& stack = State().statusActiveStack;
    StatusViewState state = StatusViewState::Default();
    // With nothing saved, the default view is applied. The pop comes before the check for an
    // overlay, so the entry is used up even when the overlay has gone and the stack stays in step
    // with the raises.
    if (!stack.empty()) {
        state = stack.back();
        stack.pop_back();
    }
    StatusOverlay* overlay = Instance();
    if (!overlay) return;
    overlay->Apply(state, true);
    CoinStatus* coin = overlay->coinStatus.Get();
    if (!coin) return;
    if (willForceToInteract) {
        coin->ToggleToBlockInteraction(false);
        return;
    }
    // Re-applied only where the button already agrees with the saved state, so that a popup which
    // let the counter follow the wallet again before lowering keeps it tappable.
    const bool interactive = coin->statusButton && coin->statusButton->IsInteractable();
    if (state.CoinBlockInteraction != interactive) coin->ToggleToBlockInteraction(state.CoinBlockInteraction);
}

// Touches only the coin counter and saves nothing on the stack, so it is undone by
// ShowDownOnShopTab, not by ShowDownUnderPopup.
void StatusOverlay::ShowUpOnShopTab() {
    if (!IsInited()) return;
    if (CoinStatus* coin = CoinStatus::Instance()) {
        coin->IsOnShopTab = true;
        coin->ToggleToBlockInteraction(true);
    }
}

void StatusOverlay::ShowDownOnShopTab() {
    if (!IsInited()) return;
    if (CoinStatus* coin = CoinStatus::Instance()) {
        coin->IsOnShopTab = false;
        coin->ToggleToBlockInteraction(false);
    }
}

host::Task<> StatusOverlay::AnimateRewardGain(std::shared_ptr<RewardInfo> rewardInfo) {
    return AnimateRewardGain(RewardList{std::move(rewardInfo)});
}

// Lives go first, whatever the order of the list. For coin 50, heart 1, coin 20, the heart flies,
// then the 50 coins; the last entry is not animated. Null rewards and other item ids are skipped.
host::Task<> StatusOverlay::AnimateRewardGain(RewardList rewardInfos) {
    std::vector<GainAnimationInfo> records;
    for (const auto& reward : rewardInfos) {
        if (reward &&
            (reward->itemId == "coin" || reward->itemId == "heart" || reward->itemId == "infinite_heart"))
            records.push_back({reward, {}});
    }
    if (records.empty()) co_return;
    // Taken only when there is something to fly, and held as a local of the coroutine, so it spans
    // both the heart and the coin flight.
    const auto lock = foundation::ScreenMultiLock::Hold();
    for (const auto& record : records) {
        if (record.reward->itemId != "heart" && record.reward->itemId != "infinite_heart") continue;
        if (HeartStatus* heart = HeartStatus::Instance()) heart->Animate1Heart(record.reward);
        // Animate1Heart returns at once, so this fixed 0.8 seconds stands in for the flight before
        // the counter may update itself again. The coin flight below is awaited directly instead.
        co_await host::Delay(0.8);
        HeartStatus::EnableAutoUpdate();
        break;
    }
    for (const auto& record : records) {
        if (record.reward->itemId != "coin") continue;
        if (CoinStatus* coin = CoinStatus::Instance()) co_await coin->AnimateGroupCoin(record.reward->count);
        // Runs even when there is no coin counter, since the auto-update switch is static and
        // would otherwise stay off after a DisableAutoUpdate.
        CoinStatus::EnableAutoUpdate();
        break;
    }
}

void StatusOverlay::DisableAutoUpdate() {
    CoinStatus::DisableAutoUpdate();
    HeartStatus::DisableAutoUpdate();
}

void StatusOverlay::EnableAutoUpdate() {
    CoinStatus::EnableAutoUpdate();
    HeartStatus::EnableAutoUpdate();
}

void StatusOverlay::AddCoinJar(int coinAmount) {
    // Keeps the coin counter from updating itself before the jar's coins have flown in;
    // BreakCoinJarAsync turns updating on again. Amounts add up, so 30 and then 20 make one flight
    // of 50.
    CoinStatus::DisableAutoUpdate();
    State().coinJar += coinAmount;
}

bool StatusOverlay::WillBreakCoinJar() {
    return State().coinJar > 0;
}

host::Task<> StatusOverlay::BreakCoinJarAsync() {
    const int coins = State().coinJar;
    if (coins <= 0) co_return;
    co_await AnimateRewardGain(RewardInfo::Coin(coins));
    State().coinJar = 0;
    CoinStatus::EnableAutoUpdate();
}

}  // namespace game
