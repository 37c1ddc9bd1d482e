#pragma once
// Offer bundles: one-purchase packs the game puts in front of the player at chosen moments, on
// top of the shop's rows. Five kinds, each with its own trigger and memory in stored preferences:
//
//   beginner    "beginnerbundle"             popped once after the fourth cleared level; bought once
//   lucky       "luckybundle"                a one-day window every 8 days, the first a week after
//                                            install; bought once; paying players get no new window
//   weekend     "weekendbundle"              Saturdays and Sundays; popped once a weekend
//   don't give up "dontgiveup1", "dontgiveup2"  when a lost level is given up
//   hard level  "hardlevel", "superhardlevel" before a hard or very hard level
//
// BundleItemManager is the facade: whether a bundle is on offer, whether its popup is due, the
// purchase counts and the show stamps. Every "now" is the trusted client time in local time.

#include <optional>
#include <string>

#include "foundation/storage/player_prefs.h"
#include "foundation/time/countdown_timers.h"
#include "host/core/date_time.h"
#include "host/core/signal.h"

namespace game {

namespace bundle_id {
inline constexpr const char* kBeginner = "beginnerbundle";
inline constexpr const char* kLucky = "luckybundle";
inline constexpr const char* kWeekend = "weekendbundle";
inline constexpr const char* kDontGiveUp1 = "dontgiveup1";
inline constexpr const char* kDontGiveUp2 = "dontgiveup2";
inline constexpr const char* kHardLevel = "hardlevel";
inline constexpr const char* kSuperHardLevel = "superhardlevel";
inline constexpr const char* kGlimmerPass = "glimmerpass";
}  // namespace bundle_id

class BundleDataModel_Beginner {
  public:
    static constexpr const char* kBuyCountKey = "BEGINNER_BUNDLE_BUY_COUNT_KEY";
    static constexpr const char* kOpenFlagKey = "BEGINNER_BUNDLE_OPEN_FLAG_KEY";
    static constexpr int OpenPopupLevel = 4;

    int BuyCount() const { return buyCount_.Get(); }
    void SetBuyCount(int count) const { buyCount_.Set(count); }
    bool HasEverShownPopup() const;
    void SetHasEverShownPopup(bool shown) const;
    // Four levels cleared, never popped and never bought.
    bool IsPopupShowtime() const;
    bool IsPurchasable() const { return BuyCount() < 1; }

  private:
    foundation::IntPlayerPrefs buyCount_{kBuyCountKey};
};

class BundleDataModel_Lucky {
  public:
    static constexpr const char* kBuyCountKey = "LUCKY_BUNDLE_BUY_COUNT_KEY";
    static constexpr const char* kNextShowTimeKey = "LUCKY_BUNDLE_NEXT_SHOW_TIME_KEY";
    static constexpr const char* kNeedShowOpenPopupForceKey = "LUCKY_BUNDLE_NEED_SHOW_OPEN_POPUP_FORCE_KEY";
    static constexpr const char* kTimerKey = "LUCKY_BUNDLE_TIMER_KEY";

    int BuyCount() const { return buyCount_.Get(); }
    void SetBuyCount(int count) const { buyCount_.Set(count); }
    // Install time plus a week until a window has opened.
    host::DateTime NextShowTime() const;
    void SetNextShowTime(host::DateTime time) const;
    bool NeedShowOpenPopupForce() const;
    void SetNeedShowOpenPopupForce(bool value) const;

    // The next window may open: never for a paying player.
    bool NeedReset() const;
    // Opens a window of one day from now; the next may open a week after its end.
    void ResetTimer() const;
    // Opens a window first when one is due; then whether a window runs now.
    bool IsAvailableTime() const;
    bool IsPurchasable() const { return BuyCount() < 1 && IsAvailableTime(); }
    // The current window's countdown, or null.
    foundation::CountdownTimer* GetTimer() const;
    // Developer tools: as on a fresh install.
    void ResetForCheat() const;

