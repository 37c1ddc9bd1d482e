/*
 * Offers more moves after a failed attempt, for coins or for a watched video, and closes with a
 * ContinueResult that says which was taken or that the player gave up. Two counts drive it: the
 * run's retry count picks the price and bonus pieces, while the stored total continue count sets
 * the number of moves. Queueing raises the stored count and opening raises the retry count, both
 * before anything is drawn from them. Quitting can lead through a view of what is lost and the
 * features' last offers before the popup closes.
 */
#include "game/play/popups/continue_popup.h"

#include <fmt/format.h>

#include <algorithm>

#include "custom/view/play/game_end_result.h"
#include "foundation/network/network_checker.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/time/game_time.h"
#include "game/economy/popups/popup_names.h"
#include "game/economy/popups/popup_parts.h"
#include "game/economy/reward_popup/video_show_fail_reward_popup.h"
#include "game/economy/status/status_overlay.h"
#include "game/economy/store/item_ids.h"
#include "game/economy/store/reward_tables.h"
#include "game/economy/store/store_data.h"
#include "game/economy/store/store_system.h"
#include "game/economy/store/wallet.h"
#include "game/logs/log_helper.h"
#include "game/play/booster/ingame_booster_handler.h"
#include "game/play/page/current_game_data.h"
#include "game/play/popups/add_moves.h"
#include "game/play/popups/fail_popup.h"
#include "game/play/popups/missions_holder.h"
#include "game/seams/level_end.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "platform/analytics/action_events.h"
#include "platform/promotion/guidelines.h"
#include "ui/page/overlay.h"
#include "ui/page/page_manager.h"
#include "ui/popup/popup_manager.h"
#include "ui/theme/theme.h"
#include "ui/theme/title_holder.h"

