#pragma once
// The ranking server's conversation: nine operations, each a POST of a JSON request record to the
// "varda" section's root address plus "/" and the operation's name, with the session key in
// "apiKey". An operation answers its record or nothing (with the failure: see
// platform/backend/backend_request.h); it judges no `result`, the event service does. The
// session expires only on HTTP 401 or a failure whose `reason` is the refused-key text, never on
// that text elsewhere in an answer (rows carry names that players chose). The root address and
// time-out are those of the environment current at the client's first use.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/core/cancellation.h"
#include "host/core/date_time.h"
#include "host/core/task.h"
#include "platform/backend/backend_request.h"
#include "platform/events/varda_json.h"
#include "platform/util/team_info.h"

namespace platform::varda {

// Rewards by finishing rank ("1", "2", ...) to reward item id and count.
using RewardInfo = std::map<std::string, std::map<std::string, int>>;

// One player's row in a group.
struct LeaderboardValue {
    std::string userId;
    int score = 0;
    MetaMap metaData;  // "teamInfo": the player's team (platform/util/team_info.h)
    template <class V>
    void Fields(V& v) {
        v("userId", userId);
        v("score", score);
        v("metaData", metaData);
    }
};

// A group's players in rank order, under keys whose text before the first "|" is the shown name.
using Leaderboard = OrderedObject<LeaderboardValue>;
// The shown name of a leaderboard key: its text before the first "|", or all of it.
std::string DisplayName(const std::string& leaderboardKey);

// "{rankingId}-{seasonNumber}": one season of one ranking; keys the stored event data.
std::string MakeRankingUniqueId(const std::string& rankingId, int seasonNumber);

// One season of one event.
struct RankingDocument {
    std::string rankingId;
    int seasonNumber = 0;
    std::string rankingType;  // "race", "rush" or "league"
    RewardInfo rewardInfo;
    std::map<std::string, int> groupSizeInfo;  // tier to group size
    std::vector<int> tierClassificationInfo;   // ascending level thresholds between tiers
    std::map<std::string, std::string> tierGroupMap;
    std::map<std::string, int> tierGroupCapacityMap;
    host::DateTime startTime;
    host::DateTime endTime;
    host::DateTime lastTimeToJoin;
    host::DateTime lastTimeToCreateTable;
    MetaMap metaData;  // the event's own settings (the race's goal and claim limits)
    bool isAlive = false;
    bool isJoinable = false;

    std::string RankingUniqueId() const { return MakeRankingUniqueId(rankingId, seasonNumber); }
    template <class V>
    void Fields(V& v) {
        v("rankingId", rankingId);
        v("seasonNumber", seasonNumber);
        v("rankingType", rankingType);
        v("rewardInfo", rewardInfo);
        v("groupSizeInfo", groupSizeInfo);
        v("tierClassificationInfo", tierClassificationInfo);
        v("tierGroupMap", tierGroupMap);
        v("tierGroupCapacityMap", tierGroupCapacityMap);
        v("startTime", startTime);
        v("endTime", endTime);
        v("lastTimeToJoin", lastTimeToJoin);
        v("lastTimeToCreateTable", lastTimeToCreateTable);
        v("metaData", metaData);
        v("isAlive", isAlive);
        v("isJoinable", isJoinable);
    }
};

// One group of one season.
struct GroupDocument {
    std::string _id;
    std::string rankingId;
    int seasonNumber = 0;
    int groupSize = 0;
    Leaderboard leaderboard;
    std::map<std::string, std::string> nameInfo;
    int tier = 0;
    RewardInfo rewardInfo;
    host::DateTime createdAt;
    host::DateTime updatedAt;
    bool isOver = false;
    int remainingTime = 0;  // seconds, as the server counts them