  private:
    foundation::IntPlayerPrefs buyCount_{kBuyCountKey};
};

class BundleDataModel_Weekend {
  public:
    static constexpr const char* kLastSeenKey = "LAST_WEEKEND_BUNDLE_KEY";

    bool IsAvailableTime() const;
    // A weekend day in a week (by week number alone) other than the one last shown in.
    bool NeedShowOpenPopupForce() const;
    host::DateTime LastSeenWeekendBundleTime() const;
    void SetLastSeenWeekendBundleTime(host::DateTime time) const;
    void OnShowPopup() const;
    // A countdown, not stored, to midnight of the next Monday.
    foundation::CountdownTimer GetTimer() const;
};

class BundleDataModel_DGU {
  public:
    static constexpr const char* kLastShowTimeKey = "LAST_DGU_SHOW_TIME_KEY";
    static constexpr const char* kPurchasedKey = "PURCHASED_LAST_DGU_KEY";
    static constexpr int kRichCoinCount = 900;

    // 0: no offer; 1: "dontgiveup1"; 2: "dontgiveup2".
    int CanShowDGUPopup() const;
    void OnDGUShowed() const;
    void OnDGUPurchased() const;
    void OnDGUClosed() const;
};

class BundleDataModel_HardLevel {
  public:
    static constexpr const char* kLastShowedLevelIndexKey = "HARD_BUNDLE_LAST_SHOWED_LEVEL_INDEX_KEY";

    static int LastShowedLevelIndex();
    static void SetLastShowedLevelIndex(int levelIndex);
    // By the level's difficulty: "hardlevel", "superhardlevel", or none for a normal level.
    static std::optional<std::string> GetBundleId(int levelIndex);
    // Once per level index, not within 15 minutes of the last show nor a day of a purchase;
    // a true answer records the level.
    static bool CanShowPopup(int levelIndex);
    // The level has a bundle not bought within a day. Records nothing.
    static bool CanShowBanner(int levelIndex);
};

class BundleItemManager {
  public:
    static BundleDataModel_Beginner data_Beginner;
    static BundleDataModel_Lucky data_Lucky;
    static BundleDataModel_Weekend data_Weekend;
    static BundleDataModel_DGU data_DGU;
    static BundleDataModel_HardLevel data_HardLevel;

    static std::string GetShowTimeKey(const std::string& itemId) { return "BUNDLE_SHOW_DATETIME_" + itemId; }
    static bool GetDidShowToday(const std::string& itemId);
    static void SetDidShowNow(const std::string& itemId);
    static void ResetDidShowNow(const std::string& itemId);
    static bool GetDidShowWithinTime(const std::string& itemId, host::TimeSpan timeSpan);
    static bool GetDidBuyWithinTime(const std::string& itemId, host::TimeSpan timeSpan);
    static std::string GetChanceLoggerKey(const std::string& itemId) { return "iap_" + itemId; }

    // Whether the bundle is on offer now; false for an id that is not a bundle of these.
    static bool IsAvailable(const std::string& bundleId);
    // Whether the main page should pop the bundle by itself.
    static bool IsPopupShowtime(const std::string& bundleId);
    static void SetAsEverShown(const std::string& bundleId, bool value = true);
    // The beginner and lucky bundles count their purchases; other ids do nothing.
    static void CountUpPurchaseOf(const std::string& bundleId);
    static void NotifyToUpdateViews(const std::string& shopItemID);
    // The bundle's countdown: the lucky window, the weekend's end; none for the others.
    static std::optional<foundation::CountdownTimer> GetTimer(const std::string& bundleId);
    // The main page's pick when it enters: beginner, lucky, weekend, the first that is due.
    static std::optional<std::string> GetBundleIdWhenEnterMainPage();
    static void CheatToResetBeginnerFlag();

    // Raised after a counted purchase of the beginner or lucky bundle.
    static host::Signal<>& OnBundleBuy();
};

// The time the bundles count in: the trusted client time in the local zone.
host::DateTime BundleNow();
// The week of the year, weeks starting on Monday and the first holding January the 1st.
int WeekOfYear(host::DateTime date);

}  // namespace game
