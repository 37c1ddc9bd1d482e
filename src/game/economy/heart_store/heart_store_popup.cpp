/*
 * Runs the popup that offers lives for coins, for a watched video or from inbox mail. On entering,
 * Rebuild takes a snapshot of the lives and decides which buttons show; Update then refreshes the
 * timer and rebuilds when the lives differ from that snapshot. Refill and video both add lives
 * inside a write batch, end the chance log, close the popup and start the gain animation on the
 * status overlay. OnWillLeave undoes what entering raised, so the two must stay paired.
 */
#include "game/economy/heart_store/heart_store_popup.h"

#include <fmt/format.h>

#include "foundation/time/countdown_timers.h"
#include "game/economy/lives/heart_manager.h"
#include "game/economy/lives/inbox_popup.h"
#include "game/economy/lives/inbox_system.h"
#include "game/economy/popups/popup_parts.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/reward_popup/video_show_fail_reward_popup.h"
#include "game/economy/status/heart_status.h"
#include "game/economy/status/status_overlay.h"
#include "game/economy/store/item_ids.h"
#include "game/economy/store/reward_tables.h"
#include "game/economy/store/store_data.h"
#include "game/economy/store/wallet.h"
#include "game/logs/log_helper.h"
#include "host/animation/tween.h"
#include "host/controls/layout.h"
#include "host/core/app.h"
#include "host/prefab/prefab.h"
#include "host/render/particles.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "platform/promotion/guidelines.h"
#include "ui/page/overlay.h"
#include "ui/page/page_manager.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_manager.h"
#include "ui/popup/popup_prefabs.h"

namespace game {
namespace {

const std::string kCoin(item::kCoin);
const std::string kHeart(item::kHeart);
// The store's offers are one chance, whichever of them the player takes.
const std::string kChanceZone(common_log::OmbrickWhere::LIFE);
constexpr const char* kShopPopup = "ShopPopup";

HeartManager& Hearts() {
    return HeartManager::Instance();
}

// There may be no current page, which counts as not being in a level.
bool IsOnPlayPage() {
    ui::PageHandler* page = ui::PageManager::Instance().CurrentPage();
    return page && page->GetName() == "PlayPage";
}

// Minutes and seconds, two digits each.
std::string MinutesSeconds(host::TimeSpan span) {
    // A timer that has run past its end shows 00:00 instead of a negative time. Fractions are cut,
    // so 125.9 seconds read 02:05, and an hour is not split off: 3700 seconds read 61:40.
    const auto seconds = std::max<std::int64_t>(0, static_cast<std::int64_t>(span.TotalSeconds()));
    return fmt::format("{:02}:{:02}", seconds / 60, seconds % 60);
}

}  // namespace

// The name of the calling popup travels as a std::string; OnWillEnter looks for exactly that type.
void HeartStorePopup::Show(const std::string& fetchingFromPopup) {
    ui::PopupManager::Instance().Show(kName, ui::HandlerParam(fetchingFromPopup));
}

// Charges for the missing lives only: with 2 held of 5 it is 3 * HeartPrice. Holding more than the
// maximum gives 0, not a negative price.
int HeartStorePopup::RefillPrice() {
    auto& hearts = Hearts();
    return std::max(0, hearts.GetMaxHeartCount() - hearts.GetCurrentHeartCount()) * HeartPrice;
}

void HeartStorePopup::Awake() {
    // Registers under the popup's name as a target for flying rewards; OnArrived, GetDestPos and
    // GetDestScale answer for it.
    GainItemHelper::AddAsListener(kName, *this);
}

void HeartStorePopup::OnDestroy() {
    // Another instance may have registered under the same name since, and its entry must survive
    // this one's end.
    if (GainItemHelper::Find(kName) == this) GainItemHelper::ReleaseFromListener(kName);
    BasePopupHandler::OnDestroy();
}

void HeartStorePopup::OnEnable() {
    BasePopupHandler::OnEnable();
    if (!layouts) return;
    for (auto* group : layouts->GetComponentsInChildren<host::controls::LayoutGroup>(true))
        group->Arrange();
}

void HeartStorePopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    // The pointer form of any_cast gives null for an empty or different parameter instead of
    // throwing.
    if (const std::string* from = std::any_cast<std::string>(&param)) {
        if (*from == "ReadyPopup") fetchingFrom_ = FetchingFromPopup::READYPOPUP;
        if (*from == "FailPopup") fetchingFrom_ = FetchingFromPopup::FAILPOPUP;
    }
    // Comes before Rebuild, which asks the same guide whether the video button is enabled.
    platform::promotion::VideoShowFailHandleGuide::ResetFailCount();
    Rebuild();
    // Raised once for this opening: the rebuilds that follow the lives must not stack more.
    if (!overlayRaised_) {
        StatusOverlay::ShowUpOnPopup(true, false);
        overlayRaised_ = true;
    }
    // Opens the gate for Update, which must not compare the lives before Rebuild has taken its
    // first snapshot.
    entered_ = true;
}