    std::string RankingUniqueId() const { return MakeRankingUniqueId(rankingId, seasonNumber); }
    template <class V>
    void Fields(V& v) {
        v("_id", _id);
        v("rankingId", rankingId);
        v("seasonNumber", seasonNumber);
        v("groupSize", groupSize);
        v("leaderboard", leaderboard);
        v("nameInfo", nameInfo);
        v("tier", tier);
        v("rewardInfo", rewardInfo);
        v("createdAt", createdAt);
        v("updatedAt", updatedAt);
        v("isOver", isOver);
        v("remainingTime", remainingTime);
    }
};

// ---- requests

struct RegisterParam {
    std::string deviceId;
    std::string rankingId;
    std::string tier;  // the tier number in decimal
    std::string name;
    template <class V>
    void Fields(V& v) {
        v("deviceId", deviceId);
        v("rankingId", rankingId);
        v("tier", tier);
        v("name", name);
    }
};
// The device and the season concerned.
struct DeviceRankingParam {
    std::string deviceId;
    std::string rankingId;
    template <class V>
    void Fields(V& v) {
        v("deviceId", deviceId);
        v("rankingId", rankingId);
    }
};
using GetMyGroupParam = DeviceRankingParam;
using ReceiveRewardRequest = DeviceRankingParam;
using ConfirmRequest = DeviceRankingParam;
struct SubmitParam {
    std::string deviceId;
    std::string rankingId;
    std::string name;
    int score = 0;  // the whole season's score
    template <class V>
    void Fields(V& v) {
        v("deviceId", deviceId);
        v("rankingId", rankingId);
        v("name", name);
        v("score", score);
    }
};
struct DeviceParam {
    std::string deviceId;
    template <class V>
    void Fields(V& v) {
        v("deviceId", deviceId);
    }
};
using GetRankingDocumentsParam = DeviceParam;
using GetRewardParam = DeviceParam;
using UpdateDeviceIdRequest = DeviceParam;

// ---- answers (each with `result` "success"/"failure" and `reason`)

// The register answer's `result` may also be "In a group".
struct RegisterResult : BackendResult {
    std::optional<Leaderboard> rankingGroup;
    std::optional<GroupDocument> group;
    int remainingTime = 0;
    bool isOver = false;
    template <class V>
    void Fields(V& v) {
        BackendResult::Fields(v);
        v("rankingGroup", rankingGroup);
        v("group", group);
        v("remainingTime", remainingTime);
        v("isOver", isOver);
    }
};
struct GetMyGroupResult : BackendResult {
    std::optional<Leaderboard> ranking;
    std::optional<GroupDocument> group;
    int remainingTime = 0;
    bool isOver = false;
    template <class V>
    void Fields(V& v) {
        BackendResult::Fields(v);
        v("ranking", ranking);
        v("group", group);
        v("remainingTime", remainingTime);
        v("isOver", isOver);
    }
};
struct GetRankingsResult : BackendResult {
    std::vector<RankingDocument> rankings;  // every season on offer now
    template <class V>
    void Fields(V& v) {
        BackendResult::Fields(v);
        v("rankings", rankings);
    }
};
struct SubmitResult : BackendResult {
    std::optional<Leaderboard> rankings;
    std::optional<GroupDocument> group;
    int remainingTime = 0;
    bool isOver = false;
    template <class V>
    void Fields(V& v) {
        BackendResult::Fields(v);
        v("rankings", rankings);
        v("group", group);
        v("remainingTime", remainingTime);
        v("isOver", isOver);
    }
};
struct ReceiveRewardResponse : BackendResult {
    std::map<std::string, int> reward;
    template <class V>
    void Fields(V& v) {
        BackendResult::Fields(v);
        v("reward", reward);
    }
};
struct GetRankingDocumentsResult : BackendResult {
    std::vector<RankingDocument> rankings;
    std::vector<GroupDocument> groups;  // the groups this device is in
    host::DateTime serverTime;
    template <class V>
    void Fields(V& v) {
        BackendResult::Fields(v);
        v("rankings", rankings);
        v("groups", groups);
        v("serverTime", serverTime);
    }
};
struct GetRewardResult : BackendResult {
    MetaMap reward;
    std::vector<std::string> rankingIds;
    template <class V>
    void Fields(V& v) {
        BackendResult::Fields(v);
        v("reward", reward);
        v("rankingIds", rankingIds);
    }
};
using ConfirmResponse = BackendResult;
using UpdateDeviceIdResponse = BackendResult;

class Backend {
  public:
    template <class T>
    using Answer = host::Task<BackendAnswer<T>>;
    using Token = host::CancellationToken;

    static Answer<RegisterResult> Register(std::string apiKey, RegisterParam param, Token token = {});
    static Answer<GetMyGroupResult> GetMyGroup(std::string apiKey, GetMyGroupParam param, Token token = {});
    // Sends no body.
    static Answer<GetRankingsResult> GetRankings(std::string apiKey, Token token = {});
    static Answer<SubmitResult> Submit(std::string apiKey, SubmitParam param, Token token = {});
    static Answer<ReceiveRewardResponse> ReceiveReward(std::string apiKey, ReceiveRewardRequest param,
                                                       Token token = {});
    static Answer<GetRankingDocumentsResult> GetRankingDocuments(std::string apiKey,
                                                                 GetRankingDocumentsParam param,
                                                                 Token token = {});
    static Answer<GetRewardResult> GetReward(std::string apiKey, GetRewardParam param, Token token = {});
    static Answer<ConfirmResponse> Confirm(std::string apiKey, ConfirmRequest param, Token token = {});
    static Answer<UpdateDeviceIdResponse> UpdateDeviceId(std::string apiKey, UpdateDeviceIdRequest param,
                                                         Token token = {});

    // A canned answer of one star-rush season, read without any request; none (logged) when it
    // cannot be read.
    static std::optional<GetRankingsResult> FakeCallRestApiForGetRankings();

    // The common step of every operation: posts `body` to the root address plus `path` and reads
    // the answer with the module's converter.
    template <class T>
    static host::Task<BackendAnswer<T>> CallRestApi(std::string apiKey, std::string path, std::string body,
                                                    Token token);

  private:
    static BackendCall MakeCall(const std::string& apiKey, const std::string& path, std::string body);
};

template <class T>
host::Task<BackendAnswer<T>> Backend::CallRestApi(std::string apiKey, std::string path, std::string body,
                                                  Token token) {
    BackendCall call = MakeCall(apiKey, path, std::move(body));
    const std::string url = call.url;
    BackendExchange exchange = co_await SendBackendCall(std::move(call), std::move(token));
    BackendAnswer<T> answer{std::nullopt, exchange.failure, exchange.status, std::move(exchange.reason)};
    if (exchange.failure != BackendFailure::None) co_return answer;
    try {
        answer.record = JsonConverter::Deserialize<T>(exchange.body);
    } catch (const std::exception& error) {
        answer.failure = BackendFailure::Unreadable;
        answer.reason = error.what();
        LogUnreadable("Varda", url, error.what());
    }
    co_return answer;
}

}  // namespace platform::varda
