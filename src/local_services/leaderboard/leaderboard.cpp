/*
 * Keeps a row of scores per player and builds the lists shown from it, joined with the team
 * service's tables at the time of asking. Team names, scores and member counts are read from that
 * service, while this code stores just the metadata that leaders add. Lists are put together from
 * a shared column text, an optional WHERE and a shared order text, then turned into JSON by
 * PlayerRow or TeamListRow, which read columns by position. A change to a column text therefore
 * has to be matched in its reader.
 */
#include "local_services/leaderboard/leaderboard.h"

#include <limits>
#include <set>

#include "local_services/leaderboard/team_rows.h"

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
// The largest 32-bit signed value, 2147483647; scores are accepted from 0 up to it.
constexpr std::int64_t kMostScore = std::numeric_limits<std::int32_t>::max();

// A row's metaData: an object (kept as its text) or null.
std::string MetaDataMember(const Json& body) {
    // An absent member and an explicit null both become the text "null", which satisfies the NOT
    // NULL column and parses back to a JSON null for the answer.
    const auto member = body.find("metaData");
    if (member == body.end() || member->is_null()) return "null";
    if (!member->is_object()) throw Failure{400, "metaData must be an object"};
    std::string text = member->dump();
    // The limit of 16384 bytes applies to the text as dumped here, which is what gets stored, not
    // to the spacing the client sent.
    if (text.size() > kMaxMetaDataBytes) throw Failure{400, "metaData is larger than 16 KiB"};
    return text;
}

// A player's row; the team is the one they are in now, whatever the row was sent with.
Json PlayerRow(const core::Row& row) {
    // Parsed without a fallback: both routes that write this column take their text from
    // MetaDataMember, so it is JSON already.
    Json metaData = Json::parse(row.Text(5));
    // Column 6 is the joined team id, NULL for a player in no team. Null metadata turns into an
    // object just when there is a team to put in it; without one, the row answers null.
    if (!row.IsNull(6)) {
        if (!metaData.is_object()) metaData = Json::object();
        // The team's metadata is the team service's text, so a parse failure is tolerated: the
        // badge then shows as -1. The assignment replaces a teamInfo the player sent.
        metaData["teamInfo"] =
            TeamRow{row.Text(6), row.Text(7), BadgeOf(Json::parse(row.Text(8), nullptr, false))}.TeamInfo();
    }
    return {{"userId", row.Text(0)}, {"name", row.Text(1)},    {"score1", row.Int(2)},
            {"score2", row.Int(3)},  {"country", row.Text(4)}, {"metaData", std::move(metaData)}};
}

// A team's row: its members' scores added up, its metadata with the badge as a number, and what
// its leaders sent for the leaderboard.
Json TeamListRow(const core::Row& row) {
    // Text that does not parse, or is not an object, is replaced by an empty object, so one odd
    // team does not fail the whole list.
    Json metaData = Json::parse(row.Text(5), nullptr, false);
    if (!metaData.is_object()) metaData = Json::object();
    // Turns a badge kept as text into a number: "7" is answered as 7. With no readable badge the
    // metadata stays as it was.
    if (const int badge = BadgeOf(metaData); badge >= 0) metaData["badgeIndex"] = badge;
    if (!row.IsNull(6)) {
        // Column 6 is NULL until a leader has sent something. The leaders' members are applied
        // last, so they win where a key is in both. The parsed value needs its own variable,
        // because items() refers to it for the length of the loop.
        const Json added = Json::parse(row.Text(6));
        for (const auto& [key, value] : added.items())
            metaData[key] = value;
    }
    return {{"teamId", row.Text(0)},     {"name", row.Text(1)},    {"score", row.Int(2)},
            {"memberCount", row.Int(3)}, {"country", row.Text(4)}, {"metaData", std::move(metaData)}};
}

// Best first; a tie goes to who got there first. A player's team is theirs while they are a
// member, not while they only ask to join.
constexpr const char* kPlayerColumns =
    "SELECT p.user_id, p.name, p.score1, p.score2, p.country, p.meta_data, t.team_id, t.name, t.meta "
    "FROM leaderboard_players p LEFT JOIN team_members m ON m.user_id = p.user_id AND m.rank <> 'Awaiting' "
    "LEFT JOIN teams t ON t.team_id = m.team_id ";
