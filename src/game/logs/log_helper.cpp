/*
 * Turns what happens in the game into analytics records and keeps the state they need in one app
 * service, reached through State(), so it lasts as long as the app object. A level attempt opens
 * in OnStartGame, is updated by OnContinueGame and OnPauseGame, and closes in OnEndGame; while
 * none is open, those last three do nothing. Offer exposures live in a map by zone and must be
 * created there before they can be classified or ended. Initialize has to run before the first
 * TickPlayTime, which otherwise counts from zero and overwrites the stored total. Pooled time
 * trackers at the end measure named scopes and report slow ones through SendAssertLog.
 */
#include "game/logs/log_helper.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <deque>

#include "custom/rules/play/custom_play_game_controller.h"
#include "foundation/config/game_constants.h"
#include "foundation/config/profile.h"
#include "foundation/data/data_sets.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "game/economy/dragon/dragon_system.h"
#include "game/economy/progress/data_helpers.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/reward/reward_info.h"
#include "game/economy/store/ombrick.h"
#include "game/logs/level_in_play.h"
#include "host/core/app.h"
#include "host/core/text_format.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/mission.h"
#include "platform/analytics/analytics.h"
#include "platform/bundles/asset_bundles.h"
#include "ui/page/page_manager.h"

namespace game {

using common_log::Classification;
using common_log::ClearInfoLogger;
using common_log::ClearMissionInfo;
using common_log::How;
using common_log::OmbrickLogger;
using common_log::OmbrickStatus;
using common_log::WinInfo;
using foundation::Debugger;
using platform::analytics::ANALYTICS_TYPE;
using platform::analytics::AnalyticsHelper;
using platform::analytics::ParamValue;

namespace {

// The ids looked up in the store's catalogue at start. A booster outside this list adds nothing to
// the money spent in a level.
constexpr std::array<const char*, 9> kPricedItems = {
    "coin", "rocket", "bomb", "spell_book", "fire_ball", "ice_arrow", "thunder_bolt", "tornado", "heart"};
// Level numbers counted from 1, each with its own event and its own stored flag.
constexpr std::array<int, 13> kMilestoneLevels = {30,  53,  91,  136, 170, 206, 218,
                                                  225, 233, 270, 330, 356, 391};

// An open offer of one zone.
struct ChanceEntry {
    std::unique_ptr<common_log::ChanceInfoLogger> logger;
    // Kept beside the logger, which has no accessor for it, because the logger that replaces it
    // after a finished chance needs the same value.
    How how;
};

// What the game's logs keep for a run.
struct LogState {
    // Also marks the first use of the state: while it is null, State() has not yet counted the
    // launch.
    std::unique_ptr<common_log::LoadingTimeLogger> loadingTimeLogger;
    // Non-null exactly while an attempt is being logged; the handlers test it to ignore calls
    // outside one.
    std::unique_ptr<ClearInfoLogger> clearInfoLogger;
    std::optional<custom::view::PlayPageParam> playPageParam;
    // Seconds over all runs, read from the preferences by Initialize and written back when a new
    // minute begins.
    float lifetimePlayTimeSec = 0;
    // The last whole minute handled in this run. It starts at 0 whatever the stored total is, so
    // the first tick of a run with an hour behind it already counts as a new minute.
    int prevMinutes = 0;
    // The value of the boosters used since the last attempt began. It is cleared at the start of
    // an attempt and not at its end, so it can still be read after the level is over.
    float spendItemToMoney = 0;
    std::map<std::string, ChanceEntry> chanceLoggers;
    std::map<std::string, float> valueDictionary;
    // App time of the first use of this state; the seconds of each funnel step are measured from
    // here.
    double funnelStart = 0;
    int stepCount = 0;
    bool bootTimeSent = false;
};

LogState& State() {
    auto& state = host::App::Get().Service<LogState>();
    // The first use counts the launch and starts the funnel's clock.
    if (!state.loadingTimeLogger) {
        state.loadingTimeLogger = std::make_unique<common_log::LoadingTimeLogger>();
        state.funnelStart = host::App::Get().Time().realTime;
    }
    return state;
}

host::Preferences& Prefs() {
    return foundation::StoredPreferences();
}

// Logs the game itself sends are left out of unattended runs (none on a desktop yet) and of a
// stand-alone build.
bool IsQuietRun() {
    return foundation::Define::kIsStandAlone;
}

// The end reasons that close an attempt, reduced to a win, a fail or a quit. Other reasons,
// FORCEQUIT among them, belong to an attempt that is only paused and throw here.
WinInfo ToWinInfo(custom::view::GameEndReason reason) {
    switch (reason) {
        case custom::view::GameEndReason::WIN:
            return WinInfo::WIN;
        case custom::view::GameEndReason::MOVE:
        case custom::view::GameEndReason::TIME_BOMB:
            return WinInfo::FAIL;
        case custom::view::GameEndReason::CANCEL:
            return WinInfo::CANCEL;
        default:
            break;
    }
    throw std::logic_error(fmt::format("reason: {}", static_cast<int>(reason)));
}

// Sends a milestone's event once per stored preferences: clearing level 30 sends
// "level30_cleared", clearing it again or clearing level 31 sends nothing.
void SendLevelClearLog(int level) {
    if (std::find(kMilestoneLevels.begin(), kMilestoneLevels.end(), level) == kMilestoneLevels.end()) return;
    const std::string key = fmt::format("LEVEL_CLEAR_LOG_SEND_CHECK_KEY_{}", level);
    if (Prefs().GetInt(key, 0) == 1) return;
    // The flag is saved before the event goes out, so an app that stops in between loses the event
    // rather than sending it twice later.
    Prefs().SetInt(key, 1);
    Prefs().Save();
    AnalyticsHelper::LogEvent(fmt::format("level{}_cleared", level), ANALYTICS_TYPE::ALL,
                              std::vector<ParamValue>{});
}

// Works like the level milestones: one stored flag for each minute value, set and saved before the
// event is sent.
void SendPlaytimeLog(int minute) {
    const std::string key = fmt::format("PLAYTIME_LOG_SEND_CHECK_KEY_{}", minute);
    if (Prefs().GetInt(key, 0) == 1) return;
    Prefs().SetInt(key, 1);
    Prefs().Save();
    AnalyticsHelper::LogEvent(fmt::format("playtime_{}min", minute), ANALYTICS_TYPE::ALL,
                              {ParamValue("success")});
}

// Numbers the funnel's steps from 1 in the order they happen in this run and stamps each with the
// whole seconds since the funnel began. A place reached twice gives two steps with different
// numbers.
void SendStep(const std::string& place) {
    auto& state = State();
    ++state.stepCount;
    const double seconds = host::App::Get().Time().realTime - state.funnelStart;
    const std::string time = host::FormatComposite("{0:0}", seconds);
    const std::string step = std::to_string(state.stepCount);
    // Builds that are not for release write the step to the debug log, so test runs do not enter
    // the funnel's figures.
    if (foundation::Define::kIsDeploy) {
        AnalyticsHelper::LogEvent("connection_step", {ParamValue(place), ParamValue(time), ParamValue(step)});
    } else {
        Debugger::Verbose("CustomLog : connection_step / " + place + " / " + time + " / " + step);
    }
}

std::string DifficultyName(const kestrova::IPlayGameController& controller) {
    const auto difficulty = controller.CurrentDynamicDifficulty();
    if (difficulty == kestrova::DynamicDifficulty::HARD) return "Hard";
    if (difficulty == kestrova::DynamicDifficulty::EASY) return "Easy";
    return "Normal";
}

}  // namespace

// Prices go to two places: the dictionary here feeds the money spent in a level, and OmbrickLogger
// gets the same values for its transaction records. Without a store no price is set, but the play
// time is still restored.
void LogHelper::Initialize() {
    auto& state = State();
    auto* store = OmbrickInstance::Instance();
    for (const char* id : kPricedItems) {
        const InventoryItem* item = store ? store->GetInventoryItemByID(id) : nullptr;
        // An item the catalogue lacks has no value: its transactions are logged at 0.
        if (!item) continue;
        state.valueDictionary[id] = item->unitPrice;
        OmbrickLogger::SetValue(id, item->unitPrice);
    }
    state.lifetimePlayTimeSec = Prefs().GetFloat(LifetimePlayTimeKey, 0);
}

// Sends an event without parameters; a failure to send ends in the error log and does not reach
// the caller.
void LogHelper::SendLog(const std::string& log) {
    if (IsQuietRun()) return;
    try {
        AnalyticsHelper::LogEvent(log, std::vector<ParamValue>{});
    } catch (const std::exception& error) {
        Debugger::Error(std::string("LogHelper.SendLog: ") + error.what());
    }
}

// Unlike SendLog, it neither checks for a quiet run nor catches what the sending throws.
void LogHelper::SendCustomLog(const std::string& eventName, const std::vector<std::string>& values) {
    AnalyticsHelper::LogEvent(eventName, std::vector<ParamValue>(values.begin(), values.end()));
}

// The event carries how many times it has been sent over all runs, this one included, so the first
// record reads 1. A quiet run leaves the stored count alone.
void LogHelper::SendEventLog(const std::string& eventName) {
    if (IsQuietRun()) return;
    const std::string key = "SHOW_COUNT_EVENT_" + eventName;
    const int count = Prefs().GetInt(key, 0) + 1;
    Prefs().SetInt(key, count);
    Prefs().Save();
    AnalyticsHelper::LogEvent(eventName, platform::analytics::Mask(14), {ParamValue(std::int64_t{count})});
}

// The record's values are told apart by position: place, page, state index, locked tiles, level
// index, message. What is not available is filled with an empty value, so the later ones keep
// their places.
void LogHelper::SendAssertLog(const std::string& where, const std::string& msg, bool sendCrashlyticsLog) {
    if (sendCrashlyticsLog) Debugger::Assert(false, "(" + where + ") " + msg);
    try {
        std::vector<ParamValue> values;
        values.emplace_back(where);
        auto* page = ui::PageManager::Instance().CurrentPage();
        values.emplace_back(page ? ParamValue(page->GetName()) : ParamValue());
        const auto& level = LevelInPlay::Get();
        // The accessor is empty until the play page is installed, and calling an empty
        // std::function would throw, so it is tested before the call.
        kestrova::IPlayGameController* controller = level.controller ? level.controller() : nullptr;
        if (controller) {
            values.emplace_back(std::to_string(static_cast<int>(controller->GetCurrentStateIndex())));
            int locked = 0;
            for (const auto& tile : controller->PlayingTiles())
                if (tile && (tile->IsLocked() || tile->IsLockedDrop())) ++locked;
            values.emplace_back(std::to_string(locked));
        } else {
            values.emplace_back();
            values.emplace_back();
        }
        values.emplace_back(level.levelIndex ? ParamValue(std::to_string(level.levelIndex())) : ParamValue());
        values.emplace_back(platform::analytics::AnalyticsUtils::CutCharacters(msg, 99));
        AnalyticsHelper::LogEvent("custom_assert", std::move(values));
    } catch (const std::exception& error) {
        // Building the record reads the page and the board, which may themselves be in a bad
        // state. If that throws, a smaller record with the exception's type and the place is sent
        // instead.
        SendCustomLog("custom_assert_error", {typeid(error).name(), where});
    }
}

void LogHelper::SendLoadingTime() {
    State().loadingTimeLogger->SendLog();
}

// ---- the level in play

std::optional<std::vector<ClearMissionInfo>> LogHelper::CreateMissionInfos(
    kestrova::IPlayGameController& controller) {
    // Current missions hold the remaining counts, the initializer's missions hold the names; a
    // record needs both, so the two lists are paired by comparison. No value comes back only if
    // both lists are empty, while missions without a match give an empty list.
    auto& current = controller.Missions();
    const auto& named = controller.Initializer().Missions();
    if (current.empty() && named.empty()) return std::nullopt;
    // A board's normal pieces compare equal whatever their colour, so the colour of the mission's
    // piece is matched here too: else every colour's name would be paired with every colour's
    // mission and a red goal's count reported under blue.
    const auto sameColour = [](const kestrova::Mission& a, const kestrova::Mission& b) {
        // Missions without a piece match only each other in this test; one with a piece never
        // matches one without.
        if (!a.missionEntity || !b.missionEntity) return !a.missionEntity && !b.missionEntity;
        return a.missionEntity->GetColor() == b.missionEntity->GetColor();
    };
    std::vector<ClearMissionInfo> infos;
    // Each current mission is tried against each named one without stopping at a match, so a
    // mission equal to two named ones is reported under both names.
    for (const auto& mission : current) {
        for (const auto& [name, prototype] : named) {
            if (mission && prototype && mission->CompareTo(prototype.Get()) == 0 &&
                sameColour(*mission, *prototype))
                infos.push_back({name, mission->GetRemainCount(controller)});
        }
    }
    return infos;
}

// True from OnStartGame until OnEndGame, also after OnPauseGame, which keeps the logger.
bool LogHelper::IsLevelLogRunning() {
    return State().clearInfoLogger != nullptr;
}

void LogHelper::OnStartGame(const custom::view::PlayPageParam& playParam,
                            kestrova::IPlayGameController& controller) {
    // Solver and editor play is not logged. The return comes before any state is touched, so an
    // attempt already open stays open.
    if (playParam.isSolver || playParam.fromEdit) return;
    auto& state = State();
    if (state.clearInfoLogger) {
        // An attempt left without its end (its page changed away from it) counts as quit.
        Debugger::Warning("LogHelper.OnStartGame: the previous attempt is closed as quit");
        state.clearInfoLogger->SetFailReason(custom::view::ToString(custom::view::GameEndReason::CANCEL));
        AnalyticsHelper::EndStageEvent(false, 0, 0, kNoLevel);
        // The controller passed in belongs to the new level, so the old attempt is closed with no
        // missions, and -1 stands in for its score.
        state.clearInfoLogger->FinishProcessWith(WinInfo::CANCEL, -1, 0, {}, -1);
        state.clearInfoLogger.reset();
    }
    state.playPageParam = playParam;
    state.spendItemToMoney = 0;
    state.clearInfoLogger = std::make_unique<ClearInfoLogger>();
    auto& logger = *state.clearInfoLogger;
    // An index of 4 gives "000_NORMAL/000_NORMAL/5@" followed by the level's author.
    const std::string stage =
        fmt::format("000_NORMAL/000_NORMAL/{}@{}", playParam.oneBasedLevelIndex + 1, controller.Author());
    const auto postfix = foundation::DataSetManager::Instance().GetPostfix();
    logger.SetAssetBundleVersion(std::to_string(platform::AssetBundleHelper::Instance().GetAssetBundleVersion(
        LevelDownloadHelper::GetDatasetBundleName(postfix))));
    logger.SetDynamicDifficulty(DifficultyName(controller));
    AnalyticsHelper::StartStageEvent(stage, kNoLevel);
    // Later records carry the stored stage name, so it is set before the attempt starts.
    common_log::OmbrickStage::SetStageName(stage);
    const auto& dragon = DragonSystemHelper::SelectedDragon();
    logger.SetCustom(dragon.Type == DragonType::NONE ? std::string() : dragon.GetTypeString());
    logger.StartProcessWith(3, PlayerInfo::IsFirstAttempt(playParam.oneBasedLevelIndex),
                            controller.InitialAllowedMove(),
                            CreateMissionInfos(controller).value_or(std::vector<ClearMissionInfo>{}));
}

void LogHelper::OnContinueGame(int addMove) {
    auto& state = State();
    if (!state.playPageParam || state.playPageParam->isSolver || !state.clearInfoLogger) return;
    state.clearInfoLogger->OnEarnMoveCount(addMove);
    state.clearInfoLogger->OnContinue();
}

// Records the attempt as it stands, with FORCEQUIT as the reason in case it never comes back. The
// logger is kept, so the attempt can continue, and an end without a win replaces the reason.
void LogHelper::OnPauseGame(const custom::view::GameEndResult& result,
                            kestrova::IPlayGameController& controller) {
    auto& state = State();
    if (!state.clearInfoLogger) return;
    state.clearInfoLogger->SetFailReason(custom::view::ToString(custom::view::GameEndReason::FORCEQUIT));
    state.clearInfoLogger->PauseProcessWith(
        -1, result.remainMove, CreateMissionInfos(controller).value_or(std::vector<ClearMissionInfo>{}),
        result.score);
}

// Closes the attempt and clears both the logger and the page's parameters, so a second call for
// the same end sends nothing. The controller may be null; the missions are then left empty.
void LogHelper::OnEndGame(const custom::view::GameEndResult& result,
                          kestrova::IPlayGameController* controller) {
    auto& state = State();
    if (!state.playPageParam || state.playPageParam->isSolver || !state.clearInfoLogger) return;
    // Converted before anything is sent, so a reason that throws leaves the attempt open and
    // unchanged.
    const WinInfo winInfo = ToWinInfo(result.endReason);
    if (result.endReason != custom::view::GameEndReason::WIN) {
        state.clearInfoLogger->SetFailReason(custom::view::ToString(result.endReason));
        AnalyticsHelper::EndStageEvent(false, 0, 0, kNoLevel);
    } else {
        AnalyticsHelper::EndStageEvent(true, -1, 0, kNoLevel);
        // An index of 29 is level 30, the first milestone.
        SendLevelClearLog(state.playPageParam->oneBasedLevelIndex + 1);
    }
    auto missions = controller ? CreateMissionInfos(*controller) : std::nullopt;
    state.clearInfoLogger->FinishProcessWith(
        winInfo, -1, result.remainMove, missions.value_or(std::vector<ClearMissionInfo>{}), result.score);
    state.clearInfoLogger.reset();
    state.playPageParam.reset();
}

// Adds the elapsed seconds and does the rest once per new minute, which keeps the preferences from
// being written on each tick. Up to a minute of play is lost if the app stops between two saves.
void LogHelper::TickPlayTime(float elapsed) {
    auto& state = State();
    state.lifetimePlayTimeSec += elapsed;
    const int seconds = static_cast<int>(state.lifetimePlayTimeSec);
    const int minutes = seconds / 60;
    if (state.prevMinutes >= minutes) return;
    // The two ranges are minutes 22 and 55: 1320 / 60 and 1379 / 60 both give 22, 3300 / 60 and
    // 3359 / 60 both give 55. A run that starts with 1350 stored seconds passes here on its first
    // tick, and the stored flag decides whether the event was already sent.
    if ((seconds >= 1320 && seconds <= 1379) || (seconds >= 3300 && seconds <= 3359))
        SendPlaytimeLog(minutes);
    state.prevMinutes = minutes;
    Prefs().SetFloat(LifetimePlayTimeKey, state.lifetimePlayTimeSec);
    Prefs().Save();
}

// ---- transactions

void LogHelper::SendGainLog(const RewardInfo& reward, OmbrickStatus status, const std::string& where) {
    OmbrickLogger::InventoryLog(status, where, reward.itemId, reward.count);
}

// One logger serves the whole list, so the rewards share a transaction id and can be read as one
// gain. Null entries are skipped.
void LogHelper::SendGainLog(const RewardList& rewards, OmbrickStatus status, const std::string& where) {
    common_log::OmbrickTransactionLogger logger;
    for (const auto& reward : rewards) {
        if (!reward) continue;
        // Rewards of other types are logged in units of 30, rounded down: 90 becomes 3, 45 becomes
        // 1 and 29 becomes 0.
        const int count = reward->type == RewardType::COUNT ? reward->count : reward->count / 30;
        logger.SendInventoryLog(status, where, reward->itemId, count);
    }
}

// Logs one used item, adds its price to the level's total and notes it in the open attempt, if
// there is one. The price is added even when no attempt is open.
void LogHelper::SendUseBoosterLog(const std::string& itemId) {
    OmbrickLogger::InventoryLog(OmbrickStatus::USE, common_log::OmbrickWhere::PLAYSCENE, itemId, 1);
    auto& values = State().valueDictionary;
    const auto found = values.find(itemId);
    State().spendItemToMoney += found == values.end() ? 0.0f : found->second;
    if (auto& logger = State().clearInfoLogger) logger->AddUsedItem(itemId);
}

// Coins go into the transaction record only; they are not added to the money spent in the level.
void LogHelper::SendUseCoinLog(const std::string& where, int count) {
    OmbrickLogger::InventoryLog(OmbrickStatus::USE, where, "coin", count);
}

float LogHelper::SpendItemToMoney() {
    return State().spendItemToMoney;
}

// ---- offer exposures

void LogHelper::CreateChanceLoggerIfNotExist(const std::string& zone, How how) {
    auto& loggers = State().chanceLoggers;
    if (loggers.count(zone)) return;
    loggers[zone] = ChanceEntry{std::make_unique<common_log::ChanceInfoLogger>(zone, how, false), how};
    Debugger::Verbose(fmt::format("Chance Logger Created: {}, logger count: {}", zone, loggers.size()));
}

void LogHelper::ChanceClassification(const std::string& zone, Classification classification,
                                     const std::string& action) {
    auto& loggers = State().chanceLoggers;
    const auto found = loggers.find(zone);
    // Classifying needs an open offer, so a missing zone is reported as an error, whereas ending
    // or removing one is silently ignored.
    if (found == loggers.end()) {
        Debugger::Error("ChanceProcess is null!!: " + zone);
        return;
    }
    found->second.logger->ChanceClassfication(classification, action);
}

// Ends the current chance with its result and puts a fresh logger, marked as a repeat, in its
// place. The zone stays in the map until RemoveChanceProcessIfExist.
void LogHelper::EndChanceProcessIfExist(const std::string& zone, const std::string& chanceResult) {
    auto& loggers = State().chanceLoggers;
    const auto found = loggers.find(zone);
    if (found == loggers.end()) return;
    found->second.logger->EndProcessWith(chanceResult);
    // The offer is still open: a later choice is another chance without another exposure.
    found->second.logger = std::make_unique<common_log::ChanceInfoLogger>(zone, found->second.how, true);
}

// A finished purchase ends the chance as "success", a failed one with the text of its reason.
void LogHelper::EndChanceProcessIfExist(const std::string& zone, const PurchaseOutput& output) {
    EndChanceProcessIfExist(zone, output.ok ? std::string("success") : std::string(ToString(output.reason)));
}

// For an offer that closes: the chance in progress ends with an empty result and the zone is
// forgotten, so the next creation counts as a new exposure.
void LogHelper::RemoveChanceProcessIfExist(const std::string& zone) {
    auto& loggers = State().chanceLoggers;
    const auto found = loggers.find(zone);
    if (found == loggers.end()) return;
    found->second.logger->EndProcessWith("");
    loggers.erase(found);
}

bool LogHelper::HasChanceLogger(const std::string& zone) {
    return State().chanceLoggers.count(zone) > 0;
}

bool LogHelper::IsCampaignTarget() {
    // Installs from version 22.0215.09 on; a version that does not read counts as not.
    int parts[3] = {0, 0, 0};
    const auto& version = foundation::Profile::Instance().InstallVersion();
    // Parts missing from the text stay 0, so "23" reads as 23.0.0. The %d format reads decimal, so
    // the leading zero of "0215" does not matter and the part is 215.
    if (std::sscanf(version.c_str(), "%d.%d.%d", &parts[0], &parts[1], &parts[2]) < 1) return false;
    const int target[3] = {22, 215, 9};
    return std::lexicographical_compare(target, target + 3, parts, parts + 3);
}

void LogHelper::SendActionEvent(ActionCampaign campaign) {
    // No campaign action has an event name in this game, so nothing is sent or stored.
    (void)campaign;
}

void LogHelper::SendSlLogOnSessionStart() {
    SendStep("session_start");
}
void LogHelper::SendSlLogOnGCPD() {
    SendStep("TOS_Agreed");
}
void LogHelper::SendSlLogOnEndLoading() {
    SendStep("LoadCompleteTime");
}
void LogHelper::SendSlLogOnSyncData() {
    SendStep("Data_Sync");
}
void LogHelper::SendSlLogOnLevelEnterance(int levelNumber) {
    // Level 10 still gives "Enter_level_10"; from 11 on nothing is sent and the step number does
    // not advance.
    if (levelNumber > 10) return;
    SendStep(fmt::format("Enter_level_{}", levelNumber));
}
void LogHelper::SendSlLogOnTutorialStep(int levelNumber, const std::string& tutorialStep) {
    SendStep(fmt::format("Tutorial_{}_{}", levelNumber, tutorialStep));
}
void LogHelper::SendSlLogOnMain() {
    SendStep("Enter_Main");
}
void LogHelper::SendSlLogOnShop() {
    SendStep("Enter_Shop");
}
void LogHelper::SendSlLogOnNest() {
    SendStep("Enter_Nest");
}

// ---- ANRLoggingTimeTracker

namespace {

// Trackers are reused, not destroyed, so the pool grows to the largest number in use at the same
// time.
struct TrackerPool {
    std::deque<std::shared_ptr<ANRLoggingTimeTracker>> trackers;
};

}  // namespace

ANRLoggingTimeTracker::Scope::Scope(const std::string& name) {
    auto& pool = host::App::Get().Service<TrackerPool>();
    ANRLoggingTimeTracker& tracker = Get(name);
    // Get returns a plain reference, so the owning pointer is looked up in the pool. Holding it
    // keeps the tracker alive even if the pool goes away before the scope ends.
    for (const auto& held : pool.trackers)
        if (held.get() == &tracker) tracker_ = held;
    pool_ = &pool;
}

ANRLoggingTimeTracker::Scope::~Scope() {
    // Disposing sends records through app services, so it happens only if the app still exists and
    // still has the pool this scope took its tracker from. A scope that outlives its app ends
    // silently.
    if (!tracker_ || !host::App::Exists()) return;
    if (host::App::Get().FindService<TrackerPool>() == pool_) tracker_->Dispose();
}

ANRLoggingTimeTracker::ANRLoggingTimeTracker() : TimeTracker("Temp") {}

// Hands out the first free tracker, restarted, or adds a new one when all are busy. Marking it as
// in use gives nested scopes separate trackers, even under the same name.
ANRLoggingTimeTracker& ANRLoggingTimeTracker::Get(const std::string& name) {
    auto& pool = host::App::Get().Service<TrackerPool>();
    ANRLoggingTimeTracker* tracker = nullptr;
    for (auto& held : pool.trackers) {
        if (!held->inUse_) {
            tracker = held.get();
            tracker->OnPrepared();
            break;
        }
    }
    if (!tracker) tracker = pool.trackers.emplace_back(std::make_shared<ANRLoggingTimeTracker>()).get();
    tracker->inUse_ = true;
    tracker->name = name;
    return *tracker;
}

void ANRLoggingTimeTracker::OnPrepared() {
    const auto& traces = TimeTraces();
    const bool hasStart =
        std::any_of(traces.begin(), traces.end(), [](const auto& t) { return t.message == "Start"; });
    Restart();
    // Taken right after the restart, the start entry reads 0 ms; the record keeps its capacity.
    if (!hasStart) CheckPoint("Start");
}

// The report comes first because it reads the measured times; only then is the tracker closed and
// free for the next Get. A second call does nothing.
void ANRLoggingTimeTracker::Dispose() {
    if (!inUse_) return;
    TrySendLog();
    TimeTracker::Dispose();
    inUse_ = false;
}

void ANRLoggingTimeTracker::TrySendLog() {
    // The closing entry is added before the report, so the exported text shows the last stretch
    // too.
    CheckPoint(name + " :: End Process");
    Report(name, TotalElapsedTime());
    Debugger::Verbose(ExportDebugLog());
}

// The limits are tried in turn and the first one exceeded decides, so a process gives one record
// at most. A time equal to a limit does not exceed it.
void ANRLoggingTimeTracker::Report(const std::string& name, std::int64_t milliseconds, bool toCrashLog) {
    if (milliseconds > FirstWarnMilliSeconds) {
        LogHelper::SendAssertLog("ANRLoggingTimeTracker_" + name + "_FistWarn",
                                 fmt::format("The process took more than {} ms.", FirstWarnMilliSeconds),
                                 toCrashLog);
    } else if (milliseconds > SecondWarnMilliSeconds) {
        LogHelper::SendAssertLog("ANRLoggingTimeTracker_" + name + "_SecondWarn",
                                 fmt::format("The process took more than {} ms.", SecondWarnMilliSeconds),
                                 toCrashLog);
    }
}

std::string ANRLoggingTimeTracker::ExportDebugLog() const {
    const auto& traces = TimeTraces();
    std::string text = fmt::format("TimeTracker_{} : Total {}ms", name, TotalElapsedTime());
    // Entry 0 is left out of the listing, so with fewer than three entries there are no steps
    // worth listing and the total is enough.
    if (traces.size() < 3) return text;
    text += "\n";
    for (std::size_t i = 1; i < traces.size(); ++i) {
        text += fmt::format(" {} ", traces[i].elapsedTime);
        // Ten times to a row: with 13 entries, the 12 listed ones make a row of ten and a row of
        // two, since the last one also ends its row.
        text += (i % 10 == 0 || i + 1 == traces.size()) ? "\n" : "|";
    }
    text += "\n[Detailed]\n";
    for (std::size_t i = 1; i < traces.size(); ++i)
        text += fmt::format("[{}] {}: {}ms\n", i, traces[i].message, traces[i].elapsedTime);
    return text;
}

}  // namespace game
