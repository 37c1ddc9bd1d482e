/*
 * Runs the players' teams: listing, founding, joining, ranks, scores, leaving and kicking. A row
 * in team_members is either a membership or, with the rank Awaiting, a request to join, and a
 * player may hold several requests but one membership. Handlers check their input, then the
 * caller's rank, then change the rows. After a change of members or scores, Recount must run,
 * since the lists read the count, ids and score kept on the team's row. Joins, exits and accepted
 * requests also leave a notice, which TakeNotice later spends, and the chat link hears of changes
 * through Tell.
 */
#include "local_services/teams/teams.h"

#include <fmt/format.h>

#include <ctime>
#include <vector>

#include "local_services/core/secrets.h"

namespace local_services::teams {
namespace {

using core::Call;
using core::Failure;
using core::Json;

constexpr std::size_t kMaxIdLength = 64;
constexpr std::size_t kMaxCountry = 16;
constexpr std::size_t kMaxSearch = 24;
constexpr std::size_t kMaxMetaEntries = 16;
constexpr std::size_t kMaxMetaKey = 32;
constexpr std::size_t kMaxMetaText = 64;
// Bounds both scores and a team's required level, so a level can always be compared with a score
// on the same scale.
constexpr std::int64_t kMaxScore = 1'000'000;
constexpr int kListed = 50;
constexpr int kSearched = 100;
// The private teams a player may wait on at once.
constexpr std::int64_t kMaxWaiting = 10;
// In seconds; TakeNotice passes over notices older than this.
constexpr std::int64_t kNoticeLifetime = 3600;

constexpr const char* kOpen = "Open";
constexpr const char* kPrivate = "Private";

// A refusal in the team backend's own form: answered, with the reason the client maps.
[[noreturn]] void Refuse(const char* reason) {
    throw Failure{200, reason};
}

// The ranks' texts, as the records and the client spell them.
constexpr std::pair<const char*, Rank> kRankTexts[] = {
    {"Leader", Rank::Leader},
    {"Co-Leader", Rank::CoLeader},
    {"Member", Rank::Member},
    {"Awaiting", Rank::Awaiting},
};

// A rank without an entry in the table, such as None, gives an empty text.
const char* RankText(Rank rank) {
    for (const auto& [text, member] : kRankTexts)
        if (member == rank) return text;
    return "";
}

// The match is exact, case included: "Co-Leader" is known, "co-leader" gives None. Callers treat
// None as no rank at all, so an unknown text grants nothing.
Rank RankOfText(std::string_view text) {
    for (const auto& [entry, member] : kRankTexts)
        if (entry == text) return member;
    return Rank::None;
}

// The cast to unsigned matters: where char is signed, the bytes of UTF-8 text past ASCII are
// negative and would all count as below 0x20. Line breaks pass only when the caller allows them,
// as for descriptions.
bool HasControl(std::string_view text, bool newlines) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && !(newlines && c == '\n')) return true;
        if (byte == 0x7f) return true;
    }
    return false;
}

// A text member of `least` to `most` UTF-16 units; `reason` when it is anything else. A missing or
// null member reads as empty.
std::string Text(const Json& body, const char* name, std::size_t least, std::size_t most, const char* reason,
                 bool newlines = false) {
    const auto member = body.find(name);
    if (member == body.end() || member->is_null()) {
        if (least > 0) Refuse(reason);
        return {};
    }
    if (!member->is_string()) Refuse(reason);
    const auto& text = member->get_ref<const std::string&>();
    // Lengths are counted in UTF-16 units, not bytes, so a limit of 24 admits 24 accented letters
    // although they take 48 bytes.
    const std::size_t length = Utf16Length(text);
    if (length < least || length > most || HasControl(text, newlines)) Refuse(reason);
    return text;
}

std::string Id(const Json& body, const char* name, const char* reason) {
    return Text(body, name, 1, kMaxIdLength, reason);
}

// Requires a JSON integer: a missing member, null, "5" and 5.0 are all refused, with no default.
// Both bounds are inclusive, and `most` must not be negative because it is cast to unsigned below.
std::int64_t Integer(const Json& body, const char* name, std::int64_t least, std::int64_t most,
                     const char* reason) {
    const auto member = body.find(name);
    if (member == body.end() || !member->is_number_integer()) Refuse(reason);
    // The parser keeps non-negative numbers as unsigned. One past the signed range would change
    // its value when read as int64 (2^64 - 1 becomes -1), so it is compared before that
    // conversion.
    if (member->is_number_unsigned() && member->get<std::uint64_t>() > static_cast<std::uint64_t>(most))
        Refuse(reason);
    const auto value = member->get<std::int64_t>();
    if (value < least || value > most) Refuse(reason);
    return value;
}

// A map of texts; absent or null is empty.
Json MetaData(const Json& body, const char* reason) {
    // Takes at most 16 entries. Key and value lengths are counted in bytes here, unlike the UTF-16
    // units of Text, and a single bad entry refuses the whole map.
    const auto member = body.find("metaData");
    if (member == body.end() || member->is_null()) return Json::object();
    if (!member->is_object() || member->size() > kMaxMetaEntries) Refuse(reason);
    for (const auto& [key, value] : member->items()) {
        if (key.empty() || key.size() > kMaxMetaKey || HasControl(key, false)) Refuse(reason);
        if (!value.is_string() || value.get_ref<const std::string&>().size() > kMaxMetaText) Refuse(reason);
    }
    return *member;
}

