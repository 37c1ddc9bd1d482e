/*
 * Decides when each offer bundle is on sale, when its popup should open by itself and how long its
 * countdown runs. One data model per bundle holds the rules, and BundleItemManager picks the model
 * by bundle id for the rest of the game. The models read and write stored preferences and the
 * countdown manager, so the state outlasts the objects. Some questions also write: asking whether
 * the lucky bundle is available can start a new round, and a yes from the hard level's
 * CanShowPopup uses up that level.
 */
#include "game/bundles/bundle_items.h"

#include "foundation/config/profile.h"
#include "foundation/time/game_time.h"
#include "foundation/time/server_time.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/store/item_ids.h"
#include "game/economy/store/store_data.h"
#include "game/economy/store/store_system.h"
#include "game/economy/store/wallet.h"
#include "game/seams/store.h"
#include "host/core/app.h"
#include "ui/theme/theme.h"

namespace game {

namespace {

using foundation::DatePlayerPrefsHelper;

host::DateTime InstallTime() {
    return foundation::Profile::Instance().InstallTime().ToLocalTime();
}

// True while now is still inside the span that begins at the stored time. Stored 10:00 with 15
// minutes gives true at 10:14 and false at 10:15, as the comparison is strict. A stored time in
// the future also gives true.
bool Later(host::DateTime stored, host::TimeSpan span, host::DateTime now) {
    // Saturating: the minimum date plus a span never overflows past the maximum.
    if (span.Ticks() > host::DateTime::kMaxTicks - stored.Ticks()) return true;
    return stored + span > now;
}

}  // namespace

// The clock for the day, week and countdown rules. The don't-give-up bundle measures with the
// server's UTC time instead, so the two kinds of stored time must not be mixed.
host::DateTime BundleNow() {
    return foundation::TimeHelper::GetCurrentTime(true);
}

// Weeks start on Monday, and week 1 is the one holding 1 January, however short. In a year that
// starts on a Thursday firstIndex is 3: Sunday the 4th gives (3 + 3) / 7 + 1 = 1, and Monday the
// 5th gives (4 + 3) / 7 + 1 = 2.
int WeekOfYear(host::DateTime date) {
    const host::DateTime first(date.Year(), 1, 1);
    const int firstIndex = foundation::TimeHelper::DayOfWeekIndex(first.DayOfWeek());  // Monday 0
    return (date.DayOfYear() - 1 + firstIndex) / 7 + 1;
}

// ---- beginner

bool BundleDataModel_Beginner::HasEverShownPopup() const {
    return foundation::StoredPreferences().GetInt(kOpenFlagKey, 0) == 1;
}

void BundleDataModel_Beginner::SetHasEverShownPopup(bool shown) const {
    foundation::StoredPreferences().SetInt(kOpenFlagKey, shown ? 1 : 0);
}

// The level test passes from index OpenPopupLevel upward. Either the shown flag or a single
// purchase then ends the automatic popup.
bool BundleDataModel_Beginner::IsPopupShowtime() const {
    return PlayerInfo::HighestClearedLevelIndex() > OpenPopupLevel - 1 && !HasEverShownPopup() &&
           BuyCount() < 1;
}

// ---- lucky

host::DateTime BundleDataModel_Lucky::NextShowTime() const {
    // Until a round has been started, the first one is due seven days after installation.
    return DatePlayerPrefsHelper::GetSavedDateTime(kNextShowTimeKey, InstallTime().AddDays(7));
}

void BundleDataModel_Lucky::SetNextShowTime(host::DateTime time) const {
    DatePlayerPrefsHelper::SetDateTime(kNextShowTimeKey, time);
}

bool BundleDataModel_Lucky::NeedShowOpenPopupForce() const {
    return foundation::StoredPreferences().GetInt(kNeedShowOpenPopupForceKey, 0) == 1;
}

void BundleDataModel_Lucky::SetNeedShowOpenPopupForce(bool value) const {
    foundation::StoredPreferences().SetInt(kNeedShowOpenPopupForceKey, value ? 1 : 0);
}

// A rich player gets no new round, whatever the stored time says.
bool BundleDataModel_Lucky::NeedReset() const {
    if (StoreData::IsRich()) return false;
    return BundleNow() > NextShowTime();
}

// Starts a one-day round and plans the next from its end, not its start. A round ending Tuesday
// 10:00 lets the next begin after 10:00 on the following Tuesday. The timer has to be set first,
// because its DestTime is the base of that date.
void BundleDataModel_Lucky::ResetTimer() const {
    auto& timers = foundation::CountdownTimerManager::Instance();
    const foundation::CountdownTimer& timer = timers.SetTimer(kTimerKey, BundleNow().AddDays(1), true);
    SetNextShowTime(timer.DestTime().AddDays(7));
    SetNeedShowOpenPopupForce(true);
}

// Not a pure query: when a round is due, this call starts it. A player who becomes rich during a
// round keeps it until the timer ends, since only the reset checks for that.
bool BundleDataModel_Lucky::IsAvailableTime() const {
    if (NeedReset()) ResetTimer();
    const foundation::CountdownTimer* timer = GetTimer();
    return timer && BundleNow() < timer->DestTime();
}

foundation::CountdownTimer* BundleDataModel_Lucky::GetTimer() const {
    return foundation::CountdownTimerManager::Instance().GetTimer(kTimerKey);
}

// Without the stored date NextShowTime falls back to installation plus seven days, so on an older
// install the next availability check starts a round. The rich flag is cleared because it would
// block that.
void BundleDataModel_Lucky::ResetForCheat() const {
    foundation::StoredPreferences().DeleteKey(kNextShowTimeKey);
    foundation::CountdownTimerManager::Instance().RemoveTimer(kTimerKey);
    StoreData::SetIsRich(false);
    SetBuyCount(0);
}

// ---- weekend

bool BundleDataModel_Weekend::IsAvailableTime() const {
    // DayOfWeek counts Sunday as 0 and Saturday as 6, unlike DayOfWeekIndex, where Monday is 0.
    const int day = BundleNow().DayOfWeek();
    return day == 0 || day == 6;
}

// Within a year a Saturday and the Sunday after it share a week number, so once OnShowPopup has
// run on Saturday the popup is not forced again on Sunday.
bool BundleDataModel_Weekend::NeedShowOpenPopupForce() const {
    return IsAvailableTime() && WeekOfYear(BundleNow()) != WeekOfYear(LastSeenWeekendBundleTime());
}

host::DateTime BundleDataModel_Weekend::LastSeenWeekendBundleTime() const {
    return DatePlayerPrefsHelper::GetSavedDateTime(kLastSeenKey, host::DateTime::MinValue());
}

void BundleDataModel_Weekend::SetLastSeenWeekendBundleTime(host::DateTime time) const {
    DatePlayerPrefsHelper::SetDateTime(kLastSeenKey, time);
}

void BundleDataModel_Weekend::OnShowPopup() const {
    SetLastSeenWeekendBundleTime(BundleNow());
}

// Ends at the coming Monday's midnight. Wednesday gives (8 - 3) % 7 = 5 days; Monday itself gives
// 0, which becomes 7 so that the timer doesn't end at once.
foundation::CountdownTimer BundleDataModel_Weekend::GetTimer() const {
    const host::DateTime today = BundleNow().Date();
    const int untilMonday = (8 - today.DayOfWeek()) % 7;  // Sunday 1, Saturday 2
    return foundation::CountdownTimer(today.AddDays(untilMonday == 0 ? 7 : untilMonday), true);
}

// ---- don't give up

int BundleDataModel_DGU::CanShowDGUPopup() const {
    auto& prefs = foundation::StoredPreferences();
    if (!prefs.HasKey(kLastShowTimeKey)) return 1;
    const host::DateTime shown = DatePlayerPrefsHelper::GetSavedDateTime(kLastShowTimeKey);
    const host::TimeSpan span = foundation::ServerTimeManager::GetUtcCurrentServerTime() - shown;
    const bool bought = prefs.GetInt(kPurchasedKey, 0) == 1;
    if (bought && span > host::TimeSpan::FromHours(3)) return 2;
    if (bought && span > host::TimeSpan::FromMinutes(15) &&
        Wallet::GetItemCount(std::string(item::kCoin)) < kRichCoinCount)
        return 2;
    if (!bought && span > host::TimeSpan::FromMinutes(15)) return 1;
    return 0;
}

void BundleDataModel_DGU::OnDGUShowed() const {
    DatePlayerPrefsHelper::SetDateTime(kLastShowTimeKey,
                                       foundation::ServerTimeManager::GetUtcCurrentServerTime());
}

void BundleDataModel_DGU::OnDGUPurchased() const {
    foundation::StoredPreferences().SetInt(kPurchasedKey, 1);
}

// Clearing the flag sends the next CanShowDGUPopup down the not-bought branch, with its 15-minute
// wait.
void BundleDataModel_DGU::OnDGUClosed() const {
    foundation::StoredPreferences().SetInt(kPurchasedKey, 0);
}

// ---- hard level

int BundleDataModel_HardLevel::LastShowedLevelIndex() {
    return foundation::StoredPreferences().GetInt(kLastShowedLevelIndexKey, 0);
}

void BundleDataModel_HardLevel::SetLastShowedLevelIndex(int levelIndex) {
    foundation::StoredPreferences().SetInt(kLastShowedLevelIndexKey, levelIndex);
}

std::optional<std::string> BundleDataModel_HardLevel::GetBundleId(int levelIndex) {
    // The level's theme is that of its difficulty; the difficulty decides without the art.
    const auto& difficultyOf = ui::ThemeHooks::Get().levelDifficulty;
    // The hook is given the index plus one. With no hook set, the difficulty is taken as 0.
    const int difficulty = difficultyOf ? difficultyOf(levelIndex + 1) : 0;
    switch (static_cast<ui::Difficulty>(difficulty)) {
        case ui::Difficulty::HARD:
            return std::string(bundle_id::kHardLevel);
        case ui::Difficulty::VERY_HARD:
            return std::string(bundle_id::kSuperHardLevel);
        default:
            return std::nullopt;
    }
}

// A yes is recorded at once, so asking twice about one level gives true, then false. Levels at or
// below the recorded index are refused, and with the default of 0 that includes index 0. A refusal
// writes nothing, so the level can be asked about again later.
bool BundleDataModel_HardLevel::CanShowPopup(int levelIndex) {
    if (LastShowedLevelIndex() >= levelIndex) return false;
    const auto id = GetBundleId(levelIndex);
    if (!id) return false;
    if (BundleItemManager::GetDidBuyWithinTime(*id, host::TimeSpan::FromDays(1)) ||
        BundleItemManager::GetDidShowWithinTime(*id, host::TimeSpan::FromMinutes(15)))
        return false;
    SetLastShowedLevelIndex(levelIndex);
    return true;
}

// Unlike the popup, the banner ignores earlier showings and records nothing; only a purchase
// within the last day hides it.
bool BundleDataModel_HardLevel::CanShowBanner(int levelIndex) {
    const auto id = GetBundleId(levelIndex);
    return id && !BundleItemManager::GetDidBuyWithinTime(*id, host::TimeSpan::FromDays(1));
}

// ---- the facade

BundleDataModel_Beginner BundleItemManager::data_Beginner;
BundleDataModel_Lucky BundleItemManager::data_Lucky;
BundleDataModel_Weekend BundleItemManager::data_Weekend;
BundleDataModel_DGU BundleItemManager::data_DGU;
BundleDataModel_HardLevel BundleItemManager::data_HardLevel;

// Compares calendar days, not 24 hours: shown at 23:50, it counts as not shown at 00:10.
bool BundleItemManager::GetDidShowToday(const std::string& itemId) {
    return DatePlayerPrefsHelper::GetSavedDateTime(GetShowTimeKey(itemId)).Date() >= BundleNow().Date();
}

void BundleItemManager::SetDidShowNow(const std::string& itemId) {
    DatePlayerPrefsHelper::SetDateTime(GetShowTimeKey(itemId), BundleNow());
}

// The minimum date makes both the today check and the short time-span checks answer no.
void BundleItemManager::ResetDidShowNow(const std::string& itemId) {
    DatePlayerPrefsHelper::SetDateTime(GetShowTimeKey(itemId), host::DateTime::MinValue());
}

bool BundleItemManager::GetDidShowWithinTime(const std::string& itemId, host::TimeSpan timeSpan) {
    return Later(DatePlayerPrefsHelper::GetSavedDateTime(GetShowTimeKey(itemId)), timeSpan, BundleNow());
}

bool BundleItemManager::GetDidBuyWithinTime(const std::string& itemId, host::TimeSpan timeSpan) {
    return Later(DatePlayerPrefsHelper::GetSavedDateTime(StoreSystem::GetBuyTimeKey(itemId)), timeSpan,
                 BundleNow());
}

// The beginner bundle gives way while the lucky one can be bought, so the two are never on offer
// together. Ids not listed here, such as the hard level's, answer false.
bool BundleItemManager::IsAvailable(const std::string& bundleId) {
    if (bundleId == bundle_id::kGlimmerPass) {
        // A feature's own item: it says when it is on offer.
        const StoreItemEntry* item = StoreSeam::Get().Find(bundleId);
        return item && item->available && item->available();
    }
    if (bundleId == bundle_id::kBeginner) return data_Beginner.BuyCount() < 1 && !data_Lucky.IsPurchasable();
    if (bundleId == bundle_id::kLucky) return data_Lucky.IsPurchasable();
    if (bundleId == bundle_id::kWeekend) return data_Weekend.IsAvailableTime();
    return false;
}

bool BundleItemManager::IsPopupShowtime(const std::string& bundleId) {
    if (bundleId == bundle_id::kBeginner)
        return data_Beginner.IsPopupShowtime() && !data_Lucky.IsPurchasable();
    if (bundleId == bundle_id::kLucky) return data_Lucky.NeedShowOpenPopupForce();
    if (bundleId == bundle_id::kWeekend) return data_Weekend.NeedShowOpenPopupForce();
    return false;
}

void BundleItemManager::SetAsEverShown(const std::string& bundleId, bool value) {
    if (bundleId == bundle_id::kBeginner) data_Beginner.SetHasEverShownPopup(value);
}

// The count is stored before the signal goes out, so listeners that read it see the new value.
// Other bundles have no count here and send no signal.
void BundleItemManager::CountUpPurchaseOf(const std::string& bundleId) {
    if (bundleId == bundle_id::kBeginner) {
        data_Beginner.SetBuyCount(data_Beginner.BuyCount() + 1);
    } else if (bundleId == bundle_id::kLucky) {
        data_Lucky.SetBuyCount(data_Lucky.BuyCount() + 1);
    } else {
        return;
    }
    NotifyToUpdateViews(bundleId);
}

// The signal carries no id, so listeners have to look up for themselves what changed.
void BundleItemManager::NotifyToUpdateViews(const std::string& shopItemID) {
    if (shopItemID == bundle_id::kBeginner || shopItemID == bundle_id::kLucky) OnBundleBuy().Emit();
}

// The lucky timer is returned as a copy, which doesn't follow a later reset. The weekend always
// has a timer, even on a weekday, so a timer alone doesn't mean the bundle is on offer.
std::optional<foundation::CountdownTimer> BundleItemManager::GetTimer(const std::string& bundleId) {
    if (bundleId == bundle_id::kLucky) {
        if (const foundation::CountdownTimer* timer = data_Lucky.GetTimer()) return *timer;
        return std::nullopt;
    }
    if (bundleId == bundle_id::kWeekend) return data_Weekend.GetTimer();
    if (bundleId == bundle_id::kGlimmerPass) {
        const StoreItemEntry* item = StoreSeam::Get().Find(bundleId);
        if (item && item->timer) return item->timer();
    }
    return std::nullopt;
}

// The order is the priority: the first bundle that is due wins. Nothing is marked as shown here,
// so the answer stays the same until the caller records the showing.
std::optional<std::string> BundleItemManager::GetBundleIdWhenEnterMainPage() {
    for (const char* id : {bundle_id::kBeginner, bundle_id::kLucky, bundle_id::kWeekend}) {
        if (IsPopupShowtime(id)) return std::string(id);
    }
    return std::nullopt;
}

void BundleItemManager::CheatToResetBeginnerFlag() {
    data_Beginner.SetBuyCount(0);
    NotifyToUpdateViews(bundle_id::kBeginner);
    data_Beginner.SetHasEverShownPopup(false);
}

namespace {
struct BundleSignals {
    host::Signal<> onBundleBuy;
};
}  // namespace

host::Signal<>& BundleItemManager::OnBundleBuy() {
    return host::App::Get().Service<BundleSignals>().onBundleBuy;
}

}  // namespace game