// Begins with a space so that it can follow either the column text or a WHERE clause. The user id
// comes last to give full ties a fixed order. Its LIMIT placeholder is the last one, so the row
// limit must be the last parameter.
constexpr const char* kPlayerOrder = " ORDER BY p.score1 DESC, p.score2 DESC, p.reached, p.user_id LIMIT ?";
constexpr const char* kTeamColumns =
    "SELECT t.team_id, t.name, t.score, t.member_count, t.country, t.meta, l.meta_data FROM teams t "
    "LEFT JOIN leaderboard_team_meta l ON l.team_id = t.team_id ";
// Equal scores put the older team first; the team id settles teams made at the same time.
constexpr const char* kTeamOrder = " ORDER BY t.score DESC, t.created, t.team_id LIMIT ?";

// Runs the query and turns its rows into an array in the order they arrive, with `read` chosen to
// fit the columns selected. No rows give an empty array, not null.
Json List(core::Db& db, const std::string& sql, std::initializer_list<core::Param> params,
          Json (*read)(const core::Row&)) {
    Json rows = Json::array();
    db.Query(sql, params, [&](const core::Row& row) { rows.push_back(read(row)); });
    return rows;
}

}  // namespace

// The two player indexes follow the order of the lists, the second with the country in front for
// the local one. The leaderboard_teams table made here is dropped again by kTeamMetaTables.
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

// Must run after kTables: the DROP has no IF EXISTS and fails when the table is not there.
const char* const kTeamMetaTables = R"(
DROP TABLE leaderboard_teams;
CREATE TABLE leaderboard_team_meta (
    team_id TEXT PRIMARY KEY,
    meta_data TEXT NOT NULL,
    updated INTEGER NOT NULL
);
)";