std::string TeamType(const Json& body, const char* reason) {
    const std::string type = Text(body, "type", 1, 16, reason);
    if (type != kOpen && type != kPrivate) Refuse(reason);
    return type;
}

// Parsing runs without exceptions: unreadable text comes back as a discarded value, which is not
// an object, and so turns into an empty object like any array or number would.
Json ParseObject(const std::string& text) {
    Json parsed = Json::parse(text, nullptr, false);
    return parsed.is_object() ? parsed : Json::object();
}

// Counts from the member rows rather than the kept member_count, and leaves requests out, so
// waiting players take up no room. COUNT(*) yields a row even for an unknown team, which is why
// the result is dereferenced without a check.
int MemberCount(core::Db& db, const std::string& teamId) {
    return static_cast<int>(
        *db.QueryInt("SELECT COUNT(*) FROM team_members WHERE team_id = ? AND rank <> 'Awaiting'", {teamId}));
}

bool TeamExists(core::Db& db, const std::string& teamId) {
    return db.QueryInt("SELECT 1 FROM teams WHERE team_id = ?", {teamId}).has_value();
}

bool IsBarred(core::Db& db, const std::string& teamId, const std::string& userId) {
    return db.QueryInt("SELECT 1 FROM team_blacklist WHERE team_id = ? AND user_id = ?", {teamId, userId})
        .has_value();
}

// MemberRecord reads these by position, for instance 7 for meta and 8 for help_count, so a column
// added or moved here must be followed there.
constexpr const char* kMemberColumns =
    "member_id, team_id, user_id, name, rank, score1, score2, meta, help_count, created, updated";

// A member row as the team client reads it; `waiting` lists the teams the player waits on.
Json MemberRecord(const core::Row& row, Json waiting = Json::array()) {
    // The count from the row is written over whatever the stored map holds under that key, and as
    // text, because the map's other values are texts too.
    Json meta = ParseObject(row.Text(7));
    meta["helpCount"] = std::to_string(row.Int(8));
    // A waiting player is shown without a team id, so a request cannot be taken for a membership;
    // the teams asked are carried in `waitingTeams`.
    const bool awaiting = row.Text(4) == "Awaiting";
    return Json{{"_id", row.Text(0)},
                {"teamId", awaiting ? std::string() : row.Text(1)},
                {"userID", row.Text(2)},
                {"name", row.Text(3)},
                {"rank", row.Text(4)},
                {"score1", row.Int(5)},
                {"score2", row.Int(6)},
                {"metaData", std::move(meta)},
                {"commonInt", Json::object()},
                {"commonFloat", Json::object()},
                {"commonString", Json::object()},
                {"createdAt", IsoTime(row.Int(9))},
                {"updatedAt", IsoTime(row.Int(10))},
                {"waitingTeams", std::move(waiting)}};
}

// The members in the team's order: the leader, then by when they joined.
constexpr const char* kMemberOrder = " ORDER BY CASE rank WHEN 'Leader' THEN 0 ELSE 1 END, joined, rowid";

// What the lists read of a team's members, kept on its row after each change of members or
// scores: their count, their ids in the team's order and their first scores added up.
void Recount(core::Db& db, const std::string& teamId) {
    // Ids and sum come from one pass over the same rows, so count, list and score agree with each
    // other. It reads team_members as it stands now, and must therefore run after the change it is
    // to reflect.
    Json ids = Json::array();
    std::int64_t score = 0;
    db.Query(
        std::string("SELECT user_id, score1 FROM team_members WHERE team_id = ? AND rank <> 'Awaiting'") +
            kMemberOrder,
        {teamId}, [&](const core::Row& row) {
            ids.push_back(row.Text(0));
            score += row.Int(1);
        });
    db.Run("UPDATE teams SET member_count = ?, member_ids = ?, score = ? WHERE team_id = ?",
           {static_cast<std::int64_t>(ids.size()), ids.dump(), score, teamId});
}

// The black list as `viewer` may see it: whole for the team's leaders, else at most their own id.
Json Blacklist(core::Db& db, const std::string& teamId, const std::string& viewer, bool leads) {
    Json blacklist = Json::array();
    // Oldest entry first. Someone who does not lead gets an empty list or one with just their own
    // id, which tells them that they are barred without naming others.
    db.Query("SELECT user_id FROM team_blacklist WHERE team_id = ? ORDER BY created, rowid", {teamId},
             [&](const core::Row& row) {
                 if (leads || row.Text(0) == viewer) blacklist.push_back(row.Text(0));
             });
    return blacklist;
}

// One team (a row of `kTeamColumns`) as the team client reads it.
Json TeamRecord(const core::Row& team, Json blacklist) {
    // The members come from the ids kept on the team's row, so listing fifty teams needs no member
    // query for each. Unreadable ids become an empty array, and memberCount is taken from that
    // array so the two cannot differ.
    Json members = Json::parse(team.Text(9), nullptr, false);
    if (!members.is_array()) members = Json::array();
    const auto count = static_cast<int>(members.size());
    return Json{{"_id", team.Text(0)},
                {"name", team.Text(1)},
                {"country", team.Text(2)},
                {"score", team.Int(10)},
                {"requiredLevel", team.Int(5)},
                {"type", team.Text(4)},
                {"members", std::move(members)},
                {"blacklist", std::move(blacklist)},
                {"createdAt", IsoTime(team.Int(7))},
                {"updatedAt", IsoTime(team.Int(8))},
                {"metaData", ParseObject(team.Text(6))},
                {"memberCount", count},
                {"description", team.Text(3)}};
}

