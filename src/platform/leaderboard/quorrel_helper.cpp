/*
 * Fetches the ranked player and team lists, serves them as collections and uploads the player's
 * own row. The public functions reach one shared state through State(), which owns the caches, the
 * collections and the scope for unawaited routines. Install has to come first, as the account
 * service's start-up signal is what builds the caches. After that a read refreshes its cache if
 * due, the cache's update signal refills the collections, and the reader gets a pointer into the
 * state.
 */
#include "platform/leaderboard/quorrel_helper.h"

#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/core/module.h"
#include "platform/native/native_interface.h"

namespace platform::quorrel {
namespace {

using foundation::Debugger;
using orlim::OrlimHelper;

using PlayersCache = TimerCache<PlayersListResponse>;
using TeamsCache = TimerCache<TeamsListResponse>;

host::Task<std::optional<PlayersListResponse>> RequestPlayersList();
host::Task<std::optional<TeamsListResponse>> RequestTeamsList();

// The helper's state for the whole run; its routines keep it alive while they wait.
class QuorrelState : public host::Counted {
  public:
    ~QuorrelState() override { CloseTasks(); }
    // Runs when the holder goes and again from the destructor, so closing twice has to be
    // harmless. The caches are null until the start-up routine has built them.
    void CloseTasks() {
        tasks.Close();
        if (playersListCache) playersListCache->Close();
        if (teamsListCache) teamsListCache->Close();
    }

    host::Task<> OnCompleteInitOrlim() {
        isFirstUploadInternal = QuorrelHelper::IsFirstUpload();
        playersListCache = host::MakeRef<PlayersCache>(host::TimeSpan::FromHours(QuorrelHelper::kCacheHours),
                                                       [] { return RequestPlayersList(); });
        teamsListCache = host::MakeRef<TeamsCache>(host::TimeSpan::FromHours(QuorrelHelper::kCacheHours),
                                                   [] { return RequestTeamsList(); });
        // A local reference keeps the cache alive across the wait, whatever happens to the member
        // meanwhile.
        const host::Ref<PlayersCache> players = playersListCache;
        const auto playersAnswer = co_await players->GetDataAsync();
        TakePlayers(playersAnswer ? &*playersAnswer : nullptr);
        // Connected only after the first answer was taken by hand above; later refreshes arrive
        // through this signal.
        playersUpdated = players->OnUpdateCache.Connect(
            [this](const PlayersListResponse& answer) { TakePlayers(&answer); });
        const host::Ref<TeamsCache> teams = teamsListCache;
        const auto teamsAnswer = co_await teams->GetDataAsync();
        TakeTeams(teamsAnswer ? &*teamsAnswer : nullptr);
        teamsUpdated =
            teams->OnUpdateCache.Connect([this](const TeamsListResponse& answer) { TakeTeams(&answer); });
        // Set last, since ReadPlayers, ReadTeams and UpdateAllCaches use the cache pointers
        // without a null test and rely on this flag. A failed first fetch still gets here, with
        // collections that have no data.
        isReady = true;
    }
    // A collection after its list's cache has been refreshed when due.
    host::Task<const QuorrelPlayerItemDataCollection*> ReadPlayers(bool local) {
        const host::Ref<PlayersCache> cache = playersListCache;
        co_await cache->UpdateCacheIfNeed();
        // The refreshed rows come in through the OnUpdateCache subscription, not through this
        // call's result. A later refresh refills the same collection, which ends references to its
        // items.
        co_return local ? &localPlayerItemDatas : &globalPlayerItemDatas;
    }
    host::Task<const QuorrelTeamItemDataCollection*> ReadTeams(bool local) {
        const host::Ref<TeamsCache> cache = teamsListCache;
        co_await cache->UpdateCacheIfNeed();
        co_return local ? &localTeamItemDatas : &globalTeamItemDatas;
    }
    // One answer fills both collections, so the local and global rows come from the same fetch.
    // Null becomes no rows, which leaves both empty with HasData false.
    void TakePlayers(const PlayersListResponse* answer) {
        localPlayerItemDatas.Update(answer ? answer->local : std::nullopt);
        globalPlayerItemDatas.Update(answer ? answer->global : std::nullopt);
    }
    void TakeTeams(const TeamsListResponse* answer) {
        localTeamItemDatas.Update(answer ? answer->local : std::nullopt);
        globalTeamItemDatas.Update(answer ? answer->global : std::nullopt);
    }

    host::Task<> UpdateAllCaches(bool reserveOnly) {
        // The start gets up to five seconds to finish; after that the request is dropped without a
        // log. Going on unready could meet null caches.
        if (!co_await QuorrelHelper::WaitReady(QuorrelHelper::kReadyWaitSeconds)) co_return;
        if (reserveOnly) {
            playersListCache->ReserveUpdate();
            teamsListCache->ReserveUpdate();
        } else {
            playersListCache->Update();
            teamsListCache->Update();
        }
    }

