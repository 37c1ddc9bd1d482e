/*
 * Decides whether a continue popup may offer a rewarded video, tracks failed videos per zone, and
 * forwards promotion events to analytics. Counts for the current play and the failures live in
 * memory with the app, while the level, its tries and the last coin and video continues are kept
 * in preferences. A play begins with OnLevelStartWithoutContinue; popup, video and continue calls
 * then update the state that CanShowVideo reads. OnShowVideo must come before OnContinueWithVideo,
 * which does nothing while no video has been counted.
 */
#include "platform/promotion/guidelines.h"

#include <fmt/format.h>

#include "foundation/storage/player_prefs.h"
#include "foundation/time/server_time.h"
#include "host/core/app.h"
#include "platform/analytics/action_events.h"
#include "platform/analytics/analytics.h"
#include "platform/core/player_prefs_util.h"
#include "platform/promotion/ad_manager.h"
#include "platform/promotion/promotion_hooks.h"

namespace platform::promotion {
namespace {

// Belongs to one play: a level start without a continue resets all of it.
struct ContinueState {
    int enterCount = 0;
    int videoCount = 0;
    bool continuedWithVideo = false;
};
// failCount is a copy of the count of the zone that failed last, not a sum over zones.
struct FailState {
    std::map<std::string, int> failCountWithZone;
    int failCount = 0;
};
ContinueState& Continue() {
    return host::App::Get().Service<ContinueState>();
}
FailState& Fails() {
    return host::App::Get().Service<FailState>();
}

host::Preferences& Prefs() {
    return foundation::StoredPreferences();
}

// The client's clock (the server's plus the developer's offset) in local time.
host::DateTime Now() {
    return foundation::ClientTime::Instance().GetClientTime().ToLocalTime();
}

// Leaves saving to the caller, so several values can go out with one Save.
void StoreInt(const char* key, int value) {
    Prefs().SetInt(key, value);
}

}  // namespace

std::string_view ToString(ContinueVideoStatus status) noexcept {
    // Indexed by the enumerator's value, so the names must stay in the enum's order.
    static constexpr std::string_view kNames[] = {
        "CanShow",         "NotInitialized",         "BeforeUnlockLevel",
        "IsPurchasedUser", "ContinuedWithCoin",      "ContinuedWithVideo",
        "PassThisTry",     "LastContinuedIn5Minute", "BlockVideo"};
    return kNames[static_cast<int>(status)];
}

std::string ContinueVideoGuide::ChanceInfoZone() {
    // The second number is that of the video about to be offered. The first popup of a play gives
    // "continue_1_1"; a second popup after one video gives "continue_2_2".
    return fmt::format("continue_{}_{}", Continue().enterCount, Continue().videoCount + 1);
}

int ContinueVideoGuide::ContinuePopupEnterCountOnThisPlay() {
    return Continue().enterCount;
}

int ContinueVideoGuide::ContinueCountWithVideoOnThisPlay() {
    return Continue().videoCount;
}

int ContinueVideoGuide::CurrentLevel() {
    return Prefs().GetInt(kCurrentLevelKey, -1);
}

int ContinueVideoGuide::CurrentLevelContinueTryCount() {
    return Prefs().GetInt(kTryCountKey, 0);
}

void ContinueVideoGuide::OnLevelStartWithoutContinue(int level) {
    // Restarting the same level keeps its try count, so tries add up over plays; a different level
    // starts again from 0.
    if (level != CurrentLevel()) {
        StoreInt(kCurrentLevelKey, level);
        StoreInt(kTryCountKey, 0);
        Prefs().Save();
    }
    Continue() = {};
}

void ContinueVideoGuide::OnEnterContinuePopup() {
    // Only the first popup of a play counts as a try. Three popups in one play raise enterCount to
    // 3 but the stored tries by 1.
    if (++Continue().enterCount == 1) {
        StoreInt(kTryCountKey, CurrentLevelContinueTryCount() + 1);
        Prefs().Save();
    }
}

void ContinueVideoGuide::OnShowVideo() {
    ++Continue().videoCount;
}

void ContinueVideoGuide::OnContinueWithCoin() {
    // Only the latest coin level is remembered, so a repeat on the same level needs no write.
    if (Prefs().GetInt(kLastCoinLevelKey, -1) != CurrentLevel()) {
        StoreInt(kLastCoinLevelKey, CurrentLevel());
        Prefs().Save();
    }
}

void ContinueVideoGuide::OnContinueWithVideo() {
    if (Continue().videoCount <= 0) return;
    Continue().continuedWithVideo = true;
    PlayerPrefsUtil::SetDateTime(kLastVideoTimeKey, Now());
    StoreInt(kLastVideoLevelKey, CurrentLevel());
    Prefs().Save();
}

// The order of the checks decides the answer: readiness comes first, then the item count, which
// can override the paying-player, level and try rules below it.
ContinueVideoStatus ContinueVideoGuide::CanShowVideo() {
    const auto* manager = AdManager::Instance();
    if (!manager || !manager->IsPossibleToShowVideo()) return ContinueVideoStatus::NotInitialized;
    const auto& hooks = PromotionHooks::Instance();
    const int videos = hooks.itemCount ? hooks.itemCount(kRewardVideoItem) : 0;
    // Keeps the remainder within 0 to 2 even for a negative count: -1 gives 2. A count of 4 gives
    // 1 and allows the video, 5 gives 2 and blocks it, and 0 or 3 leaves the choice to the rules
    // below.
    const int remainder = ((videos % 3) + 3) % 3;
    if (remainder == 1) return ContinueVideoStatus::CanShow;
    if (remainder == 2) return ContinueVideoStatus::BlockVideo;
    if (hooks.isPayingPlayer && hooks.isPayingPlayer()) return ContinueVideoStatus::IsPurchasedUser;
    const int level = CurrentLevel();
    if (level < kUnlockLevel) return ContinueVideoStatus::BeforeUnlockLevel;
    if (Continue().continuedWithVideo) return ContinueVideoStatus::ContinuedWithVideo;
    if (level == Prefs().GetInt(kLastCoinLevelKey, -1)) return ContinueVideoStatus::ContinuedWithCoin;
    const int tries = CurrentLevelContinueTryCount();
    if (IsPassTryCount(tries)) return ContinueVideoStatus::PassThisTry;
    // The first try on a level skips the five-minute wait. This matters when the player leaves a
    // level and returns, since the tries restart while the last video level may still match.
    if (tries == 1) return ContinueVideoStatus::CanShow;
    // The wait applies only if the last video continue was on this level. After one at 12:00 the
    // video is refused at 12:04 and allowed from 12:05; a clock set back gives a negative gap and
    // is refused too.
    if (level == Prefs().GetInt(kLastVideoLevelKey, -1)) {
        const auto last = PlayerPrefsUtil::GetDateTime(kLastVideoTimeKey, host::DateTime::MinValue());
        if ((Now() - last).TotalMinutes() < 5) return ContinueVideoStatus::LastContinuedIn5Minute;
    }
    return ContinueVideoStatus::CanShow;
}

void VideoShowFailHandleGuide::RecordVideoShowResult(Video::Result result, const std::string& zone) {
    // A cancelled video neither adds a failure nor clears earlier ones.
    if (result == Video::Result::USER_CANCELED) return;
    if (result == Video::Result::COMPLETE_SHOW) {
        // One completed video clears the failures of all zones, not just its own.
        ResetFailCount();
        return;
    }
    AddFailCount(zone);
    PromotionHooks::Instance().LogEvent("VideoShowFail", {zone, std::to_string(Fails().failCount)});
}

void VideoShowFailHandleGuide::ResetFailCount() {
    Fails() = {};
}

void VideoShowFailHandleGuide::AddFailCount(const std::string& zone) {
    const int n = GetFailCount(zone) + 1;
    Fails().failCountWithZone[zone] = n;
    // If zone A fails twice and then zone B once, this holds 1, and IsRewardNeed works from that
    // 1.
    Fails().failCount = n;
}

int VideoShowFailHandleGuide::GetFailCount(const std::string& zone) {
    // Looking up an unknown zone adds it to the map with a count of 0.
    return Fails().failCountWithZone[zone];
}

int VideoShowFailHandleGuide::LastFailCount() {
    return Fails().failCount;
}

void VideoShowFailHandleGuide::RecordAfterFailRewardGranted() {
    // The failure counts stay as they are; the stored date is what holds back another reward.
    PlayerPrefsUtil::SetDateTime(kLastRewardKey, Now());
    Prefs().Save();
}

bool VideoShowFailHandleGuide::IsVideoButtonEnabled(const std::string& zone) {
    // Judged by this zone's own count, so failures elsewhere don't disable its button.
    return GetFailCount(zone) < MaxFailCountOnThisTry;
}

bool VideoShowFailHandleGuide::IsRewardNeed() {
    const auto last = PlayerPrefsUtil::GetDateTime(kLastRewardKey, host::DateTime::MinValue());
    // Compares calendar days in local time, not 24 hours: a reward granted at 23:59 no longer
    // blocks one at 00:00 if the failures still reach the limit.
    return Fails().failCount >= MaxFailCountOnThisTry && last.Date() != Now().Date();
}

}  // namespace platform::promotion

namespace platform::promotion {

// One shared set of hooks for the app. Its function members may be unset, so callers test them
// before use.
PromotionHooks& PromotionHooks::Instance() {
    return host::App::Get().Service<PromotionHooks>();
}

void PromotionHooks::LogEvent(const std::string& name, const std::vector<std::string>& values) const {
    std::vector<analytics::ParamValue> params(values.begin(), values.end());
    analytics::AnalyticsHelper::LogEvent(name, std::move(params));
}

void PromotionHooks::SetUserProperty(const std::string& key, const std::string& value) const {
    analytics::AnalyticsHelper::SetUserProperty(key, value);
}

void PromotionHooks::AddActionEvent(const std::string& name, int count) const {
    analytics::ActionEventManager::AddValue(name, count);
}

void PromotionHooks::LogAttributionEvent(const std::string& name,
                                         const std::map<std::string, std::string>& params) const {
    analytics::StringDict dict;
    for (const auto& [key, value] : params)
        dict.emplace_back(key, value);
    // Passing the type sends the event to AppsFlyer specifically, unlike LogEvent above, which
    // names no target.
    analytics::AnalyticsHelper::LogEvent(name, analytics::ANALYTICS_TYPE::APPSFLYER, dict);
}

}  // namespace platform::promotion
