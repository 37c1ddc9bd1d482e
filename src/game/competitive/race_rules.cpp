#include "game/competitive/race_rules.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "game/competitive/race_manager.h"
#include "game/competitive/rush_rules.h"
#include "game/economy/popups/popup_parts.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/store/wallet.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/events/varda_json.h"

namespace game {

namespace {

using foundation::Debugger;
using platform::varda::IVardaUser;
using platform::varda::VardaHelper;
using Token = host::CancellationToken;

// What the race helper keeps for the run. An app service.
struct RaceHelperState {
    host::Ref<IVardaUser> user;
    int maxScore = VardaRaceDataHelper::kDefaultGoal;
    std::optional<RankingDocument> cachedRanking;
    std::optional<LeaderboardData> cachedLeaderboard;
    int submittingCount = 0;
    int joiningCount = 0;
    int confirmingCount = 0;
    host::Signal<host::Ref<VardaRaceData>> onDataCalled;
    // The service calls that outlive a cancelled wait for them.
    host::TaskScope calls{"VardaRaceHelper"};
};

RaceHelperState& State() {
    return host::App::Get().Service<RaceHelperState>();
}

std::string CachedRankingKey() {
    return fmt::format(fmt::runtime(VardaRaceHelper::CachedRankingKeyString), VardaRaceHelper::RaceKeyString);
}

// Counts one operation in flight for its whole life.
struct InFlight {
    explicit InFlight(int RaceHelperState::* counter) : counter_(counter) { ++(State().*counter_); }
    ~InFlight() { --(State().*counter_); }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;

