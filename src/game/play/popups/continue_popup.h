#pragma once
// The offer to play on after a lost level. The player pays coins for extra moves (the price
// rises with each offer of the same attempt, and from the second offer on start pieces come
// with the moves), or gives up. Giving up first shows, one page per press, what the loss is
// about to cost, then the don't-give-up bundle when one is on offer; only then does the popup
// close with Close and the fail popup follow.
//
// The popup grants nothing itself: it takes the coins and closes with its result, and the play
// page applies the continue through the reward popup.
//
// The first offer of an attempt may also offer a rewarded video instead of coins, by the
// play-on video's rules; watched to its end, the popup closes with WatchAd and the video steps
// follow. A failed video says why and keeps the popup open; after two failures in one offer
// its button turns grey.

#include <optional>
#include <string>
#include <vector>

#include "game/economy/store/reward_tables.h"
#include "game/economy/store/store_items.h"
#include "game/play/popups/result_popup.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "kestrova/contracts/enums.h"

namespace host::render {
class UiImage;
}
namespace host::text {
class Label;
}
namespace custom::view {
class GameEndResult;
}

namespace game {

class FailInfoHolder;
class MissionsHolder;

// One row of the offer table.
struct ContinueInfo {
    int retryCount = 0;  // the offer's number within one attempt, 1 to 5
    // Placed on the board with a coin continue; none for the first offer.
    std::optional<std::vector<kestrova::BoosterIndex>> boosterIndices;
    int cost = 0;  // coins
};

// What the popup closes with.
enum class ContinueResult { Close = 0, Continue = 1, WatchAd = 2 };

class ContinuePopup : public ResultPopup, public IStoreItemListener {
  public:
    static constexpr const char* kName = "ContinuePopup";
    static constexpr int kMaxRetryCount = 5;
    static constexpr const char* kTotalContinueCountKey = "TOTAL_CONTINUE_COUNT";
    static constexpr const char* kUsedCoinContinueKey = "USED_COIN_CONTINUE";
    static constexpr const char* kContinueCoinDateKey = "CONTINUE_AD_LAST_WATCHED_DATE";
    static constexpr const char* watchVideoAdKey = "WATCH_VIDEO_AD_KEY";

    host::Handle<host::Node> missionFailHolder;
    host::Handle<MissionsHolder> missionsHolder;
    host::Handle<FailInfoHolder> failInfoHolder;
    host::Handle<host::text::Label> playOnMultiplePriceText;
    host::Handle<host::text::Label> playOnFirstPriceText;
    host::Handle<host::text::Label> addMovesDescriptionText;
    host::Handle<host::Node> continue1stButtonRoot;
    host::Handle<host::Node> multipleContinueButtonRoot;
    host::Handle<host::Node> bonus1, bonus2, bonus3, bonus4;
    host::Handle<host::render::UiImage> continue1stPlayButtonRoot;
    host::Handle<host::render::UiImage> continue1stVideoButtonRoot;
    host::Handle<host::Node> watchAdButtonOn;   // the video button's look while it can be used
    host::Handle<host::Node> watchAdButtonOff;  // and after two failed videos

    // Counts the offer and queues the popup; yields what it closes with, a ContinueResult.
    static host::Task<ui::HandlerParam> QueueContinuePopup(host::Ref<custom::view::GameEndResult> result);

    // --- the offers and their counters
    static const std::vector<ContinueInfo>& ContinueRewards();
    // Offers opened in the current attempt, 0 to 5; the play page resets it for every attempt.
    static int TotalRetryCount();
    static void ResetRetryCount();
    // The row of the current offer, or null before the first.
    static const ContinueInfo* GetContinueReward();
    // Clears the continue counters once a level is cleared.
    static void ResetWatchVideoAd();
    // The play-on video's rules allow the video offer.
    static bool CanWatchVideoAd();
    // The moves of one watched continue video, earned by the ad and spent at once at no price,
    // booked under the offer now made.
    static void SendVideoContinueLog();

    // Continue offers since the last cleared level; the continue's moves follow from it.
    static int TotalContinueCount();
    static void SetTotalContinueCount(int count);
    static bool UsedCoinContinue();
    static void SetUsedCoinContinue(bool used);
    // Continued with coins today (a stored day in the future counts too).
    static bool DidContinueCoinToday();
    static void SetDidContinueCoinToday(bool value);

    std::string ClassName() const override { return kName; }
    bool UseBlocker() const override { return false; }
    ui::HandlerParam DefaultCloseParam() const override { return ContinueResult::Close; }
    const ContinueInfo* ShownOffer() const noexcept { return continueReward_; }
    bool Is2ndDepth() const noexcept { return is2ndDepth_; }
    // The log zone of the offer: "continue_N".
    std::string GetWhere() const;

    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnDidEnter(const ui::HandlerParam& param) override;
    void OnWillLeave() override;
    void OnDidLeave() override;
    // An item bought from a feature's strip under the offer, handed to the features in turn.
    void Buy(ShopItem& shopItem) override;
    // The back key and a tap on the curtain give up as the close button does: what the loss
    // costs is shown first, one page per press.
    void OnEscape() override;
    void OnClickCurtain() override;
    void OnClickPlayOn();
    void OnClickPlayOnVideo();
    void OnClickQuit();

  private:
    void SetUpUIs();
    void UpdateWatchAdButton(const std::string& zone);
    // `where` is the offer's zone in the chance logs, taken when the video was asked for.
    void OnVideoClosed(Video::Result result, const std::string& zone, const std::string& where);
    void SetUpBonus();
    void QuitPopup();
    // Giving up may bring a feature's last offer first (the don't-give-up bundle); taken, the
    // offer to play on stays.
    host::Task<> OfferDontGiveUp();

    const ContinueInfo* continueReward_ = nullptr;
    bool is2ndDepth_ = false;
    // The zone the offer's chance was opened under as the popup came up. Whether a video can be
    // offered may change while the popup is up (a video shown, none loaded yet), and with it
    // `GetWhere()`; the chance keeps its zone until the popup leaves.
    std::string chanceZone_;
    bool givingUp_ = false;  // the give-up is under way: a second press does not start another
};

}  // namespace game