// Renews the snapshot first, so Update sees no difference afterwards and one change of lives
// causes one rebuild.
void HeartStorePopup::Rebuild() {
    auto& hearts = Hearts();
    initialHeartCount_ = hearts.GetCurrentHeartCount();
    initialInfinityHeart_ = hearts.IsInfiniteHeart();
    UpdateToSetButtonsActive();
    SetText(currentHeartCountText, fmt::format("{}", initialHeartCount_));
    SetText(refillCostText, fmt::format("{}", RefillPrice()));
    SetShown(heartRoot, !initialInfinityHeart_);
    // A chance is logged only when a paid or video offer is on screen. Rebuild can run several
    // times in one opening, hence the call that creates a logger only if none exists.
    if (IsShown(refillButton) || IsShown(watchAdButton))
        LogHelper::CreateChanceLoggerIfNotExist(kChanceZone, fetchingFrom_ == FetchingFromPopup::NONE
                                                                 ? common_log::How::ICON_TOUCH
                                                                 : common_log::How::LACK_OF_COIN);
}

// Full or unlimited lives hide all the offers. Otherwise refill shows, and waiting mail replaces
// the video offer: with one mail the inbox button shows and the video button does not. Taking a
// single life directly from the inbox is offered only when the fail popup opened the store.
void HeartStorePopup::UpdateToSetButtonsActive() {
    auto& hearts = Hearts();
    const bool lacking = !hearts.IsInfiniteHeart() && !hearts.IsFull();
    SetShown(refillButton, lacking);
    const bool inbox = lacking && InboxSystem::MailCount() > 0;
    SetShown(inboxButton, inbox);
    SetShown(useOneInboxButton, inbox && fetchingFrom_ == FetchingFromPopup::FAILPOPUP);
    SetShown(watchAdButton, lacking && !StoreData::IsRich() &&
                                !HeartStoreHooks::Instance().ContinuedWithCoinsToday() && !inbox);
    UpdateWatchAdButton();
}

// Runs the countdown text and watches for lives that change while the popup is open, for instance
// when the timer grants one.
void HeartStorePopup::Update() {
    if (!entered_) return;
    auto& hearts = Hearts();
    if (hearts.IsInfiniteHeart()) {
        SetText(messageText, "Unlimited Life:");
        // The timer may be null; an empty span is then shown.
        const auto* timer = hearts.GetInfiniteHeartTimer();
        const host::TimeSpan left = timer ? timer->Span() : host::TimeSpan();
        SetText(remainTimerText, left.Format(foundation::CountdownTimerManager::GetHeartTimeFormat(left)));
    } else {
        SetText(messageText, "Next life in:");
        if (hearts.IsFull()) {
            SetText(remainTimerText, "Full!");
        } else {
            const auto* timer = hearts.GetHeartTimer();
            SetText(remainTimerText, MinutesSeconds(timer ? timer->Span() : host::TimeSpan()));
        }
    }
    // Both values are compared, since unlimited lives can begin or end without the count changing.
    if (hearts.GetCurrentHeartCount() != initialHeartCount_ ||
        hearts.IsInfiniteHeart() != initialInfinityHeart_)
        Rebuild();
}

// Fills the lives up to the maximum for coins. Lives may have changed since the button was drawn,
// so the need is checked again here.
void HeartStorePopup::OnClickRefill() {
    ButtonFeedback();
    auto& hearts = Hearts();
    // Read before the purchase, because SetMaxHeart changes the count; cap - held is needed
    // afterwards for the log and the animation. With 2 of 5 held, both report 3.
    const int held = hearts.GetCurrentHeartCount();
    const int cap = hearts.GetMaxHeartCount();
    if (held >= cap || hearts.IsInfiniteHeart()) return;
    LogHelper::ChanceClassification(kChanceZone, common_log::Classification::USECOIN, "full");
    {
        // The coins paid and the lives bought reach the disk together.
        const StoredWriteBatch batch;
        // Worked out before the lives are added; afterwards RefillPrice would see nothing missing
        // and return 0.
        const int price = RefillPrice();
        if (!TryBuyHeart(price)) return;
        HeartStatus::DisableAutoUpdate();
        hearts.SetMaxHeart("buy_heart");
        // Booked once the lives are in, so the record's balance is the one bought.
        common_log::OmbrickLogger::ExchangeLog(kChanceZone, kCoin, price, kHeart, cap - held);
    }
    // The result is recorded before closing, because OnWillLeave removes a chance that is still
    // open.
    LogHelper::EndChanceProcessIfExist(kChanceZone, "success");
    ui::PopupManager::Instance().CloseByName(kName);
    // The animation runs among the overlay's tasks, so it does not depend on the popup that is
    // being closed.
    StatusOverlay::Tasks().Start(StatusOverlay::AnimateRewardGain(RewardInfo::Heart(cap - held)));
}