namespace game {
namespace {

using kestrova::BoosterIndex;
using platform::promotion::ContinueVideoGuide;
using platform::promotion::ContinueVideoStatus;
using platform::promotion::VideoShowFailHandleGuide;

// Both offers of the first try side by side: each drawn this much smaller, this far off centre.
constexpr float kSharedOfferScale = 0.62f;
// With both offers up, the coin offer sits at -132 and the video offer at 132.
constexpr float kOfferShift = 132;

// The offer on screen and how many offers this attempt has had: kept for the run.
struct ContinueState {
    int totalRetryCount = 0;
};
// The state is a service of the app and not a member of the popup, so the count carries over from
// one popup to the next.
ContinueState& State() {
    return host::App::Get().Service<ContinueState>();
}

int RetryNumber(const ContinueInfo* offer) {
    // Falls back to 1 without an offer or with a negative count, so that log places keep a usable
    // number.
    return offer && offer->retryCount >= 0 ? offer->retryCount : 1;
}

}  // namespace

const std::vector<ContinueInfo>& ContinuePopup::ContinueRewards() {
    // A static table, so the row pointers that GetContinueReward hands out stay valid after the
    // call. Each row is found by its first value and not by its position.
    static const std::vector<ContinueInfo> rewards = {
        {1, std::nullopt, 900},
        {2, std::vector{BoosterIndex::START_WITH_LINE_PIECE}, 1900},
        {3, std::vector{BoosterIndex::START_WITH_LINE_PIECE, BoosterIndex::START_WITH_BOMB_PIECE}, 2900},
        {4,
         std::vector{BoosterIndex::START_WITH_LINE_PIECE, BoosterIndex::START_WITH_BOMB_PIECE,
                     BoosterIndex::START_WITH_RAINBOW_PIECE},
         3900},
        {5,
         std::vector{BoosterIndex::START_WITH_LINE_PIECE, BoosterIndex::START_WITH_LINE_PIECE,
                     BoosterIndex::START_WITH_BOMB_PIECE, BoosterIndex::START_WITH_BOMB_PIECE,
                     BoosterIndex::START_WITH_RAINBOW_PIECE, BoosterIndex::START_WITH_RAINBOW_PIECE},
         4900},
    };
    return rewards;
}

host::Task<ui::HandlerParam> ContinuePopup::QueueContinuePopup(
    host::Ref<custom::view::GameEndResult> result) {
    IngameBoosterHandler::DeselectPlayBooster();
    // Raised before the popup is queued, because the moves on offer are read from it: a stored 4
    // becomes 5 here, and the offer shows 10 moves instead of 5.
    SetTotalContinueCount(TotalContinueCount() + 1);
    co_return co_await ui::PopupManager::Instance().QueueAsync(kName, result);
}

int ContinuePopup::TotalRetryCount() {
    return State().totalRetryCount;
}

void ContinuePopup::ResetRetryCount() {
    State().totalRetryCount = 0;
}

const ContinueInfo* ContinuePopup::GetContinueReward() {
    for (const auto& row : ContinueRewards()) {
        if (row.retryCount == State().totalRetryCount) return &row;
    }
    // No row matches a count of 0, as it stands before the first offer or after a reset, so
    // callers must take null.
    return nullptr;
}

void ContinuePopup::ResetWatchVideoAd() {
    using foundation::DatePlayerPrefsHelper;
    // Puts the last watched video five minutes into the past instead of deleting the date. The
    // stored count and the coin mark are cleared with it, so the next offer starts again at 5
    // moves; the run's retry count is left alone.
    DatePlayerPrefsHelper::SetDateTime(
        watchVideoAdKey, DatePlayerPrefsHelper::GetStandardTime() - host::TimeSpan::FromMinutes(5));
    SetTotalContinueCount(0);
    SetUsedCoinContinue(false);
}

int ContinuePopup::TotalContinueCount() {
    return foundation::StoredPreferences().GetInt(kTotalContinueCountKey, 0);
}

void ContinuePopup::SetTotalContinueCount(int count) {
    foundation::StoredPreferences().SetInt(kTotalContinueCountKey, count);
}

bool ContinuePopup::UsedCoinContinue() {
    // Kept as an integer, where only 1 means used; a missing key reads as not used.
    return foundation::StoredPreferences().GetInt(kUsedCoinContinueKey, 0) == 1;
}

void ContinuePopup::SetUsedCoinContinue(bool used) {
    foundation::StoredPreferences().SetInt(kUsedCoinContinueKey, used ? 1 : 0);
}

bool ContinuePopup::DidContinueCoinToday() {
    return foundation::DatePlayerPrefsHelper::GetDidToday(kContinueCoinDateKey, true);
}

void ContinuePopup::SetDidContinueCoinToday(bool value) {
    foundation::DatePlayerPrefsHelper::SetDidToday(kContinueCoinDateKey, value);
}

std::string ContinuePopup::GetWhere() const {
    const int n = RetryNumber(continueReward_);
    // The place depends on whether a video can be shown at the moment of the call, so two calls on
    // one popup may differ. The second offer gives "continue_2_ad" with a video and "continue_2"
    // without.
    return CanWatchVideoAd() ? fmt::format("continue_{}_ad", n) : fmt::format("continue_{}", n);
}

void ContinuePopup::SendVideoContinueLog() {
    const std::string place = fmt::format("continue_{}", RetryNumber(GetContinueReward()));
    // The moves are logged as earned and then as used at the same place, since a watched video
    // spends them at once.
    common_log::OmbrickLogger::InventoryLog(common_log::OmbrickStatus::EARN_AD, place, "inst_move", 0);
    common_log::OmbrickLogger::InventoryLog(common_log::OmbrickStatus::USE, place, "inst_move", 0);
}

bool ContinuePopup::CanWatchVideoAd() {
    return ContinueVideoGuide::CanShowVideo() == ContinueVideoStatus::CanShow;
}

void ContinuePopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    // Cleared at each opening; left set from an earlier giving up, it would make QuitPopup return
    // without closing.
    givingUp_ = false;
    PlaySound("continue_appear");
    platform::analytics::ActionEventManager::AddValue(
        std::string(platform::analytics::Constants::AEO_Events::CONTINUE), 1);
    ContinueVideoGuide::OnEnterContinuePopup();
    VideoShowFailHandleGuide::ResetFailCount();
    auto& state = State();
    // Counted up before the reward is looked up, and capped so that further offers repeat the last
    // one. On the third offer 2 becomes 3, which picks the row that costs 2900.
    state.totalRetryCount = std::min(state.totalRetryCount + 1, kMaxRetryCount);
    continueReward_ = GetContinueReward();
    // Must be reset before SetUpUIs, which chooses between the missions and the loss view by it.
    is2ndDepth_ = false;
    SetShown(missionFailHolder, true);
    if (failInfoHolder) {
        failInfoHolder->Initialize();
        failInfoHolder->GetNode().SetActive(false);
    }
    SetUpUIs();
    // The wallet shows over the offer.
    ShowStatusOverPopup();
    // The zone is stored once, as GetWhere could name another place later; the logs of the click,
    // the video and the leaving must all refer to the chance opened here.
    chanceZone_ = GetWhere();
    LogHelper::CreateChanceLoggerIfNotExist(chanceZone_, common_log::How::EVENT_EXPOSURE);
    platform::analytics::AnalyticsHelper::LogEvent(
        "continue",
        {platform::analytics::ParamValue(foundation::DeviceNetwork::Instance().isAvailable()),
         platform::analytics::ParamValue(false), platform::analytics::ParamValue(CanWatchVideoAd())});
}

