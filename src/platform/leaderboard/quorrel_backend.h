#pragma once
// The leaderboard service's client: the scores of players and teams over all countries and within
// one, and a player's friends. One awaitable operation per route, each a POST of the request
// record to the "quorrel" section's root address plus the route's path with the session key in
// "apiKey" (platform/backend/backend_request.h: an answer record or nothing and why). The
// operations judge no `result`; the leaderboard helper does. The session expires only on HTTP
// 401 or a failure whose `reason` is the refused-key text: rows carry names players chose.

#include <optional>
#include <string>
#include <vector>

#include "host/core/cancellation.h"
#include "host/core/task.h"
#include "platform/backend/backend_request.h"
#include "platform/util/team_info.h"

namespace platform::quorrel {

// One player's row.
struct PlayerItemData {
    std::string userId;
    std::string name;
    int score1 = 0;  // the ranking score
    int score2 = 0;  // shown beside it
    std::string country;
    std::optional<MetaMap> metaData;  // "teamInfo": the player's team
    template <class V>
    void Fields(V& v) {
        v("userId", userId);
        v("name", name);
        v("score1", score1);
        v("score2", score2);
        v("country", country);
        v("metaData", metaData);
    }
};
// A friend's row: the same members as a player's.
struct FriendItemData : PlayerItemData {};
// One team's row.
struct TeamItemData {
    std::string teamId;
    std::string name;
    int score = 0;
    int memberCount = 0;
    std::string country;
    std::optional<MetaMap> metaData;  // "badgeIndex": the team's badge
    template <class V>
    void Fields(V& v) {
        v("teamId", teamId);
        v("name", name);
        v("score", score);
        v("memberCount", memberCount);
        v("country", country);
        v("metaData", metaData);
    }
};

// ---- requests

struct PlayersListRequest {
    std::string country;
    template <class V>
    void Fields(V& v) {
        v("country", country);
    }
};
using TeamsListRequest = PlayersListRequest;
// The player's own row, as uploaded.
using PlayersUpdateRequest = PlayerItemData;
struct PlayersUpdateMetaDataRequest {
    std::vector<std::string> userIds;
    std::optional<MetaMap> metaData;
    template <class V>
    void Fields(V& v) {
        v("userIds", userIds);
        v("metaData", metaData);
    }
};
struct PlayersFriendsRequest {
    std::vector<std::string> userIds;
    template <class V>
    void Fields(V& v) {
        v("userIds", userIds);
    }
};
using TeamsUpdateRequest = TeamItemData;

// ---- answers (rows in any order; `global` over all countries, `local` of the request's country)

// A list of rows: none when the answer has no array, and a null row stays none.
template <class Row>
using Rows = std::optional<std::vector<std::optional<Row>>>;

struct PlayersListResponse : BackendResult {
    Rows<PlayerItemData> global;
    Rows<PlayerItemData> local;
    template <class V>
    void Fields(V& v) {
        BackendResult::Fields(v);
        v("global", global);
        v("local", local);
    }
};
struct PlayersFriendsResponse : BackendResult {
    Rows<FriendItemData> friends;
    template <class V>
    void Fields(V& v) {
        BackendResult::Fields(v);
        v("friends", friends);
    }
};
struct TeamsListResponse : BackendResult {
    int capacity = 0;  // the members a team can hold
    Rows<TeamItemData> global;
    Rows<TeamItemData> local;
    template <class V>
    void Fields(V& v) {
        BackendResult::Fields(v);
        v("capacity", capacity);
        v("global", global);
        v("local", local);
    }
};
using PlayersUpdateResponse = BackendResult;
using PlayersUpdateMetaDataResponse = BackendResult;
using TeamsUpdateResponse = BackendResult;

class Backend {
  public:
    template <class T>
    using Answer = host::Task<BackendAnswer<T>>;
    using Token = host::CancellationToken;

    static Answer<PlayersListResponse> PlayersList(std::string apiKey, PlayersListRequest request,
                                                   Token token = {});
    static Answer<PlayersUpdateResponse> PlayersUpdate(std::string apiKey, PlayersUpdateRequest request,
                                                       Token token = {});
    static Answer<PlayersUpdateMetaDataResponse> PlayersUpdateMetaData(std::string apiKey,
                                                                       PlayersUpdateMetaDataRequest request,
                                                                       Token token = {});
    static Answer<PlayersFriendsResponse> PlayersFriends(std::string apiKey, PlayersFriendsRequest request,
                                                         Token token = {});
    static Answer<TeamsListResponse> TeamsList(std::string apiKey, TeamsListRequest request,
                                               Token token = {});
    static Answer<TeamsUpdateResponse> TeamsUpdate(std::string apiKey, TeamsUpdateRequest request,
                                                   Token token = {});
};

}  // namespace platform::quorrel