// Swaps the two faces of the video button; whether the button itself shows is settled by
// UpdateToSetButtonsActive.
void HeartStorePopup::UpdateWatchAdButton() {
    const bool enabled = platform::promotion::VideoShowFailHandleGuide::IsVideoButtonEnabled(
        platform::promotion::ContinueVideoGuide::ChanceInfoZone());
    SetShown(watchAdButtonOn, enabled);
    SetShown(watchAdButtonOff, !enabled);
}

// Starts a video and returns; the life is given in the callback, and only for COMPLETE_SHOW. The
// button's state is checked first, so a press on the disabled face gives a message and no video.
void HeartStorePopup::OnClickWatchAd() {
    using platform::promotion::ContinueVideoGuide;
    using platform::promotion::VideoShowFailHandleGuide;
    ButtonFeedback();
    if (!VideoShowFailHandleGuide::IsVideoButtonEnabled(ContinueVideoGuide::ChanceInfoZone())) {
        ShowToast("The Ad is currently unavailable!");
        return;
    }
    LogHelper::ChanceClassification(kChanceZone, common_log::Classification::REWARD, "watchad");
    // The popup may be gone when the video ends, so the callback holds a handle and tests it
    // before touching the popup. The rest of the callback uses only statics and singletons.
    const host::Handle<HeartStorePopup> self(this);
    RewardVideoAds::ShowVideoAd(kName, [self](Video::Result result) {
        // Recorded before anything else, so that the button refresh and the consolation check
        // below see this result.
        VideoShowFailHandleGuide::RecordVideoShowResult(result, ContinueVideoGuide::ChanceInfoZone());
        if (result != Video::Result::COMPLETE_SHOW) {
            LogHelper::EndChanceProcessIfExist(kChanceZone,
                                               std::string(platform::promotion::ToString(result)));
            if (self) self->UpdateWatchAdButton();
            // The failure message appears only when no consolation reward popup was given in its
            // place.
            if (!VideoShowFailRewardPopup::ConsoleIfOwed("life")) RewardVideoAds::ShowFailure(result);
            return;
        }
        LogHelper::EndChanceProcessIfExist(kChanceZone, "success");
        {
            const StoredWriteBatch batch;
            HeartStatus::DisableAutoUpdate();
            Hearts().AddHeart(1, "life");
        }
        common_log::OmbrickLogger::InventoryLog(common_log::OmbrickStatus::EARN_AD, kChanceZone, kHeart, 1);
        ui::PopupManager::Instance().CloseByName(kName);
        StatusOverlay::Tasks().Start(StatusOverlay::AnimateRewardGain(RewardInfo::Heart(1)));
    });
}

// Takes the coins and saves, and returns true only then; on false nothing has been spent. The
// caller must add the lives itself, inside the same write batch.
bool HeartStorePopup::TryBuyHeart(int price) {
    if (Wallet::GetItemCount(kCoin) < price) {
        // The coin shop opens above; without one the player is told why nothing happened.
        if (IsPopupBuilt(kShopPopup))
            ui::PopupManager::Instance().Show(kShopPopup);
        else
            ShowToast("Not enough coins");
        return false;
    }
    Wallet::Use(kCoin, price, kName);
    Wallet::Save();
    PlaySound("coin_use");
    return true;
}

void HeartStorePopup::OnClickTake1HeartInbox() {
    ButtonFeedback();
    // The mail may have been taken since the button was drawn.
    if (InboxSystem::MailCount() == 0) return;
    InboxSystem::ReceiveFirstHeartMail();
    ui::PopupManager::Instance().Close();
}

// The store is not closed here; if lives are gained from the inbox meanwhile, Update notices the
// new count and rebuilds.
void HeartStorePopup::OnClickShowInBox() {
    ButtonFeedback();
    ui::PopupManager::Instance().Show(InboxPopup::kName);
}

void HeartStorePopup::OnClickClose() {
    ButtonFeedback();
    ui::PopupManager::Instance().CloseByName(kName);
}

void HeartStorePopup::OnClickObject() {
    if (CanEscape()) OnClickClose();
}

