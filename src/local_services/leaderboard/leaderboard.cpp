#include "local_services/leaderboard/leaderboard.h"

#include <limits>
#include <set>

namespace local_services::leaderboard {
namespace {

using core::Call;
using core::Failure;
using core::Json;

constexpr std::size_t kMaxIdLength = 64;
constexpr std::size_t kMaxNameLength = 64;
constexpr std::size_t kMaxCountryLength = 16;
constexpr std::size_t kMaxMetaDataBytes = 16 << 10;
constexpr std::size_t kMaxFriendsAsked = 100;
constexpr std::int64_t kMostScore = std::numeric_limits<std::int32_t>::max();

// A row's metaData: an object (kept as its text) or null.
std::string MetaDataMember(const Json& body) {
    const auto member = body.find("metaData");
    if (member == body.end() || member->is_null()) return "null";
    if (!member->is_object()) throw Failure{400, "metaData must be an object"};
    std::string text = member->dump();
    if (text.size() > kMaxMetaDataBytes) throw Failure{400, "metaData is larger than 16 KiB"};
    return text;
}

Json PlayerRow(const core::Row& row) {
    return {{"userId", row.Text(0)}, {"name", row.Text(1)},    {"score1", row.Int(2)},
            {"score2", row.Int(3)},  {"country", row.Text(4)}, {"metaData", Json::parse(row.Text(5))}};
}

Json TeamRow(const core::Row& row) {
    return {{"teamId", row.Text(0)},     {"name", row.Text(1)},    {"score", row.Int(2)},
            {"memberCount", row.Int(3)}, {"country", row.Text(4)}, {"metaData", Json::parse(row.Text(5))}};
}

// Best first; a tie goes to who got there first.
constexpr const char* kPlayerColumns =
    "SELECT user_id, name, score1, score2, country, meta_data FROM leaderboard_players ";
constexpr const char* kPlayerOrder = " ORDER BY score1 DESC, score2 DESC, reached, user_id LIMIT ?";
constexpr const char* kTeamColumns =
    "SELECT team_id, name, score, member_count, country, meta_data FROM leaderboard_teams ";
constexpr const char* kTeamOrder = " ORDER BY score DESC, reached, team_id LIMIT ?";

Json List(core::Db& db, const std::string& sql, std::initializer_list<core::Param> params,
          Json (*read)(const core::Row&)) {
    Json rows = Json::array();
    db.Query(sql, params, [&](const core::Row& row) { rows.push_back(read(row)); });
    return rows;
}

}  // namespace

const char* const kTables = R"(
CREATE TABLE leaderboard_players (
    user_id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    score1 INTEGER NOT NULL,
    score2 INTEGER NOT NULL,
    country TEXT NOT NULL,
    meta_data TEXT NOT NULL,
    reached INTEGER NOT NULL
);
CREATE INDEX leaderboard_players_by_score ON leaderboard_players(score1 DESC, score2 DESC, reached);
CREATE INDEX leaderboard_players_by_country ON leaderboard_players(country, score1 DESC, score2 DESC, reached);
CREATE TABLE leaderboard_teams (
    team_id TEXT PRIMARY KEY,
    owner TEXT NOT NULL,
    name TEXT NOT NULL,
    score INTEGER NOT NULL,
    member_count INTEGER NOT NULL,
    country TEXT NOT NULL,
    meta_data TEXT NOT NULL,
    reached INTEGER NOT NULL
);
CREATE INDEX leaderboard_teams_by_score ON leaderboard_teams(score DESC, reached);
)";