// TeamRecord reads these by position (9 is member_ids, 10 is score); keep the order of both in
// step.
constexpr const char* kTeamColumns =
    "team_id, name, country, description, type, required_level, meta, created, updated, member_ids, score";

// Case-insensitive for ASCII; other text is matched as it stands.
std::string Folded(std::string text) {
    // In UTF-8, the bytes of characters past ASCII are all 0x80 or higher, so none of them falls
    // between A and Z and such text stays whole.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Folds the text as the stored name_folded was folded, then escapes LIKE's own characters so that
// they match literally. "50%_A" becomes "%50\%\_a%"; the query must name the backslash in its
// ESCAPE clause.
std::string LikePattern(const std::string& text) {
    std::string pattern = "%";
    for (const char c : Folded(text)) {
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

// Leaves proof that `posterId` did something in the team; `subject` is the player it was done to,
// who may be the poster. TakeNotice uses the row up.
void RecordNotice(core::Db& db, const std::string& teamId, const std::string& posterId, const char* kind,
                  const std::string& subject, std::int64_t now) {
    db.Run("INSERT INTO team_notices (team_id, poster_id, kind, subject, created) VALUES (?, ?, ?, ?, ?)",
           {teamId, posterId, kind, subject, now});
}

// Without a chat link the change is simply not passed on; the team's rows are the same either way.
void Tell(ChatLink* chat, core::Db& db, Change change) {
    if (chat) chat->MembershipChanged(db, change);
}

// Makes `userId` a member of `teamId` and withdraws their requests elsewhere.
void Admit(core::Db& db, const std::string& teamId, const std::string& userId, std::int64_t now) {
    // Withdrawing the other requests keeps a member's row the player's only one, which TeamOf and
    // the member routes build on.
    db.Run("DELETE FROM team_members WHERE user_id = ? AND rank = 'Awaiting' AND team_id <> ?",
           {userId, teamId});
    // This changes a row that must already exist; without one it does nothing. Callers check room
    // and other memberships first. `joined` is set to the moment of admission, so seniority does
    // not count the time spent waiting.
    db.Run(
        "UPDATE team_members SET rank = 'Member', joined = ?, updated = ? WHERE team_id = ? AND user_id = ?",
        {now, now, teamId, userId});
    Recount(db, teamId);
}

// Takes `userId`'s row out of `teamId`. A leader's lead passes to the co-leader, else the member,
// who joined first; the last member's going closes the team.
void RemoveMember(core::Db& db, ChatLink* chat, const std::string& teamId, const std::string& userId,
                  std::int64_t now) {
    // The rank has to be read before the row is deleted, since it decides whether there is a lead
    // to pass on.
    const Rank rank = RankIn(db, teamId, userId);
    db.Run("DELETE FROM team_members WHERE team_id = ? AND user_id = ?", {teamId, userId});
    // Rows below Member are not part of the kept count, ids or score, so there is nothing to
    // recount, no successor to find and no team to close.
    if (rank < Rank::Member) return;
    if (rank == Rank::Leader) {
        const auto successor = db.QueryText(
            "SELECT user_id FROM team_members WHERE team_id = ? AND rank IN ('Co-Leader', 'Member') "
            "ORDER BY CASE rank WHEN 'Co-Leader' THEN 0 ELSE 1 END, joined, rowid LIMIT 1",
            {teamId});
        if (successor)
            db.Run("UPDATE team_members SET rank = 'Leader', updated = ? WHERE team_id = ? AND user_id = ?",
                   {now, teamId, *successor});
    }
    // Runs after the lead has passed on, because the leader stands first in the kept ids.
    Recount(db, teamId);
    if (MemberCount(db, teamId) > 0) return;
    // Requests may still be waiting on a team that has lost its last member; they go with it, so
    // no row is left that names a closed team.
    db.Run("DELETE FROM team_members WHERE team_id = ?", {teamId});
    db.Run("DELETE FROM team_blacklist WHERE team_id = ?", {teamId});
    db.Run("DELETE FROM team_notices WHERE team_id = ?", {teamId});
    db.Run("DELETE FROM teams WHERE team_id = ?", {teamId});
    // Told after the rows are gone, so the listener can no longer look the team up and has to work
    // from the ids in the change.
    Tell(chat, db, {Change::Kind::Closed, teamId, userId, userId});
}

void Touch(core::Db& db, const std::string& teamId, std::int64_t now) {
    db.Run("UPDATE teams SET updated = ? WHERE team_id = ?", {now, teamId});
}

}  // namespace

// The primary key allows one row per team and player, so there is at most one rank to find. No row
// gives None, and so does an unknown or empty team id that no row carries.
Rank RankIn(core::Db& db, const std::string& teamId, const std::string& userId) {
    const auto rank =
        db.QueryText("SELECT rank FROM team_members WHERE team_id = ? AND user_id = ?", {teamId, userId});
    return rank ? RankOfText(*rank) : Rank::None;
}

// Empty when the player has no team, including when they are merely waiting on some. The routes
// that make members ask this first, which keeps each player in one team at a time.
std::string TeamOf(core::Db& db, const std::string& userId) {
    return db.QueryText("SELECT team_id FROM team_members WHERE user_id = ? AND rank <> 'Awaiting'", {userId})
        .value_or(std::string());
}

// Formats in UTC whatever the host's time zone. Times are kept in whole seconds, so the
// milliseconds are fixed: 0 gives "1970-01-01T00:00:00.000Z".
std::string IsoTime(std::int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&time, &utc);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.000Z", utc.tm_year + 1900, utc.tm_mon + 1,
                       utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
}

// Counts from the lead bytes alone and does not check that the text is well formed. The letter "a"
// gives 1, a two-byte "é" gives 1, and a four-byte emoji starting with 0xF0 passes both tests and
// gives 2.
std::size_t Utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80) ++units;  // a lead byte starts a code point
        if ((byte & 0xF8) == 0xF0) ++units;  // past the basic plane: a surrogate pair
    }
    return units;
}