void HeartStorePopup::OnWillLeave() {
    BasePopupHandler::OnWillLeave();
    entered_ = false;
    // Drops a chance the player left unanswered; one that ended in a purchase or a video has
    // already been closed with its result.
    LogHelper::RemoveChanceProcessIfExist(kChanceZone);
    // Lowers the overlay only if this popup raised it, and clears the flag so that the next
    // opening raises it again. It comes before the stack is read below, so this popup's own entry
    // should not keep the counters up.
    if (overlayRaised_) {
        StatusOverlay::ShowDownUnderPopup();
        overlayRaised_ = false;
    }
    // In a level the counters go with the store, unless the popup beneath (the fail popup) still
    // shows them.
    if (IsOnPlayPage() && StatusOverlay::StatusActiveStack().empty()) {
        try {
            // An out_of_range from Close is ignored here, so leaving the popup carries on without
            // the overlay.
            ui::OverlayManager::Instance().Close(StatusOverlay::kName);
        } catch (const std::out_of_range&) {
        }
    }
}

// Plays the flare and a short pulse, 0.3 seconds in three equal steps, when a reward reaches the
// popup. Either part may be missing from the prefab.
void HeartStorePopup::OnArrived(const RewardInfo*) {
    if (buttonFlare) buttonFlare->Play();
    if (!itemAnimDestPos) return;
    host::Node& node = *itemAnimDestPos;
    // Finishes a pulse still running on the node, so lives arriving close together do not run
    // competing scale tweens.
    host::Tween::CompleteTarget(node);
    host::Sequence pulse;
    pulse.Append(host::Tween::Scale(node, 0.95f, 0.1).Ease(host::Ease::Linear));
    pulse.Append(host::Tween::Scale(node, 1.02f, 0.1).Ease(host::Ease::OutQuad));
    pulse.Append(host::Tween::Scale(node, 1.0f, 0.1).Ease(host::Ease::Linear));
}

glm::vec3 HeartStorePopup::GetDestPos(const RewardInfo*) {
    // Without a marked target node, rewards fly to the popup's own position.
    return itemAnimDestPos ? itemAnimDestPos->WorldPosition() : GetNode().WorldPosition();
}

glm::vec3 HeartStorePopup::GetDestScale() {
    return itemAnimDestPos ? itemAnimDestPos->LocalScale() : glm::vec3(1);
}

// Binds the prefab's names to the popup's members and click handlers. The quoted names must match
// the prefab, whatever the members are called.
void RegisterHeartStoreComponents(host::prefab::Registry& registry) {
    using host::Node;
    using host::text::Label;
    ui::AddPopupType<HeartStorePopup>(registry, HeartStorePopup::kName)
        .Reference<Node>("refillButton", &HeartStorePopup::refillButton)
        .Reference<Node>("watchAdButton", &HeartStorePopup::watchAdButton)
        .Reference<Node>("watchAdButtonOn", &HeartStorePopup::watchAdButtonOn)
        .Reference<Node>("watchAdButtonOff", &HeartStorePopup::watchAdButtonOff)
        .Reference<Node>("inboxButton", &HeartStorePopup::inboxButton)
        .Reference<Node>("useOneInboxButton", &HeartStorePopup::useOneInboxButton)
        .Reference<Label>("currentHeartCountText", &HeartStorePopup::currentHeartCountText)
        .Reference<Label>("remainTimerText", &HeartStorePopup::remainTimerText)
        .Reference<Label>("refillCostText", &HeartStorePopup::refillCostText)
        .Reference<Node>("layouts", &HeartStorePopup::layouts)
        .Reference<Node>("heartRoot", &HeartStorePopup::heartRoot)
        .Reference<Label>("messageText", &HeartStorePopup::messageText)
        .Reference<Node>("itemAnimDestPos", &HeartStorePopup::itemAnimDestPos)
        .Reference<host::render::ParticleSystem>("buttonFlare", &HeartStorePopup::buttonFlare)
        .Action("OnClickRefill", [](HeartStorePopup& p) { p.OnClickRefill(); })
        .Action("OnClickWatchAd", [](HeartStorePopup& p) { p.OnClickWatchAd(); })
        .Action("OnClickTake1HeartInbox", [](HeartStorePopup& p) { p.OnClickTake1HeartInbox(); })
        .Action("OnClickShowInBox", [](HeartStorePopup& p) { p.OnClickShowInBox(); });
}

// One set of hooks per running app, reached through its services.
HeartStoreHooks& HeartStoreHooks::Instance() {
    return host::App::Get().Service<HeartStoreHooks>();
}

// Makes the popup loadable: its tag goes into the app's registry, and its prefab is looked for in
// the "heart_store" folder under the same kName that Show uses.
void InstallHeartStore(host::App& app) {
    RegisterHeartStoreComponents(app.Service<host::prefab::PrefabLibrary>().GetRegistry());
    ui::SetPopupPrefabFolder(HeartStorePopup::kName, "heart_store");
}

}  // namespace game
