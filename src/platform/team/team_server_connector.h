#pragma once
// The team server's client: one operation per route, each posting its request through the
// project's backend request pattern with the session key in the "apikey" header, turning the
// answer's `reason` into a `DBErrorCode` and the server's records into the team records. No
// cache, no retry: the controller keeps both. A failure that carries no known reason (no
// answer, a time-out, an unreadable body, an expired session) is `UnknownError`.
//
// The server's address and time-out are read when the client is first used in the app; a later
// change of the target environment leaves them.

#include <string>

#include "host/core/counted.h"
#include "host/core/task.h"
#include "platform/backend/backend_request.h"
#include "platform/team/team_records.h"
#include "platform/team/team_server_records.h"

namespace platform::band {

class NorvTeamServerConnector : public host::Counted {
  public:
    static constexpr const char* kName = "NorvTeamServerConnector";

    static NorvTeamServerConnector& Instance();
    NorvTeamServerConnector();

    // Takes the settings and does nothing with them: every request carries what it needs.
    void Init(const host::Ref<Band>& band) { (void)band; }
    const std::string& ServerUrl() const noexcept { return serverUrl_; }
    float TimeoutSec() const noexcept { return timeoutSec_; }

    host::Task<DBResult<TeamList>> GetTeamListAsync(std::string apiKey, TeamListRequest request,
                                                    int maxCount);
    host::Task<DBResult<TeamId>> CreateTeamAsync(std::string apiKey, TeamCreateRequest request);
    host::Task<DBResult<>> UpdateTeamAsync(std::string apiKey, TeamUpdateRequest request);
    host::Task<DBResult<Team>> GetTeamInfoAsync(std::string apiKey, TeamReadInfoRequest request);
    host::Task<DBResult<>> CreateTeamMemberAsync(std::string apiKey, TeamMemberCreateRequest request);
    host::Task<DBResult<>> UpdateTeamMemberScoreAsync(std::string apiKey,
                                                      TeamMemberScoreUpdateRequest request);
    host::Task<DBResult<>> UpdateTeamMemberRankAsync(std::string apiKey, TeamMemberRankUpdateRequest request);
    host::Task<DBResult<>> UpdateTeamMemberMetaDataAsync(std::string apiKey,
                                                         TeamMemberMetaDataUpdateRequest request);
    host::Task<DBResult<>> DeleteTeamMemberAsync(std::string apiKey, TeamMemberDeleteRequest request);
    // `NotExistUserID` is the server's answer for a player with no membership at all.
    host::Task<DBResult<TeamMember>> GetMyTeamMemberInfoAsync(std::string apiKey,
                                                              MyTeamMemberReadRequest request);
    host::Task<DBResult<>> RefuseJoinAsync(std::string apiKey, RefuseJoinRequest request);

  private:
    // Posts `body` under the key; none when the account is not ready (nothing is sent).
    template <class T>
    host::Task<BackendAnswer<T>> CallRestApi(std::string apiKey, std::string path, std::string body);

    std::string serverUrl_;
    float timeoutSec_;
};

}  // namespace platform::band