// Called at the opening and again when a quit turns to the loss view. Both times it redraws the
// prices, buttons and theme, so it must give the same result when repeated.
void ContinuePopup::SetUpUIs() {
    if (is2ndDepth_) {
        SetShown(missionFailHolder, false);
        if (failInfoHolder) {
            failInfoHolder->GetNode().SetActive(true);
            failInfoHolder->Show();
        }
    } else if (missionsHolder) {
        missionsHolder->UpdatePlayingMissions();
    }
    // Without an offer the price shows as 0, but OnClickPlayOn then returns before it charges
    // anything.
    const int price = continueReward_ ? continueReward_->cost : 0;
    SetText(playOnMultiplePriceText, fmt::to_string(price));
    SetText(playOnFirstPriceText, fmt::to_string(price));
    UpdateWatchAdButton(ContinueVideoGuide::ChanceInfoZone());
    const int retry = TotalRetryCount();
    SetShown(continue1stButtonRoot, retry == 1);
    const bool video = CanWatchVideoAd();
    if (continue1stVideoButtonRoot) continue1stVideoButtonRoot->GetNode().SetActive(video);
    // Side by side when both offers show, the coin offer alone in the middle otherwise.
    for (auto* offer : {continue1stPlayButtonRoot.Get(), continue1stVideoButtonRoot.Get()}) {
        if (!offer) continue;
        auto& rect = offer->GetNode().EnsureRect();
        const bool left = offer == continue1stPlayButtonRoot.Get();
        // Position and scale are written on both paths, so a layout left from an earlier showing
        // is undone when the video is not on offer.
        rect.anchoredPosition.x = video ? (left ? -kOfferShift : kOfferShift) : 0;
        offer->GetNode().SetLocalScale(
            {video ? kSharedOfferScale : 1.0f, video ? kSharedOfferScale : 1.0f, 1});
    }
    SetText(addMovesDescriptionText, fmt::format("Add {} moves to play on", AddMovesHelper::AddMoves()));
    SetShown(multipleContinueButtonRoot, retry > 1);
    // The first offer has no bonus pieces, so the bonus roots are set only from the second on.
    if (retry > 1) SetUpBonus();
    const ui::Theme* theme = ui::ThemeHelper::GetTheme(CurrentGameData::Get().levelIndex);
    ApplyFrameTheme(theme);
    if (theme) {
        if (titleHolder) titleHolder->SetupTheme(theme);
        SetSprite(continue1stPlayButtonRoot, theme->popupContinueInner);
        SetSprite(continue1stVideoButtonRoot, theme->popupContinueInner);
    }
}