    // Waits for the account service only, not for the lists, so a row can go up before the helper
    // is ready. Each false return comes before the first-upload mark and the caches are touched.
    host::Task<bool> Upload(std::string name, int score1, int score2, std::optional<MetaMap> metaData) {
        auto& orlim = OrlimHelper::Instance();
        if (!co_await orlim.WaitReady()) co_return false;
        if (name.empty())
            Debugger::LogAssert("Quorrel :: QuorrelHelper :: UploadPlayerData : name is NullOrEmpty");
        PlayersUpdateRequest request{orlim.UserId().value_or(""), std::move(name),    score1, score2,
                                     QuorrelHelper::Country(),    std::move(metaData)};
        const auto answer = co_await Backend::PlayersUpdate(orlim.SessionKey(), std::move(request));
        if (!answer) {
            Debugger::Verbose("QuorrelHelper :: fail UploadPlayerData : response is null");
            co_return false;
        }
        if (answer.record->result == "failure") {
            Debugger::Verbose("QuorrelHelper :: fail UploadPlayerData : result is failure / reason : " +
                              answer.record->reason);
            co_return false;
        }
        Debugger::Verbose("QuorrelHelper :: success UploadPlayerData");
        // The copy in memory limits the preference write and its save to the first success; later
        // uploads skip it.
        if (isFirstUploadInternal) {
            isFirstUploadInternal = false;
            QuorrelHelper::SetIsFirstUpload(false);
        }
        // Started apart so that the caller gets its answer now and not after the wait of up to
        // five seconds inside.
        tasks.Start(UpdateAllCaches(true));
        co_return true;
    }