void AddRoutes(core::Router& router) {
    const std::string root = kRoot;

    // The scores kept are the highest sent; the name, country and metaData the last.
    router.Post(root + "/players/update", core::Access::Player, [](Call& call) {
        if (core::TextMember(call.body, "userId", kMaxIdLength) != call.userId)
            throw Failure{403, "A player updates only their own row"};
        const std::string name = core::TextMember(call.body, "name", kMaxNameLength, true);
        const std::int64_t score1 = core::IntegerMember(call.body, "score1", 0, kMostScore);
        const std::int64_t score2 = core::IntegerMember(call.body, "score2", 0, kMostScore);
        const std::string country = core::TextMember(call.body, "country", kMaxCountryLength, true);
        const std::string metaData = MetaDataMember(call.body);
        call.db.Run(
            "INSERT INTO leaderboard_players (user_id, name, score1, score2, country, meta_data, reached) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT (user_id) DO UPDATE SET name = ?2, country = "
            "?5, "
            "meta_data = ?6, reached = CASE WHEN ?3 > score1 OR (?3 = score1 AND ?4 > score2) THEN ?7 ELSE "
            "reached END, "
            "score1 = max(score1, ?3), score2 = max(score2, ?4)",
            {call.userId, name, score1, score2, country, metaData, call.now});
        return core::SuccessRecord();
    });

    router.Post(root + "/players/updateMetaData", core::Access::Player, [](Call& call) {
        const Json& ids = core::ArrayMember(call.body, "userIds", kMaxFriendsAsked);
        for (const Json& id : ids)
            if (!id.is_string() || id.get_ref<const std::string&>() != call.userId)
                throw Failure{403, "A player updates only their own row"};
        const std::string metaData = MetaDataMember(call.body);
        call.db.Run("UPDATE leaderboard_players SET meta_data = ? WHERE user_id = ?",
                    {metaData, call.userId});
        return core::SuccessRecord();
    });

    router.Post(root + "/players/list", core::Access::Player, [](Call& call) {
        const std::string country = core::TextMember(call.body, "country", kMaxCountryLength, true);
        Json answer = core::SuccessRecord();
        answer["global"] =
            List(call.db, std::string(kPlayerColumns) + kPlayerOrder, {std::int64_t{kListedRows}}, PlayerRow);
        answer["local"] = List(call.db, std::string(kPlayerColumns) + "WHERE country = ?" + kPlayerOrder,
                               {country, std::int64_t{kListedRows}}, PlayerRow);
        return answer;
    });

    // No ids: the rows of the people the caller's linked social accounts are friends with.
    router.Post(root + "/players/friends", core::Access::Player, [](Call& call) {
        const Json& ids = core::ArrayMember(call.body, "userIds", kMaxFriendsAsked);
        std::set<std::string> asked;
        for (const Json& id : ids) {
            if (!id.is_string() || id.get_ref<const std::string&>().empty() ||
                id.get_ref<const std::string&>().size() > kMaxIdLength)
                throw Failure{400, "userIds must hold user ids"};
            asked.insert(id.get<std::string>());
        }
        if (asked.empty()) {
            call.db.Query(
                "SELECT DISTINCT theirs.user_id FROM social_links mine "
                "JOIN social_friends f ON f.provider = mine.social_type AND f.social_id = mine.social_id "
                "JOIN social_links theirs ON theirs.social_type = f.provider AND theirs.social_id = "
                "f.friend_id "
                "WHERE mine.user_id = ? AND theirs.user_id <> mine.user_id",
                {call.userId}, [&](const core::Row& row) { asked.insert(row.Text(0)); });
        }
        Json friends = Json::array();
        for (const std::string& id : asked)
            call.db.Query(std::string(kPlayerColumns) + "WHERE user_id = ?", {id},
                          [&](const core::Row& row) { friends.push_back(PlayerRow(row)); });
        Json answer = core::SuccessRecord();
        answer["friends"] = std::move(friends);
        return answer;
    });

    // A team's row belongs to the account that first sent it.
    router.Post(root + "/teams/update", core::Access::Player, [](Call& call) {
        const std::string teamId = core::TextMember(call.body, "teamId", kMaxIdLength);
        const std::string name = core::TextMember(call.body, "name", kMaxNameLength, true);
        const std::int64_t score = core::IntegerMember(call.body, "score", 0, kMostScore);
        const std::int64_t members = core::IntegerMember(call.body, "memberCount", 0, kTeamCapacity);
        const std::string country = core::TextMember(call.body, "country", kMaxCountryLength, true);
        const std::string metaData = MetaDataMember(call.body);
        const auto owner =
            call.db.QueryText("SELECT owner FROM leaderboard_teams WHERE team_id = ?", {teamId});
        if (owner && *owner != call.userId) throw Failure{403, "The team's row is another account's"};
        call.db.Run(
            "INSERT INTO leaderboard_teams (team_id, owner, name, score, member_count, country, meta_data, "
            "reached) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) ON CONFLICT (team_id) DO UPDATE SET name = ?3, "
            "reached = CASE WHEN ?4 <> score THEN ?8 ELSE reached END, score = ?4, member_count = ?5, "
            "country = ?6, meta_data = ?7",
            {teamId, call.userId, name, score, members, country, metaData, call.now});
        return core::SuccessRecord();
    });

    router.Post(root + "/teams/list", core::Access::Player, [](Call& call) {
        const std::string country = core::TextMember(call.body, "country", kMaxCountryLength, true);
        Json answer = core::SuccessRecord();
        answer["capacity"] = kTeamCapacity;
        answer["global"] =
            List(call.db, std::string(kTeamColumns) + kTeamOrder, {std::int64_t{kListedRows}}, TeamRow);
        answer["local"] = List(call.db, std::string(kTeamColumns) + "WHERE country = ?" + kTeamOrder,
                               {country, std::int64_t{kListedRows}}, TeamRow);
        return answer;
    });

    router.OnAccountDeleted([](core::Db& db, const std::string& userId) {
        db.Run("DELETE FROM leaderboard_players WHERE user_id = ?", {userId});
        db.Run("DELETE FROM leaderboard_teams WHERE owner = ?", {userId});
    });
}

}  // namespace local_services::leaderboard