void ContinuePopup::SetUpBonus() {
    // Bonus roots trail the retry count by one: retry 3 shows bonus2 alone. Each root is set on
    // every call, which hides the one shown before.
    const int retry = continueReward_ ? continueReward_->retryCount : 0;
    SetShown(bonus1, retry == 2);
    SetShown(bonus2, retry == 3);
    SetShown(bonus3, retry == 4);
    SetShown(bonus4, retry == 5);
}

void ContinuePopup::OnClickPlayOn() {
    ButtonFeedback();
    LogHelper::ChanceClassification(chanceZone_, common_log::Classification::USECOIN, "playon");
    // Comes after the click log, so a press without an offer is still logged.
    if (!continueReward_) return;
    const int price = continueReward_->cost;
    // Exactly the price is enough: 900 coins buy the first offer, 899 open the shop or show the
    // toast.
    if (Wallet::GetItemCount(std::string(item::kCoin)) < price) {
        // The shop over the offer, which stays up; where no shop is installed, say why.
        if (IsPopupBuilt("ShopPopup")) {
            ui::PopupManager::Instance().Show("ShopPopup");
        } else {
            ShowToast("Not enough coins!");
        }
        return;
    }
    LogHelper::EndChanceProcessIfExist(chanceZone_, "success");
    LogHelper::SendUseCoinLog(GetWhere(), price);
    // The wallet has the last word. If it refuses, the popup stays open and no coin continue is
    // marked.
    if (!Wallet::Use(std::string(item::kCoin), price, GetWhere())) return;
    ContinueVideoGuide::OnContinueWithCoin();
    SetDidContinueCoinToday(true);
    SetUsedCoinContinue(true);
    // Closing with Continue is what tells the waiting caller that coins were paid; the moves
    // themselves are not added here.
    ui::PopupManager::Instance().CloseByName(kName, ContinueResult::Continue, true);
}

void ContinuePopup::UpdateWatchAdButton(const std::string& zone) {
    // One of the two button states shows at a time, both decided by the same answer for the zone.
    const bool enabled = VideoShowFailHandleGuide::IsVideoButtonEnabled(zone);
    SetShown(watchAdButtonOn, enabled);
    SetShown(watchAdButtonOff, !enabled);
}

void ContinuePopup::OnClickPlayOnVideo() {
    ButtonFeedback();
    const std::string zone = ContinueVideoGuide::ChanceInfoZone();
    // Asked again at the press, since the button was drawn earlier and the answer may have changed
    // by now.
    if (!VideoShowFailHandleGuide::IsVideoButtonEnabled(zone)) {
        ShowToast("The Ad is currently unavailable!");
        return;
    }
    // Copied, so that the callback logs to the chance this video began with.
    const std::string where = chanceZone_;
    LogHelper::ChanceClassification(where, common_log::Classification::REWARD, "watchad");
    // The video may end after the popup is gone. The callback holds a handle and not a bare
    // pointer, and does nothing once the handle is empty.
    const host::Handle<ContinuePopup> self(this);
    RewardVideoAds::ShowVideoAd(zone, [self, zone, where](Video::Result result) {
        if (self) self->OnVideoClosed(result, zone, where);
    });
}

