#include "platform/events/varda_helper.h"

#include <fmt/format.h>

#include <cmath>

#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "host/core/app.h"
#include "host/core/codec.h"
#include "host/core/scheduler.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/startup/director.h"

namespace platform::varda {
namespace {

using foundation::Debugger;
using orlim::OrlimHelper;

// The module's state for the whole run.
struct VardaRegistry {
    std::vector<host::Ref<IVardaUser>> users;  // in registration order
    std::map<Environment, host::Ref<VardaHelperImpl>> instances;
    host::Ref<VardaHelperImpl> instance;
    host::Subscriptions account;
    // A waiting routine keeps its service alive, so the app's end closes them for it to go.
    ~VardaRegistry() {
        for (auto& [environment, service] : instances)
            service->CloseTasks();
    }
};

VardaRegistry& Registry() {
    return host::App::Get().Service<VardaRegistry>();
}

double RealNow() {
    return host::App::Get().Time().realTime;
}

host::Task<bool> AccountReady() {
    return OrlimHelper::Instance().WaitReady();
}

void MakeInstance(VardaRegistry& registry) {
    if (VardaHelper::DeviceId() == VardaHelper::kNoDeviceId)
        VardaHelper::SetDeviceId(host::Guid::NewGuid().ToString('D') + "_DEVICEID");
    const Environment environment = ConfigManager::Instance().TargetEnvironment();
    auto service = host::MakeRef<VardaHelperImpl>(environment);
    registry.instances[environment] = service;
    registry.instance = registry.instances[environment];
    service->Init();
}

}  // namespace

// ---- results

JoinResult JoinResult::From(const RegisterResult& answer, std::optional<LeaderboardData> leaderboard) {
    JoinResult join{JoinResultType::FailUnknownResultCase, std::move(leaderboard)};
    if (answer.result == "success") {
        join.result = JoinResultType::Success;
    } else if (answer.result == "In a group") {
        join.result = JoinResultType::AlreadyJoined;
    } else if (answer.result == "failure") {
        if (answer.reason == "invalid input")
            join.result = JoinResultType::FailInvalidInput;
        else if (answer.reason == "No Ranking Available")
            join.result = JoinResultType::FailNoRankingAvailable;
        else if (answer.reason == "Cannot register to this ranking")
            join.result = JoinResultType::FailCannotRegisterToThisRanking;
        else if (answer.reason.empty())
            join.result = JoinResultType::FailServerException;
        else
            join.result = JoinResultType::FailUnknownReasonCase;
    }
    return join;
}

ReceiveRewardResult ReceiveRewardResult::From(const ReceiveRewardResponse& answer) {
    using Type = ReceiveRewardResultType;
    ReceiveRewardResult claim{Type::FailUnknownResultCase, answer.reward};
    if (answer.result == "success") {
        claim.result = answer.reason == "not ranked" ? Type::SuccessButNotRanked : Type::Success;
    } else if (answer.result == "failure") {
        if (answer.reason == "invalid input")
            claim.result = Type::FailInvalidInput;
        else if (answer.reason == "ranking not found")
            claim.result = Type::FailRankingNotFound;
        else if (answer.reason == "Ranking is still ongoing")
            claim.result = Type::FailStillOngoing;
        else if (answer.reason == "rewards have been claimed by the user")
            claim.result = Type::FailAlreadyClaimed;
        else if (answer.reason.empty())
            claim.result = Type::FailServerException;
        else
            claim.result = Type::FailUnknowReasonCase;
    }
    return claim;
}

// ---- VardaHelperImpl: set-up and refresh

VardaHelperImpl::VardaHelperImpl(Environment environment)
    : environment_(environment), myDataStorage_(environment) {
    myDataStorage_.Load();
    rankingsCache_ = host::MakeRef<TimerCache<std::vector<RankingDocument>>>(
        host::TimeSpan::FromSeconds(kRankingsCacheSeconds), [this] { return GetRankings(); });
    rankingsUpdated_ =
        rankingsCache_->OnUpdateCache.Connect([this](const std::vector<RankingDocument>& rankings) {
            for (const auto& document : rankings) {
                const auto key = myDataStorage_.GetKeyByRankingUniqueId(document.RankingUniqueId());
                if (!key) continue;
                if (auto* data = myDataStorage_.GetMyData(*key)) data->UpdateWithRankingDocument(document);
            }
        });
}

VardaHelperImpl::~VardaHelperImpl() {
    CloseTasks();
}

void VardaHelperImpl::Init() {
    currentState_ = VardaState::TryInitialize;
    StartRefresh();
}

void VardaHelperImpl::InitForSocial() {
    Init();
}

void VardaHelperImpl::CloseTasks() {
    tasks_.Close();
    if (rankingsCache_) rankingsCache_->Close();
    for (auto& [key, entry] : leaderboardCaches_)
        entry.cache->Close();
}

void VardaHelperImpl::StartRefresh() {
    lastRefreshAt_ = RealNow();
    tasks_.Start(RefreshAndEnd(++refreshes_));
}

host::Task<> VardaHelperImpl::RefreshAndEnd(int refresh) {
    VardaState end = VardaState::FailInitialize;
    try {
        end = co_await UpdateAll();
    } catch (const std::exception& error) {
        Debugger::Error(std::string("VardaHelper :: UpdateAll : ") + error.what());
    }
    if (refresh == refreshes_) currentState_ = end;
}

host::Task<> VardaHelperImpl::WaitRefresh() {
    // Another waiter may start the new refresh; each one waits for it.
    for (;;) {
        if (currentState_ == VardaState::TryInitialize) {
            co_await host::WaitUntil([this] { return currentState_ != VardaState::TryInitialize; });
            continue;
        }
        if (currentState_ == VardaState::FailInitialize && Director::IsNetworkOK() &&
            RealNow() - lastRefreshAt_ >= kRetryRefreshSeconds) {
            Debugger::Verbose("VardaHelper :: the last refresh failed; refreshing again");
            currentState_ = VardaState::TryInitialize;
            StartRefresh();
            continue;
        }
        co_return;
    }
}

host::Task<VardaState> VardaHelperImpl::UpdateAll() {
    const auto device = co_await UpdateDeviceId();
    if (!device || device->result != "success") {
        Debugger::Verbose("VardaHelper :: UpdateAll : update device id fail");
        co_return VardaState::FailInitialize;
    }
    const auto documents = co_await GetRankingDocuments();
    if (!documents) {
        Debugger::LogAssert("VardaHelper :: UpdateAll : GetRankingDocuments fail");
        co_return VardaState::FailInitialize;
    }
    if (documents->result == "failure")
        co_return documents->reason == "user not found" ? VardaState::Ready : VardaState::FailInitialize;

    myDataStorage_.TrimWithGetRankingDocumentsResponse(*documents);
    for (const auto& document : documents->rankings) {
        const auto key = myDataStorage_.GetKeyByRankingUniqueId(document.RankingUniqueId());
        if (auto* data = key ? myDataStorage_.GetMyData(*key) : nullptr)
            data->UpdateWithRankingDocument(document);
        else
            RestoreMyData(document);
    }
    for (const auto& group : documents->groups) {
        const auto key = myDataStorage_.GetKeyByRankingUniqueId(group.RankingUniqueId());
        if (!key) continue;
        IVardaUser* user = VardaHelper::GetVardaUser(*key);
        if (!user) continue;
        const auto target = SelectTargetRanking(*user, documents->rankings);
        if (!target) continue;
        const int remainingTime =
            static_cast<int>(std::trunc((target->endTime - documents->serverTime).TotalSeconds()));
        auto leaderboard =
            TransformLeaderboardData(*user, group, group.leaderboard, remainingTime, group.isOver);
        if (auto* cache = GetLeaderboardCache(*user)) cache->ForceUpdate(std::move(leaderboard));
    }
    co_await SyncLocalScoreIfNeed();
    myDataStorage_.Save();
    co_return VardaState::Ready;
}

void VardaHelperImpl::RestoreMyData(const RankingDocument& document) {
    IVardaUser* user = FindVardaUserWithRankingDocument(document);
    if (!user) {
        Debugger::Error(
            "VardaHelper :: RestoreMyData fail. could not found target VardaUser. rankingUniqueId : " +
            document.RankingUniqueId());
        return;
    }
    // A cache bound to the record replaced here would no longer reach the stored one.
    RemoveLeaderboardCache(*user);
    myDataStorage_.Add(user->Key(), VardaMyData::Create(document));
}

IVardaUser* VardaHelperImpl::FindVardaUserWithRankingDocument(const RankingDocument& document) const {
    for (const auto& user : VardaHelper::VardaUsers())
        if (user->IsTarget(document)) return user.Get();
    return nullptr;
}

host::Task<> VardaHelperImpl::SyncLocalScoreIfNeed() {
    std::vector<host::Task<>> submissions;
    for (const auto& user : VardaHelper::VardaUsers()) {
        auto* data = GetMyData(*user);
        if (!data || !data->isNeedSubmit) continue;
        submissions.push_back(Resubmit(*user));
        data->isNeedSubmit = false;
    }
    if (!submissions.empty()) co_await host::WhenAll(std::move(submissions));
}

host::Task<> VardaHelperImpl::Resubmit(IVardaUser& user) {
    (void)co_await SubmitWithoutIncreaseScore(user, true);
}

// ---- reads

VardaMyData* VardaHelperImpl::GetMyData(const IVardaUser& user) const {
    return myDataStorage_.GetMyData(user.Key());
}

host::Task<host::Ref<VardaMyData>> VardaHelperImpl::GetMyDataAsync(IVardaUser& user) {
    co_await WaitRefresh();
    co_return myDataStorage_.GetMyDataRef(user.Key());
}

std::optional<RankingDocument> VardaHelperImpl::SelectTargetRanking(
    const IVardaUser& user, const std::optional<std::vector<RankingDocument>>& rankings) {
    if (!rankings) return std::nullopt;
    return user.SelectRanking(*rankings);
}

host::Task<std::optional<RankingDocument>> VardaHelperImpl::GetTargetRanking(IVardaUser& user) {
    co_await WaitRefresh();
    if (currentState_ != VardaState::Ready) {
        Debugger::Verbose("------------ GetTargetRanking :: current state is not Ready");
        co_return std::nullopt;
    }
    const auto rankings = co_await rankingsCache_->GetDataAsync();
    co_return SelectTargetRanking(user, rankings);
}

host::Task<std::optional<LeaderboardData>> VardaHelperImpl::GetLeaderboardData(IVardaUser& user) {
    co_await WaitRefresh();
    if (currentState_ != VardaState::Ready) co_return std::nullopt;
    host::Ref<TimerCache<LeaderboardData>> cache(GetLeaderboardCache(user));
    if (!cache) co_return std::nullopt;
    co_return co_await cache->GetDataAsync();
}

host::Task<std::optional<RewardInfo>> VardaHelperImpl::GetRewardsInfo(IVardaUser& user) {
    const auto target = co_await GetTargetRanking(user);
    if (!target) co_return std::nullopt;
    co_return target->rewardInfo;
}

// ---- requests

host::Task<std::optional<std::vector<RankingDocument>>> VardaHelperImpl::GetRankings() {
    if (!co_await AccountReady()) co_return std::nullopt;
    const auto answer = co_await Backend::GetRankings(OrlimHelper::Instance().SessionKey());
    if (!answer) co_return std::nullopt;
    if (answer.record->result == "failure") {
        Debugger::Verbose("[varda-base] GetRankings fail : reason : " + answer.record->reason);
        co_return std::nullopt;
    }
    co_return answer.record->rankings;
}

host::Task<JoinResultType> VardaHelperImpl::Join(IVardaUser& user) {
    co_await WaitRefresh();
    if (currentState_ != VardaState::Ready) co_return JoinResultType::FailInitialize;
    const auto rankings = co_await rankingsCache_->GetDataAsync();
    if (!rankings) co_return JoinResultType::FailGetRankingsIsNull;
    const auto target = user.SelectRanking(*rankings);
    if (!target) co_return JoinResultType::FailCouldNotFindTargetRanking;
    const auto answer = co_await Register(user, *target);
    if (!answer) co_return JoinResultType::FailRegisterIsNull;
    auto leaderboard = TransformLeaderboardData(user, answer->group, answer->rankingGroup,
                                                answer->remainingTime, answer->isOver);
    const auto join = JoinResult::From(*answer, leaderboard);
    if (leaderboard) {
        // A record of this very season keeps its score: points not yet accepted stay counted.
        auto data = myDataStorage_.GetMyDataRef(user.Key());
        if (data && data->rankingUniqueId == target->RankingUniqueId())
            data->UpdateWithRankingDocument(*target);
        else
            data = VardaMyData::Create(*target);
        CreateLeaderboardCache(user, data).ForceUpdate(std::move(leaderboard));
        myDataStorage_.Add(user.Key(), std::move(data));
        myDataStorage_.Save();
    }
    co_return join.result;
}

host::Task<std::optional<RegisterResult>> VardaHelperImpl::Register(IVardaUser& user,
                                                                    RankingDocument target) {
    if (!co_await AccountReady()) co_return std::nullopt;
    RegisterParam param{VardaHelper::DeviceId(), target.rankingId, std::to_string(user.GetTier(target)),
                        user.Name()};
    auto answer = co_await Backend::Register(OrlimHelper::Instance().SessionKey(), std::move(param));
    co_return std::move(answer.record);
}

host::Task<std::optional<LeaderboardData>> VardaHelperImpl::Submit(IVardaUser& user,
                                                                   std::function<int()> take) {
    const auto sent = co_await SubmitScore(user, std::move(take));
    if (!sent) co_return std::nullopt;
    if (auto* data = GetMyData(user)) {
        // What was sent is accepted; points added while the answer was on its way are not.
        data->lastSubmittedScore = std::max(data->lastSubmittedScore, sent->second);
        myDataStorage_.Save();
    }
    co_return sent->first;
}

host::Task<std::optional<LeaderboardData>> VardaHelperImpl::SubmitInternal(IVardaUser& user) {
    auto sent = co_await SubmitScore(user);
    if (!sent) co_return std::nullopt;
    co_return std::move(sent->first);
}

host::Task<std::optional<std::pair<LeaderboardData, int>>> VardaHelperImpl::SubmitScore(
    IVardaUser& user, std::function<int()> take) {
    const host::Ref<VardaMyData> data = myDataStorage_.GetMyDataRef(user.Key());
    if (!data) co_return std::nullopt;
    const bool room = data->score - data->lastSubmittedScore < user.AllowedLocalServerScoreDiffWithBackup();
    if (take) {
        // The points change hands in one commit, made before anything is sent.
        const auto hold = foundation::StoredPreferences().HoldSaves();
        const int points = take();
        if (room && points > 0) data->AppendScore(points);
        myDataStorage_.Save();
    } else if (room) {
        data->AppendScore(user.SubmitScoreDelta());
    }
    // Every way out below keeps the raised score.
    if (!co_await AccountReady()) {
        myDataStorage_.Save();
        co_return std::nullopt;
    }
    co_await WaitRefresh();
    if (currentState_ != VardaState::Ready) {
        myDataStorage_.Save();
        co_return std::nullopt;
    }
    const auto target = co_await GetTargetRanking(user);
    if (!target) {
        myDataStorage_.Save();
        co_return std::nullopt;
    }
    const int score = data->score;
    const auto answer =
        co_await Backend::Submit(OrlimHelper::Instance().SessionKey(),
                                 {VardaHelper::DeviceId(), target->rankingId, user.Name(), score});
    if (!answer || answer.record->result == "failure") {
        if (answer) Debugger::Verbose("[varda-base] Submit fail : reason : " + answer.record->reason);
        myDataStorage_.Save();
        co_return std::nullopt;
    }
    auto leaderboard = KeepSubmitted(user, *answer.record);
    if (!leaderboard) {
        myDataStorage_.Save();
        co_return std::nullopt;
    }
    co_return std::make_pair(std::move(*leaderboard), score);
}

host::Task<std::optional<LeaderboardData>> VardaHelperImpl::SubmitWithoutIncreaseScore(
    IVardaUser& user, bool ignoreVardaState) {
    const host::Ref<VardaMyData> data = myDataStorage_.GetMyDataRef(user.Key());
    if (!data) co_return std::nullopt;
    if (!co_await AccountReady()) co_return std::nullopt;
    std::optional<RankingDocument> target;
    if (ignoreVardaState) {
        // The refresh that calls this holds the state until it ends.
        target = SelectTargetRanking(user, co_await rankingsCache_->GetDataAsync());
    } else {
        co_await WaitRefresh();
        if (currentState_ != VardaState::Ready) {
            myDataStorage_.Save();
            co_return std::nullopt;
        }
        target = co_await GetTargetRanking(user);
    }
    if (!target) co_return std::nullopt;
    const auto answer =
        co_await Backend::Submit(OrlimHelper::Instance().SessionKey(),
                                 {VardaHelper::DeviceId(), target->rankingId, user.Name(), data->score});
    if (!answer) co_return std::nullopt;
    if (answer.record->result == "failure") {
        Debugger::Verbose("[varda-base] SubmitWithoutIncreaseScore fail : reason : " + answer.record->reason);
        co_return std::nullopt;
    }
    co_return KeepSubmitted(user, *answer.record);
}

std::optional<LeaderboardData> VardaHelperImpl::KeepSubmitted(IVardaUser& user, const SubmitResult& answer) {
    auto leaderboard =
        TransformLeaderboardData(user, answer.group, answer.rankings, answer.remainingTime, answer.isOver);
    if (auto* cache = GetLeaderboardCache(user)) cache->ForceUpdate(leaderboard);
    return leaderboard;
}

host::Task<std::optional<LeaderboardData>> VardaHelperImpl::GetMyGroupRankingData(IVardaUser& user) {
    if (!co_await AccountReady()) co_return std::nullopt;
    const auto target = co_await GetTargetRanking(user);
    if (!target) co_return std::nullopt;
    const auto answer = co_await Backend::GetMyGroup(OrlimHelper::Instance().SessionKey(),
                                                     {VardaHelper::DeviceId(), target->rankingId});
    if (!answer) co_return std::nullopt;
    if (answer.record->result == "failure") {
        Debugger::Verbose("[varda-base] GetMyGroupRankingData fail : reason : " + answer.record->reason);
        co_return std::nullopt;
    }
    const auto& group = *answer.record;
    co_return TransformLeaderboardData(user, group.group, group.ranking, group.remainingTime, group.isOver);
}

host::Task<std::optional<ReceiveRewardResult>> VardaHelperImpl::ReceiveReward(IVardaUser& user) {
    if (!co_await AccountReady()) co_return std::nullopt;
    const auto target = co_await GetTargetRanking(user);
    if (!target) co_return std::nullopt;
    const auto answer = co_await Backend::ReceiveReward(OrlimHelper::Instance().SessionKey(),
                                                        {VardaHelper::DeviceId(), target->rankingId});
    if (!answer) co_return std::nullopt;
    co_return ReceiveRewardResult::From(*answer.record);
}

host::Task<bool> VardaHelperImpl::Confirm(IVardaUser& user) {
    if (!co_await AccountReady()) co_return false;
    const auto target = co_await GetTargetRanking(user);
    if (!target) co_return false;
    const auto answer = co_await Backend::Confirm(OrlimHelper::Instance().SessionKey(),
                                                  {VardaHelper::DeviceId(), target->rankingId});
    co_return answer&& answer.record->result == "success";
}

host::Task<std::optional<GetRankingDocumentsResult>> VardaHelperImpl::GetRankingDocuments() {
    if (!co_await AccountReady()) co_return std::nullopt;
    auto answer = co_await Backend::GetRankingDocuments(OrlimHelper::Instance().SessionKey(),
                                                        {VardaHelper::DeviceId()});
    co_return std::move(answer.record);
}

host::Task<std::optional<UpdateDeviceIdResponse>> VardaHelperImpl::UpdateDeviceId() {
    if (!co_await AccountReady()) co_return std::nullopt;
    auto answer =
        co_await Backend::UpdateDeviceId(OrlimHelper::Instance().SessionKey(), {VardaHelper::DeviceId()});
    co_return std::move(answer.record);
}

// ---- leaderboards and caches

std::optional<LeaderboardData> VardaHelperImpl::TransformLeaderboardData(
    const IVardaUser& user, const std::optional<GroupDocument>& groupDocument,
    const std::optional<Leaderboard>& data, int remainingTime, bool isOver) const {
    if (!data) return std::nullopt;
    Debugger::Verbose(fmt::format("VardaHelper :: TransformLeaderboardData .. {0} .. remainingTime : {1}",
                                  user.Key(), remainingTime));
    LeaderboardData leaderboard;
    leaderboard.SetEndTime(remainingTime);
    leaderboard.isOver = isOver;
    leaderboard.itemDatas.reserve(data->members.size());
    int rank = 0;
    for (const auto& [key, value] : data->members)
        leaderboard.itemDatas.push_back(user.CreateVardaItemData(DisplayName(key), value, ++rank));
    if (groupDocument) {
        leaderboard.tier = groupDocument->tier;
        leaderboard.groupId = groupDocument->_id;
        leaderboard.groupCreatedAt = groupDocument->createdAt;
    }
    return leaderboard;
}

TimerCache<LeaderboardData>* VardaHelperImpl::GetLeaderboardCache(const IVardaUser& user) {
    const auto it = leaderboardCaches_.find(user.Key());
    if (it != leaderboardCaches_.end()) return it->second.cache.Get();
    auto data = myDataStorage_.GetMyDataRef(user.Key());
    if (!data) return nullptr;
    return &CreateLeaderboardCache(user, std::move(data));
}

TimerCache<LeaderboardData>& VardaHelperImpl::CreateLeaderboardCache(const IVardaUser& user,
                                                                     host::Ref<VardaMyData> myData) {
    // The fetch runs only while the service holds the cache.
    host::Ref<IVardaUser> owner(const_cast<IVardaUser*>(&user));
    auto cache =
        host::MakeRef<TimerCache<LeaderboardData>>(host::TimeSpan::FromSeconds(kLeaderboardCacheSeconds),
                                                   [this, owner] { return GetMyGroupRankingData(*owner); });
    auto updated = cache->OnUpdateCache.Connect(
        [myData](const LeaderboardData& leaderboard) { myData->UpdateWithLeaderboardData(leaderboard); });
    auto& entry = leaderboardCaches_[user.Key()];
    if (entry.cache) entry.cache->Close();
    entry = {std::move(cache), std::move(updated)};
    return *entry.cache;
}

void VardaHelperImpl::RemoveLeaderboardCache(const IVardaUser& user) {
    const auto it = leaderboardCaches_.find(user.Key());
    if (it == leaderboardCaches_.end()) return;
    it->second.cache->Close();
    leaderboardCaches_.erase(it);
}

void VardaHelperImpl::ReserveUpdateLeaderboardCache(const IVardaUser& user) {
    const auto it = leaderboardCaches_.find(user.Key());
    if (it != leaderboardCaches_.end()) it->second.cache->ReserveUpdate();
}

void VardaHelperImpl::ReserveUpdateCache(const IVardaUser& user) {
    ReserveUpdateLeaderboardCache(user);
}

void VardaHelperImpl::RemoveCache(const IVardaUser& user) {
    RemoveLeaderboardCache(user);
    rankingsCache_->ReserveUpdate();
    myDataStorage_.Remove(user.Key());
    myDataStorage_.Save();
}

void VardaHelperImpl::RemoveAllCaches() {
    for (const auto& user : VardaHelper::VardaUsers())
        RemoveCache(*user);
}

// ---- VardaHelper

VardaHelperImpl& VardaHelper::Instance() {
    auto& registry = Registry();
    if (!registry.instance) MakeInstance(registry);
    return *registry.instance;
}

bool VardaHelper::HasInstance() {
    return static_cast<bool>(Registry().instance);
}

const std::vector<host::Ref<IVardaUser>>& VardaHelper::VardaUsers() {
    return Registry().users;
}

bool VardaHelper::SetVardaUser(host::Ref<IVardaUser> user) {
    if (!user) {
        Debugger::LogAssert("Varda :: VardaHelper :: SetVardaUser : user is null !");
        return false;
    }
    auto& users = Registry().users;
    const std::string key = user->Key();
    for (const auto& registered : users) {
        if (registered->Key() == key) {
            Debugger::Error("VardaHelper.SetVardaUser fail !! the key is registered already : " + key);
            return false;
        }
    }
    users.push_back(std::move(user));
    return true;
}

IVardaUser* VardaHelper::GetVardaUser(const std::string& key) {
    for (const auto& user : Registry().users)
        if (user->Key() == key) return user.Get();
    Debugger::Error("VardaHelper.GetVardaUser fail !! not contains key : " + key);
    return nullptr;
}

std::string VardaHelper::DeviceId() {
    auto& prefs = foundation::StoredPreferences();
    std::string id = prefs.GetString(kAccountDeviceIdKey);
    if (id.empty()) id = prefs.GetString(kDeviceIdKey, kNoDeviceId);
    return id.empty() ? kNoDeviceId : id;
}

void VardaHelper::SetDeviceId(const std::string& deviceId) {
    auto& prefs = foundation::StoredPreferences();
    prefs.SetString(kDeviceIdKey, deviceId);
    prefs.Save();
}

void VardaHelper::Install() {
    auto& registry = Registry();
    auto& account = OrlimHelper::Instance();
    registry.account += account.OnCompleteInit.Connect([](orlim::LoginResult, orlim::LoginBridgeType) {
        auto& registry = Registry();
        const auto* config = ServiceConfig<VardaConfig>::Instance().Record();
        if (config && config->usePreInit && !registry.instance) MakeInstance(registry);
    });
    // The ranking service keeps a device for the account that first named it, and refuses it to
    // any other as it refuses a bad key: an account taken over on this device plays its events on
    // a device id of its own (the first account's groups stay that account's). The refresh after
    // the sign-in below then names the new one. The shared id stays: cloud save has just made it
    // the current device of the account taken over.
    registry.account += account.OnCompleteResolveDuplicateLogin.Connect(
        [](bool done, orlim::ResolveDuplicateLoginResult choice) {
            if (!done || choice != orlim::ResolveDuplicateLoginResult::SelectServer) return;
            auto& prefs = foundation::StoredPreferences();
            prefs.SetString(kAccountDeviceIdKey, host::Guid::NewGuid().ToString('D') + "_DEVICEID");
            prefs.Save();
        });
    registry.account +=
        account.OnCompleteSocialLogin.Connect([](orlim::LoginResult result, orlim::LoginBridgeType) {
            if (result != orlim::LoginResult::Success &&
                result != orlim::LoginResult::SuccessWithResolveDuplicateLogin)
                return;
            for (auto& [environment, service] : Registry().instances) {
                service->RemoveAllCaches();
                service->InitForSocial();
            }
        });
}

}  // namespace platform::varda
