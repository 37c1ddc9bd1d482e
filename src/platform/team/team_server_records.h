/*
 * Defines the JSON shape of each exchange with the team server and the conversions into the team
 * records. A record exposes its members through `Fields`, a template that hands each key and
 * member to a visitor, so the quoted names are the wire format and the C++ names are free to
 * differ. Requests that need the player's data copy it from a `Band` in their constructors, while
 * the others are filled by the caller. Answers extend `BackendResult` with their payload, which
 * `NorvTeamDataConverter` then turns into `Team`, `TeamMember` and `TeamList`.
 */
#pragma once
// What the team server is sent and answers. Each request is built from the team settings and the
// caller's values; the server knows the player from the session key in the "apikey" header, so
// no request names the caller when it acts on the caller's own membership.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/backend_request.h"
#include "platform/team/band.h"
#include "platform/team/team_records.h"

namespace platform::band {

// Filled by the caller. The body carries no session key, so the header is the one place this
// request has it.
struct TeamListRequest {
    std::string country;
    std::string search;
    template <class V>
    void Fields(V& v) {
        v("country", country);
        v("search", search);
    }
};

struct TeamCreateRequest {
    // `userName` is the player and `name` the new team; `type` holds the server's word, "Open" or
    // "Private", and not a flag.
    std::string userName, country, name, description, type;
    std::int32_t requiredLevel = 0, score1 = 0, score2 = 0;
    std::string apikey;
    StringMap metaData;
    TeamCreateRequest(const Band& band, std::string teamName, std::string teamDescription, bool isClosed,
                      int minLevel, StringMap teamMetaData);
    template <class V>
    void Fields(V& v) {
        v("userName", userName);
        v("country", country);
        v("name", name);
        v("description", description);
        v("type", type);
        v("requiredLevel", requiredLevel);
        v("score1", score1);
        v("score2", score2);
        // `WithoutKey` erases the key from the logged request by this exact name, at the top level
        // of the object. Renaming or nesting it would put the session key in the log.
        v("apikey", apikey);
        v("metaData", metaData);
    }
};

struct TeamUpdateRequest {
    std::string teamId, description, type;
    std::int32_t requiredLevel = 0;
    std::string apikey;
    StringMap metaData;
    TeamUpdateRequest(const Band& band, std::string teamDescription, bool isClosed, int minLevel,
                      StringMap teamMetaData);
    template <class V>
    void Fields(V& v) {
        // A member is sent just when it is listed here, so a new one must be added in both places.
        v("teamId", teamId);
        v("description", description);
        v("type", type);
        v("requiredLevel", requiredLevel);
        v("apikey", apikey);
        v("metaData", metaData);
    }
};

struct TeamReadInfoRequest {
    std::string teamId;
    template <class V>
    void Fields(V& v) {
        v("teamId", teamId);
    }
};

struct TeamMemberCreateRequest {
    // `name` is the joining player's name, not the team's.
    std::string teamId, name;
    std::int32_t score1 = 0, score2 = 0;
    std::string apikey;
    TeamMemberCreateRequest(const Band& band, std::string joinTeamId);
    template <class V>
    void Fields(V& v) {
        v("teamId", teamId);
        v("name", name);
        v("score1", score1);
        v("score2", score2);
        v("apikey", apikey);
    }
};

struct TeamMemberScoreUpdateRequest {
    // Both constructors set `targetUserId` to the player's own id, so this record does not update
    // another member.
    std::string targetUserId, userName, teamId;
    std::int32_t score1 = 0, score2 = 0;
    std::string apikey;
    // My scores under my stored name, or my stored scores under a new name.
    TeamMemberScoreUpdateRequest(const Band& band, int firstScore, int secondScore);
    TeamMemberScoreUpdateRequest(const Band& band, std::string newUserName);
    template <class V>
    void Fields(V& v) {
        v("targetUserId", targetUserId);
        v("userName", userName);
        v("teamId", teamId);
        v("score1", score1);
        v("score2", score2);
        v("apikey", apikey);
    }
};

struct TeamMemberRankUpdateRequest {
    // `rank` is the server's spelling, such as "Co-Leader", made from the `MemberRank` in the
    // constructor.
    std::string targetUserId, teamId, rank, apikey;
    TeamMemberRankUpdateRequest(const Band& band, std::string target, MemberRank newRank);
    template <class V>
    void Fields(V& v) {
        v("targetUserId", targetUserId);
        v("teamId", teamId);
        v("rank", rank);
        v("apikey", apikey);
    }
};

struct TeamMemberMetaDataUpdateRequest {
    std::string targetUserId, teamId;
    StringMap metaData;
    TeamMemberMetaDataUpdateRequest(const Band& band, StringMap memberMetaData);
    template <class V>
    void Fields(V& v) {
        v("targetUserId", targetUserId);
        v("teamId", teamId);
        v("metaData", metaData);
    }
};

struct TeamMemberDeleteRequest {
    // `deleteType` is "Leave" or "Kick". It is independent of the target, so the caller must pick
    // the pair that fits.
    std::string targetUserId, teamId, deleteType, apikey;
    // Myself leaving, or another member leaving or kicked.
    TeamMemberDeleteRequest(const Band& band, bool kicked);
    TeamMemberDeleteRequest(const Band& band, std::string target, bool kicked);
    template <class V>
    void Fields(V& v) {
        v("targetUserId", targetUserId);
        v("teamId", teamId);
        v("deleteType", deleteType);
        v("apikey", apikey);
    }
};

// Has no fields to send: the player is known from the key in the header alone.
struct MyTeamMemberReadRequest {
    template <class V>
    void Fields(V&) {}
};

struct RefuseJoinRequest {
    // `targetUserId` is the awaiting user who is turned down, not the player who sends the
    // request.
    std::string targetUserId, teamId;
    template <class V>
    void Fields(V& v) {
        v("targetUserId", targetUserId);
        v("teamId", teamId);
    }
};

// --- answers
struct TeamData {
    std::string _id, name, country;
    std::int32_t score = 0, requiredLevel = 0;
    std::string type;
    // Plain strings, not member records. Absent and empty differ: `ConvertTeamDataToTeam` refuses
    // a team whose list is absent and accepts one whose list is empty.
    std::optional<std::vector<std::string>> members;
    std::optional<std::vector<std::string>> blacklist;
    // The values are text even where they stand for numbers: a "badgeIndex" of "4" becomes 4
    // during conversion.
    std::optional<StringMap> metaData;
    std::int32_t memberCount = 0;
    std::string description;
    template <class V>
    void Fields(V& v) {
        v("_id", _id);
        v("name", name);
        v("country", country);
        v("score", score);
        v("requiredLevel", requiredLevel);
        v("type", type);
        v("members", members);
        v("blacklist", blacklist);
        v("metaData", metaData);
        v("memberCount", memberCount);
        v("description", description);
    }
};

struct TeamMemberData {
    std::string _id, teamId, userID, name, rank;
    std::int32_t score1 = 0, score2 = 0;
    std::optional<StringMap> metaData;
    commondb::IntMap commonInt;
    commondb::FloatMap commonFloat;
    commondb::StringMap commonString;
    std::optional<std::vector<std::string>> waitingTeams;
    template <class V>
    void Fields(V& v) {
        v("_id", _id);
        v("teamId", teamId);
        // The key ends in "ID" here, while requests spell theirs "targetUserId"; each has to stay
        // as the server writes it.
        v("userID", userID);
        v("name", name);
        v("rank", rank);
        v("score1", score1);
        v("score2", score2);
        v("metaData", metaData);
        v("commonInt", commonInt);
        v("commonFloat", commonFloat);
        v("commonString", commonString);
        v("waitingTeams", waitingTeams);
    }
};

struct TeamListResponse : BackendResult {
    // One capacity for the whole answer; the converter copies it into each team of the list.
    std::int32_t capacity = 0;
    std::vector<TeamData> teams;
    template <class V>
    void Fields(V& v) {
        // This `Fields` hides the base's, so the base must be called by name. Without the call
        // `result` would not be read, and `Succeeded` would be false even for a good answer.
        BackendResult::Fields(v);
        v("capacity", capacity);
        v("teams", teams);
    }
};
struct TeamCreateResponse : BackendResult {
    std::string teamId;
    template <class V>
    void Fields(V& v) {
        BackendResult::Fields(v);
        v("teamId", teamId);
    }
};
struct TeamReadInfoResponse : BackendResult {
    std::int32_t capacity = 0;
    std::optional<TeamData> team;
    // Full records, unlike the strings in `TeamData::members`; the map of the converted team is
    // built from these.
    std::vector<TeamMemberData> members;
    template <class V>
    void Fields(V& v) {
        BackendResult::Fields(v);
        v("capacity", capacity);
        v("team", team);
        v("members", members);
    }
};
struct TeamMemberReadInfoResponse : BackendResult {
    // Optional, so a success has to be checked for it before the member is converted.
    std::optional<TeamMemberData> member;
    template <class V>
    void Fields(V& v) {
        BackendResult::Fields(v);
        v("member", member);
    }
};

// Between the server's spellings and the team records.
struct NorvTeamDataConverter {
    // These spellings are both sent and compared exactly, so changing one affects the requests and
    // the reading of answers alike.
    static constexpr const char* TeamTypeOpen = "Open";
    static constexpr const char* TeamTypeClosed = "Private";
    static constexpr const char* RankLeaderType = "Leader";
    static constexpr const char* RankCoLeaderType = "Co-Leader";
    static constexpr const char* RankMemberType = "Member";
    static constexpr const char* RankAwaitingType = "Awaiting";
    static constexpr const char* LeaveDeleteType = "Leave";
    static constexpr const char* KickDeleteType = "Kick";
    // A team's capacity when its record comes alone.
    static constexpr std::int32_t kDefaultCapacity = 50;

    static std::string GetTeamTypeString(bool isClosed);
    static std::string GetDeleteTypeString(bool isKicked);
    static MemberRank ConvertRankStringToMemberRank(std::string_view rank);
    // Reverses the conversion above for the four named ranks: "Awaiting" becomes `Awaiting` and
    // then "Awaiting" again. An unknown text does not survive the trip, since it becomes `None`
    // and then an empty string.
    static std::string ConvertMemberRankToRankString(MemberRank rank);
    static TeamMember ConvertTeamMemberDataToTeamMember(const TeamMemberData& memberData);
    // An empty team (logged) for a record without its member list.
    static Team ConvertTeamDataToTeam(const TeamData& teamData);
    // At most `maxCount` teams (the first one always), each with the answer's capacity.
    static TeamList ConvertTeamListResponseToTeamList(const TeamListResponse& response, int maxCount);
    // The team with its member records by user id; a repeated user id keeps its last record.
    static Team ConvertTeamInfoResponseToTeam(const TeamReadInfoResponse& response);
};

}  // namespace platform::band