    host::Ref<PlayersCache> playersListCache;
    host::Ref<TeamsCache> teamsListCache;
    QuorrelPlayerItemDataCollection localPlayerItemDatas, globalPlayerItemDatas;
    QuorrelTeamItemDataCollection localTeamItemDatas, globalTeamItemDatas;
    std::optional<QuorrelFriendItemDataCollection> friendItemDatas;
    std::shared_ptr<IExternalFunctionsDelegate> exFunctionsDelegate;
    bool isFirstUploadInternal = false;
    bool isReady = false;
    // Comes with the team list: 0 until one has arrived, and a failed fetch keeps the last value.
    int teamCapacity = 0;
    host::Subscription playersUpdated, teamsUpdated;
    host::Subscriptions account;
    // Declared last, so it is destroyed first, while the caches and collections its routines use
    // still exist.
    host::TaskScope tasks{"QuorrelHelper"};
};

// Waiting routines may hold the state beyond this holder, so the holder closes the tasks itself
// and does not leave that to the state's destructor.
struct StateHolder {
    host::Ref<QuorrelState> state = host::MakeRef<QuorrelState>();
    ~StateHolder() { state->CloseTasks(); }
};

QuorrelState& State() {
    return *host::App::Get().Service<StateHolder>().state;
}

template <class T>
bool Failed(const BackendAnswer<T>& answer) {
    return !answer || answer.record->result == "failure";
}

host::Task<std::optional<PlayersListResponse>> RequestPlayersList() {
    auto& account = OrlimHelper::Instance();
    if (!co_await account.WaitReady()) co_return std::nullopt;
    auto answer = co_await Backend::PlayersList(account.SessionKey(), {QuorrelHelper::Country()});
    if (Failed(answer)) co_return std::nullopt;
    co_return std::move(answer.record);
}

host::Task<std::optional<TeamsListResponse>> RequestTeamsList() {
    auto& account = OrlimHelper::Instance();
    if (!co_await account.WaitReady()) co_return std::nullopt;
    auto answer = co_await Backend::TeamsList(account.SessionKey(), {QuorrelHelper::Country()});
    if (Failed(answer)) co_return std::nullopt;
    State().teamCapacity = answer.record->capacity;
    co_return std::move(answer.record);
}

}  // namespace

host::Task<const QuorrelPlayerItemDataCollection*> QuorrelHelper::GetLocalPlayerItemDataCollection() {
    auto& state = State();
    // Not a coroutine: the unready case returns a finished task at once, with no request and no
    // wait. The three getters below do likewise.
    if (!state.isReady) return host::Task<const QuorrelPlayerItemDataCollection*>::FromResult(nullptr);
    return state.ReadPlayers(true);
}

host::Task<const QuorrelPlayerItemDataCollection*> QuorrelHelper::GetGlobalPlayerItemDataCollection() {
    auto& state = State();
    if (!state.isReady) return host::Task<const QuorrelPlayerItemDataCollection*>::FromResult(nullptr);
    return state.ReadPlayers(false);
}

host::Task<const QuorrelTeamItemDataCollection*> QuorrelHelper::GetLocalTeamItemDataCollection() {
    auto& state = State();
    if (!state.isReady) return host::Task<const QuorrelTeamItemDataCollection*>::FromResult(nullptr);
    return state.ReadTeams(true);
}

host::Task<const QuorrelTeamItemDataCollection*> QuorrelHelper::GetGlobalTeamItemDataCollection() {
    auto& state = State();
    if (!state.isReady) return host::Task<const QuorrelTeamItemDataCollection*>::FromResult(nullptr);
    return state.ReadTeams(false);
}

host::Task<const QuorrelFriendItemDataCollection*> QuorrelHelper::GetFriendItemDataCollection() {
    auto& account = OrlimHelper::Instance();
    std::optional<PlayersFriendsResponse> answer;
    if (co_await account.WaitReady()) {
        auto reply = co_await Backend::PlayersFriends(account.SessionKey(), {});
        if (!Failed(reply)) answer = std::move(reply.record);
    }
    auto& state = State();
    // Made on the first ask and refilled afterwards, so each call returns the same non-null
    // pointer; HasData tells whether rows came.
    if (!state.friendItemDatas) state.friendItemDatas.emplace();
    state.friendItemDatas->Update(answer ? answer->friends : std::nullopt);
    co_return &*state.friendItemDatas;
}

void QuorrelHelper::UploadPlayerData(std::string name, int score1, int score2,
                                     std::optional<MetaMap> metaData) {
    auto& state = State();
    state.tasks.Start(state.Upload(std::move(name), score1, score2, std::move(metaData)));
}

host::Task<bool> QuorrelHelper::UploadPlayerDataAsync(std::string name, int score1, int score2,
                                                      std::optional<MetaMap> metaData) {
    return State().Upload(std::move(name), score1, score2, std::move(metaData));
}

void QuorrelHelper::UpdateAllCaches() {
    auto& state = State();
    state.tasks.Start(state.UpdateAllCaches(false));
}

void QuorrelHelper::ReserveUpdateAllCaches() {
    auto& state = State();
    state.tasks.Start(state.UpdateAllCaches(true));
}

// Polls once a frame: asked at time 12 with 5 seconds, it gives up on the first frame at 17 or
// later. A timeout of 0 answers false at once when unready.
host::Task<bool> QuorrelHelper::WaitReady(double timeoutSec) {
    if (State().isReady) co_return true;
    const double end = host::App::Get().Time().time + timeoutSec;
    while (!State().isReady) {
        if (host::App::Get().Time().time >= end) co_return false;
        co_await host::NextFrame();
    }
    co_return true;
}

bool QuorrelHelper::IsReady() {
    return State().isReady;
}

bool QuorrelHelper::IsFirstUpload() {
    // A missing key reads as 1, so an install that has never stored the mark counts as not yet
    // uploaded.
    return foundation::StoredPreferences().GetInt(kFirstUploadKey, 1) != 0;
}

void QuorrelHelper::SetIsFirstUpload(bool value) {
    auto& prefs = foundation::StoredPreferences();
    prefs.SetInt(kFirstUploadKey, value ? 1 : 0);
    prefs.Save();
}

bool QuorrelHelper::IsNeedMigration() {
    const auto* context = PlatformContext::Instance();
    // Without a context the run counts as not the first, so the stored mark alone decides.
    return IsFirstUpload() && !(context && context->isFirstRun);
}

int QuorrelHelper::TeamCapacity() {
    return State().teamCapacity;
}

std::string QuorrelHelper::Country() {
    // The game's answer goes first, and even an empty string counts as one; only none falls
    // through to the device. The list requests and the upload all ask here.
    if (const auto& hooks = State().exFunctionsDelegate) {
        if (auto country = hooks->MyCountry()) return *country;
    }
    return NativeInterface::GetCurrentLocaleID();
}

bool QuorrelHelper::IsWillUpdatePlayersCache() {
    const auto& cache = State().playersListCache;
    // No cache yet means the first fetch is still to come, hence true.
    return !cache || cache->IsWillUpdate();
}

bool QuorrelHelper::IsWillUpdateTeamsCache() {
    const auto& cache = State().teamsListCache;
    return !cache || cache->IsWillUpdate();
}

std::shared_ptr<IExternalFunctionsDelegate> QuorrelHelper::ExFunctions() {
    return State().exFunctionsDelegate;
}

void QuorrelHelper::SetExternalFunctionsDelegate(
    std::shared_ptr<IExternalFunctionsDelegate> functionsDelegate) {
    State().exFunctionsDelegate = std::move(functionsDelegate);
}

void QuorrelHelper::Install() {
    auto& state = State();
    auto& account = OrlimHelper::Instance();
    state.account += account.OnCompleteInit.Connect([](orlim::LoginResult, orlim::LoginBridgeType) {
        auto& state = State();
        state.tasks.Start(state.OnCompleteInitOrlim());
    });
    state.account +=
        account.OnCompleteSocialLogin.Connect([](orlim::LoginResult result, orlim::LoginBridgeType) {
            // The own row is picked when a collection is filled, so a changed account shows only
            // after new rows are taken. Other results leave the caches as they are.
            if (result == orlim::LoginResult::Success ||
                result == orlim::LoginResult::SuccessWithResolveDuplicateLogin)
                ReserveUpdateAllCaches();
        });
}

}  // namespace platform::quorrel
