/*
 * Carries each team operation from a request record to a `DBResult`. An operation serializes its
 * request with `foundation::ToJson`, awaits `CallRestApi`, then either converts the answer's
 * record through `NorvTeamDataConverter` or maps its reason text to a `DBErrorCode` with
 * `ErrorOf`; `Logged` writes the outcome on the way out. The request constructors copy the
 * player's data out of the `Band` when they run, so a request built before a change of team or
 * name still carries the old values. The operations share no state but the address and time-out
 * that the connector read when it was constructed.
 */
#include "platform/team/team_server_connector.h"

#include <fmt/format.h>

#include <charconv>
#include <map>
#include <string_view>
#include <utility>

#include "foundation/data/json_record.h"
#include "foundation/diagnostics/debugger.h"
#include "host/core/app.h"
#include "platform/config/backend_config.h"

namespace platform::band {
namespace {

using foundation::Debugger;
using Reasons = std::initializer_list<std::pair<std::string_view, DBErrorCode>>;

// Keeps the counted reference that `Instance` dereferences, so the connector lives as long as the
// app keeps this service.
struct TeamServerConnectorHolder {
    host::Ref<NorvTeamServerConnector> connector = host::MakeRef<NorvTeamServerConnector>();
};

// Paths under the "bandUrl" root.
constexpr const char* kTeamList = "/teams/list";
constexpr const char* kTeamCreate = "/teams/create";
constexpr const char* kTeamUpdate = "/teams/update";
constexpr const char* kTeamReadInfo = "/teams/read";
constexpr const char* kTeamMemberCreate = "/teams/members/create";
constexpr const char* kTeamMemberScoreUpdate = "/teams/members/updateScore";
constexpr const char* kTeamMemberRankUpdate = "/teams/members/updateRank";
constexpr const char* kTeamMemberMetaDataUpdate = "/teams/members/updateMetaData";
constexpr const char* kTeamMemberDelete = "/teams/members/delete";
constexpr const char* kTeamMemberReadInfo = "/teams/members/read";
constexpr const char* kTeamMemberRefuseJoin = "/teams/members/refuseJoin";

// Compared exactly with the record's `result`: an answer that says "Success" or leaves the field
// empty counts as failed.
constexpr std::string_view kResponseSuccess = "success";

// The answer's reason, whether it came with a success status or an error status.
template <class T>
std::string ReasonOf(const BackendAnswer<T>& answer) {
    // A parsed record wins over the transport's own text. Without a record the reason is kept just
    // for an HTTP error status; the text of a time-out, or "account not ready" (failure `None`, no
    // record), is dropped and ends as `UnknownError`.
    if (answer.record) return answer.record->reason;
    return answer.failure == BackendFailure::HttpStatus ? answer.reason : std::string{};
}

template <class T>
bool Succeeded(const BackendAnswer<T>& answer) {
    // The record is tested first because reading `result` through an empty optional is undefined
    // behaviour.
    return answer.record && answer.record->result == kResponseSuccess;
}

// Exact, case-sensitive: the server's wording differs from route to route.
template <class T>
DBErrorCode ErrorOf(const BackendAnswer<T>& answer, Reasons reasons) {
    // Success is settled before the table is searched, so a reason sent along with a success is
    // not taken for an error.
    if (Succeeded(answer)) return DBErrorCode::None;
    const std::string reason = ReasonOf(answer);
    // The first match wins and the whole text must match, so "user not found." with its period
    // misses an entry "user not found". The list's backing array lives just until the end of the
    // caller's full expression, so it has to be read here and not kept.
    for (const auto& [text, code] : reasons)
        if (text == reason) return code;
    // Reached for an empty reason and for wording the route's table lacks; a new server text needs
    // its own entry there before callers can tell it apart.
    return DBErrorCode::UnknownError;
}

// Hands the result back so that an operation can log and `co_return` in one expression. Any `R`
// with a `ToString` will do; it comes in by value and is moved out again.
template <class R>
R Logged(std::string_view operation, R result) {
    Debugger::Verbose(
        fmt::format("NorvTeamServerConnector :: {} :: result:{}", operation, result.ToString()));
    return result;
}

// The request as logged: the session key is never written.
std::string WithoutKey(const std::string& body) {
    auto parsed = host::json::Parse(body);
    if (!parsed || !parsed.value.IsObject()) return body;
    // Erases the key from this parsed copy alone. `body` is untouched and is posted afterwards
    // with the key still in it.
    parsed.value.Erase("apikey");
    return host::json::Dump(parsed.value);
}

// Reads a whole number that the server keeps as text in a string map. A missing map, a missing key
// and text that is not entirely a base-10 number in range all give the fallback: "7" gives 7 and
// "-7" gives -7, while "", "+7", " 7" and "3000000000" do not parse.
std::int32_t DecimalOr(const std::optional<StringMap>& map, const char* key, std::int32_t fallback) {
    if (!map) return fallback;
    const auto found = map->find(key);
    if (found == map->end()) return fallback;
    std::int32_t value = 0;
    const auto& text = found->second;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // `from_chars` stops at the first non-digit without an error, so the check on `end` is what
    // turns "7x" into the fallback instead of 7.
    return error == std::errc() && end == text.data() + text.size() ? value : fallback;
}

}  // namespace

// --- requests

TeamCreateRequest::TeamCreateRequest(const Band& band, std::string teamName, std::string teamDescription,
                                     bool isClosed, int minLevel, StringMap teamMetaData)
    : userName(band.MyUserName()),
      country(band.CurrentLocale()),
      name(std::move(teamName)),
      description(std::move(teamDescription)),
      type(NorvTeamDataConverter::GetTeamTypeString(isClosed)),
      requiredLevel(minLevel),
      score1(band.Level),
      score2(band.Crown),
      apikey(Band::SessionKey()),
      metaData(std::move(teamMetaData)) {}

// Works on the team stored in `band`; the caller cannot name another one. No team name is sent, so
// this request cannot carry a new one.
TeamUpdateRequest::TeamUpdateRequest(const Band& band, std::string teamDescription, bool isClosed,
                                     int minLevel, StringMap teamMetaData)
    : teamId(band.MyTeamId),
      description(std::move(teamDescription)),
      type(NorvTeamDataConverter::GetTeamTypeString(isClosed)),
      requiredLevel(minLevel),
      apikey(Band::SessionKey()),
      metaData(std::move(teamMetaData)) {}

// The team id comes from the caller, not from `band.MyTeamId`, because the player is asking to
// enter that team. Level goes out as `score1` and Crown as `score2`, the same pairing that
// `ConvertTeamMemberDataToTeamMember` reads back.
TeamMemberCreateRequest::TeamMemberCreateRequest(const Band& band, std::string joinTeamId)
    : teamId(std::move(joinTeamId)),
      name(band.MyUserName()),
      score1(band.Level),
      score2(band.Crown),
      apikey(Band::SessionKey()) {}

// The scores passed in may be newer than the Level and Crown in `band`, which are not read here.
TeamMemberScoreUpdateRequest::TeamMemberScoreUpdateRequest(const Band& band, int firstScore, int secondScore)
    : targetUserId(Band::MyUserId()),
      userName(band.MyUserName()),
      teamId(band.MyTeamId),
      score1(firstScore),
      score2(secondScore),
      apikey(Band::SessionKey()) {}

// The record has no way to send a name alone, so the stored Level and Crown go with the new name.
TeamMemberScoreUpdateRequest::TeamMemberScoreUpdateRequest(const Band& band, std::string newUserName)
    : targetUserId(Band::MyUserId()),
      userName(std::move(newUserName)),
      teamId(band.MyTeamId),
      score1(band.Level),
      score2(band.Crown),
      apikey(Band::SessionKey()) {}

// `MemberRank::None` has no server spelling and would be sent as an empty `rank`, so pass one of
// the four named ranks.
TeamMemberRankUpdateRequest::TeamMemberRankUpdateRequest(const Band& band, std::string target,
                                                         MemberRank newRank)
    : targetUserId(std::move(target)),
      teamId(band.MyTeamId),
      rank(NorvTeamDataConverter::ConvertMemberRankToRankString(newRank)),
      apikey(Band::SessionKey()) {}

// This record has no `apikey` member; the key for its route travels in the header that
// `CallRestApi` sets.
TeamMemberMetaDataUpdateRequest::TeamMemberMetaDataUpdateRequest(const Band& band, StringMap memberMetaData)
    : targetUserId(Band::MyUserId()), teamId(band.MyTeamId), metaData(std::move(memberMetaData)) {}

// Delegates with the player's own id as the target, so both forms fill the team and the delete
// type in one place.
TeamMemberDeleteRequest::TeamMemberDeleteRequest(const Band& band, bool kicked)
    : TeamMemberDeleteRequest(band, Band::MyUserId(), kicked) {}

TeamMemberDeleteRequest::TeamMemberDeleteRequest(const Band& band, std::string target, bool kicked)
    : targetUserId(std::move(target)),
      teamId(band.MyTeamId),
      deleteType(NorvTeamDataConverter::GetDeleteTypeString(kicked)),
      apikey(Band::SessionKey()) {}

// --- conversions

std::string NorvTeamDataConverter::GetTeamTypeString(bool isClosed) {
    // The server's word for a closed team is "Private". On the way back `ConvertTeamDataToTeam`
    // takes that exact text as closed and any other text as open.
    return isClosed ? TeamTypeClosed : TeamTypeOpen;
}

std::string NorvTeamDataConverter::GetDeleteTypeString(bool isKicked) {
    return isKicked ? KickDeleteType : LeaveDeleteType;
}

// Matches the spelling exactly, hyphen included: "Co-Leader" gives `CoLeader`, while "CoLeader",
// "leader" or an empty text gives `None`. An unknown rank is neither logged nor treated as a
// failure, so callers must be ready for `None`.
MemberRank NorvTeamDataConverter::ConvertRankStringToMemberRank(std::string_view rank) {
    if (rank == RankLeaderType) return MemberRank::Leader;
    if (rank == RankCoLeaderType) return MemberRank::CoLeader;
    if (rank == RankMemberType) return MemberRank::Member;
    if (rank == RankAwaitingType) return MemberRank::Awaiting;
    return MemberRank::None;
}

std::string NorvTeamDataConverter::ConvertMemberRankToRankString(MemberRank rank) {
    switch (rank) {
        case MemberRank::Leader:
            return RankLeaderType;
        case MemberRank::CoLeader:
            return RankCoLeaderType;
        case MemberRank::Member:
            return RankMemberType;
        case MemberRank::Awaiting:
            return RankAwaitingType;
        // `None` lands here, as would a rank added to the enum without a case above, and gives an
        // empty string.
        default:
            return {};
    }
}

// Optional parts of the record become empty containers, so users of `TeamMember` need not tell an
// absent list or map from an empty one.
TeamMember NorvTeamDataConverter::ConvertTeamMemberDataToTeamMember(const TeamMemberData& memberData) {
    TeamMember member;
    // The count is lifted out of the metadata as a number, yet the text entry also stays in
    // `MetaData` below. A member who has no such entry counts as 0.
    member.HelpCount = DecimalOr(memberData.metaData, "helpCount", 0);
    member.UserId = memberData.userID;
    member.UserName = memberData.name;
    member.Level = memberData.score1;
    member.Crown = memberData.score2;
    member.TeamId = memberData.teamId;
    member.Rank = ConvertRankStringToMemberRank(memberData.rank);
    member.PendingTeamList = memberData.waitingTeams.value_or(std::vector<std::string>{});
    member.MetaData = memberData.metaData.value_or(StringMap{});
    member.Common =
        commondb::CommonDBData::Create(memberData.commonInt, memberData.commonFloat, memberData.commonString);
    return member;
}

Team NorvTeamDataConverter::ConvertTeamDataToTeam(const TeamData& teamData) {
    // The member count below is the size of this list, so a record without the list is refused,
    // whereas one with an empty list is accepted and counts 0 members.
    if (!teamData.members) {
        Debugger::Error("ConvertTeamDataToTeam fail, e : the team has no member list");
        return {};
    }
    Team team;
    // The fallback is 1 here, not 0 as for the help count: a team with no readable badge entry
    // gets badge 1.
    team.BadgeIndex = DecimalOr(teamData.metaData, "badgeIndex", 1);
    team.UId = teamData._id;
    team.Name = teamData.name;
    team.Description = teamData.description;
    team.MinLevel = teamData.requiredLevel;
    team.IsClosed = teamData.type == TeamTypeClosed;
    // Provisional: the list and info conversions both replace it with the capacity of their
    // answer.
    team.MaxMemberCount = kDefaultCapacity;
    // Counted from the list and not taken from the record's `memberCount`: three entries give 3
    // whatever that field says. The strings themselves are not copied, so `Members` is still to be
    // filled by `ConvertTeamInfoResponseToTeam`.
    team.CurrentMemberCount = static_cast<std::int32_t>(teamData.members->size());
    team.BlackList = teamData.blacklist.value_or(std::vector<std::string>{});
    team.MetaData = teamData.metaData.value_or(StringMap{});
    team.Country = teamData.country;
    return team;
}

TeamList NorvTeamDataConverter::ConvertTeamListResponseToTeamList(const TeamListResponse& response,
                                                                  int maxCount) {
    std::vector<Team> teams;
    for (const auto& data : response.teams) {
        Team team = ConvertTeamDataToTeam(data);
        // The capacity comes once for the whole answer, so it must be set after the conversion,
        // which has just written the default.
        team.MaxMemberCount = response.capacity;
        teams.push_back(std::move(team));
        // Tested after the push: with `maxCount` 2 and five records the loop ends after the
        // second, and with 0 or a negative value it ends after the first. The records keep the
        // server's order.
        if (static_cast<int>(teams.size()) >= maxCount) break;
    }
    return TeamList(std::move(teams));
}

// Joins two parts of the answer: `team` supplies the team's own values and `members` the full
// member records. `CurrentMemberCount` still comes from the list inside `team`, so it does not
// follow the size of the `Members` map.
Team NorvTeamDataConverter::ConvertTeamInfoResponseToTeam(const TeamReadInfoResponse& response) {
    // An answer without a team does not stop here; the default `Team` still receives the capacity
    // and the member records.
    Team team = response.team ? ConvertTeamDataToTeam(*response.team) : Team{};
    team.Members.clear();
    team.MaxMemberCount = response.capacity;
    // Only reports: if `LogAssert` returns, the caller gets the team with its own values and an
    // empty member map.
    if (response.members.empty()) {
        Debugger::LogAssert(
            "NorvTeamDataStructures :: ConvertTeamInfoResponseToTeam : members is null or empty");
        return team;
    }
    for (const auto& data : response.members)
        team.Members.insert_or_assign(data.userID, ConvertTeamMemberDataToTeamMember(data));
    return team;
}

// --- the client

NorvTeamServerConnector& NorvTeamServerConnector::Instance() {
    // Returns a plain reference and adds no count, so it is valid just while the app keeps the
    // holder.
    return *host::App::Get().Service<TeamServerConnectorHolder>().connector;
}

// Whatever the two settings hold at this moment serves every later request, so they must be in
// place before the first call to `Instance`.
NorvTeamServerConnector::NorvTeamServerConnector()
    : serverUrl_(Band::TeamServerURL()),
      timeoutSec_(static_cast<float>(ServiceConfig<BandConfig>::Instance().TimeOutSec())) {}

// The common path of all the operations. The strings are taken by value because a coroutine keeps
// such parameters in its own frame, where they outlast the suspension in `Post`; references would
// depend on the caller's strings. `T` is the record the answer is parsed into, and the template
// can be instantiated just from this source, where its body is.
template <class T>
host::Task<BackendAnswer<T>> NorvTeamServerConnector::CallRestApi(std::string apiKey, std::string path,
                                                                  std::string body) {
    // Ends before anything is posted. The failure is `None` but there is no record, so `Succeeded`
    // is false, `ReasonOf` drops the text and the operation reports `UnknownError`.
    if (!Band::IsReady())
        co_return BackendAnswer<T>{std::nullopt, BackendFailure::None, 0, "account not ready"};
    if (apiKey.empty())
        Debugger::LogAssert("NorvTeamServerConnector :: CallRestApi :: apiKey is null or empty");
    // Plain concatenation, so each route constant brings its own leading slash. The joined form is
    // for the logs; `Post` gets `path` alone.
    const std::string url = serverUrl_ + path;
    Debugger::Verbose(fmt::format("NorvTeamServerConnector :: CallRestApi :: apiUrl:{}, request: {}", url,
                                  WithoutKey(body)));
    // A client for each call keeps the header set below with this one request, so operations that
    // overlap do not share a key. It lives in the coroutine's frame until the answer is in.
    BackendClient client(kName, serverUrl_, timeoutSec_);
    client.SetHeader("apikey", apiKey);
    // `body` is moved away here, so the request has to be logged before this line.
    auto answer = co_await client.Post<T>(path, std::move(body));
    // An HTTP error status is left out because its reason may be an ordinary outcome that
    // `ErrorOf` maps, such as "team not found". The other failures all become `UnknownError`, so
    // this line is where their cause can still be seen.
    if (answer.failure != BackendFailure::None && answer.failure != BackendFailure::HttpStatus)
        Debugger::Error(fmt::format("NorvTeamServerConnector :: CallRestApi :: apiUrl:{}, error.text : {} {}",
                                    url, ToString(answer.failure), answer.reason));
    co_return answer;
}

host::Task<DBResult<TeamList>> NorvTeamServerConnector::GetTeamListAsync(std::string apiKey,
                                                                         TeamListRequest request,
                                                                         int maxCount) {
    const auto answer =
        co_await CallRestApi<TeamListResponse>(apiKey, kTeamList, foundation::ToJson(request));
    // `Succeeded` also establishes that the record is present, which the dereference below relies
    // on.
    if (Succeeded(answer))
        co_return Logged("GetTeamListAsync",
                         DBResult<TeamList>(NorvTeamDataConverter::ConvertTeamListResponseToTeamList(
                             *answer.record, maxCount)));
    co_return Logged(
        "GetTeamListAsync",
        DBResult<TeamList>(ErrorOf(answer, {{"Invalid input", DBErrorCode::InvalidInput}}), TeamList{}));
}

host::Task<DBResult<TeamId>> NorvTeamServerConnector::CreateTeamAsync(std::string apiKey,
                                                                      TeamCreateRequest request) {
    const auto answer =
        co_await CallRestApi<TeamCreateResponse>(apiKey, kTeamCreate, foundation::ToJson(request));
    if (Succeeded(answer))
        co_return Logged("CreateTeamAsync", DBResult<TeamId>(TeamId(answer.record->teamId)));
    // This route writes "Invalid input" with a capital where the update route writes "invalid
    // input". To `ErrorOf` these are different texts, so the tables cannot be merged or copied
    // from one route to another.
    co_return Logged(
        "CreateTeamAsync",
        DBResult<TeamId>(
            ErrorOf(answer, {{"Invalid input", DBErrorCode::InvalidInput},
                             {"Error Some teams have already joined", DBErrorCode::AlreadyHasJoinedTeam},
                             {"Error in Create New Team", DBErrorCode::ServerError}}),
            TeamId{}));
}

host::Task<DBResult<>> NorvTeamServerConnector::UpdateTeamAsync(std::string apiKey,
                                                                TeamUpdateRequest request) {
    const auto answer = co_await CallRestApi<BackendResult>(apiKey, kTeamUpdate, foundation::ToJson(request));
    // No branch for success is needed: the answer has nothing to convert, and `ErrorOf` itself
    // gives `None` for it.
    co_return Logged("UpdateTeamAsync",
                     DBResult<>(ErrorOf(answer, {{"invalid input", DBErrorCode::InvalidInput},
                                                 {"user not found", DBErrorCode::NotExistUserID},
                                                 {"not authorized", DBErrorCode::NoAuthority},
                                                 {"team id not matched", DBErrorCode::NotExistTeamID},
                                                 {"Error updateTeam", DBErrorCode::ServerError}})));
}

host::Task<DBResult<Team>> NorvTeamServerConnector::GetTeamInfoAsync(std::string apiKey,
                                                                     TeamReadInfoRequest request) {
    const auto answer =
        co_await CallRestApi<TeamReadInfoResponse>(apiKey, kTeamReadInfo, foundation::ToJson(request));
    if (Succeeded(answer))
        co_return Logged(
            "GetTeamInfoAsync",
            DBResult<Team>(NorvTeamDataConverter::ConvertTeamInfoResponseToTeam(*answer.record)));
    co_return Logged("GetTeamInfoAsync",
                     DBResult<Team>(ErrorOf(answer, {{"Invalid input", DBErrorCode::InvalidInput},
                                                     {"Team Not Found", DBErrorCode::NotExistTeamID}}),
                                    Team{}));
}

host::Task<DBResult<>> NorvTeamServerConnector::CreateTeamMemberAsync(std::string apiKey,
                                                                      TeamMemberCreateRequest request) {
    const auto answer =
        co_await CallRestApi<BackendResult>(apiKey, kTeamMemberCreate, foundation::ToJson(request));
    // Several texts may share one code, as the two forms of invalid input do, and the closing
    // periods are part of the match. A refused join is told apart by its code: a full team gives
    // `TeamIsFull`, a level below the team's requirement gives `LevelIsNotEnough`.
    co_return Logged(
        "CreateTeamMemberAsync",
        DBResult<>(
            ErrorOf(answer, {{"invalid input", DBErrorCode::InvalidInput},
                             {"invalid type (Open or Private)", DBErrorCode::InvalidInput},
                             {"team not found", DBErrorCode::NotExistTeamID},
                             {"There is a limit on the number of team members.", DBErrorCode::TeamIsFull},
                             {"already a registered member.", DBErrorCode::AlreadyExistUID},
                             {"x-consumer-username is null", DBErrorCode::NotExistUserID},
                             {"user level smaller than the required level", DBErrorCode::LevelIsNotEnough},
                             {"user is included in the blacklist.", DBErrorCode::KickedMemberID},
                             {"error in createMember", DBErrorCode::ServerError}})));
}

host::Task<DBResult<>> NorvTeamServerConnector::UpdateTeamMemberScoreAsync(
    std::string apiKey, TeamMemberScoreUpdateRequest request) {
    const auto answer =
        co_await CallRestApi<BackendResult>(apiKey, kTeamMemberScoreUpdate, foundation::ToJson(request));
    co_return Logged("UpdateTeamMemberScoreAsync",
                     DBResult<>(ErrorOf(answer, {{"invalid input", DBErrorCode::InvalidInput},
                                                 {"team not found", DBErrorCode::NotExistTeamID},
                                                 {"user not found", DBErrorCode::NotExistUserID},
                                                 {"error in updateMemberScore", DBErrorCode::ServerError}})));
}

host::Task<DBResult<>> NorvTeamServerConnector::UpdateTeamMemberRankAsync(
    std::string apiKey, TeamMemberRankUpdateRequest request) {
    const auto answer =
        co_await CallRestApi<BackendResult>(apiKey, kTeamMemberRankUpdate, foundation::ToJson(request));
    // The same text can mean another code on another route: "already a registered member." is
    // `AlreadyHasJoinedTeam` here but `AlreadyExistUID` when a member is created.
    co_return Logged(
        "UpdateTeamMemberRankAsync",
        DBResult<>(
            ErrorOf(answer, {{"invalid input", DBErrorCode::InvalidInput},
                             {"invalid input : Only Member or Co-Leader can be entered in the rank field",
                              DBErrorCode::InvalidInput},
                             {"team not found", DBErrorCode::NotExistTeamID},
                             {"There is a limit on the number of team members.", DBErrorCode::TeamIsFull},
                             {"user not found", DBErrorCode::NotExistUserID},
                             {"already a registered member.", DBErrorCode::AlreadyHasJoinedTeam},
                             {"not authorized", DBErrorCode::NoAuthority},
                             {"not a member of the team.", DBErrorCode::UserNotJoinTeam},
                             {"error in updateMemberRank", DBErrorCode::ServerError}})));
}

host::Task<DBResult<>> NorvTeamServerConnector::UpdateTeamMemberMetaDataAsync(
    std::string apiKey, TeamMemberMetaDataUpdateRequest request) {
    const auto answer =
        co_await CallRestApi<BackendResult>(apiKey, kTeamMemberMetaDataUpdate, foundation::ToJson(request));
    co_return Logged(
        "UpdateTeamMemberMetaDataAsync",
        DBResult<>(ErrorOf(answer, {{"invalid input", DBErrorCode::InvalidInput},
                                    {"user not found", DBErrorCode::NotExistUserID},
                                    {"error in updateMemberMetaData", DBErrorCode::ServerError}})));
}

host::Task<DBResult<>> NorvTeamServerConnector::DeleteTeamMemberAsync(std::string apiKey,
                                                                      TeamMemberDeleteRequest request) {
    const auto answer =
        co_await CallRestApi<BackendResult>(apiKey, kTeamMemberDelete, foundation::ToJson(request));
    // "user not found." ends in a period on this route, while the score, rank and metadata routes
    // have none.
    co_return Logged(
        "DeleteTeamMemberAsync",
        DBResult<>(ErrorOf(answer, {{"invalid input", DBErrorCode::InvalidInput},
                                    {"user not found.", DBErrorCode::NotExistUserID},
                                    {"not authorized", DBErrorCode::NoAuthority},
                                    {"error in deleteMember", DBErrorCode::ServerError},
                                    {"error in getTeamScoreByMembers", DBErrorCode::ServerError}})));
}

host::Task<DBResult<TeamMember>> NorvTeamServerConnector::GetMyTeamMemberInfoAsync(
    std::string apiKey, MyTeamMemberReadRequest request) {
    const auto answer = co_await CallRestApi<TeamMemberReadInfoResponse>(apiKey, kTeamMemberReadInfo,
                                                                         foundation::ToJson(request));
    // The second test guards the optional `member`. A success without one goes on to the return
    // below, where `ErrorOf` gives `None` and the value is a default `TeamMember`.
    if (Succeeded(answer) && answer.record->member)
        co_return Logged("GetMyTeamMemberInfoAsync",
                         DBResult<TeamMember>(NorvTeamDataConverter::ConvertTeamMemberDataToTeamMember(
                             *answer.record->member)));
    co_return Logged(
        "GetMyTeamMemberInfoAsync",
        DBResult<TeamMember>(ErrorOf(answer, {{"invalid input", DBErrorCode::InvalidInput},
                                              {"user not found.", DBErrorCode::NotExistUserID},
                                              {"error in readMember", DBErrorCode::ServerError}}),
                             TeamMember{}));
}

host::Task<DBResult<>> NorvTeamServerConnector::RefuseJoinAsync(std::string apiKey,
                                                                RefuseJoinRequest request) {
    const auto answer =
        co_await CallRestApi<BackendResult>(apiKey, kTeamMemberRefuseJoin, foundation::ToJson(request));
    // `NotAwaitingUser` is mapped on this route alone: it tells the caller that the target has no
    // request left to refuse.
    co_return Logged("RefuseJoinAsync",
                     DBResult<>(ErrorOf(answer, {{"invalid input", DBErrorCode::InvalidInput},
                                                 {"not authorized", DBErrorCode::NoAuthority},
                                                 {"not awaiting user", DBErrorCode::NotAwaitingUser},
                                                 {"server error", DBErrorCode::ServerError}})));
}

}  // namespace platform::band
