#pragma once
// The leaderboard's facade. It starts when the account service has finished its start-up login
// (whatever the result), keeps the player list and the team list in two caches of one hour, and
// ranks their rows into the local (the player's country) and global collections; the friend list
// is fetched on each ask.
//
// - Until the start has built the caches, the collections' getters answer null.
// - Any number of reads within the hour make no request; reads that arrive while a fetch runs
//   share it. A reservation (`ReserveUpdateAllCaches`, a successful upload, a social sign-in)
//   makes the next read fetch once.
// - A failed fetch keeps the rows already shown.
// - The first successful upload clears the stored first-upload mark (`IsNeedMigration`).
// Everything runs on the main thread.

#include <memory>
#include <optional>
#include <string>

#include "host/core/counted.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "platform/leaderboard/quorrel_backend.h"
#include "platform/leaderboard/quorrel_item_data.h"
#include "platform/util/timer_cache.h"

namespace platform::quorrel {

// What the game answers for the leaderboard.
class IExternalFunctionsDelegate {
  public:
    virtual ~IExternalFunctionsDelegate() = default;
    virtual bool IsReadyTeamAPI() const = 0;
    virtual std::string MyTeamId() const = 0;
    virtual std::string MyName() const = 0;
    // The player's country, or none to take the device's.
    virtual std::optional<std::string> MyCountry() const = 0;
};

class QuorrelHelper {
  public:
    static constexpr const char* kFirstUploadKey = "QUORREL_FIRST_UPLOAD";
    static constexpr double kCacheHours = 1;
    static constexpr double kReadyWaitSeconds = 5;

    // Null while the helper is not ready.
    static host::Task<const QuorrelPlayerItemDataCollection*> GetLocalPlayerItemDataCollection();
    static host::Task<const QuorrelPlayerItemDataCollection*> GetGlobalPlayerItemDataCollection();
    static host::Task<const QuorrelTeamItemDataCollection*> GetLocalTeamItemDataCollection();
    static host::Task<const QuorrelTeamItemDataCollection*> GetGlobalTeamItemDataCollection();
    // Always fetches; a failed fetch leaves the collection without data.
    static host::Task<const QuorrelFriendItemDataCollection*> GetFriendItemDataCollection();

    // Uploads the player's row, not awaited.
    static void UploadPlayerData(std::string name, int score1, int score2, std::optional<MetaMap> metaData);
    // The same, awaited: true when the service took it.
    static host::Task<bool> UploadPlayerDataAsync(std::string name, int score1, int score2,
                                                  std::optional<MetaMap> metaData);
    // Within 5 s of readiness (else nothing): both lists fetched again at once / at their next read.
    static void UpdateAllCaches();
    static void ReserveUpdateAllCaches();
    // True once ready; false when `timeoutSec` of scaled game time pass first.
    static host::Task<bool> WaitReady(double timeoutSec);

    static bool IsReady();
    static bool IsFirstUpload();
    static void SetIsFirstUpload(bool value);
    // The first upload has not succeeded and this is not the app's first run.
    static bool IsNeedMigration();
    static int TeamCapacity();
    static std::string Country();
    static bool IsWillUpdatePlayersCache();
    static bool IsWillUpdateTeamsCache();
    static std::shared_ptr<IExternalFunctionsDelegate> ExFunctions();
    static void SetExternalFunctionsDelegate(std::shared_ptr<IExternalFunctionsDelegate> functionsDelegate);

    // Listens to the account service's start-up login and social sign-ins. Once, at start-up,
    // before the account service's login.
    static void Install();
};

}  // namespace platform::quorrel