void ContinuePopup::OnVideoClosed(Video::Result result, const std::string& zone, const std::string& where) {
    // Recorded before the branch, for a completed video as well as a failed one, so that the
    // button update further down sees this result too.
    VideoShowFailHandleGuide::RecordVideoShowResult(result, zone);
    // Only a complete show earns the continue; any other result leaves the popup open with its
    // button drawn afresh.
    if (result == Video::Result::COMPLETE_SHOW) {
        ContinueVideoGuide::OnShowVideo();
        SendVideoContinueLog();
        LogHelper::EndChanceProcessIfExist(where, "success");
        LogHelper::SendEventLog("reward_click_continue");
        foundation::DatePlayerPrefsHelper::SetDateTime(watchVideoAdKey,
                                                       foundation::DatePlayerPrefsHelper::GetStandardTime());
        ui::PopupManager::Instance().CloseByName(kName, ContinueResult::WatchAd, true);
        return;
    }
    LogHelper::EndChanceProcessIfExist(where, std::string(platform::promotion::ToString(result)));
    UpdateWatchAdButton(zone);
    // The plain failure message appears only when no consolation is owed, so the player does not
    // get both.
    if (!VideoShowFailRewardPopup::ConsoleIfOwed(where)) RewardVideoAds::ShowFailure(result);
}

void ContinuePopup::OnClickQuit() {
    ButtonFeedback();
    QuitPopup();
}

void ContinuePopup::OnEscape() {
    if (CanEscape()) OnClickQuit();
}

void ContinuePopup::OnClickCurtain() {
    if (CanEscape()) OnClickQuit();
}

void ContinuePopup::QuitPopup() {
    // Set before SetUpUIs, which reads it to swap the missions for the loss view.
    is2ndDepth_ = true;
    // While there is something to lose, a quit only shows it and returns. A quit that finds no
    // info goes on to give up.
    if (failInfoHolder && failInfoHolder->HasInfo()) {
        SetUpUIs();
        return;
    }
    // The last offers may wait for the player, and further presses meanwhile must not start a
    // second round of them.
    if (givingUp_) return;
    givingUp_ = true;
    // The offer outlives this popup's own routines, which end as it hides.
    ui::PopupManager::Instance().Tasks().Start(OfferDontGiveUp());
}

void ContinuePopup::OnDidEnter(const ui::HandlerParam& param) {
    ResultPopup::OnDidEnter(param);
    // The features' offers under the panel (the bundles' strip).
    for (const ContinueOffer& offer : LevelEndSeam::Get().continueOffers.Entries())
        if (offer.entered) offer.entered(*this);
}

void ContinuePopup::Buy(ShopItem& shopItem) {
    // The first feature that takes the item ends the search, so the order of the entries decides
    // and an item is not sold twice.
    for (const ContinueOffer& offer : LevelEndSeam::Get().continueOffers.Entries())
        if (offer.buys && offer.buys(*this, shopItem)) return;
}

host::Task<> ContinuePopup::OfferDontGiveUp() {
    // The popup may go away while an offer is awaited, so the member below is written only if the
    // handle still holds.
    const host::Handle<ContinuePopup> self(this);
    // The features' last offers (the don't-give-up bundle); one taken keeps the offer to play on
    // up, and its close gives up again.
    const std::vector<ContinueOffer> offers = LevelEndSeam::Get().continueOffers.Entries();
    // Walks its own copy of the entries, as the loop is suspended at each offer and the list could
    // change in between. Entries without a last offer are skipped, and so is the rest once one is
    // taken.
    for (const ContinueOffer& offer : offers) {
        if (!offer.givingUp || !co_await offer.givingUp()) continue;
        // Lets a later quit run through the last offers again; without this, QuitPopup would keep
        // returning early.
        if (self) self->givingUp_ = false;
        co_return;
    }
    // Reached only when each last offer was absent or declined.
    co_await CloseOwnPopup(kName, ContinueResult::Close);
}

void ContinuePopup::OnWillLeave() {
    BasePopupHandler::OnWillLeave();
    // The counterpart of ShowStatusOverPopup in OnWillEnter; the two must stay paired.
    HideStatusUnderPopup();
}

void ContinuePopup::OnDidLeave() {
    BasePopupHandler::OnDidLeave();
    // Drops a chance still open under the zone stored at the opening, as when the player gave up
    // without buying or watching.
    LogHelper::RemoveChanceProcessIfExist(chanceZone_);
}

}  // namespace game
