/*
 * Keeps a bank of coins that fills as levels are won and can be bought once it holds enough.
 * Collect adds a win's coins to a pending amount, and Achieve later moves that amount into the
 * balance; both are stored, so a restart in between loses nothing. The button, the bank's popup
 * and the level-end popup draw themselves from these two numbers, and the level-end popup must
 * open before Achieve runs because it shows them apart. Buying sets the shop item's reward to the
 * current balance and leaves the payment to the store.
 */
#include "game/events/piggy_bank/piggy_bank.h"

#include <fmt/format.h>

#include <algorithm>

#include "foundation/diagnostics/debugger.h"
#include "foundation/scene/screen_lock.h"
#include "foundation/storage/player_prefs.h"
#include "game/economy/popups/popup_parts.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/reward_view/gauges.h"
#include "game/economy/store/catalog.h"
#include "game/economy/store/ombrick.h"
#include "game/economy/store/store_system.h"
#include "game/logs/log_helper.h"
#include "game/seams/cloud_save.h"
#include "host/animation/animator_component.h"
#include "host/animation/tween.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "host/core/text_format.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/render/particles.h"
#include "host/text/label.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_manager.h"
#include "ui/popup/popup_prefabs.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"

namespace game {

namespace {

// The stored values are the bank's real state. CoinCount reads this one afresh each time, so there
// is no cached balance to keep in step.
const foundation::IntPlayerPrefs kCoins{PiggyBankManager::kCoinsKey};
const foundation::IntPlayerPrefs kSecondPhase{PiggyBankManager::kCheckKey};
const foundation::IntPlayerPrefs kLastShown{PiggyBankManager::kLastShownKey};
const foundation::IntPlayerPrefs kFullSeen{PiggyBankManager::PiggyBankDidShowFullAnimKey};
// Coins collected but not yet moved into the balance. The manager's constructor reads them back
// into CollectCount, with a negative value taken as zero, so a run that ended before Achieve
// carries on where it stopped.
const foundation::IntPlayerPrefs kPending{PiggyBankManager::kPendingKey};

void SetImage(const host::Handle<host::render::UiImage>& image, const std::string& sprite) {
    SetSprite(image, FindSprite(sprite));
}

}  // namespace

// ---- the bank

PiggyBankManager::PiggyBankManager() : CollectCount(std::max(0, kPending.Get())) {}

PiggyBankManager& PiggyBankManager::Instance() {
    return host::App::Get().Service<PiggyBankManager>();
}

// For whole numbers this means an index of UNLOCK_LEVEL or more. If UNLOCK_LEVEL were 10, an index
// of 9 would fail and 10 would pass.
bool PiggyBankManager::IsAvailableLevel() {
    return PlayerInfo::HighestClearedLevelIndex() > UNLOCK_LEVEL - 1;
}

int PiggyBankManager::CoinCount() const {
    return kCoins.Get();
}

// The price of entry depends on the phase: half a bank is enough in the first, and only a full one
// will do in the second.
int PiggyBankManager::BUY_REQUIREMENT_COINS() {
    return Is2ndDepthIAP() ? MAX_COINS : HALF_COINS;
}

// Asking has a side effect: an empty bank has its phase put back to the first.
// BUY_REQUIREMENT_COINS goes through here, so it can write to storage as well.
bool PiggyBankManager::Is2ndDepthIAP() {
    if (kCoins.Get() >= 1) return kSecondPhase.Get() == 1;
    ResetTo1stDepthIAP();
    return false;
}

void PiggyBankManager::ResetTo1stDepthIAP() {
    kSecondPhase.Set(0);
}

// Returns null while there is no store. Both callers test for it, one to leave the price text
// alone and the other to give up the purchase.
ShopItem* PiggyBankManager::shopItem() {
    OmbrickInstance* store = OmbrickInstance::Instance();
    return store ? store->GetShopItemByID(SHOP_ITEM_ID) : nullptr;
}

// Every change of the balance goes through here so that listeners hear of it. The value is stored
// as given; the upper limit is applied by Achieve.
void PiggyBankManager::SetCoins(int coins) {
    kCoins.Set(coins);
    onCountChanged.Emit(coins);
}

// The limit is tested against the balance alone, without the pending coins. Pending coins may
// therefore reach past MAX_COINS, and Achieve cuts off the excess.
void PiggyBankManager::Collect(int move) {
    if (!IsAvailableLevel() || CoinCount() >= MAX_COINS) return;
    // Grows in a straight line with move: 0 gives baseCoinAmount, and 3 gives baseCoinAmount plus
    // three times multipleCoinAmount. It adds to what is pending, so two wins before one Achieve
    // both count.
    CollectCount += baseCoinAmount + multipleCoinAmount * move;
    kPending.Set(CollectCount);
    SaveStoredPreferences();
}

void PiggyBankManager::Achieve() {
    const StoredWriteBatch batch;
    // With the balance 10 below MAX_COINS and 30 pending, the sum is 20 over, so MAX_COINS is
    // stored and those 20 coins are dropped.
    SetCoins(std::min(CoinCount() + CollectCount, MAX_COINS));
    CollectCount = 0;
    // Has to go together with the new balance. If the key stayed behind, the next start would read
    // the same coins as pending and they would be added twice.
    foundation::StoredPreferences().DeleteKey(kPendingKey);
    SaveStoredPreferences();
}

// The amount last shown goes to zero along with the coins, or the popup's gauge would later start
// from the old bank's level. The reset signal comes last, so its listeners find all three values
// already cleared.
void PiggyBankManager::ResetPiggyBank() {
    SetCoins(0);
    SetLastShownProgressOnPopup(0);
    ResetTo1stDepthIAP();
    onPiggyBankReset.Emit();
}

int PiggyBankManager::LastShownProgressOnPopup() const {
    return kLastShown.Get();
}

void PiggyBankManager::SetLastShownProgressOnPopup(int value) {
    kLastShown.Set(value);
}

// Anything other than 1 counts as unseen, which includes a value that was never stored.
bool PiggyBankManager::IsShowtimeToFullPopup() const {
    return CoinCount() >= MAX_COINS && kFullSeen.Get() != 1;
}

// Does nothing while the bank is not full, so the popup can call it at every opening and only a
// view of the full bank is recorded.
void PiggyBankManager::SetHaveEverFullySeen(bool value) {
    if (CoinCount() >= MAX_COINS) kFullSeen.Set(value ? 1 : 0);
}

// Only the balance goes into the saved data. Pending coins stay in the local preferences.
void PiggyBankManager::SaveData(UserGlobalData& data) const {
    data.piggyBankCoin = CoinCount();
}

// The loaded amount also counts as already shown, so the popup's gauge does not start from the
// level of the bank that was replaced. The coins must be set first because the second line reads
// them back.
void PiggyBankManager::LoadData(const UserGlobalData& data) {
    SetCoins(data.piggyBankCoin);
    SetLastShownProgressOnPopup(CoinCount());
}

// The thresholds include their own value: exactly HALF_COINS gives the second picture and exactly
// MAX_COINS the third. PiggySaveSprite uses the same steps for the large picture, so the two
// should change together.
std::string PiggyIconSprite(int coins) {
    if (coins >= PiggyBankManager::MAX_COINS) return "icon_piggy03";
    return coins >= PiggyBankManager::HALF_COINS ? "icon_piggy02" : "icon_piggy01";
}

std::string PiggySaveSprite(int coins) {
    if (coins >= PiggyBankManager::MAX_COINS) return "img_piggybank03";
    return coins >= PiggyBankManager::HALF_COINS ? "img_piggybank02" : "img_piggybank01";
}

// ---- the side bar's button

void PiggyBankButton::Start() {
    if (host::controls::Button* target = button.Get())
        click_ = target->onClick.Connect([this] { OnClick(); });
    // The animation holder must know its button before Animate uses it.
    animHolder->Init(*this);
    Redraw();
}

// The balance may have changed while the button was switched off, so it is drawn again each time
// it comes back.
void PiggyBankButton::OnEnable() {
    Redraw();
}

// Ends a gain animation that is still waiting. Its callback holds a plain pointer to this button
// and must not run after the button is gone.
void PiggyBankButton::OnDestroy() {
    destroyed_.Cancel();
}

void PiggyBankButton::OnClick() {
    ui::SimpleSound::Instance().Play("btn_click");
    ui::HapticHelper::PlayButton();
    ui::PopupManager::Instance().Show(PiggyBankPopup::kName);
}

// Hides the icon that event buttons normally show, because piggyIcon takes its place. The gauge is
// set here and not in UpdatePiggy, so OnGainIcon can change the pig without touching the gauge.
void PiggyBankButton::Redraw() {
    SetShown(icon, false);
    if (gauge)
        gauge->UpdateGauge(PiggyBankManager::Instance().CoinCount(), PiggyBankManager::MAX_COINS, true);
    UpdatePiggy();
}

void PiggyBankButton::UpdatePiggy() {
    const int coins = PiggyBankManager::Instance().CoinCount();
    const bool full = coins >= PiggyBankManager::MAX_COINS;
    SetImage(piggyIcon, PiggyIconSprite(coins));
    SetImage(piggyBGImage, full ? "btn_mainicon_bg02" : "btn_mainicon_bg01");
    SetText(coinCountText, full ? std::string("OPEN") : fmt::to_string(coins));
    SetShown(piggyFullCoinFront, full);
    SetShown(piggyFullCoinBack, full);
    if (animator) animator->Play(full ? "pig_full" : "pig_normal");
}

// The level the gauge should reach once the pending coins have landed. It is right only before
// Achieve; afterwards CollectCount is zero and the sum is just the balance.
int PiggyBankButton::ProgressValueWhenGain() const {
    const PiggyBankManager& bank = PiggyBankManager::Instance();
    return bank.CoinCount() + bank.CollectCount;
}

void PiggyBankButton::UpdateGainAmountText() {
    SetText(gainCountText, fmt::to_string(PiggyBankManager::Instance().CoinCount()));
}

host::Task<> PiggyBankButton::Animate() {
    if (!CanAnim()) co_return;
    // OnGainIcon runs partway through, when the flying icon arrives, so the pig and its number
    // change at that moment. The Redraw after the wait then sets every part, the gauge included,
    // to its final state.
    co_await animHolder->GainAnimationAsync(false, [this] { OnGainIcon(); }, destroyed_.Token());
    Redraw();
}

void PiggyBankButton::OnGainIcon() {
    UpdateDataProcess();
    UpdatePiggy();
}

// ---- the bank's popup

std::string PiggyBankPopup::DescriptionFor(int coins, bool firstOpening) {
    // The first opening explains the bank whatever it holds. After that the text follows the
    // balance: below the requirement, enough to buy, or full. In the second phase the requirement
    // is MAX_COINS itself, so the middle text cannot appear.
    const int requirement = PiggyBankManager::BUY_REQUIREMENT_COINS();
    if (firstOpening || coins < requirement)
        return host::FormatComposite(
            "Beat levels to put coins in Piggy Bank!\nCollect at least {0} coins to buy it!", requirement);
    if (coins < PiggyBankManager::MAX_COINS)
        return "Great! You can now buy Piggy Bank,\nor you can keep completing \nlevels and earning coins!";
    return "Piggy Bank is full! Hurry up and buy\nPiggy Bank at an affordable price!";
}

void PiggyBankPopup::OnWillEnter(const ui::HandlerParam& param) {
    // Read before the base stamps this opening as seen.
    const bool firstOpening = !HaveEverSeen(kName);
    BasePopupHandler::OnWillEnter(param);
    PiggyBankManager& bank = PiggyBankManager::Instance();
    // Once this is stored for a full bank, PiggyBankOpenPopupCheck no longer brings the popup up
    // for being full.
    bank.SetHaveEverFullySeen(true);
    const int coins = bank.CoinCount();
    foundation::Debugger::Verbose(fmt::format("coins:{}", coins));
    SetText(coinsText, coins >= PiggyBankManager::MAX_COINS ? std::string("FULL")
                                                            : host::FormatComposite("{0:N0}", coins));
    // The cast comes before the division. With two integers the result would be 0 until the bank
    // was completely full.
    if (gauge) gauge->UpdateGaugeSlider(static_cast<float>(coins) / PiggyBankManager::MAX_COINS, true);
    // A button below the requirement only looks switched off. It still takes the press, and
    // OnClickBuy answers with a message.
    SetImage(buyButtonImage, coins < PiggyBankManager::BUY_REQUIREMENT_COINS() ? deactivatedButtonSpriteName
                                                                               : normalButtonSpriteName);
    SetImage(piggyImage, PiggySaveSprite(coins));
    SetText(openCoinCountText, fmt::to_string(PiggyBankManager::BUY_REQUIREMENT_COINS()));
    SetText(fullCoinCountText, fmt::to_string(PiggyBankManager::MAX_COINS));
    if (ShopItem* item = PiggyBankManager::shopItem()) {
        // The store's own price comes first because it is in the player's currency. If it is
        // empty, the catalogue's price stands in, marked as US dollars.
        std::string price = StoreSystem::GetServerPriceString(*item);
        if (price.empty()) price = "USD " + item->price;
        SetText(priceText, std::move(price));
    }
    DrawStatus(firstOpening);
    // An offer is seen only where it can be bought.
    if (bank.CanBuy()) LogHelper::CreateChanceLoggerIfNotExist(kChanceZone, common_log::How::ICON_TOUCH);
    StartRoutine(AnimateGauge());
}

// Exactly one of the two buttons shows: OK on the first opening, buy on all later ones. The
// animation is chosen by the same thresholds as the text, so both tell the same story.
void PiggyBankPopup::DrawStatus(bool firstOpening) {
    const int coins = PiggyBankManager::Instance().CoinCount();
    SetText(descText, DescriptionFor(coins, firstOpening));
    SetShown(okButton, firstOpening);
    SetShown(buyButton, !firstOpening);
    if (!animator) return;
    if (firstOpening)
        animator->Play("piggyBankPopupOpened");
    else if (coins < PiggyBankManager::BUY_REQUIREMENT_COINS())
        animator->Play("piggyBankPopup");
    else if (coins < PiggyBankManager::MAX_COINS)
        animator->Play("piggyBankPopupCanBuy");
    else
        animator->Play("piggyBankPopupFull");
}

host::Task<> PiggyBankPopup::AnimateGauge() {
    PiggyBankManager& bank = PiggyBankManager::Instance();
    if (bank.NeedShowUpdateProgressOnPopup() && gauge) {
        PlaySound("mission_collect");
        // Held by this routine: a popup gone midway gives the screen back.
        const auto lock = foundation::ScreenMultiLock::Hold();
        constexpr float kMax = PiggyBankManager::MAX_COINS;
        // OnWillEnter has already drawn the current balance, so the gauge first jumps back to the
        // amount seen last time. If that was 200 and the bank now holds 500, it runs from 200 to
        // 500 over kGaugeSeconds.
        gauge->UpdateGaugeSlider(static_cast<float>(bank.LastShownProgressOnPopup()) / kMax, true);
        co_await gauge->UpdateGaugeSlider(static_cast<float>(bank.CoinCount()) / kMax, false, kGaugeSeconds);
    }
    // Reached with or without a run of the gauge, but not if the routine is stopped during the
    // wait.
    bank.OnAfterUpdatePopup();
}

// Removes the logger that OnWillEnter may have created. The call does nothing if the purchase has
// already ended it.
void PiggyBankPopup::OnWillLeave() {
    BasePopupHandler::OnWillLeave();
    if (animator) animator->Play("piggyBankPopup");
    LogHelper::RemoveChanceProcessIfExist(kChanceZone);
}

void PiggyBankPopup::OnClickQuit() {
    ButtonFeedback();
    ui::PopupManager::Instance().CloseByName(kName);
}

void PiggyBankPopup::OnClickBuy() {
    if (!PiggyBankManager::Instance().CanBuy()) {
        ShowToast("Clear more levels and collect coins!");
        return;
    }
    ButtonFeedback();
    // Runs on the store's tasks and not as a routine of this popup, so closing the popup does not
    // cut off a purchase that is under way. For the same reason Buy uses none of the popup's
    // members.
    StoreSystem::Tasks().Start(Buy());
}

host::Task<> PiggyBankPopup::Buy() {
    ShopItem* item = PiggyBankManager::shopItem();
    if (!item) co_return;
    // The purchase pays what the bank holds now; the catalogue's own content is a placeholder.
    item->rewards = {ShopItem::Package{.itemId = "coin", .count = PiggyBankManager::Instance().CoinCount()}};
    LogHelper::ChanceClassification(kChanceZone, common_log::Classification::IAP, item->id);
    co_await StoreSystem::BuyItemAsync(item, kChanceZone, [](const PurchaseOutput& output) {
        // The log entry is closed with the result before the popup is, because OnWillLeave would
        // otherwise drop it without one. A failed purchase is logged too, and the popup stays open
        // for another try.
        LogHelper::EndChanceProcessIfExist(kChanceZone, output);
        if (!output.ok) return;
        ui::PopupManager::Instance().CloseByName(kName);
    });
}

// ---- the level's end

void PiggyBankSavePopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    const PiggyBankManager& bank = PiggyBankManager::Instance();
    const int coins = bank.CoinCount();
    // Fixed at entry, so the routine ends on the same total that is written here, even if the
    // pending coins are moved into the balance during the show.
    totalCoinCount_ = coins + bank.CollectCount;
    // A full bank takes no more coins, so the box with the added amount is hidden from the start.
    if (coinBox) coinBox->alpha = coins < PiggyBankManager::MAX_COINS ? 1 : 0;
    SetText(totalCoinCountText,
            coins >= PiggyBankManager::MAX_COINS || totalCoinCount_ >= PiggyBankManager::MAX_COINS
                ? std::string("Full")
                : fmt::to_string(totalCoinCount_));
    // Starts at nothing so that PlayShow can let it pop up at the end of either branch.
    if (totalCoinbox) totalCoinbox->SetLocalScale(glm::vec3(0));
    SetText(coinCountText, fmt::format("+{}", bank.CollectCount));
    SetImage(piggyImage, PiggySaveSprite(coins));
    SetShown(coinHalf, coins >= PiggyBankManager::HALF_COINS && coins < PiggyBankManager::MAX_COINS);
    SetShown(coinFull, coins >= PiggyBankManager::MAX_COINS);
    // A new source for each entry. One cancelled by an earlier leave would end the new show at its
    // first wait.
    cts_ = host::CancellationSource();
    StartRoutine(PlayShow(cts_.Token()));
}