void AddRoutes(core::Router& router) {
    const std::string root = kRoot;

    // The scores kept are the highest sent; the name, country and metaData the last.
    router.Post(root + "/players/update", core::Access::Player, [](Call& call) {
        // The body's id is just compared; the row is written under the signed-in id.
        if (core::TextMember(call.body, "userId", kMaxIdLength) != call.userId)
            throw Failure{403, "A player updates only their own row"};
        const std::string name = core::TextMember(call.body, "name", kMaxNameLength, true);
        const std::int64_t score1 = core::IntegerMember(call.body, "score1", 0, kMostScore);
        const std::int64_t score2 = core::IntegerMember(call.body, "score2", 0, kMostScore);
        const std::string country = core::TextMember(call.body, "country", kMaxCountryLength, true);
        const std::string metaData = MetaDataMember(call.body);
        // The right-hand sides see the row as it was before the update, so `reached` is judged
        // against the old scores. With 100 and 5 stored, sending 100 and 7 is a better result and
        // moves `reached` to now; sending 100 and 5 again keeps the old time, and with it the
        // player's place in a tie.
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

    // Changes the metadata alone, so the player's place stays the same. A player who has sent no
    // scores yet has no row: nothing is written, and the call still succeeds.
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
        // The same query narrowed to one country. The WHERE goes between the column text, which
        // ends in a space, and the order text, which begins with one; the parameters follow the
        // placeholders, country first, then the limit.
        answer["local"] = List(call.db, std::string(kPlayerColumns) + "WHERE p.country = ?" + kPlayerOrder,
                               {country, std::int64_t{kListedRows}}, PlayerRow);
        return answer;
    });

    // No ids: the rows of the people the caller's linked social accounts are friends with.
    router.Post(root + "/players/friends", core::Access::Player, [](Call& call) {
        const Json& ids = core::ArrayMember(call.body, "userIds", kMaxFriendsAsked);
        // A set, so that an id sent twice gives one row in the answer.
        std::set<std::string> asked;
        for (const Json& id : ids) {
            if (!id.is_string() || id.get_ref<const std::string&>().empty() ||
                id.get_ref<const std::string&>().size() > kMaxIdLength)
                throw Failure{400, "userIds must hold user ids"};
            asked.insert(id.get<std::string>());
        }
        if (asked.empty()) {
            // Goes from the caller's links to the friends listed for those social ids, and from
            // there to the players linked to the friends' ids. If the caller is linked as 10 and
            // 10 has friend 25 at the same provider, the player linked as 25 is added. Matching
            // the provider in both joins keeps equal ids of different providers apart.
            call.db.Query(
                "SELECT DISTINCT theirs.user_id FROM social_links mine "
                "JOIN social_friends f ON f.provider = mine.social_type AND f.social_id = mine.social_id "
                "JOIN social_links theirs ON theirs.social_type = f.provider AND theirs.social_id = "
                "f.friend_id "
                "WHERE mine.user_id = ? AND theirs.user_id <> mine.user_id",
                {call.userId}, [&](const core::Row& row) { asked.insert(row.Text(0)); });
        }
        Json friends = Json::array();
        // A friend without a leaderboard row is left out without an error. The rows come in the
        // order of the user ids, not by score.
        for (const std::string& id : asked)
            call.db.Query(std::string(kPlayerColumns) + "WHERE p.user_id = ?", {id},
                          [&](const core::Row& row) { friends.push_back(PlayerRow(row)); });
        Json answer = core::SuccessRecord();
        answer["friends"] = std::move(friends);
        return answer;
    });

    // A team's name, score, members and country are the team service's; its leader and
    // co-leaders add what the leaderboard shows with it.
    router.Post(root + "/teams/update", core::Access::Player, [](Call& call) {
        const std::string teamId = core::TextMember(call.body, "teamId", kMaxIdLength);
        // This call and the three after it are made for their checks alone: a bad value refuses
        // the update, but none of the values is stored.
        core::TextMember(call.body, "name", kMaxNameLength, true);
        core::IntegerMember(call.body, "score", 0, kMostScore);
        core::IntegerMember(call.body, "memberCount", 0, kTeamCapacity);
        core::TextMember(call.body, "country", kMaxCountryLength, true);
        const std::string metaData = MetaDataMember(call.body);
        if (!call.db.QueryInt("SELECT 1 FROM teams WHERE team_id = ?", {teamId}))
            throw Failure{404, "No such team"};
        // An ordinary member, or someone still asking to join, gets the 403.
        if (!call.db.QueryInt("SELECT 1 FROM team_members WHERE team_id = ? AND user_id = ? AND "
                              "rank IN ('Leader', 'Co-Leader')",
                              {teamId, call.userId}))
            throw Failure{403, "Only the team's leaders update its row"};
        // Each update replaces the metadata as a whole. Sending none stores an empty object, which
        // clears what was there and leaves TeamListRow nothing to add.
        call.db.Run(
            "INSERT INTO leaderboard_team_meta (team_id, meta_data, updated) VALUES (?1, ?2, ?3) "
            "ON CONFLICT (team_id) DO UPDATE SET meta_data = ?2, updated = ?3",
            {teamId, metaData == "null" ? std::string("{}") : metaData, call.now});
        return core::SuccessRecord();
    });

    router.Post(root + "/teams/list", core::Access::Player, [](Call& call) {
        const std::string country = core::TextMember(call.body, "country", kMaxCountryLength, true);
        Json answer = core::SuccessRecord();
        answer["capacity"] = kTeamCapacity;
        answer["global"] =
            List(call.db, std::string(kTeamColumns) + kTeamOrder, {std::int64_t{kListedRows}}, TeamListRow);
        answer["local"] = List(call.db, std::string(kTeamColumns) + "WHERE t.country = ?" + kTeamOrder,
                               {country, std::int64_t{kListedRows}}, TeamListRow);
        return answer;
    });

    // Removes the player's own row; metadata they sent for a team belongs to the team and stays.
    router.OnAccountDeleted([](core::Db& db, const std::string& userId) {
        db.Run("DELETE FROM leaderboard_players WHERE user_id = ?", {userId});
    });
}

}  // namespace local_services::leaderboard
