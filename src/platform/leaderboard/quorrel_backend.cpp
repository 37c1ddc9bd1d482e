/*
 * Sends each leaderboard operation as a JSON POST with the caller's session key and returns the
 * awaitable answer. The public methods only choose the route, the log name and the answer type;
 * Send does the shared work on a copy of one client that the app keeps as a service. Nothing here
 * inspects or retries an answer.
 */
#include "platform/leaderboard/quorrel_backend.h"

#include <fmt/format.h>

#include "foundation/diagnostics/debugger.h"
#include "host/core/app.h"
#include "platform/config/backend_config.h"

namespace platform::quorrel {
namespace {

// The client of the environment current at its first use, for the whole run.
struct QuorrelClient {
    QuorrelClient() {
        auto& config = ServiceConfig<QuorrelConfig>::Instance();
        const QuorrelConfig* record = config.Record();
        // A missing configuration record gives an empty root address instead of stopping
        // construction.
        client.emplace("Quorrel", record ? ConfigManager::ResolveUrl(record->url) : "",
                       static_cast<float>(config.TimeOutSec()));
        // Set once on the shared client, and carried into each copy that Send makes.
        client->SetHeader("Content-Type", "application/json");
    }
    std::optional<BackendClient> client;
};

// A plain function, not a coroutine: the request is serialised before it returns, so the reference
// has to live only for the call. T is named by the caller, while R follows from the request.
template <class T, class R>
host::Task<BackendAnswer<T>> Send(const char* operation, const char* path, std::string apiKey,
                                  const R& request, host::CancellationToken token) {
    // A copy keeps one call's key from replacing that of another call still under way.
    BackendClient client = *host::App::Get().Service<QuorrelClient>().client;
    std::string body = foundation::ToJson(request);
    foundation::Debugger::Verbose(fmt::format("Quorrel :: Backend :: {} / request : {} / url : {}{}",
                                              operation, body, client.RootUrl(), path));
    client.SetHeader("apiKey", apiKey);
    // Body and token are moved, as neither is used again here; the log line above needed the body
    // first.
    return client.Post<T>(path, std::move(body), std::move(token));
}

}  // namespace

// The request is owned by this method and read by Send before it returns, so the caller need not
// keep its own.
Backend::Answer<PlayersListResponse> Backend::PlayersList(std::string apiKey, PlayersListRequest request,
                                                          Token token) {
    return Send<PlayersListResponse>("PlayersList", "/players/list", std::move(apiKey), request,
                                     std::move(token));
}

Backend::Answer<PlayersUpdateResponse> Backend::PlayersUpdate(std::string apiKey,
                                                              PlayersUpdateRequest request, Token token) {
    return Send<PlayersUpdateResponse>("PlayersUpdate", "/players/update", std::move(apiKey), request,
                                       std::move(token));
}

// The answer type is an alias of BackendResult, as in the other two updates, so only the common
// result fields are read.
Backend::Answer<PlayersUpdateMetaDataResponse> Backend::PlayersUpdateMetaData(
    std::string apiKey, PlayersUpdateMetaDataRequest request, Token token) {
    return Send<PlayersUpdateMetaDataResponse>("PlayersUpdateMetaData", "/players/updateMetaData",
                                               std::move(apiKey), request, std::move(token));
}

Backend::Answer<PlayersFriendsResponse> Backend::PlayersFriends(std::string apiKey,
                                                                PlayersFriendsRequest request, Token token) {
    return Send<PlayersFriendsResponse>("PlayersFriends", "/players/friends", std::move(apiKey), request,
                                        std::move(token));
}

// The request is the same record as for the player list, just a country; the answer adds the team
// capacity.
Backend::Answer<TeamsListResponse> Backend::TeamsList(std::string apiKey, TeamsListRequest request,
                                                      Token token) {
    return Send<TeamsListResponse>("TeamsList", "/teams/list", std::move(apiKey), request, std::move(token));
}

Backend::Answer<TeamsUpdateResponse> Backend::TeamsUpdate(std::string apiKey, TeamsUpdateRequest request,
                                                          Token token) {
    return Send<TeamsUpdateResponse>("TeamsUpdate", "/teams/update", std::move(apiKey), request,
                                     std::move(token));
}

}  // namespace platform::quorrel
