/*
 * Runs a recurring season whose keys climb a fixed reward track, and derives the event's status
 * from one stored record, the clock and the wallet. The record is loaded lazily through Data(),
 * and progress, reached steps, claimable rewards and finally GetCurrentStatus are computed from it
 * on demand rather than cached. A won level enters through CheckAddProgress, which may first start
 * a new season with ResetEvent. The reward table and the record belong together: the claim flags
 * are indexed by track step, so whatever replaces the record rebuilds the table as well.
 */
#include "game/events/season_pass/season_pass_controller.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "foundation/config/game_constants.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/time/server_time.h"
#include "game/economy/booster/double_score.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/store/wallet.h"
#include "game/play/page/current_game_data.h"
#include "game/seams/cloud_save.h"
#include "host/core/app.h"
#include "host/core/codec.h"
#include "host/core/log.h"
#include "platform/analytics/analytics.h"

namespace game {

namespace {

using platform::analytics::AnalyticsHelper;
using platform::analytics::ParamValue;

ParamValue Int(int value) {
    return ParamValue(static_cast<std::int64_t>(value));
}

}  // namespace

// ---- SeasonPassRewardTable

SeasonPassRewardTable::SeasonPassRewardTable() {
    using R = RewardInfo;
    // Each row is the keys needed from the step before, the free rewards, then the premium
    // rewards. The closing bonus row has goal 0 and an empty free list, which
    // GetAvailableRewardCount has to skip.
    rewards = {
        {0,
         {R::InfiniteHeart(15)},
         {R::BonusMaxHeart(3600), R::FireBall(1), R::Thunderbolt(1), R::IceArrow(1), R::Tornado(1)}},
        {1, {R::Rocket(1)}, {R::InfiniteBomb(30)}},
        {2, {R::InfiniteHeart(15)}, {R::FireBall(1)}},
        {3, {R::Tornado(1)}, {R::Coin(150)}},
        {2, {R::Bomb(1)}, {R::Rocket(1)}},
        {4, {R::InfiniteRocket(15)}, {R::Thunderbolt(1)}},
        {3, {R::SpellBook(1)}, {R::InfiniteHeart(30)}},
        {5, {R::InfiniteHeart(15)}, {R::Bomb(1)}},
        {4, {R::Bomb(1)}, {R::InfiniteRocket(30)}},
        {6, {R::FireBall(1)}, {R::Tornado(1)}},
        {5, {R::Coin(100)}, {R::SpellBook(1)}},
        {7, {R::InfiniteBomb(15)}, {R::InfiniteHeart(60)}},
        {6, {R::Thunderbolt(1)}, {R::FireBall(1)}},
        {8, {R::InfiniteHeart(15), R::Rocket(1)}, {R::InfiniteHeart(30), R::Rocket(2), R::Bomb(2)}},
        {7, {R::SpellBook(1)}, {R::Tornado(2)}},
        {9, {R::InfiniteRocket(15)}, {R::Coin(200)}},
        {8, {R::Tornado(1)}, {R::Thunderbolt(1)}},
        {10, {R::Bomb(1)}, {R::Rocket(2)}},
        {9, {R::InfiniteHeart(15)}, {R::IceArrow(1)}},
        {11, {R::InfiniteSpellBook(15)}, {R::Rocket(2)}},
        {10, {R::Coin(150)}, {R::InfiniteBomb(30)}},
        {12, {R::FireBall(1)}, {R::InfiniteRocket(15), R::InfiniteBomb(15), R::InfiniteSpellBook(15)}},
        {11, {R::InfiniteHeart(15)}, {R::IceArrow(1)}},
        {13, {R::Rocket(1)}, {R::Coin(250)}},
        {12, {R::Tornado(1)}, {R::FireBall(2)}},
        {14, {R::Coin(200)}, {R::InfiniteHeart(60)}},
        {13, {R::IceArrow(1)}, {R::Tornado(3)}},
        {15, {R::InfiniteHeart(15)}, {R::Thunderbolt(2)}},
        {14, {R::Bomb(1)}, {R::SpellBook(2)}},
        {16, {R::Thunderbolt(1)}, {R::IceArrow(2)}},
        {20,
         {R::Rocket(1), R::Bomb(1), R::SpellBook(1)},
         {R::Coin(300), R::InfiniteRocket(30), R::InfiniteBomb(30), R::InfiniteSpellBook(30)}},
        {0, {}, {R::Coin(500), R::InfiniteHeart(60), R::Rocket(2), R::Bomb(2), R::SpellBook(2)}},
    };
    // Turns the per-step goals into running totals: goals 0, 1, 2, 3, 2 become 0, 1, 3, 6, 8. The
    // totals never decrease, and the searches below rely on that to stop at the first step not
    // reached. Steps 30 and 31 both end at 260.
    int sum = 0;
    for (std::size_t i = 0; i < rewards.size(); ++i) {
        sum += rewards[i].targetGoal;
        rewards[i].Init(static_cast<int>(i), sum);
    }
}

// ---- SeasonPassUserData

void SeasonPassUserData::Initialize(int stepCount) {
    // Only the clock and the begin date go into the season number, so it can be asked for while
    // the controller is still loading its record.
    seasonNumber = SeasonPassController::Instance().GetSeasonNumber();
    progress = 0;
    // -1 lies below every step index, so a fresh season starts out with something unchecked.
    lastCheckedRewardIndex = -1;
    receivedFreeRewards.assign(static_cast<std::size_t>(stepCount), 0);
    receivedPremiumRewards.assign(static_cast<std::size_t>(stepCount), 0);
    seasonStartLevel = PlayerInfo::HighestClearedLevelIndex();
}

void SeasonPassUserData::Save() const {
    PlayerPrefsHelper::SaveJson(kKey, *this);
}

SeasonPassUserData SeasonPassUserData::Load() {
    // Asked before loading, because afterwards a missing record could not be told from a stored
    // one holding default values.
    const bool stored = foundation::StoredPreferences().HasKey(kKey);
    SeasonPassUserData data;
    try {
        data = PlayerPrefsHelper::LoadJson<SeasonPassUserData>(kKey);
    } catch (const foundation::JsonError& error) {
        // Kept aside for a look later; the season starts over from a fresh record.
        host::LogError(SeasonPassController::kName, "the stored season does not read: {}", error.what());
        // The raw text goes under a second key because the next Save overwrites kKey.
        foundation::StoredPreferences().SetString(std::string(kKey) + "_UNREADABLE",
                                                  foundation::StoredPreferences().GetString(kKey, ""));
        // The claim flags are empty again, which is what makes the controller's Initialize fill in
        // a whole fresh record.
        data = {};
    }
    if (!stored) data.seasonNumber = SeasonPassController::Instance().GetSeasonNumber();
    return data;
}

// A step outside the flags counts as not received, so a record with fewer flags than the track has
// steps still reads.
bool SeasonPassUserData::Received(int step, bool premium) const {
    const std::vector<int>& flags = premium ? receivedPremiumRewards : receivedFreeRewards;
    return step >= 0 && step < static_cast<int>(flags.size()) && flags[static_cast<std::size_t>(step)] == 1;
}

// Changes memory only; the caller has to Save. A short list grows to fit: step 31 on 30 flags
// resizes it to 32, with the new ones unclaimed. A negative step is ignored.
void SeasonPassUserData::SetReceived(int step, bool premium) {
    std::vector<int>& flags = premium ? receivedPremiumRewards : receivedFreeRewards;
    if (step < 0) return;
    if (step >= static_cast<int>(flags.size())) flags.resize(static_cast<std::size_t>(step) + 1, 0);
    flags[static_cast<std::size_t>(step)] = 1;
}

// ---- SeasonPassController

SeasonPassController::SeasonPassController() : CollectEventController(kName) {}

SeasonPassController& SeasonPassController::Instance() {
    return host::App::Get().Service<SeasonPassController>();
}

void SeasonPassController::Initialize() {
    userData_ = SeasonPassUserData::Load();
    table_ = SeasonPassRewardTable();
    // Empty flags mark a record that was never filled in. The table must be built first, since its
    // step count sizes the flags.
    if (userData_->receivedFreeRewards.empty()) userData_->Initialize(table_.RewardCount());
}

const SeasonPassUserData* SeasonPassController::Data() const {
    // Loaded on first use: the stored record is read once the app's preferences are open.
    if (!userData_) const_cast<SeasonPassController*>(this)->Initialize();
    return userData_ ? &*userData_ : nullptr;
}

int SeasonPassController::CurrentProgress() const {
    const SeasonPassUserData* data = Data();
    return data ? data->progress : 0;
}

// Writes nothing until the record has been loaded. The value is held to the track's range, so 258
// keys plus 5 is stored as 260 and the surplus is dropped.
void SeasonPassController::SetCurrentProgress(int value) {
    if (!userData_) return;
    userData_->progress = std::clamp(value, 0, table_.TotalAccumulatedGoal());
    userData_->Save();
}

double SeasonPassController::DaysSinceBegin() const {
    return (CurrentTime() - BeginDate()).TotalDays();
}

int SeasonPassController::GetSeasonNumber() const {
    // Floor keeps whole intervals together: day 0 and day 29.9 give season 1, day 30 gives season
    // 2. Half a day before the begin date gives 0, where truncation would give 1.
    return static_cast<int>(std::floor(DaysSinceBegin() / eventInterval)) + 1;
}

bool SeasonPassController::IsBreakSeason() const {
    const double days = DaysSinceBegin();
    // Days into the current interval: day 40.5 leaves 10.5. With eventDays as long as
    // eventInterval the remainder does not exceed it, so seasons follow one another without a
    // pause.
    return days - std::floor(days / eventInterval) * eventInterval > eventDays;
}

host::DateTime SeasonPassController::CalculateEventEndTime() const {
    // Counted from the first season's start, not from now, so a reset in mid-season still ends on
    // the common date: on day 40 the season is 2 and the end is day 60.
    return BeginDate().AddDays(GetSeasonNumber() * eventInterval - eventBreakDays);
}

int SeasonPassController::RemainingSeasonMinutes() const {
    const foundation::CountdownTimer* timer = GetUserEventTimer();
    if (!timer) return 0;
    // The cast drops the started minute, so 90 seconds left gives 1.
    return std::max(0, static_cast<int>((timer->DestTime() - CurrentTime()).TotalMinutes()));
}

bool SeasonPassController::HasPremiumPass() const {
    // The wallet is checked for validity before it is read; until it is valid the player counts as
    // having no pass.
    return Wallet::IsValid() && Wallet::GetItemCount(kPassItem) > 0;
}

bool SeasonPassController::CanBuyPremiumPass() const {
    return !HasPremiumPass() && !IsEventOver() && IsAvailable();
}

// The index of the first unreached step equals the number of reached ones, as steps count from 0.
// With 7 keys, step 4 (total 8) is the first above, so the result is 4. With 260 keys no step is
// above, and the result is 31 clamped or 32 unclamped. Below the unlock level it is 0.
int SeasonPassController::GetHighestClearedZeroBasedIndex(bool clamp) const {
    const SeasonPassUserData* data = Data();
    if (!IsAvailableLevel() || !data) return 0;
    for (const SeasonPassReward& step : table_.rewards)
        if (step.AccumulatedGoal > data->progress) return step.ZeroBasedIndex;
    return clamp ? table_.RewardCount() - 1 : table_.RewardCount();
}

bool SeasonPassController::IsAllClear() const {
    // Needs the unclamped count: the clamped one stops at 31 and would never reach the 32 steps.
    return Data() && GetHighestClearedZeroBasedIndex(false) >= table_.RewardCount();
}

// The reference points into the table, which ResetEvent and LoadData replace, so it must not be
// kept across either.
const SeasonPassReward& SeasonPassController::GetNextRewardInfo() const {
    const int progress = CurrentProgress();
    for (const SeasonPassReward& step : table_.rewards)
        if (step.AccumulatedGoal > progress) return step;
    return table_.rewards.back();
}

int SeasonPassController::GetBeforeGoalCount() const {
    const int index = GetHighestClearedZeroBasedIndex(true);
    // The total of the last step reached, where the current gauge begins. With 7 keys the index is
    // 4 and step 3 gives 6.
    return index < 1 ? 0 : table_[index - 1].AccumulatedGoal;
}

int SeasonPassController::GetDisplayProgress() const {
    // With 7 keys this is min(8, 7) - 6 = 1, shown against that step's own goal of 2. At 260 keys
    // it is 260 - 260 = 0.
    return std::min(GetNextRewardInfo().AccumulatedGoal, CurrentProgress()) - GetBeforeGoalCount();
}

int SeasonPassController::GetAvailableRewardCount() const {
    const SeasonPassUserData* data = Data();
    if (!IsAvailableLevel() || !data || data->receivedFreeRewards.empty()) return 0;
    const bool premium = HasPremiumPass();
    int count = 0;
    for (const SeasonPassReward& step : table_.rewards) {
        // Totals never decrease, so no later step can be reached either.
        if (data->progress < step.AccumulatedGoal) break;
        // The bonus step has no free rewards; without the empty check it would count as claimable
        // forever. Every step has premium rewards, so the next line needs no such check. A new
        // season at 0 keys already counts step 0: 1 without the pass, 2 with it.
        if (!step.freeRewards.empty() && !data->Received(step.ZeroBasedIndex, false)) ++count;
        if (premium && !data->Received(step.ZeroBasedIndex, true)) ++count;
    }
    return count;
}

bool SeasonPassController::HasUncheckedReward() const {
    const SeasonPassUserData* data = Data();
    // Once the popup has checked index 4 at 7 keys, this stays false until the eighth key raises
    // the index to 5. The clamp lets a checked index of 31 settle a finished track.
    return data && data->lastCheckedRewardIndex < GetHighestClearedZeroBasedIndex(true);
}

bool SeasonPassController::CanCollect() {
    // Tested apart from the status, because a full track with unclaimed rewards reports CLAIM, not
    // CLEAR, and must still take no more keys.
    if (IsAllClear()) return false;
    const Status status = GetCurrentStatus();
    return status == Status::NORMAL || status == Status::CLAIM;
}

// The order of the tests decides. While the season runs, CLAIM comes before CLEAR, so a full track
// is not reported as done while rewards wait. Once it is over, unclaimed rewards of a joined
// season come before the reset that would wipe them.
CollectEventController::Status SeasonPassController::GetCurrentStatus() {
    if (!IsAvailableLevel()) return Status::NOT_AVAILABLE_LEVEL;
    if (!IsEventOver()) {
        if (HasUncheckedReward() || GetAvailableRewardCount() > 0) return Status::CLAIM;
        if (IsAllClear()) return Status::CLEAR;
        return Status::NORMAL;
    }
    if (ShowPopupThisSeason() && GetAvailableRewardCount() > 0) return Status::CLAIM_PAST;
    if (!IsAvailableDay() && CurrentProgress() > 0) return Status::FINISHED;
    return IsAvailableDay() ? Status::NEED_RESET : Status::NOT_AVAILABLE_DATE;
}

void SeasonPassController::ResetEvent() {
    {
        // The old season or the new one, never half of each, whatever a kill interrupts.
        const StoredWriteBatch batch;
        table_ = SeasonPassRewardTable();
        userData_.emplace();
        // Sized by the table rebuilt just above, and stamped with the season that is current now.
        userData_->Initialize(table_.RewardCount());
        // The player has to join again: until this flag is set, CheckAddProgress earns nothing in
        // the new season.
        SetShowPopupThisSeason(false);
        SetShowPremiumUnlockAnim(false);
        // The premium pass ends with its season.
        if (const int passes = HasPremiumPass() ? Wallet::GetItemCount(kPassItem) : 0; passes > 0) {
            // Takes back every pass held, so none carries over into the next season.
            Wallet::Use(kPassItem, passes);
            Wallet::Save();
        }
        // Runs inside the batch, so what the base stores lands together with the new record.
        CollectEventController::ResetEvent();
    }
}

int SeasonPassController::GetProgressInLevel() {
    switch (CurrentGameData::Get().difficulty) {
        case ui::Difficulty::VERY_HARD:
            return 5;
        case ui::Difficulty::HARD:
            return 3;
        default:
            return 1;
    }
}

void SeasonPassController::CheckAddProgress() {
    if (!IsAvailable() || NeedShowTutorial() || !ShowPopupThisSeason()) return;
    const Status status = GetCurrentStatus();
    if (status == Status::CLEAR) return;
    // Reset before the keys are added, so they go to the new season and not to the record being
    // discarded.
    if (status == Status::NEED_RESET) ResetEvent();
    int keys = GetProgressInLevel();
    // A very hard level gives 5 keys, or 10 in a double score game.
    if (DoubleScoreHolder::IsDoubleScoreGame()) keys *= 2;
    AddProgressInLevel(keys);
}

void SeasonPassController::ForcedActivate() {
    if (!foundation::Define::IsTesting()) return;
    // Set before the reset, which takes the season number from it; the forced season is therefore
    // number 1. The level below also comes first, as the fresh record stores it as its start
    // level.
    forcedBeginDate_ = CurrentTime();
    PlayerInfo::SetHighestClearedLevelIndex(kUnlockLevel);
    ResetEvent();
    OnFinishTutorial();
}

bool SeasonPassController::NeedShowTutorial() const {
    // The developer switch that skips popup tutorials is not in the game.
    if (HaveEverSeenTutorial() || !IsAvailable()) return false;
    const SeasonPassUserData* data = Data();
    // Step 0 is reached with no keys, so a first check of the track moves the index to at least 1
    // and ends the need for the tutorial.
    return data && data->lastCheckedRewardIndex < 1;
}

// Says whether the player has joined this season. Both earning keys and CLAIM_PAST depend on it.
bool SeasonPassController::ShowPopupThisSeason() {
    return PlayerPrefsHelper::GetBool(kShowPopupThisSeasonKey);
}

void SeasonPassController::SetShowPopupThisSeason(bool value) {
    PlayerPrefsHelper::SetBool(kShowPopupThisSeasonKey, value);
}

bool SeasonPassController::ShowPremiumUnlockAnim() {
    return PlayerPrefsHelper::GetBool(kShowPremiumUnlockAnimKey);
}

void SeasonPassController::SetShowPremiumUnlockAnim(bool value) {
    PlayerPrefsHelper::SetBool(kShowPremiumUnlockAnimKey, value);
}

// Not cleared by ResetEvent, so the tutorial stays seen across seasons.
bool SeasonPassController::HaveEverSeenTutorial() {
    return PlayerPrefsHelper::GetBool(kSeenTutorialKey);
}

void SeasonPassController::SetHaveEverSeenTutorial(bool value) {
    PlayerPrefsHelper::SetBool(kSeenTutorialKey, value);
}

// Data() loads the record if needed. Without a running timer the end time in `data` is left as it
// was.
void SeasonPassController::SaveData(UserGlobalData& data) const {
    if (const SeasonPassUserData* record = Data()) data.seasonPassUserData = foundation::ToJson(*record);
    if (const foundation::CountdownTimer* timer = GetUserEventTimer())
        data.seasonPassDestTime = foundation::ToTimestamp(timer->DestTime());
}

void SeasonPassController::LoadData(const UserGlobalData& data) {
    if (!data.seasonPassUserData) return;
    // Parsed into a local record, so a failure halfway leaves the one in use untouched.
    SeasonPassUserData record;
    try {
        record = foundation::FromJson<SeasonPassUserData>(*data.seasonPassUserData);
    } catch (const foundation::JsonError&) {
        return;  // not a season of this game: the device keeps its own
    }
    // Season 0 marks an empty record, which must not replace the device's progress.
    if (record.seasonNumber == 0) return;
    // Keeps the stored record and its end time together if the write is interrupted.
    const StoredWriteBatch batch;
    userData_ = std::move(record);
    userData_->Save();
    table_ = SeasonPassRewardTable();
    // An end time of 0 means none was saved, and the device's timer stays.
    if (data.seasonPassDestTime != 0) SetUserEventTimer(foundation::ToDateTime(data.seasonPassDestTime));
}

// ---- analytics

void SeasonPassController::LogEventUnlock() {
    AnalyticsHelper::LogEvent("Glimmerpass_Unlock",
                              {Int(Data()->seasonNumber), Int(PlayerInfo::HighestClearedLevelIndex())});
}

void SeasonPassController::LogEventOpen() {
    // One id per visit to the popup; the later events of the visit carry it until LogEventClose
    // clears it.
    LogGuid = host::Guid::NewGuid().ToString();
    // The index less one is the last step reached: 0 for a new season, and 30 at 260 keys, where
    // the clamped index is 31.
    AnalyticsHelper::LogEvent(
        "Glimmerpass_Open", {LogGuid, Int(Data()->seasonNumber), Int(PlayerInfo::HighestClearedLevelIndex()),
                             Int(GetHighestClearedZeroBasedIndex(true) - 1), Int(GetAvailableRewardCount()),
                             Int(CurrentProgress()), Int(HasPremiumPass() ? 1 : 0)});
}

void SeasonPassController::LogEventIng(const std::string& stage, const RewardInfo* rewardInfo) {
    foundation::Debugger::Assert(rewardInfo != nullptr,
                                 "SeasonPass :: SeasonPassController :: LogEventIng : rewardInfo is null");
    // The reward is dereferenced below, so a null one is dropped here even if the assertion lets
    // execution continue.
    if (!rewardInfo) return;
    AnalyticsHelper::LogEvent(
        "Glimmerpass_Ing",
        {LogGuid, Int(Data()->seasonNumber), Int(PlayerInfo::HighestClearedLevelIndex()), stage,
         rewardInfo->GetDisplayName(), Int(rewardInfo->count), Int(HasPremiumPass() ? 1 : 0)});
}

void SeasonPassController::LogEventClose() {
    AnalyticsHelper::LogEvent(
        "Glimmerpass_Close", {LogGuid, Int(Data()->seasonNumber), Int(PlayerInfo::HighestClearedLevelIndex()),
                              Int(GetAvailableRewardCount()), Int(HasPremiumPass() ? 1 : 0)});
    // Cleared only after the close event has used it; a purchase logged outside a visit then
    // carries an empty id.
    LogGuid.clear();
}

void SeasonPassController::LogEventPurchase(const std::string& where) {
    AnalyticsHelper::LogEvent("Glimmerpass_Purchase", {LogGuid, Int(Data()->seasonNumber),
                                                       Int(PlayerInfo::HighestClearedLevelIndex()), where});
}

void SeasonPassController::LogEventFinish(const std::string& stage, const RewardInfo* rewardInfo) {
    foundation::Debugger::Assert(rewardInfo != nullptr,
                                 "SeasonPass :: SeasonPassController :: LogEventFinish : rewardInfo is null");
    // As in LogEventIng, a null reward logs nothing.
    if (!rewardInfo) return;
    AnalyticsHelper::LogEvent("Glimmerpass_Finish", {LogGuid, Int(Data()->seasonNumber),
                                                     Int(PlayerInfo::HighestClearedLevelIndex()), stage,
                                                     rewardInfo->GetDisplayName(), Int(rewardInfo->count)});
}

}  // namespace game
