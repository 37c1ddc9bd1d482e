#pragma once
// The game's one entry for game-level analytics: the life of a level as its "Clearinfo" record
// and the stage events, milestone clears and play-time events once per device, currency and
// item transactions priced by the catalogue, one offer-exposure logger per zone, counted
// exposure events, asserts with the game's context, and the connection-step funnel of the first
// minutes. Also the slow-process tracker. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "custom/view/play/game_end_result.h"
#include "foundation/diagnostics/time_tracker.h"
#include "game/logs/clear_info.h"
#include "game/logs/common_log.h"

namespace kestrova {
class IPlayGameController;
}

namespace game {

class RewardInfo;
struct PurchaseOutput;
using RewardList = std::vector<std::shared_ptr<RewardInfo>>;

enum class ActionCampaign {
    SCENE_CHANGE = 0,
    COMPLETE_TUTORIAL = 1,
    COMPLETE_5_LEVEL = 2,
    GET_FREE_COIN = 3,
    GET_AD_REWARD = 4
};

class LogHelper {
  public:
    static constexpr std::string_view LifetimePlayTimeKey = "LIFETIME_PLAY_TIME_KEY";
    static constexpr int kNoLevel = 2147483647;

    // The unit values of the priced items and the lifetime play time.
    static void Initialize();

    static void SendLog(const std::string& log);
    static void SendCustomLog(const std::string& eventName, const std::vector<std::string>& values);
    // Counts the event across runs and sends the count to every sender but the in-house one.
    static void SendEventLog(const std::string& eventName);
    static void SendAssertLog(const std::string& where, const std::string& msg, bool sendCrashlyticsLog);
    static void SendLoadingTime();

    // --- the level in play
    static void OnStartGame(const custom::view::PlayPageParam& playParam,
                            kestrova::IPlayGameController& controller);
    static void OnContinueGame(int addMove);
    static void OnPauseGame(const custom::view::GameEndResult& result,
                            kestrova::IPlayGameController& controller);
    static void OnEndGame(const custom::view::GameEndResult& result,
                          kestrova::IPlayGameController* controller);
    static std::optional<std::vector<common_log::ClearMissionInfo>> CreateMissionInfos(
        kestrova::IPlayGameController& controller);
    static bool IsLevelLogRunning();

    static void TickPlayTime(float elapsed);

    // --- transactions
    static void SendGainLog(const RewardInfo& reward, common_log::OmbrickStatus status,
                            const std::string& where);
    static void SendGainLog(const RewardList& rewards, common_log::OmbrickStatus status,
                            const std::string& where);
    static void SendUseBoosterLog(const std::string& itemId);
    static void SendUseCoinLog(const std::string& where, int count);
    static float SpendItemToMoney();

    // --- offer exposures by zone
    static void CreateChanceLoggerIfNotExist(const std::string& zone, common_log::How how);
    static void ChanceClassification(const std::string& zone, common_log::Classification classification,
                                     const std::string& action);
    static void EndChanceProcessIfExist(const std::string& zone, const std::string& chanceResult = {});
    // A purchase's end: "success", else the name of its failure's reason.
    static void EndChanceProcessIfExist(const std::string& zone, const PurchaseOutput& output);
    static void RemoveChanceProcessIfExist(const std::string& zone);
    static bool HasChanceLogger(const std::string& zone);

    static bool IsCampaignTarget();
    static void SendActionEvent(ActionCampaign campaign);

    // --- the connection-step funnel
    static void SendSlLogOnSessionStart();
    static void SendSlLogOnGCPD();
    static void SendSlLogOnEndLoading();
    static void SendSlLogOnSyncData();
    static void SendSlLogOnLevelEnterance(int levelNumber);
    static void SendSlLogOnTutorialStep(int levelNumber, const std::string& tutorialStep);
    static void SendSlLogOnMain();
    static void SendSlLogOnShop();
    static void SendSlLogOnNest();
};

// Wraps a long operation on the main thread; its end reports one that took more than 1250 ms, and
// louder one of more than 2500 ms, as an assert record. Pooled: taking one allocates nothing
// after its first use.
class ANRLoggingTimeTracker : public foundation::TimeTracker {
  public:
    static constexpr int FirstWarnMilliSeconds = 2500;
    static constexpr int SecondWarnMilliSeconds = 1250;

    // A tracker from the pool, named and started; hand it back with Dispose (the holder does).
    static ANRLoggingTimeTracker& Get(const std::string& name);
    // The assert record of a process of `name` that took `milliseconds`, when that is too long;
    // also for processes timed elsewhere. `toCrashLog` false leaves the crash log to the caller.
    static void Report(const std::string& name, std::int64_t milliseconds, bool toCrashLog = true);
    std::string ExportDebugLog() const override;
    void Dispose() override;

    // Returns the tracker on every way out of a scope. A scope may end in a routine's frame that
    // outlives the app's pool (a wait cut short by a quit): it shares the tracker, and reports
    // only while the pool it came from still stands.
    class Scope {
      public:
        explicit Scope(const std::string& name);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ANRLoggingTimeTracker& Tracker() { return *tracker_; }

      private:
        std::shared_ptr<ANRLoggingTimeTracker> tracker_;
        const void* pool_;
    };

    ANRLoggingTimeTracker();

  private:
    void OnPrepared();
    void TrySendLog();
    bool inUse_ = false;
};

}  // namespace game