// Answers whether the poster really did such a thing lately, and uses that up: the oldest match is
// deleted, so one notice is good for one true answer. An empty `subject` matches any. With `now`
// at 10000, a notice from 6400 still counts and one from 6399 does not.
bool TakeNotice(core::Db& db, const std::string& teamId, const std::string& posterId, std::string_view kind,
                const std::string& subject, std::int64_t now) {
    const auto notice = db.QueryInt(
        "SELECT rowid FROM team_notices WHERE team_id = ? AND poster_id = ? AND kind = ? "
        "AND (? = '' OR subject = ?) AND created >= ? ORDER BY rowid LIMIT 1",
        {teamId, posterId, kind, subject, subject, now - kNoticeLifetime});
    if (!notice) return false;
    db.Run("DELETE FROM team_notices WHERE rowid = ?", {*notice});
    return true;
}

// The key of team_members is the pair of team and player, so one player can wait on several teams.
// That there is a single membership is not held by the schema but by the route handlers.
const char* const kTables = R"(
CREATE TABLE teams (
    team_id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    name_folded TEXT NOT NULL,
    country TEXT NOT NULL,
    description TEXT NOT NULL,
    type TEXT NOT NULL,
    required_level INTEGER NOT NULL,
    meta TEXT NOT NULL,
    created INTEGER NOT NULL,
    updated INTEGER NOT NULL
);
CREATE TABLE team_members (
    team_id TEXT NOT NULL,
    user_id TEXT NOT NULL,
    member_id TEXT NOT NULL,
    name TEXT NOT NULL,
    rank TEXT NOT NULL,
    score1 INTEGER NOT NULL,
    score2 INTEGER NOT NULL,
    meta TEXT NOT NULL,
    help_count INTEGER NOT NULL DEFAULT 0,
    joined INTEGER NOT NULL,
    created INTEGER NOT NULL,
    updated INTEGER NOT NULL,
    PRIMARY KEY (team_id, user_id)
);
CREATE INDEX team_members_by_user ON team_members(user_id);
CREATE TABLE team_blacklist (
    team_id TEXT NOT NULL,
    user_id TEXT NOT NULL,
    created INTEGER NOT NULL,
    PRIMARY KEY (team_id, user_id)
);
CREATE TABLE team_notices (
    team_id TEXT NOT NULL,
    poster_id TEXT NOT NULL,
    kind TEXT NOT NULL,
    subject TEXT NOT NULL,
    created INTEGER NOT NULL
);
CREATE INDEX team_notices_by_team ON team_notices(team_id, poster_id);
)";

// Adds the kept columns to existing teams and fills them from the member rows. The filter and the
// order must be the same as in Recount, or a team's ids would change order at its next recount.
// The indexes serve the listing by size and by country.
const char* const kCountTables = R"(
ALTER TABLE teams ADD COLUMN member_count INTEGER NOT NULL DEFAULT 0;
ALTER TABLE teams ADD COLUMN member_ids TEXT NOT NULL DEFAULT '[]';
ALTER TABLE teams ADD COLUMN score INTEGER NOT NULL DEFAULT 0;
UPDATE teams SET
    member_count = (SELECT COUNT(*) FROM team_members m WHERE m.team_id = teams.team_id AND m.rank <> 'Awaiting'),
    score = (SELECT COALESCE(SUM(score1), 0) FROM team_members m WHERE m.team_id = teams.team_id
        AND m.rank <> 'Awaiting'),
    member_ids = (SELECT json_group_array(user_id) FROM (SELECT user_id FROM team_members m
        WHERE m.team_id = teams.team_id AND m.rank <> 'Awaiting'
        ORDER BY CASE rank WHEN 'Leader' THEN 0 ELSE 1 END, joined, rowid));
CREATE INDEX teams_by_size ON teams(member_count, created);
CREATE INDEX teams_by_country ON teams(country, member_count, created);
)";

