/*
 * Keeps two things for a player: one row with the unread reply count and push token, and a capped
 * log of the screens opened and pushes handed over. The player routes write the log through Record
 * and read the count through Unread; opening the contact screen sets the count back to zero. The
 * developer routes are the other end: one raises the count, the other reads back the log and
 * token. The FAQ is a fixed page, served without sign-in.
 */
#include "local_services/helpdesk/helpdesk.h"

namespace local_services::helpdesk {
namespace {

using core::Call;
using core::Failure;
using core::Json;

constexpr std::size_t kMaxIdLength = 64;
constexpr std::size_t kMaxMembers = 64;
constexpr std::size_t kMaxText = 1024;
constexpr std::size_t kMaxTokenLength = 256;
constexpr std::int64_t kKeptPerPlayer = 200;

// A player without a row counts as 0, so callers need not create one before asking.
std::int64_t Unread(core::Db& db, const std::string& userId) {
    return db.QueryInt("SELECT unread FROM helpdesk_players WHERE user_id = ?", {userId}).value_or(0);
}

// `detail` must be JSON text, because the developer listing parses it again without a fallback;
// both callers pass the dump of a parsed value.
void Record(core::Db& db, const std::string& userId, const char* kind, const std::string& detail,
            std::int64_t now) {
    db.Run("INSERT INTO helpdesk_records (user_id, kind, detail, created) VALUES (?, ?, ?, ?)",
           {userId, kind, detail, now});
    // Runs after the insert so that the new entry counts among the 200 kept: the 201st pushes out
    // the player's oldest. The user id is bound twice, and both are needed: the inner one picks
    // this player's newest rows, the outer one keeps the delete from reaching other players' rows.
    // Sorting by rowid keeps the order clear between entries of the same time.
    db.Run(
        "DELETE FROM helpdesk_records WHERE user_id = ? AND rowid NOT IN (SELECT rowid FROM helpdesk_records "
        "WHERE user_id = ? ORDER BY rowid DESC LIMIT ?)",
        {userId, userId, kKeptPerPlayer});
}

constexpr const char* kFaqPage = R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Glimmerfall help</title>
<style>body{font-family:sans-serif;max-width:40em;margin:2em auto;color:#2b1d4f;background:#f7f1ff}
h1{color:#6a3fc1}h2{font-size:1.1em;margin-top:1.5em}</style></head><body>
<h1>Glimmerfall help</h1>
<h2>How do I clear a level?</h2><p>Tap a group of two or more tiles of one colour to clear it, and
reach every goal shown at the top before your moves run out.</p>
<h2>Where do lives come from?</h2><p>Lives come back by themselves over time, and the heart store has
more.</p>
<h2>My progress is on another device.</h2><p>Sign in with the same account on both devices; the game
brings your progress, coins and items along.</p>
</body></html>
)";

}  // namespace

// The defaults matter: a player's row may be created by an opened screen, a token or a support
// reply, and each of those inserts leaves out the columns it does not know.
const char* const kTables = R"(
CREATE TABLE helpdesk_players (
    user_id TEXT PRIMARY KEY,
    unread INTEGER NOT NULL DEFAULT 0,
    token TEXT NOT NULL DEFAULT ''
);
CREATE TABLE helpdesk_records (
    user_id TEXT NOT NULL,
    kind TEXT NOT NULL,
    detail TEXT NOT NULL,
    created INTEGER NOT NULL
);
CREATE INDEX helpdesk_records_by_user ON helpdesk_records(user_id);
)";

void AddRoutes(core::Router& router) {
    // Handlers run after this function has returned, so the one that needs the path captures a
    // copy of it.
    const std::string root = kRoot;
    // A support screen opened: "faq" or "contact", with the player's details; opening the
    // conversation reads the replies waiting there.
    router.Post(root + "/Open", core::Access::Player, [root](Call& call) {
        const std::string screen = core::TextMember(call.body, "screen", 16);
        if (screen != "faq" && screen != "contact") throw Failure{400, "screen is not faq or contact"};
        const Json& metadata = core::TextMapMember(call.body, "metadata", kMaxMembers, kMaxText, true);
        // Makes sure the player has a row; one that exists keeps its unread count and token.
        call.db.Run("INSERT INTO helpdesk_players (user_id) VALUES (?) ON CONFLICT(user_id) DO NOTHING",
                    {call.userId});
        Record(call.db, call.userId, screen == "faq" ? "faq" : "contact", metadata.dump(), call.now);
        Json answer = core::SuccessRecord();
        // Read before the reset below, so the answer still tells how many replies were waiting.
        // With 3 unread, opening "contact" answers 3 and a later UnreadCount answers 0; opening
        // "faq" answers 3 and leaves them unread.
        answer["unreadCount"] = Unread(call.db, call.userId);
        if (screen == "contact")
            call.db.Run("UPDATE helpdesk_players SET unread = 0 WHERE user_id = ?", {call.userId});
        // Both screens get the same page path, "/helpdesk/faq".
        answer["page"] = root + "/faq";
        return answer;
    });

    router.Post(root + "/UnreadCount", core::Access::Player, [](Call& call) {
        Json answer = core::SuccessRecord();
        answer["unreadCount"] = Unread(call.db, call.userId);
        return answer;
    });

    router.Post(root + "/RegisterToken", core::Access::Player, [](Call& call) {
        const std::string token = core::TextMember(call.body, "token", kMaxTokenLength);
        // One token is held per player, so a token from a second device replaces the first. The
        // unread count of an existing row is untouched.
        call.db.Run(
            "INSERT INTO helpdesk_players (user_id, token) VALUES (?, ?) "
            "ON CONFLICT(user_id) DO UPDATE SET token = excluded.token",
            {call.userId, token});
        return core::SuccessRecord();
    });

    // A push of the help desk's own, handed over by the device.
    router.Post(root + "/Notification", core::Access::Player, [](Call& call) {
        const Json& data = core::TextMapMember(call.body, "data", kMaxMembers, kMaxText, true);
        // A push without an origin reads as an empty text and is refused like one of another
        // origin, before anything is recorded.
        if (data.value("origin", "") != "helpshift") throw Failure{400, "data is not the help desk's"};
        Record(call.db, call.userId, "notification", data.dump(), call.now);
        return core::SuccessRecord();
    });

    router.Get(root + "/faq", core::Access::Open,
               [](Call&) { return core::Reply{kFaqPage, "text/html; charset=utf-8"}; });

    router.OnAccountDeleted([](core::Db& db, const std::string& userId) {
        db.Run("DELETE FROM helpdesk_players WHERE user_id = ?", {userId});
        db.Run("DELETE FROM helpdesk_records WHERE user_id = ?", {userId});
    });

    // Developer: support answers the player's conversation (one more unread reply).
    router.Post("/developer/PostSupportReply", core::Access::Developer, [](Call& call) {
        const std::string userId = core::TextMember(call.body, "userId", kMaxIdLength);
        if (!call.db.QueryInt("SELECT 1 FROM accounts WHERE user_id = ? AND deleted = 0", {userId}))
            throw Failure{404, "No such account"};
        // The first reply creates the row with 1; later ones add to the stored count, so three
        // replies without a visit to the contact screen give 3. The reply's text is not read here:
        // the count is all that changes.
        call.db.Run(
            "INSERT INTO helpdesk_players (user_id, unread) VALUES (?, 1) "
            "ON CONFLICT(user_id) DO UPDATE SET unread = unread + 1",
            {userId});
        Json answer = core::SuccessRecord();
        answer["unreadCount"] = Unread(call.db, userId);
        return answer;
    });

    // Developer: what the help desk received of a player, oldest first.
    router.Post("/developer/HelpdeskRecords", core::Access::Developer, [](Call& call) {
        const std::string userId = core::TextMember(call.body, "userId", kMaxIdLength);
        Json records = Json::array();
        // No account check here: an unknown player yields an empty list and an empty token. The
        // rowid order is the order of recording.
        call.db.Query("SELECT kind, detail FROM helpdesk_records WHERE user_id = ? ORDER BY rowid", {userId},
                      [&](const core::Row& row) {
                          records.push_back({{"kind", row.Text(0)}, {"detail", Json::parse(row.Text(1))}});
                      });
        Json answer = core::SuccessRecord();
        answer["records"] = std::move(records);
        answer["token"] =
            call.db.QueryText("SELECT token FROM helpdesk_players WHERE user_id = ?", {userId}).value_or("");
        return answer;
    });
}

}  // namespace local_services::helpdesk