// With all parts present, both branches take 1.2 seconds: 0.9 and 0.3 for a full bank, or 0.5,
// 0.3, 0.1 and 0.3 for a growing one. With 0.8 before and 0.4 and 0.8 after, the popup closes
// after about 3.2 seconds, and a change to one branch should keep the other in step.
host::Task<> PiggyBankSavePopup::PlayShow(host::CancellationToken token) {
    const int coins = PiggyBankManager::Instance().CoinCount();
    const int pending = PiggyBankManager::Instance().CollectCount;
    if (animator) animator->Play("appear");
    PlaySound("piggybank_appear");
    co_await host::Delay(0.8, host::TimeKind::Scaled, token);
    if (coins >= PiggyBankManager::MAX_COINS) {
        if (animator) animator->Play("full");
        ui::HapticHelper::PlayPiggyBankFull();
        OnFulledCoin();
        co_await host::Delay(0.9, host::TimeKind::Scaled, token);
        if (totalCoinbox)
            co_await host::Tween::Scale(*totalCoinbox, 1.0f, 0.3).Ease(host::Ease::OutBack, 1).Target(*this);
    } else {
        if (animator) animator->Play("save");
        OnSavedCoin();
        // The steps below hold handles and not this popup, and test them on each use, because a
        // part may be gone before the sequence has finished.
        const host::Handle<host::text::Label> count = coinCountText;
        host::Sequence save;
        // Counts the added coins down as they drop into the bank: with 25 pending the text runs
        // from +25 to a bare 0.
        save.Append(host::Tween::Value(pending, 0, 0.5, [count](int value) {
            if (count) count->SetText(value > 0 ? fmt::format("+{}", value) : fmt::to_string(value));
        }));
        if (host::render::CanvasGroup* box = coinBox.Get()) {
            const host::Handle<host::render::CanvasGroup> fade(box);
            save.Append(host::Tween::Value(box->alpha, 0.0f, 0.3, [fade](float alpha) {
                if (fade) fade->alpha = alpha;
            }));
        }
        save.AppendInterval(0.1);
        const int total = totalCoinCount_;
        const host::Handle<host::render::UiImage> image = piggyImage;
        const host::Handle<host::Node> half = coinHalf;
        const host::Handle<host::Node> full = coinFull;
        // The picture changes only now, after the coins have gone in. Below half the total has the
        // same picture as the balance, so the one set at entry can stay.
        save.AppendCallback([image, half, full, total] {
            if (total >= PiggyBankManager::HALF_COINS) SetImage(image, PiggySaveSprite(total));
            SetShown(half, total >= PiggyBankManager::HALF_COINS && total < PiggyBankManager::MAX_COINS);
            SetShown(full, total >= PiggyBankManager::MAX_COINS);
        });
        if (totalCoinbox)
            save.Append(host::Tween::Scale(*totalCoinbox, 1.0f, 0.3).Ease(host::Ease::OutBack, 1));
        save.Target(*this);
        co_await save.Wait(token);
    }
    co_await host::Delay(0.4, host::TimeKind::Scaled, token);
    if (animator) animator->Play("disappear");
    co_await host::Delay(0.8, host::TimeKind::Scaled, token);
    ui::PopupManager::Instance().CloseByName(kName);
}