// The routes that report changes hold on to `chat` as a plain pointer, so the link must outlive
// the router's handlers. It may be null.
void AddRoutes(core::Router& router, ChatLink* chat) {
    const std::string root = kRoot;

    router.Post(
        root + "/list", core::Access::Player,
        [](Call& call) {
            const std::string country = Text(call.body, "country", 0, kMaxCountry, "Invalid input");
            const std::string search = Text(call.body, "search", 0, kMaxSearch, "Invalid input");
            Json teams = Json::array();
            // The player sees the whole black list of a team they lead; a team that bars them is not listed.
            const std::string mine = TeamOf(call.db, call.userId);
            // For a player without a team, `mine` is empty, no rank is found for it and `led`
            // stays empty, so every listed team shows an empty black list.
            const std::string led =
                RankIn(call.db, mine, call.userId) >= Rank::CoLeader ? mine : std::string();
            const auto each = [&](const core::Row& row) {
                const std::string teamId = row.Text(0);
                teams.push_back(TeamRecord(
                    row, teamId == led ? Blacklist(call.db, teamId, call.userId, true) : Json::array()));
            };
            // The fragment brings one placeholder, for the caller's id, and expects the teams
            // table under the alias t. The parameter lists below must put the id where the
            // fragment lands in each query.
            const std::string unbarred =
                " NOT EXISTS (SELECT 1 FROM team_blacklist b WHERE b.team_id = t.team_id AND b.user_id = ?)";
            const std::string order = " ORDER BY member_count DESC, created DESC, rowid DESC LIMIT ?";
            if (!search.empty()) {
                // Every team whose name holds the text, the player's country first.
                call.db.Query(
                    fmt::format("SELECT {} FROM teams t WHERE name_folded LIKE ? ESCAPE '\\' AND{} ORDER BY "
                                "CASE WHEN country = ? THEN 0 ELSE 1 END, member_count DESC, created DESC, "
                                "rowid DESC LIMIT ?",
                                kTeamColumns, unbarred),
                    {LikePattern(search), call.userId, country, std::int64_t{kSearched}}, each);
            } else {
                // Teams with room, the player's country first; each part walks an index in its order.
                call.db.Query(
                    fmt::format("SELECT {} FROM teams t WHERE country = ? AND member_count < ? AND{}{}",
                                kTeamColumns, unbarred, order),
                    {country, std::int64_t{kCapacity}, call.userId, std::int64_t{kListed}}, each);
                // The second query fills up what the player's country left open: after 12 teams,
                // it asks for at most 38 more. It excludes that country, so no team appears twice.
                const auto rest = static_cast<std::int64_t>(kListed - static_cast<int>(teams.size()));
                if (rest > 0)
                    call.db.Query(
                        fmt::format("SELECT {} FROM teams t WHERE member_count < ? AND country <> ? AND{}{}",
                                    kTeamColumns, unbarred, order),
                        {std::int64_t{kCapacity}, country, call.userId, rest}, each);
            }
            Json answer = core::SuccessRecord();
            answer["capacity"] = kCapacity;
            answer["teams"] = std::move(teams);
            return answer;
        },
        core::Mode::Read);

    router.Post(root + "/create", core::Access::Player, [](Call& call) {
        const char* invalid = "Invalid input";
        const std::string userName = Text(call.body, "userName", 1, kMaxUserName, invalid);
        const std::string country = Text(call.body, "country", 0, kMaxCountry, invalid);
        const std::string name = Text(call.body, "name", kMinTeamName, kMaxTeamName, invalid);
        const std::string description = Text(call.body, "description", 0, kMaxDescription, invalid, true);
        const std::string type = TeamType(call.body, invalid);
        const auto requiredLevel = Integer(call.body, "requiredLevel", 0, kMaxScore, invalid);
        const auto score1 = Integer(call.body, "score1", 0, kMaxScore, invalid);
        const auto score2 = Integer(call.body, "score2", 0, kMaxScore, invalid);
        const Json meta = MetaData(call.body, invalid);
        // Requests do not stand in the way of founding a team, since TeamOf looks past them; a
        // membership does.
        if (!TeamOf(call.db, call.userId).empty()) Refuse("Error Some teams have already joined");

        const std::string teamId = core::RandomToken(12);
        call.db.Run(
            "INSERT INTO teams (team_id, name, name_folded, country, description, type, required_level, "
            "meta, "
            "created, updated) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {teamId, name, Folded(name), country, description, type, requiredLevel, meta.dump(), call.now,
             call.now});
        // No membership exists at this point, so what this deletes are the player's waiting
        // requests. It has to come before the insert, or it would take the new leader's row as
        // well.
        call.db.Run("DELETE FROM team_members WHERE user_id = ?", {call.userId});
        call.db.Run(
            "INSERT INTO team_members (team_id, user_id, member_id, name, rank, score1, score2, meta, "
            "joined, "
            "created, updated) VALUES (?, ?, ?, ?, 'Leader', ?, ?, '{}', ?, ?, ?)",
            {teamId, call.userId, core::RandomToken(12), userName, score1, score2, call.now, call.now,
             call.now});
        // The team was inserted without its kept columns, which start at zero and an empty list.
        // Until this runs, the team would be listed with no members.
        Recount(call.db, teamId);
        // The creator is the team's first to join, and tells the chat so like anyone who joins.
        RecordNotice(call.db, teamId, call.userId, "join", call.userId, call.now);
        Json answer = core::SuccessRecord();
        answer["teamId"] = teamId;
        return answer;
    });

    router.Post(root + "/update", core::Access::Player, [](Call& call) {
        const char* invalid = "invalid input";
        const std::string teamId = Id(call.body, "teamId", invalid);
        const std::string description = Text(call.body, "description", 0, kMaxDescription, invalid, true);
        const std::string type = TeamType(call.body, invalid);
        const auto requiredLevel = Integer(call.body, "requiredLevel", 0, kMaxScore, invalid);
        const Json meta = MetaData(call.body, invalid);
        // The team is looked up from the caller rather than taken from the request, so a player in
        // another team gets a different reason from one with no team. Name and country are not
        // among the fields that change.
        const std::string mine = TeamOf(call.db, call.userId);
        if (mine.empty()) Refuse("user not found");
        if (mine != teamId) Refuse("team id not matched");
        if (RankIn(call.db, teamId, call.userId) < Rank::CoLeader) Refuse("not authorized");
        call.db.Run(
            "UPDATE teams SET description = ?, type = ?, required_level = ?, meta = ?, updated = ? "
            "WHERE team_id = ?",
            {description, type, requiredLevel, meta.dump(), call.now, teamId});
        return core::SuccessRecord();
    });

    router.Post(
        root + "/read", core::Access::Player,
        [](Call& call) {
            const std::string teamId = Id(call.body, "teamId", "Invalid input");
            // Stays null when the query finds no row, which is how an unknown team is told apart
            // below.
            Json team;
            call.db.Query(fmt::format("SELECT {} FROM teams WHERE team_id = ?", kTeamColumns), {teamId},
                          [&](const core::Row& row) {
                              // The rank is the caller's in the team being read, so leading some
                              // other team does not open this one's black list.
                              const bool leads = RankIn(call.db, teamId, call.userId) >= Rank::CoLeader;
                              team = TeamRecord(row, Blacklist(call.db, teamId, call.userId, leads));
                          });
            if (team.is_null()) Refuse("Team Not Found");
            Json members = Json::array();
            call.db.Query(
                fmt::format("SELECT {} FROM team_members WHERE team_id = ? AND rank <> 'Awaiting'{}",
                            kMemberColumns, kMemberOrder),
                {teamId}, [&](const core::Row& row) { members.push_back(MemberRecord(row)); });
            Json answer = core::SuccessRecord();
            answer["capacity"] = kCapacity;
            answer["team"] = std::move(team);
            answer["members"] = std::move(members);
            return answer;
        },
        core::Mode::Read);

    router.Post(root + "/members/create", core::Access::Player, [chat](Call& call) {
        const char* invalid = "invalid input";
        const std::string teamId = Id(call.body, "teamId", invalid);
        const std::string name = Text(call.body, "name", 1, kMaxUserName, invalid);
        const auto score1 = Integer(call.body, "score1", 0, kMaxScore, invalid);
        const auto score2 = Integer(call.body, "score2", 0, kMaxScore, invalid);
        // Doubles as the check that the team exists; the later read of required_level is
        // dereferenced on the strength of it.
        const auto type = call.db.QueryText("SELECT type FROM teams WHERE team_id = ?", {teamId});
        if (!type) Refuse("team not found");
        if (!TeamOf(call.db, call.userId).empty()) Refuse("already a registered member.");
        if (IsBarred(call.db, teamId, call.userId)) Refuse("user is included in the blacklist.");
        const auto required =
            call.db.QueryInt("SELECT required_level FROM teams WHERE team_id = ?", {teamId});
        if (score1 < *required) Refuse("user level smaller than the required level");
        // Room is checked for private teams as well, so a full team takes no new requests.
        // Accepting checks again, because the team may fill up in between.
        if (MemberCount(call.db, teamId) >= kCapacity)
            Refuse("There is a limit on the number of team members.");

        // Goes by the team's type at this moment. A player who asked while it was private and asks
        // again once it is open is admitted straight away, through the request they already have.
        const bool waits = *type == kPrivate;
        if (RankIn(call.db, teamId, call.userId) == Rank::Awaiting) {
            // Asking again while waiting keeps the one request.
            call.db.Run(
                "UPDATE team_members SET name = ?, score1 = ?, score2 = ?, updated = ? "
                "WHERE team_id = ? AND user_id = ?",
                {name, score1, score2, call.now, teamId, call.userId});
        } else {
            // TeamOf was empty above, so all rows counted here are requests: with 9 a tenth is
            // taken, with 10 it is refused. Joining an open team is exempt, because it ends the
            // waiting.
            if (waits && *call.db.QueryInt("SELECT COUNT(*) FROM team_members WHERE user_id = ?",
                                           {call.userId}) >= kMaxWaiting)
                Refuse("invalid input");
            // The row starts as Awaiting for open teams too; Admit then raises it within the same
            // call, so both kinds of team share one insert.
            call.db.Run(
                "INSERT INTO team_members (team_id, user_id, member_id, name, rank, score1, score2, meta, "
                "joined, created, updated) VALUES (?, ?, ?, ?, 'Awaiting', ?, ?, '{}', ?, ?, ?)",
                {teamId, call.userId, core::RandomToken(12), name, score1, score2, call.now, call.now,
                 call.now});
        }
        if (!waits) {
            Admit(call.db, teamId, call.userId, call.now);
            RecordNotice(call.db, teamId, call.userId, "join", call.userId, call.now);
            Touch(call.db, teamId, call.now);
            Tell(chat, call.db, {Change::Kind::Joined, teamId, call.userId, call.userId});
        }
        return core::SuccessRecord();
    });

    router.Post(root + "/members/updateScore", core::Access::Player, [](Call& call) {
        const char* invalid = "invalid input";
        const std::string target = Id(call.body, "targetUserId", invalid);
        const std::string userName = Text(call.body, "userName", 1, kMaxUserName, invalid);
        const std::string teamId = Id(call.body, "teamId", invalid);
        const auto score1 = Integer(call.body, "score1", 0, kMaxScore, invalid);
        const auto score2 = Integer(call.body, "score2", 0, kMaxScore, invalid);
        // The target is accepted for the sake of the request's form but has to be the caller:
        // nobody sets another player's scores.
        if (target != call.userId) Refuse("user not found");
        if (!TeamExists(call.db, teamId)) Refuse("team not found");
        if (RankIn(call.db, teamId, call.userId) < Rank::Member) Refuse("user not found");
        // The name goes by player alone, while the scores below are tied to the named team.
        call.db.Run("UPDATE team_members SET name = ?, updated = ? WHERE user_id = ?",
                    {userName, call.now, call.userId});
        call.db.Run("UPDATE team_members SET score1 = ?, score2 = ? WHERE team_id = ? AND user_id = ?",
                    {score1, score2, teamId, call.userId});
        // The team's kept score is the sum of its members' first scores and would be stale without
        // this.
        Recount(call.db, teamId);
        return core::SuccessRecord();
    });

    router.Post(root + "/members/updateRank", core::Access::Player, [chat](Call& call) {
        const char* invalid = "invalid input";
        const std::string target = Id(call.body, "targetUserId", invalid);
        const std::string teamId = Id(call.body, "teamId", invalid);
        const Rank wanted = RankOfText(Text(call.body, "rank", 1, 16, invalid));
        // The lead cannot be handed over here: Leader is refused along with Awaiting and unknown
        // texts. It passes on when the leader's row is removed.
        if (wanted != Rank::Member && wanted != Rank::CoLeader)
            Refuse("invalid input : Only Member or Co-Leader can be entered in the rank field");
        if (!TeamExists(call.db, teamId)) Refuse("team not found");
        const Rank mine = RankIn(call.db, teamId, call.userId);
        if (mine < Rank::CoLeader) Refuse("not authorized");
        const Rank theirs = RankIn(call.db, teamId, target);
        if (theirs == Rank::None) {
            // A request withdrawn by joining elsewhere, or a player the services do not know.
            if (!TeamOf(call.db, target).empty()) Refuse("already a registered member.");
            if (!call.db.QueryInt("SELECT 1 FROM accounts WHERE user_id = ? AND deleted = 0", {target}))
                Refuse("user not found");
            Refuse("not a member of the team.");
        }
        // For a waiting player, setting the rank to Member means accepting the request, which a
        // co-leader may do too. Going straight to Co-Leader is refused; that takes a second call,
        // by the leader.
        if (theirs == Rank::Awaiting) {
            if (wanted != Rank::Member) Refuse("not a member of the team.");
            if (!TeamOf(call.db, target).empty()) Refuse("already a registered member.");
            if (MemberCount(call.db, teamId) >= kCapacity)
                Refuse("There is a limit on the number of team members.");
            Admit(call.db, teamId, target, call.now);
            // Both notices carry the accepting player as poster and the new member as subject, so
            // the one who accepted can back up either kind once.
            RecordNotice(call.db, teamId, call.userId, "accept", target, call.now);
            RecordNotice(call.db, teamId, call.userId, "join", target, call.now);
            Touch(call.db, teamId, call.now);
            Tell(chat, call.db, {Change::Kind::Accepted, teamId, target, call.userId});
            return core::SuccessRecord();
        }
        // Promoting and demoting are the leader's, for anyone but the leader.
        if (mine != Rank::Leader || theirs == Rank::Leader) Refuse("not authorized");
        // Asking for the rank already held succeeds without touching the row, so a repeated
        // request does not announce the promotion twice.
        if (wanted == theirs) return core::SuccessRecord();
        // No Recount is needed: a co-leader and a member count alike, and the kept order sets
        // apart just the leader.
        call.db.Run("UPDATE team_members SET rank = ?, updated = ? WHERE team_id = ? AND user_id = ?",
                    {RankText(wanted), call.now, teamId, target});
        Tell(chat, call.db,
             {wanted == Rank::CoLeader ? Change::Kind::Promoted : Change::Kind::Demoted, teamId, target,
              call.userId});
        return core::SuccessRecord();
    });

    router.Post(root + "/members/updateMetaData", core::Access::Player, [](Call& call) {
        const char* invalid = "invalid input";
        const std::string target = Id(call.body, "targetUserId", invalid);
        const std::string teamId = Id(call.body, "teamId", invalid);
        Json meta = MetaData(call.body, invalid);
        if (target != call.userId) Refuse(invalid);
        if (RankIn(call.db, teamId, call.userId) < Rank::Member) Refuse("user not found");
        // The lives given are the services' own count (kept in `help_count`), whatever is sent.
        meta.erase("helpCount");
        // Replaces the stored map as a whole, so entries left out of the request are gone
        // afterwards.
        call.db.Run("UPDATE team_members SET meta = ?, updated = ? WHERE team_id = ? AND user_id = ?",
                    {meta.dump(), call.now, teamId, call.userId});
        return core::SuccessRecord();
    });

    router.Post(root + "/members/delete", core::Access::Player, [chat](Call& call) {
        const char* invalid = "invalid input";
        const std::string target = Id(call.body, "targetUserId", invalid);
        const std::string teamId = Id(call.body, "teamId", invalid);
        const std::string deleteType = Text(call.body, "deleteType", 1, 8, invalid);
        if (deleteType != "Leave" && deleteType != "Kick") Refuse(invalid);
        if (deleteType == "Leave") {
            if (target != call.userId) Refuse("not authorized");
            if (RankIn(call.db, teamId, target) == Rank::None) Refuse("user not found.");
            RemoveMember(call.db, chat, teamId, target, call.now);
            // If the last member left, RemoveMember has closed the team and told the chat so. A
            // notice written now would outlast the team it names.
            if (TeamExists(call.db, teamId)) {
                RecordNotice(call.db, teamId, call.userId, "leave", call.userId, call.now);
                Touch(call.db, teamId, call.now);
                Tell(chat, call.db, {Change::Kind::Left, teamId, target, call.userId});
            }
            return core::SuccessRecord();
        }
        if (target == call.userId) Refuse(invalid);
        const Rank mine = RankIn(call.db, teamId, call.userId);
        const Rank theirs = RankIn(call.db, teamId, target);
        if (mine < Rank::CoLeader) Refuse("not authorized");
        if (theirs < Rank::Member) Refuse("user not found.");
        // One can kick strictly below one's own rank: a leader removes co-leaders and members, a
        // co-leader removes members but neither another co-leader nor the leader.
        if (theirs >= mine) Refuse("not authorized");
        // The caller stays in the team as a counted member, so this cannot close it and there is
        // no need to ask whether it still exists.
        RemoveMember(call.db, chat, teamId, target, call.now);
        // The entry keeps the player from joining again and hides the team from their lists. If
        // there already is one, it stands with its first date.
        call.db.Run("INSERT OR IGNORE INTO team_blacklist (team_id, user_id, created) VALUES (?, ?, ?)",
                    {teamId, target, call.now});
        RecordNotice(call.db, teamId, call.userId, "kicked", target, call.now);
        Touch(call.db, teamId, call.now);
        Tell(chat, call.db, {Change::Kind::Kicked, teamId, target, call.userId});
        return core::SuccessRecord();
    });

    router.Post(
        root + "/members/read", core::Access::Player,
        [](Call& call) {
            Json member;
            // A membership wins over any request; the branch below runs just when there is none.
            call.db.Query(fmt::format("SELECT {} FROM team_members WHERE user_id = ? AND rank <> 'Awaiting'",
                                      kMemberColumns),
                          {call.userId}, [&](const core::Row& row) { member = MemberRecord(row); });
            if (member.is_null()) {
                // Waiting on one or more teams: the newest request stands for the player.
                Json waiting = Json::array();
                // With no membership found, every row of this player is a request, so the rank
                // needs no filter. The list runs from oldest to newest, while the record that
                // carries it is taken from the newest.
                call.db.Query("SELECT team_id FROM team_members WHERE user_id = ? ORDER BY created, rowid",
                              {call.userId}, [&](const core::Row& row) { waiting.push_back(row.Text(0)); });
                call.db.Query(
                    fmt::format("SELECT {} FROM team_members WHERE user_id = ? ORDER BY created DESC, "
                                "rowid DESC LIMIT 1",
                                kMemberColumns),
                    {call.userId}, [&](const core::Row& row) { member = MemberRecord(row, waiting); });
            }
            if (member.is_null()) Refuse("user not found.");
            Json answer = core::SuccessRecord();
            answer["member"] = std::move(member);
            return answer;
        },
        core::Mode::Read);

    router.Post(root + "/members/refuseJoin", core::Access::Player, [](Call& call) {
        const char* invalid = "invalid input";
        const std::string target = Id(call.body, "targetUserId", invalid);
        const std::string teamId = Id(call.body, "teamId", invalid);
        if (RankIn(call.db, teamId, call.userId) < Rank::CoLeader) Refuse("not authorized");
        // Checking for Awaiting keeps this route from removing real members, which would skip the
        // recount and the passing on of the lead. The player is not barred and may ask again.
        if (RankIn(call.db, teamId, target) != Rank::Awaiting) Refuse("not awaiting user");
        call.db.Run("DELETE FROM team_members WHERE team_id = ? AND user_id = ?", {teamId, target});
        return core::SuccessRecord();
    });

    // A deleted account leaves its team as by leaving it, and withdraws its requests.
    router.OnAccountDeleted([chat, &router](core::Db& db, const std::string& userId) {
        // The team ids are gathered before anything is removed, because RemoveMember deletes from
        // the very table this query walks.
        std::vector<std::string> teams;
        db.Query("SELECT team_id FROM team_members WHERE user_id = ?", {userId},
                 [&](const core::Row& row) { teams.push_back(row.Text(0)); });
        const std::int64_t now = router.clock().Now();
        for (const std::string& teamId : teams) {
            // Has to be read before the removal. It sorts a membership, whose end the chat is told
            // of, from a request, which is withdrawn silently.
            const bool member = RankIn(db, teamId, userId) >= Rank::Member;
            RemoveMember(db, chat, teamId, userId, now);
            // A team that closed with this member has already been reported as Closed, so Left is
            // told just for teams that go on.
            if (member && TeamExists(db, teamId))
                Tell(chat, db, {Change::Kind::Left, teamId, userId, userId});
        }
    });
}

}  // namespace local_services::teams
