#include "platform/events/varda_backend.h"

#include <fmt/format.h>

#include "foundation/diagnostics/debugger.h"
#include "host/core/app.h"
#include "platform/config/backend_config.h"

namespace platform::varda {
namespace {

using foundation::Debugger;

// The client of the environment current at its first use, for the whole run.
struct VardaClient {
    VardaClient() {
        auto& config = ServiceConfig<VardaConfig>::Instance();
        const VardaConfig* record = config.Record();
        client.emplace("Varda", record ? ConfigManager::ResolveUrl(record->url) : "",
                       static_cast<float>(config.TimeOutSec()));
        client->SetHeader("Content-Type", "application/json");
        Debugger::Verbose(fmt::format("timeOutSec : {}", client->TimeOutSec()));
    }
    std::optional<BackendClient> client;
};

template <class T, class P>
host::Task<BackendAnswer<T>> Send(const char* operation, std::string apiKey, const P& param,
                                  host::CancellationToken token) {
    Debugger::Verbose(fmt::format("Varda :: Backend :: {}", operation));
    return Backend::CallRestApi<T>(std::move(apiKey), fmt::format("/{}", operation),
                                   JsonConverter::Serialize(param), std::move(token));
}

// One season of the star rush on offer, as the server sends it (its own members included).
constexpr const char* kFakeRankings = R"({"result":"success","reason":"","rankings":[{
"_id":"63f4a1c2e4b0a1b2c3d4e5f6","rankingId":"glimmerfall-1","seasonNumber":1,"rankingType":"rush",
"rewardInfo":{"1":{"coin":200,"infinite_heart 2h":1},"2":{"coin":100,"infinite_heart 1h":1},"3":{"infinite_heart 30m":1}},
"groupSizeInfo":{"1":40,"2":25,"3":20,"4":20},"tierClassificationInfo":[300,600,900],
"tierGroupMap":{"1":"63f4a1c2e4b0a1b2c3d4e600"},"tierGroupCapacityMap":{"1":0},
"startTime":"2023-02-21T10:00:00.000Z","endTime":"2023-03-28T00:00:00.000Z",
"lastTimeToJoin":"2023-03-25T22:00:00.000Z","lastTimeToCreateTable":"2023-03-25T20:00:00.000Z",
"metaData":{},"isAlive":true,"isJoinable":true,"dummyTime":60000,
"scheduler":[{"name":"setRushDummies","tick":60000},{"name":"updateRushDummies","tick":60000}],
"dummyStartScores":{"1":[0],"2":[0],"3":[0],"4":[0]},"dummyCounts":[1,1,1,1],"dummyUpdateSteps":[],
"dummyMaximumLevels":[900],"dummyMinimumLevels":[1],"miminumLevelToClaimReward":1}]})";

}  // namespace

std::string DisplayName(const std::string& leaderboardKey) {
    return leaderboardKey.substr(0, leaderboardKey.find('|'));
}

std::string MakeRankingUniqueId(const std::string& rankingId, int seasonNumber) {
    return fmt::format("{0}-{1}", rankingId, seasonNumber);
}

BackendCall Backend::MakeCall(const std::string& apiKey, const std::string& path, std::string body) {
    BackendClient client = *host::App::Get().Service<VardaClient>().client;
    client.SetHeader("apiKey", apiKey);
    if (client.RootUrl().empty())
        Debugger::LogAssert("Varda :: Backend :: CallRestApi : apiUrl is null or empty");
    return client.MakeCall(path, std::move(body));
}

Backend::Answer<RegisterResult> Backend::Register(std::string apiKey, RegisterParam param, Token token) {
    return Send<RegisterResult>("Register", std::move(apiKey), param, std::move(token));
}

Backend::Answer<GetMyGroupResult> Backend::GetMyGroup(std::string apiKey, GetMyGroupParam param,
                                                      Token token) {
    return Send<GetMyGroupResult>("GetMyGroup", std::move(apiKey), param, std::move(token));
}

Backend::Answer<GetRankingsResult> Backend::GetRankings(std::string apiKey, Token token) {
    Debugger::Verbose("Varda :: Backend :: GetRankings");
    return CallRestApi<GetRankingsResult>(std::move(apiKey), "/GetRankings", "", std::move(token));
}

Backend::Answer<SubmitResult> Backend::Submit(std::string apiKey, SubmitParam param, Token token) {
    return Send<SubmitResult>("Submit", std::move(apiKey), param, std::move(token));
}

Backend::Answer<ReceiveRewardResponse> Backend::ReceiveReward(std::string apiKey, ReceiveRewardRequest param,
                                                              Token token) {
    return Send<ReceiveRewardResponse>("ReceiveReward", std::move(apiKey), param, std::move(token));
}

Backend::Answer<GetRankingDocumentsResult> Backend::GetRankingDocuments(std::string apiKey,
                                                                        GetRankingDocumentsParam param,
                                                                        Token token) {
    return Send<GetRankingDocumentsResult>("GetRankingDocuments", std::move(apiKey), param, std::move(token));
}

Backend::Answer<GetRewardResult> Backend::GetReward(std::string apiKey, GetRewardParam param, Token token) {
    return Send<GetRewardResult>("GetReward", std::move(apiKey), param, std::move(token));
}

Backend::Answer<ConfirmResponse> Backend::Confirm(std::string apiKey, ConfirmRequest param, Token token) {
    return Send<ConfirmResponse>("Confirm", std::move(apiKey), param, std::move(token));
}

Backend::Answer<UpdateDeviceIdResponse> Backend::UpdateDeviceId(std::string apiKey,
                                                                UpdateDeviceIdRequest param, Token token) {
    std::string body = JsonConverter::Serialize(param);
    Debugger::Verbose("Varda :: Backend :: UpdateDevicId param : " + body);
    return CallRestApi<UpdateDeviceIdResponse>(std::move(apiKey), "/UpdateDeviceId", std::move(body),
                                               std::move(token));
}

std::optional<GetRankingsResult> Backend::FakeCallRestApiForGetRankings() {
    try {
        return JsonConverter::Deserialize<GetRankingsResult>(kFakeRankings);
    } catch (const std::exception& error) {
        Debugger::Error(std::string("FakeCallRestApiForGetRankings::fail deserialize : ") + error.what());
        return std::nullopt;
    }
}

namespace json_detail {

host::json::Value WriteDate(const host::DateTime& value) {
    switch (value.Kind()) {
        case host::DateTimeKind::Utc:
            return value.Format("s") + "Z";
        case host::DateTimeKind::Local:
            return value.ToUniversalTime().Format("s") + "Z";
        default:
            return value.Format("s");
    }
}

host::DateTime ReadDate(const host::json::Value& json) {
    // The server's stored documents carry {"$date": {"$numberLong": "<ms since 1970 UTC>"}}.
    if (const auto* date = json.Find("$date")) {
        const auto* number = date->Find("$numberLong");
        if (number && number->IsString()) {
            try {
                return host::DateTime::FromUnixMilliseconds(std::stoll(*number->GetString()));
            } catch (const std::exception&) {
            }
        }
        foundation::json_detail::Mismatch(json, "date");
    }
    const auto* text = json.GetString();
    if (!text) foundation::json_detail::Mismatch(json, "date");
    const auto read = host::DateTime::Parse(*text);
    if (!read) foundation::json_detail::Mismatch(json, "date");
    return *read;
}

}  // namespace json_detail

}  // namespace platform::varda