  private:
    int RaceHelperState::* counter_;
};

template <class T>
struct Pending : host::Counted {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
};

template <class T>
host::Task<> Settle(host::Ref<Pending<T>> pending, host::Task<T> task) {
    try {
        pending->value = co_await std::move(task);
    } catch (...) {
        pending->error = std::current_exception();
    }
    pending->done = true;
}

// Awaits `task`, or fails with host::Cancelled as soon as `token` fires (the task then ends on
// its own, in the helper's scope).
template <class T>
host::Task<T> AwaitUnder(host::Task<T> task, Token token) {
    if (!token.CanBeCancelled()) co_return co_await std::move(task);
    token.ThrowIfCancellationRequested();
    auto pending = host::MakeRef<Pending<T>>();
    State().calls.Start(Settle(pending, std::move(task)));
    co_await host::WaitUntil([pending] { return pending->done; }, token);
    if (pending->error) std::rethrow_exception(pending->error);
    co_return std::move(*pending->value);
}

// The guard of every service call: a cancellation gives `empty` quietly, any other failure gives
// `empty` after an error line.
template <class T>
host::Task<T> WithCancellation(std::function<host::Task<T>(IVardaUser&)> operation, std::string name, T empty,
                               Token token) {
    Debugger::Verbose("VardaRaceHelper :: WithCancellation : Run " + name);
    try {
        IVardaUser* user = VardaRaceHelper::User();
        if (!user) throw std::runtime_error("the race user is not registered");
        host::Ref<IVardaUser> held(user);
        co_return co_await AwaitUnder(operation(*held), token);
    } catch (const host::Cancelled&) {
        co_return empty;
    } catch (const std::exception& error) {
        Debugger::Error(std::string("VardaRaceHelper :: WithCancellation : Exception occured, message:") +
                        error.what());
        co_return empty;
    }
}

platform::varda::VardaHelperImpl& Service() {
    return VardaHelper::Instance();
}

host::Task<> Refetch(Token token) {
    (void)co_await VardaRaceHelper::GetVardaRaceDataAsync(false, std::move(token));
}

}  // namespace

// ---- VardaRaceItemData

host::Ref<VardaRaceItemData> VardaRaceItemData::Create(
    const std::string& name, const platform::varda::LeaderboardValue& leaderboardValue, int rank) {
    auto row = host::MakeRef<VardaRaceItemData>();
    row->SetData(name, leaderboardValue, rank);
    return row;
}

void VardaRaceItemData::SetData(const std::string& name,
                                const platform::varda::LeaderboardValue& leaderboardValue, int rank) {
    Debugger::Verbose(
        fmt::format("VardaRaceItemData :: SetData({}, {}, {})", name, leaderboardValue.userId, rank));
    Fill(name, leaderboardValue, rank);
    teamInfo = TeamInfoOfMetaData();
    if (teamInfo) {
        TeamId = teamInfo->teamId;
        TeamName = teamInfo->teamName;
        TeamBadgeIndex = std::max(0, teamInfo->TeamBadge());
        HasTeam = !TeamId.empty();
    }
    LaneNumber = platform::GetMetaDataToIntSafely(&metaData_, "laneNumber", 0);
    IsMe = VardaRaceDataHelper::IsMyItemData(*this);
    Debugger::Verbose("VardaRaceItemData :: SetData : this:" + ToString());
}

std::string VardaRaceItemData::ToString() const {
    return fmt::format(
        "VardaRaceItemData[laneNumber: {}, userId:{}, name:{}, score:{}, rank:{}, isMe:{}, hasTeam:{}, "
        "teamId:{}, "
        "teamName:{}, teamBadge:{}]",
        LaneNumber, UserId(), Name(), Score(), Rank(), IsMe, HasTeam, TeamId, TeamName, TeamBadgeIndex);
}

// ---- VardaRaceUser

std::string VardaRaceUser::Key() const {
    return VardaRaceHelper::RaceKeyString;
}

std::string VardaRaceUser::Name() const {
    return ExternalFunctionsDelegate::MyName();
}

int VardaRaceUser::GetTier(const RankingDocument& targetRanking) const {
    const int level = VardaRaceHelper::GetHighestClearedLevel();
    int reached = 0;
    for (const int boundary : targetRanking.tierClassificationInfo) {
        if (level < boundary) break;
        ++reached;
    }
    return reached + 1;
}

std::optional<RankingDocument> VardaRaceUser::SelectRanking(
    const std::vector<RankingDocument>& rankings) const {
    std::vector<const RankingDocument*> ordered;
    ordered.reserve(rankings.size());
    for (const RankingDocument& doc : rankings)
        ordered.push_back(&doc);
    std::stable_sort(ordered.begin(), ordered.end(), [](const RankingDocument* a, const RankingDocument* b) {
        return a->seasonNumber < b->seasonNumber;
    });
    for (const RankingDocument* doc : ordered)
        if (IsTarget(*doc)) return *doc;
    return std::nullopt;
}

bool VardaRaceUser::IsTarget(const RankingDocument& ranking) const {
    return ranking.rankingType == VardaRaceDataHelper::RaceRankingType &&
           ranking.rankingId == fmt::format("{}-{}", VardaRaceHelper::RaceKeyString, ranking.seasonNumber);
}

host::Ref<platform::varda::VardaItemData> VardaRaceUser::CreateVardaItemData(
    const std::string& name, const platform::varda::LeaderboardValue& leaderboardValue, int rank) const {
    return VardaRaceItemData::Create(name, leaderboardValue, rank);
}

// ---- VardaRaceDataHelper

std::string VardaRaceDataHelper::UserId() {
    return platform::orlim::OrlimHelper::Instance().UserId().value_or("");
}

LeaderBoardState VardaRaceDataHelper::GetLeaderBoardState(
    const std::optional<LeaderboardData>& leaderboardData) {
    if (!IsValidLeaderBoard(leaderboardData)) return LeaderBoardState::NotJoined;
    return leaderboardData->isOver ? LeaderBoardState::Finished : LeaderBoardState::Progressing;
}

bool VardaRaceDataHelper::HasRewardWaiting(const VardaRaceData& data) {
    return data.ReceiveRewardResult &&
           data.ReceiveRewardResult->result == platform::varda::ReceiveRewardResultType::Success &&
           HasReward(&data.ReceiveRewardResult->rewardInfo);
}

bool VardaRaceDataHelper::IsMyItemData(const platform::varda::VardaItemData& row) {
    const std::string me = UserId();
    return !me.empty() && row.UserId() == me;
}

VardaRaceItemData* VardaRaceDataHelper::GetMyItemData(
    const std::vector<host::Ref<platform::varda::VardaItemData>>& rows) {
    for (const auto& row : rows)
        if (row && IsMyItemData(*row)) return dynamic_cast<VardaRaceItemData*>(row.Get());
    return nullptr;
}

VardaRaceItemData* VardaRaceDataHelper::GetMyItemData(const std::optional<LeaderboardData>& leaderboardData) {
    if (!IsValidLeaderBoard(leaderboardData)) return nullptr;
    return GetMyItemData(leaderboardData->itemDatas);
}

int VardaRaceDataHelper::GetMaxScore(const std::optional<RankingDocument>& doc) {
    if (!doc) return kDefaultGoal;
    const auto goal = doc->metaData.find(MaxScoreKey);
    if (goal == doc->metaData.end() || !goal->second.IsInteger()) return kDefaultGoal;
    const std::int64_t value = goal->second.AsInt();
    if (value < INT32_MIN || value > INT32_MAX) return kDefaultGoal;
    return static_cast<int>(value);
}

int VardaRaceDataHelper::GetMinimumScoreToRequireReward(const RankingDocument& doc,
                                                        const platform::varda::IVardaUser& user) {
    const std::string tier = fmt::to_string(user.GetTier(doc));
    const auto entry = doc.metaData.find(MinimumScoreToClaimRewardKey);
    if (entry == doc.metaData.end() || !entry->second.IsObject()) return kDefaultGoal;
    const host::json::Value* value = entry->second.Find(tier);
    if (!value) return kDefaultGoal;
    return platform::MetaValueToInt(*value).value_or(kDefaultGoal);
}

std::optional<std::map<std::string, int>> VardaRaceDataHelper::GetMyReceivableReward(
    const VardaRaceData* data, const platform::varda::IVardaUser* user) {
    Debugger::Assert(data != nullptr, "VardaRaceDataHelper Invalid vardaRaceData");
    if (!data || !data->RankingDocument) return std::nullopt;
    if (!user) {
        Debugger::Warning("VardaRaceDataHelper :: GetMyReceivableReward : user is null");
        return std::nullopt;
    }
    const VardaRaceItemData* mine = GetMyItemData(data->LeaderboardData);
    if (!mine) {
        Debugger::Warning("VardaRaceDataHelper :: GetMyReceivableReward : myItemData is null");
        return std::nullopt;
    }
    const auto reward = data->RankingDocument->rewardInfo.find(fmt::to_string(mine->Rank()));
    if (reward == data->RankingDocument->rewardInfo.end()) return std::nullopt;
    if (mine->Score() < GetMinimumScoreToRequireReward(*data->RankingDocument, *user)) return std::nullopt;
    return reward->second;
}

std::string VardaRaceDataHelper::RankToString(int rank) {
    switch (rank) {
        case 0:
            return "";
        case 1:
            return "1st";
        case 2:
            return "2nd";
        case 3:
            return "3rd";
        default:
            return fmt::format("{}th", rank);
    }
}

// ---- VardaRaceHelper

IVardaUser* VardaRaceHelper::User() {
    RaceHelperState& state = State();
    if (!state.user) state.user = host::Ref<IVardaUser>(VardaHelper::GetVardaUser(RaceKeyString));
    return state.user.Get();
}

bool VardaRaceHelper::IsRegistered() {
    for (const auto& user : VardaHelper::VardaUsers())
        if (user && user->Key() == RaceKeyString) return true;
    return false;
}

int VardaRaceHelper::MaxScore() {
    return State().maxScore;
}

std::optional<RankingDocument> VardaRaceHelper::CachedRankingDocument() {
    RaceHelperState& state = State();
    if (!state.cachedRanking) {
        const std::string text = foundation::StoredPreferences().GetString(CachedRankingKey());
        if (!text.empty()) {
            try {
                state.cachedRanking = platform::varda::JsonConverter::Deserialize<RankingDocument>(text);
            } catch (const std::exception& error) {
                Debugger::Warning(
                    std::string(
                        "VardaRaceHelper :: CachedRankingDocument : Get : Deserialize Exception, e:") +
                    error.what());
            }
        }
    }
    return state.cachedRanking;
}

void VardaRaceHelper::SetCachedRankingDocument(const std::optional<RankingDocument>& value) {
    if (!value) {
        Debugger::Warning("VardaRaceHelper :: CachedRankingDocument : Set : Ignored, value is null!");
        return;
    }
    RaceHelperState& state = State();
    state.maxScore = VardaRaceDataHelper::GetMaxScore(value);
    state.cachedRanking = value;
    foundation::StoredPreferences().SetString(CachedRankingKey(),
                                              platform::varda::JsonConverter::Serialize(*value));
    SaveStoredPreferences();
}

const std::optional<LeaderboardData>& VardaRaceHelper::CachedLeaderboardData() {
    return State().cachedLeaderboard;
}

bool VardaRaceHelper::WaitForGetLeaderboardData() {
    const RaceHelperState& state = State();
    return state.submittingCount + state.joiningCount + state.confirmingCount > 0;
}

host::Signal<host::Ref<VardaRaceData>>& VardaRaceHelper::OnVardaRaceDataCalled() {
    return State().onDataCalled;
}

VardaMyData* VardaRaceHelper::GetMyData() {
    IVardaUser* user = User();
    return user ? Service().GetMyData(*user) : nullptr;
}

host::Task<host::Ref<VardaMyData>> VardaRaceHelper::GetMyDataAsync(Token token) {
    return WithCancellation<host::Ref<VardaMyData>>(
        [](IVardaUser& user) { return Service().GetMyDataAsync(user); }, "GetMyDataAsync", {},
        std::move(token));
}

host::Task<std::optional<RankingDocument>> VardaRaceHelper::GetRankingDocumentAsync(Token token) {
    std::optional<RankingDocument> doc = co_await WithCancellation<std::optional<RankingDocument>>(
        [](IVardaUser& user) { return Service().GetTargetRanking(user); }, "GetTargetRanking", std::nullopt,
        std::move(token));
    if (doc) SetCachedRankingDocument(doc);
    co_return doc;
}

host::Task<std::optional<LeaderboardData>> VardaRaceHelper::GetLeaderboardDataAsync(bool forceUpdate,
                                                                                    Token token) {
    try {
        // A read never overtakes a submit, join or confirm still running.
        if (WaitForGetLeaderboardData())
            co_await host::WaitUntil([] { return !WaitForGetLeaderboardData(); }, token);
    } catch (const host::Cancelled&) {
        co_return std::nullopt;
    }
    if (forceUpdate)
        if (IVardaUser* user = User()) Service().ReserveUpdateCache(*user);
    std::optional<LeaderboardData> leaderboard = co_await WithCancellation<std::optional<LeaderboardData>>(
        [](IVardaUser& user) { return Service().GetLeaderboardData(user); }, "GetLeaderboardData",
        std::nullopt, std::move(token));
    if (leaderboard) State().cachedLeaderboard = leaderboard;
    co_return leaderboard;
}

host::Task<JoinResultType> VardaRaceHelper::JoinAsync(Token token) {
    InFlight counted(&RaceHelperState::joiningCount);
    co_return co_await WithCancellation<JoinResultType>([](IVardaUser& user) { return Service().Join(user); },
                                                        "Join", JoinResultType::FailUnknownResultCase,
                                                        std::move(token));
}

host::Task<std::optional<LeaderboardData>> VardaRaceHelper::SubmitAsync(Token token,
                                                                        std::function<int()> take) {
    InFlight counted(&RaceHelperState::submittingCount);
    co_return co_await WithCancellation<std::optional<LeaderboardData>>(
        [take = std::move(take)](IVardaUser& user) { return Service().Submit(user, take); }, "Submit",
        std::nullopt, std::move(token));
}

host::Task<> VardaRaceHelper::SubmitWithoutIncreaseScore() {
    (void)co_await WithCancellation<std::optional<LeaderboardData>>(
        [](IVardaUser& user) { return Service().SubmitWithoutIncreaseScore(user, true); },
        "SubmitWithoutIncreaseScore", std::nullopt, {});
}

host::Task<std::optional<platform::varda::RewardInfo>> VardaRaceHelper::GetRewardsInfoAsync(Token token) {
    return WithCancellation<std::optional<platform::varda::RewardInfo>>(
        [](IVardaUser& user) { return Service().GetRewardsInfo(user); }, "GetRewardsInfo", std::nullopt,
        std::move(token));
}

host::Task<std::optional<ReceiveRewardResult>> VardaRaceHelper::ReceiveRewardAsync(Token token) {
    return WithCancellation<std::optional<ReceiveRewardResult>>(
        [](IVardaUser& user) { return Service().ReceiveReward(user); }, "ReceiveReward", std::nullopt,
        std::move(token));
}

host::Task<bool> VardaRaceHelper::ConfirmAsync(Token token) {
    bool confirmed = false;
    {
        InFlight counted(&RaceHelperState::confirmingCount);
        confirmed = co_await WithCancellation<bool>([](IVardaUser& user) { return Service().Confirm(user); },
                                                    "Confirm", false, token);
    }
    if (confirmed) {
        RemoveCache();
        State().calls.Start(Refetch(token));
    } else {
        Debugger::Warning("VardaRaceHelper :: ConfirmAsync : fail");
    }
    co_return confirmed;
}

void VardaRaceHelper::RemoveCache() {
    if (IVardaUser* user = User()) Service().RemoveCache(*user);
    State().cachedLeaderboard.reset();
}

host::Task<host::Ref<VardaRaceData>> VardaRaceHelper::GetVardaRaceDataAsync(bool forceUpdate, Token token) {
    host::Task<std::optional<RankingDocument>> docTask = GetRankingDocumentAsync(token);
    host::Task<std::optional<LeaderboardData>> leaderboardTask = GetLeaderboardDataAsync(forceUpdate, token);
    std::optional<RankingDocument> doc = co_await std::move(docTask);
    std::optional<LeaderboardData> leaderboard = co_await std::move(leaderboardTask);
    std::optional<ReceiveRewardResult> reward;
    if (VardaRaceDataHelper::GetLeaderBoardState(leaderboard) == LeaderBoardState::Finished)
        reward = co_await ReceiveRewardAsync(token);
    auto data = host::MakeRef<VardaRaceData>(std::move(doc), std::move(leaderboard), std::move(reward));
    State().onDataCalled.Emit(data);
    VardaRaceManager::Instance().Data = data;
    co_return data;
}

const host::render::Sprite* VardaRaceHelper::GetRewardSprite(const std::string& rewardId) {
    if (rewardId == "bomb" || rewardId == "book" || rewardId == "heart" || rewardId == "rocket")
        return FindSprite("varda_race_item_" + rewardId);
    return nullptr;
}

std::string VardaRaceHelper::RewardWalletItem(const std::string& rewardId) {
    if (rewardId == "bomb") return "bomb";
    if (rewardId == "book") return "spell_book";
    if (rewardId == "heart") return "heart";
    if (rewardId == "rocket") return "rocket";
    return "";
}

bool VardaRaceHelper::GainRewardItem(const std::map<std::string, int>* rewardDict) {
    if (!VardaRaceDataHelper::HasReward(rewardDict)) return false;
    for (const auto& [rewardId, count] : *rewardDict) {
        const std::string item = RewardWalletItem(rewardId);
        if (!item.empty() && Wallet::Get(item))
            Wallet::Gain(item, count, "event_ririvuvez");
        else
            Debugger::Error("VardaRaceHelper :: GainRewardItem : inventoryItemId:" + item + " not in wallet");
    }
    Wallet::Save();
    return true;
}

int VardaRaceHelper::GetHighestClearedLevel() {
    return PlayerInfo::HighestClearedLevelIndex() + 1;
}

void VardaRaceHelper::PlayButtonSound() {
    ButtonFeedback();
}

}  // namespace game