void PiggyBankSavePopup::OnWillLeave() {
    // Stops a show still running; the popup does not close itself a second time.
    cts_.Cancel();
}

void PiggyBankSavePopup::OnSavedCoin() {
    PlaySound("coin_get");
    ui::HapticHelper::Play(0.3f, 0.5f);
}

void PiggyBankSavePopup::OnFulledCoin() {
    PlaySound("piggybank_full");
}

// Two moments open the popup unasked: the first time the bank is available, and the first time it
// is seen to be full. Opening it ends both conditions.
bool PiggyBankOpenPopupCheck::CanShow() {
    return PiggyBankManager::IsAvailableLevel() &&
           (!ui::BasePopupHandler::HaveEverSeen(PiggyBankPopup::kName) ||
            PiggyBankManager::Instance().IsShowtimeToFullPopup());
}

// ---- start-up

void RegisterPiggyBankComponents(host::prefab::Registry& registry) {
    using host::Node;
    using host::render::UiImage;
    using host::text::Label;
    // The fields that begin with anim belong to the animation holder and not to the button, so
    // they go through AnimHolderField, which takes a member of the holder.
    registry.Add<PiggyBankButton>("PiggyBankButton")
        .Reference<host::controls::Button>("button", &PiggyBankButton::button)
        .Reference<GaugeWithText>("gauge", &PiggyBankButton::gauge)
        .Reference<UiImage>("piggyIcon", &PiggyBankButton::piggyIcon)
        .Reference<Node>("piggyFullCoinFront", &PiggyBankButton::piggyFullCoinFront)
        .Reference<Node>("piggyFullCoinBack", &PiggyBankButton::piggyFullCoinBack)
        .Reference<UiImage>("piggyBGImage", &PiggyBankButton::piggyBGImage)
        .Reference<host::animation::AnimatorComponent>("animator", &PiggyBankButton::animator)
        .Reference<Node>("icon", &PiggyBankButton::icon)
        .Reference<Label>("gainCountText", &PiggyBankButton::gainCountText)
        .Reference<Label>("coinCountText", &PiggyBankButton::coinCountText)
        .Field("animIcon", AnimHolderField<PiggyBankButton>(&EventBannerAnimHolder::icon))
        .Field("animGain", AnimHolderField<PiggyBankButton>(&EventBannerAnimHolder::gain))
        .Field("animGainCount", AnimHolderField<PiggyBankButton>(&EventBannerAnimHolder::gainCount))
        .Field("animProgress", AnimHolderField<PiggyBankButton>(&EventBannerAnimHolder::progress))
        .Field("animFlareParticle", AnimHolderField<PiggyBankButton>(&EventBannerAnimHolder::flareParticle));
    ui::AddPopupType<PiggyBankPopup>(registry, PiggyBankPopup::kName)
        .Reference<Label>("coinsText", &PiggyBankPopup::coinsText)
        .Reference<Label>("descText", &PiggyBankPopup::descText)
        .Reference<Label>("priceText", &PiggyBankPopup::priceText)
        .Reference<Node>("okButton", &PiggyBankPopup::okButton)
        .Reference<Node>("buyButton", &PiggyBankPopup::buyButton)
        .Reference<UiImage>("buyButtonImage", &PiggyBankPopup::buyButtonImage)
        .Reference<host::animation::AnimatorComponent>("animator", &PiggyBankPopup::animator)
        .Reference<Gauge>("gauge", &PiggyBankPopup::gauge)
        .Reference<Label>("openCoinCountText", &PiggyBankPopup::openCoinCountText)
        .Reference<Label>("fullCoinCountText", &PiggyBankPopup::fullCoinCountText)
        .Reference<UiImage>("piggyImage", &PiggyBankPopup::piggyImage)
        .Action("OnClickBuy", [](PiggyBankPopup& c) { c.OnClickBuy(); })
        .Action("OnClickQuit", [](PiggyBankPopup& c) { c.OnClickQuit(); });
    ui::AddPopupType<PiggyBankSavePopup>(registry, PiggyBankSavePopup::kName)
        .Reference<host::render::CanvasGroup>("coinBox", &PiggyBankSavePopup::coinBox)
        .Reference<Node>("totalCoinbox", &PiggyBankSavePopup::totalCoinbox)
        .Reference<Label>("totalCoinCountText", &PiggyBankSavePopup::totalCoinCountText)
        .Reference<Label>("coinCountText", &PiggyBankSavePopup::coinCountText)
        .Reference<UiImage>("piggyImage", &PiggyBankSavePopup::piggyImage)
        .Reference<Node>("coinHalf", &PiggyBankSavePopup::coinHalf)
        .Reference<Node>("coinFull", &PiggyBankSavePopup::coinFull)
        .Reference<host::animation::AnimatorComponent>("animator", &PiggyBankSavePopup::animator);
    // The folders are set together with the tags, so a tool that only registers components can
    // find these popups' prefabs too.
    for (const char* popup : {PiggyBankPopup::kName, PiggyBankSavePopup::kName})
        ui::SetPopupPrefabFolder(popup, "events");
}

// InstallEvents calls this once with the app's own registry. There is no test for an earlier call
// here.
void InstallPiggyBank(host::App& app) {
    RegisterPiggyBankComponents(app.Service<host::prefab::PrefabLibrary>().GetRegistry());
}

}  // namespace game
