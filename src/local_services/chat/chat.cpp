/*
 * Runs team chat and gifts of lives over a polling transport whose messages are packets typed by
 * their first character. A connect packet ties a session to the player whose key it carries; an
 * event packet goes from OnMessage through OnEvent to Dispatch, which applies the rules inside a
 * store read or transaction. Dispatch gathers its messages in an Outbox, sent once the store work
 * has ended. Changes made by the team routes come in separately, through MembershipChanged. The
 * maps connections_ and unconnectedSince_ are guarded by mutex_, which is let go before calls into
 * the rooms or the transport.
 */
#include "local_services/chat/chat.h"

#include <optional>
#include <string_view>

#include "local_services/core/secrets.h"

namespace local_services::chat {
namespace {

using core::Json;
using teams::Rank;

constexpr std::size_t kMaxIdLength = 64;

// Packet types of the protocol spoken inside the transport's messages.
constexpr char kConnect = '0';
// Used both ways: a client sends it to leave, and Disconnect sends it before closing the session.
constexpr char kDisconnect = '1';
constexpr char kEvent = '2';
constexpr char kAck = '3';
constexpr char kConnectError = '4';

// Without the replace handler, dump throws on text that is not valid UTF-8, and one bad byte from
// a client would end the whole event.
std::string Dump(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The event "kick" with the payload {"userId":"u1"} becomes 2["kick",{"userId":"u1"}].
std::string EventPacket(const std::string& event, const Json& payload) {
    return kEvent + Dump(Json::array({event, payload}));
}

// The prefixes keep teams and players apart among the rooms: team 7 and user 7 have different room
// names.
std::string TeamRoom(const std::string& teamId) {
    return "team:" + teamId;
}
std::string UserRoom(const std::string& userId) {
    return "user:" + userId;
}

// The events that keep something; the others only read.
bool Writes(std::string_view event) {
    // OnEvent takes a transaction for these names and a plain read for the rest, so an event added
    // to Dispatch that changes the store must be named here too.
    return event == "chat" || event == "requestHeart" || event == "sendHeart" || event == "deleteChat" ||
           event == "heartMessageReceive";
}

// The player whose live session has this key digest.
std::optional<std::string> SessionUser(core::Db& db, const std::string& digest) {
    // A revoked session or a deleted account gives no value, just as an unknown digest does, so
    // callers need one test for all three.
    return db.QueryText(
        "SELECT s.user_id FROM sessions s JOIN accounts a ON a.user_id = s.user_id "
        "WHERE s.key_digest = ? AND s.revoked = 0 AND a.deleted = 0",
        {digest});
}

// An event the rules refuse; `reply` is an answer event the client waits for anyway.
struct Refusal {
    // Goes to the client in the acknowledgement, if it asked for one.
    std::string reason;
    std::string reply;
};
// The connection's key has died: the connection ends.
struct SessionEnded {};

// Throwing ends the work from any depth of Dispatch or its helpers; OnEvent catches it and drops
// the messages gathered so far.
[[noreturn]] void Refuse(std::string reason, std::string reply = {}) {
    throw Refusal{std::move(reason), std::move(reply)};
}

// Reads one text member and refuses the event if it breaks the bounds. With least 0, a missing or
// null member reads as empty text. Lengths are in UTF-16 units, so an emoji outside the basic
// plane counts as two. Tabs and other control characters are refused, and a line feed passes only
// when newlines is set.
std::string Text(const Json& data, const char* name, std::size_t least, std::size_t most,
                 bool newlines = false) {
    const auto member = data.find(name);
    if (member == data.end() || member->is_null()) {
        if (least > 0) Refuse(std::string(name) + " is missing");
        return {};
    }
    if (!member->is_string()) Refuse(std::string(name) + " must be text");
    const auto& text = member->get_ref<const std::string&>();
    const std::size_t length = teams::Utf16Length(text);
    if (length < least || length > most) Refuse(std::string(name) + " is out of bounds");
    for (const char c : text) {
        // Where char is signed, the bytes of UTF-8 text above 0x7f are negative; without the cast
        // they would fall below 0x20 and be refused as control characters.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && !(newlines && c == '\n')) || byte == 0x7f)
            Refuse(std::string(name) + " holds a control character");
    }
    return text;
}

std::string Id(const Json& data, const char* name) {
    return Text(data, name, 1, kMaxIdLength);
}

// Gives an empty name for a player with no row in the team, as after leaving it.
std::string MemberName(core::Db& db, const std::string& teamId, const std::string& userId) {
    return db.QueryText("SELECT name FROM team_members WHERE team_id = ? AND user_id = ?", {teamId, userId})
        .value_or(std::string());
}

// LineRecord reads these by position, 0 for chat_id up to 10 for seq, so the order here and the
// numbers there must change together.
constexpr const char* kLineColumns =
    "chat_id, team_id, type, sub_type, user_id, user_name, context, senders, created, updated, seq";

Json LineRecord(const core::Row& row) {
    // Parsing without exceptions yields a discarded value for bad text; that is not an array, so
    // the line goes out with no givers instead of failing.
    Json senders = Json::parse(row.Text(7), nullptr, false);
    if (!senders.is_array()) senders = Json::array();
    const bool request = row.Text(2) == "h";
    // A lives request carries its givers twice: as a list in senders, and as JSON text in extra,
    // such as {"sender":["u1"]}. Other lines have an empty extra.
    return Json{{"_id", row.Text(0)},
                {"teamId", row.Text(1)},
                {"type", row.Text(2)},
                {"subType", row.Text(3)},
                {"userId", row.Text(4)},
                {"userName", row.Text(5)},
                {"context", row.Text(6)},
                {"extra", request ? Dump(Json{{"sender", senders}}) : std::string()},
                {"senders", senders},
                {"createdAt", teams::IsoTime(row.Int(8))},
                {"updatedAt", teams::IsoTime(row.Int(9))},
                {"seq", row.Int(10)}};
}

// Stores a line and returns it in the form clients get. Only type h starts as open. In the
// trimming, OFFSET kKeptLines finds the newest line that is one too many, and it goes with those
// before it; in a team with fewer lines the subquery is null and the delete matches nothing.
Json AddLine(core::Db& db, const std::string& teamId, const std::string& type, const std::string& subType,
             const std::string& userId, const std::string& userName, const std::string& context,
             std::int64_t now) {
    const std::string chatId = core::RandomToken(12);
    // A line's place in its team's chat is the next number there: writes run one at a time, so
    // the numbers follow the order the lines were taken in, also within one second.
    db.Run(
        "INSERT INTO chat_lines (chat_id, team_id, type, sub_type, user_id, user_name, context, senders, "
        "open, deleted, created, updated, seq) VALUES (?, ?, ?, ?, ?, ?, ?, '[]', ?, 0, ?, ?, "
        "(SELECT COALESCE(MAX(seq), 0) + 1 FROM chat_lines WHERE team_id = ?))",
        {chatId, teamId, type, subType, userId, userName, context, std::int64_t{type == "h"}, now, now,
         teamId});
    // A team keeps its newest lines only, so that no flood grows the store without end.
    db.Run(
        "DELETE FROM chat_lines WHERE team_id = ? AND seq <= (SELECT seq FROM chat_lines "
        "WHERE team_id = ? ORDER BY seq DESC LIMIT 1 OFFSET ?)",
        {teamId, teamId, std::int64_t{kKeptLines}});
    // Read back from the table because seq is worked out inside the insert.
    Json record;
    db.Query(std::string("SELECT ") + kLineColumns + " FROM chat_lines WHERE chat_id = ?", {chatId},
             [&](const core::Row& row) { record = LineRecord(row); });
    return record;
}

// The player's open lives requests in a team.
std::vector<std::string> OpenRequests(core::Db& db, const std::string& teamId, const std::string& userId) {
    // The ids are collected first, so callers can change these rows after the query over them has
    // ended.
    std::vector<std::string> ids;
    db.Query(
        "SELECT chat_id FROM chat_lines WHERE team_id = ? AND user_id = ? AND type = 'h' AND open = 1 "
        "AND deleted = 0",
        {teamId, userId}, [&](const core::Row& row) { ids.push_back(row.Text(0)); });
    return ids;
}

}  // namespace

// A gift's delivered is null while it waits and holds a time once handed over. A deleted line
// keeps its row and is filtered out by the queries. The seq column that the code reads is added by
// kSequenceTables, which therefore has to run after this.
const char* const kTables = R"(
CREATE TABLE chat_lines (
    chat_id TEXT PRIMARY KEY,
    team_id TEXT NOT NULL,
    type TEXT NOT NULL,
    sub_type TEXT NOT NULL,
    user_id TEXT NOT NULL,
    user_name TEXT NOT NULL,
    context TEXT NOT NULL,
    senders TEXT NOT NULL,
    open INTEGER NOT NULL,
    deleted INTEGER NOT NULL,
    created INTEGER NOT NULL,
    updated INTEGER NOT NULL
);
CREATE INDEX chat_lines_by_team ON chat_lines(team_id, created);
CREATE TABLE heart_gifts (
    gift_id TEXT PRIMARY KEY,
    user_id TEXT NOT NULL,
    sender_id TEXT NOT NULL,
    sender_name TEXT NOT NULL,
    team_id TEXT NOT NULL,
    created INTEGER NOT NULL,
    delivered INTEGER
);
CREATE INDEX heart_gifts_by_user ON heart_gifts(user_id);
)";

// Lines stored before they were numbered keep the order they were read in until then: the second
// they came, then the order of their rows.
const char* const kSequenceTables = R"(
ALTER TABLE chat_lines ADD COLUMN seq INTEGER NOT NULL DEFAULT 0;
UPDATE chat_lines SET seq = (SELECT COUNT(*) FROM chat_lines AS earlier
    WHERE earlier.team_id = chat_lines.team_id AND (earlier.created < chat_lines.created OR
        (earlier.created = chat_lines.created AND earlier.rowid <= chat_lines.rowid)));
CREATE INDEX chat_lines_in_order ON chat_lines(team_id, seq);
)";

// One row a player, whatever the team. As the time is kept apart from the chat lines, deleting a
// request or closing a team does not shorten the wait for the next one.
const char* const kRequestTables = R"(
CREATE TABLE heart_requests (
    user_id TEXT PRIMARY KEY,
    asked INTEGER NOT NULL
);
)";

// The packet's text is made at once, but nothing is sent until OnEvent goes through the lists
// after the store work.
void ChatServer::Outbox::Room(const std::string& room, const std::string& event, const Json& payload) {
    toRooms.emplace_back(room, EventPacket(event, payload));
}

void ChatServer::Outbox::Caller(const std::string& event, const Json& payload) {
    toCaller.push_back(EventPacket(event, payload));
}

ChatServer::ChatServer(httplib::Server& http, core::Router& router, PollingOptions options)
    : router_(router), connectWait_(options.pingTimeout) {
    // The rooms send through polling_, which is built just after them. The closure looks the
    // pointer up when it is called, so nothing may be published before both exist.
    rooms_ = std::make_unique<LocalRooms>(
        [this](const std::string& sid, const std::string& packet) { polling_->Send(sid, packet); });
    polling_ = std::make_unique<Polling>(
        options,
        PollingEvents{
            .message = [this](const std::string& sid, std::string_view text) { OnMessage(sid, text); },
            .closed = [this](const std::string& sid) { OnClosed(sid); },
            .pinged = [this](const std::string& sid) { CheckSession(sid); },
        });
    // These handlers, like the account callback below, hold a bare pointer to this object, so it
    // must outlive their use by the server and the router.
    const auto serve = [this](const httplib::Request& request, httplib::Response& response) {
        polling_->Serve(request, response);
    };
    http.Get(kPath, serve);
    http.Post(kPath, serve);

    // The lives waiting for a deleted account go, and so do its connections.
    router.OnAccountDeleted([this](core::Db& db, const std::string& userId) {
        db.Run("DELETE FROM heart_gifts WHERE user_id = ? AND delivered IS NULL", {userId});
        db.Run("DELETE FROM heart_requests WHERE user_id = ?", {userId});
        // The ids are copied under the lock and the connections ended after it, because closing
        // leads to OnClosed, which takes the same mutex and would deadlock.
        std::vector<std::string> sids;
        {
            std::lock_guard lock(mutex_);
            for (const auto& [sid, connection] : connections_)
                if (connection.userId == userId) sids.push_back(sid);
        }
        for (const std::string& sid : sids)
            Disconnect(sid);
    });
}

ChatServer::~ChatServer() {
    // An owner may have called Shutdown already, so the transport's own Shutdown can be reached
    // twice.
    Shutdown();
}

void ChatServer::Shutdown() {
    polling_->Shutdown();
}

void ChatServer::OnMessage(const std::string& sid, std::string_view message) {
    if (message.empty()) return;
    const char type = message[0];
    std::string_view rest = message.substr(1);
    // Only the main namespace exists.
    if (!rest.empty() && rest[0] == '/') {
        // A message 0/x,{} names the namespace /x and is answered with an error under that name;
        // other packet types for it are dropped. A message 0/,{} goes on with {} as the rest.
        // Without a comma, the whole rest is the name.
        const auto comma = rest.find(',');
        const std::string name(rest.substr(0, comma));
        if (name != "/") {
            if (type == kConnect)
                polling_->Send(sid,
                               kConnectError + name + "," + Dump(Json{{"message", "Invalid namespace"}}));
            return;
        }
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    switch (type) {
        case kConnect:
            return OnConnect(sid, rest);
        case kDisconnect: {
            // The client leaves the chat, but its transport session stays open: it may connect
            // again on it, or CheckSession closes it after the wait.
            rooms_->LeaveAll(sid);
            std::lock_guard lock(mutex_);
            connections_.erase(sid);
            return;
        }
        case kEvent: {
            // An event may carry a number to be acknowledged by. In 25["chat",{}] the rest is
            // 5["chat",{}], so the id is 5 and the body starts at the bracket. Without digits the
            // id is empty and no acknowledgement is sent.
            std::size_t digits = 0;
            while (digits < rest.size() && digits < 10 && rest[digits] >= '0' && rest[digits] <= '9')
                ++digits;
            return OnEvent(sid, rest.substr(digits), std::string(rest.substr(0, digits)));
        }
        case kAck:
            return;  // nothing here asks the client for an answer
        default:
            polling_->Close(sid);  // binary packets and unknown types are not spoken here
    }
}

void ChatServer::OnConnect(const std::string& sid, std::string_view payload) {
    // What clients send is read within the services' bounds of depth and width, as every body is.
    const Json auth = payload.empty() ? Json::object() : core::ParseJsonText(payload).value_or(Json());
    // Stays empty when the key is missing, not text, empty or longer than 256 bytes. The lookup is
    // then skipped and the client gets the same error as for an unknown key.
    std::string digest;
    if (auth.is_object() && auth.contains("apiKey") && auth["apiKey"].is_string()) {
        const auto& key = auth["apiKey"].get_ref<const std::string&>();
        if (!key.empty() && key.size() <= 256) digest = core::KeyDigest(key);
    }
    std::optional<std::string> userId;
    if (!digest.empty()) {
        // A store failure leaves userId without a value, so the connect is refused: nobody is let
        // in unless the key was found.
        try {
            userId = router_.store().Read([&](core::Db& db) { return SessionUser(db, digest); });
        } catch (const core::StoreError&) {
        }
    }
    if (!userId) {
        // The session stays open after this, so the client can try another connect on it until
        // CheckSession ends it.
        polling_->Send(sid, kConnectError + Dump(Json{{"message", core::kInvalidCredentials}}));
        return;
    }
    const std::string socketId = core::RandomToken(10);
    {
        // A second connect changes nothing, even with another key: the session keeps its first
        // player until it disconnects. The lookup above runs without the lock, so the test has to
        // be made here, in one step with the insert.
        std::lock_guard lock(mutex_);
        if (connections_.count(sid)) return;  // connected already
        connections_[sid] = Connection{sid, *userId, digest, socketId};
        unconnectedSince_.erase(sid);
    }
    // The player's room is joined before the answer goes out, so a message published to the player
    // right after the client sees the answer has a way to reach it.
    rooms_->Join(UserRoom(*userId), sid);
    polling_->Send(sid, kConnect + Dump(Json{{"sid", socketId}}));
    // Asks the client to identify itself. Until its responseInfo arrives, registered stays false
    // and Dispatch refuses its other events.
    polling_->Send(sid, EventPacket("requestInfo", Json{{"cid", socketId}}));
}

void ChatServer::OnEvent(const std::string& sid, std::string_view body, const std::string& ackId) {
    const Json packet = core::ParseJsonText(body).value_or(Json());
    // Dispatch works on a copy, so the mutex is not held during store work. What it changes in the
    // copy is written back below, and only if the event succeeds.
    std::optional<Connection> connection;
    {
        std::lock_guard lock(mutex_);
        if (const auto found = connections_.find(sid); found != connections_.end())
            connection = found->second;
    }
    if (!connection) return;  // an event before the connect is dropped
    Outbox out;
    std::string reason;
    try {
        if (!packet.is_array() || packet.empty() || !packet[0].is_string()) Refuse("not an event");
        const std::string event = packet[0].get<std::string>();
        const Json data = packet.size() > 1 ? packet[1] : Json();
        const auto work = [&](core::Db& db) {
            // The key is looked up again for each event, in the same store work as the event
            // itself, so a revoked session can do nothing more even between two pings. A missing
            // user compares unequal.
            if (SessionUser(db, connection->keyDigest) != connection->userId) throw SessionEnded{};
            Dispatch(db, *connection, event, data, out, router_.clock().Now());
        };
        // Only what keeps something takes the writer; the rest reads beside it.
        if (Writes(event))
            router_.store().Transaction(work);
        else
            router_.store().Read(work);
        // The connection is looked up anew, as it may have closed meanwhile. These two fields are
        // the ones Dispatch may change.
        std::unique_lock lock(mutex_);
        if (const auto found = connections_.find(sid); found != connections_.end()) {
            found->second.registered = connection->registered;
            found->second.offeredGifts = connection->offeredGifts;
        } else {
            // The connection ended while its event ran: a room it entered meanwhile lets it go.
            lock.unlock();
            rooms_->LeaveAll(sid);
        }
    } catch (const SessionEnded&) {
        // No acknowledgement follows; the client gets the disconnect packet instead.
        Disconnect(sid);
        return;
    } catch (const Refusal& refusal) {
        reason = refusal.reason;
        // Messages gathered before the refusal are dropped, so nobody hears of something that was
        // refused. A non-member entering a team's chat, for example, gets just enterTeamResult
        // with result false.
        out = {};
        if (!refusal.reply.empty()) out.Caller(refusal.reply, Json{{"result", false}});
    } catch (const std::exception&) {
        reason = "The services failed";
        out = {};
    } catch (const core::StoreError&) {
        reason = "The services failed";
        out = {};
    }
    // Sent after the store work has ended without an error, so no client is told of a line that
    // failed to be stored. Rooms come first, then the caller, then the acknowledgement.
    for (const auto& [room, text] : out.toRooms)
        rooms_->Publish(room, text);
    for (const std::string& text : out.toCaller)
        polling_->Send(sid, text);
    // For id 5 a success is sent as 35[{"result":"success"}]. A client that gave no id does not
    // learn the reason of a refusal.
    if (!ackId.empty()) {
        const Json answer =
            reason.empty() ? Json{{"result", "success"}} : Json{{"result", "failure"}, {"reason", reason}};
        polling_->Send(sid, kAck + ackId + Dump(Json::array({answer})));
    }
}

// Applies one event: it returns when the event is done and throws through Refuse when it is not
// allowed. The branches run in order: identification first, then the waiting gifts, which need no
// team, then those that need a teamId. Room joins and leaves take effect at once; messages wait in
// out.
void ChatServer::Dispatch(core::Db& db, Connection& connection, const std::string& event, const Json& data,
                          Outbox& out, std::int64_t now) {
    if (!data.is_object()) Refuse("the event's record must be an object");
    const std::string& me = connection.userId;
    // Every id that names the speaker must be the key's own.
    const auto self = [&](const char* member) {
        if (Id(data, member) != me) Refuse(std::string(member) + " is not the speaker");
    };
    if (event == "responseInfo") {
        self("userId");
        connection.registered = true;
        return;
    }
    if (!connection.registered) Refuse("the connection has not identified itself");
    if (event == "checkHeartMessage") {
        self("userId");
        Json gifts = Json::array();
        // Replaced by what this query finds. Nothing is marked as delivered yet, so a client that
        // asks again before confirming is offered the same gifts again.
        connection.offeredGifts.clear();
        db.Query(
            "SELECT gift_id, sender_id, sender_name FROM heart_gifts WHERE user_id = ? AND delivered IS NULL "
            "ORDER BY created, rowid",
            {me}, [&](const core::Row& row) {
                connection.offeredGifts.push_back(row.Text(0));
                gifts.push_back({{"_id", row.Text(0)}, {"userId", row.Text(1)}, {"senderName", row.Text(2)}});
            });
        out.Caller("heartMessage", gifts);
        return;
    }
    if (event == "heartMessageReceive") {
        self("userId");
        // Only what this connection was shown is handed over; lives that came since still wait.
        for (const std::string& giftId : connection.offeredGifts)
            db.Run(
                "UPDATE heart_gifts SET delivered = ? WHERE gift_id = ? AND user_id = ? AND delivered IS "
                "NULL",
                {now, giftId, me});
        // A second receipt therefore hands over nothing until the client has asked for its gifts
        // again.
        connection.offeredGifts.clear();
        return;
    }

    const std::string teamId = Id(data, "teamId");
    // Read in the same store work as the change it permits. The comparisons below rely on the
    // ranks being ordered None, Awaiting, Member, CoLeader.
    const Rank rank = teams::RankIn(db, teamId, me);
    const std::string room = TeamRoom(teamId);
    if (event == "enterTeamChat") {
        self("userId");
        if (rank == Rank::None) Refuse("not a member of the team", "enterTeamResult");
        // One who waits for an answer hears only what is sent to them.
        if (rank >= Rank::Member) rooms_->Join(room, connection.sid);
        out.Caller("enterTeamResult", Json{{"result", true}});
        return;
    }
    if (event == "leaveTeamChat") {
        // The rank is not asked for, so a player who is no longer in the team can still leave its
        // room.
        self("userId");
        rooms_->Leave(room, connection.sid);
        out.Caller("leaveTeamResult", Json{{"result", true}});
        return;
    }
    if (event == "chatlog") {
        if (rank < Rank::Member) Refuse("not a member of the team");
        // The newest lines, oldest first; closed lives requests are left out.
        Json lines = Json::array();
        // The inner query picks the newest lines and the outer one turns them round. With a limit
        // of 3 and numbers 1 to 5, the inner gives 5, 4, 3 and the client gets 3, 4, 5.
        db.Query(std::string("SELECT ") + kLineColumns +
                     " FROM (SELECT * FROM chat_lines WHERE team_id = ? AND deleted = 0 AND "
                     "NOT (type = 'h' AND open = 0) ORDER BY seq DESC LIMIT ?) AS newest ORDER BY seq",
                 {teamId, std::int64_t{kLogLines}},
                 [&](const core::Row& row) { lines.push_back(LineRecord(row)); });
        out.Caller("chatlog", lines);
        return;
    }
    if (event == "chat") {
        const std::string type = Text(data, "type", 1, 1);
        const std::string subType = Text(data, "subType", 0, 8);
        const std::string userId = Id(data, "userId");
        const std::string message = Text(data, "message", 1, kMaxMessage, true);
        std::string name;
        // Type n is a member's own line, and j comes from a player whose request to join is still
        // waiting. Neither may speak for another player.
        if (type == "n" || type == "j") {
            self("userId");
            if (!subType.empty()) Refuse("only a notice has a sub-type");
            if (type == "n" && rank < Rank::Member) Refuse("not a member of the team");
            if (type == "j" && rank != Rank::Awaiting) Refuse("no join request is waiting");
            name = MemberName(db, teamId, me);
        } else if (type == "s") {
            // A notice stands for a change the team routes made, once.
            bool allowed = false;
            // Here userId is the accepted player, who need not be the speaker, so self is not
            // called. Any sub-type not named here leaves allowed false.
            if (subType == "accept") {
                allowed = teams::TakeNotice(db, teamId, me, subType, userId, now);
            } else if (subType == "join" || subType == "leave" || subType == "kicked") {
                self("userId");
                allowed = teams::TakeNotice(db, teamId, me, subType, "", now);
            }
            if (!allowed) Refuse("no such change to tell");
            // After leaving or being kicked, a player may have no row in the team, so the name the
            // client sent stands in, within the usual bounds.
            name = MemberName(db, teamId, userId);
            if (name.empty()) name = Text(data, "userName", 1, teams::kMaxUserName);
        } else {
            Refuse("this type of line is the services' own");
        }
        const Json line = AddLine(db, teamId, type, subType, userId, name, message, now);
        out.Room(room, "chat", line);
        // The accepted player waits outside the room and learns of it from this line.
        if (subType == "accept") out.Room(UserRoom(userId), "chat", line);
        return;
    }
    if (event == "requestHeart") {
        self("requestUserId");
        if (Text(data, "type", 1, 1) != "h") Refuse("a lives request is of type h");
        const std::string message = Text(data, "message", 1, kMaxMessage, true);
        if (rank < Rank::Member) Refuse("not a member of the team");
        // Lives are asked for once in four hours, in whichever team, or helpers could be paid
        // for gifts without end.
        const auto asked = db.QueryInt("SELECT asked FROM heart_requests WHERE user_id = ?", {me});
        // A request made exactly kRequestCooldown after the last one is taken; one second earlier
        // is refused. A player who never asked has no row and passes.
        if (asked && now - *asked < kRequestCooldown) Refuse("lives were asked for less than 4 hours ago");
        db.Run(
            "INSERT INTO heart_requests (user_id, asked) VALUES (?, ?) "
            "ON CONFLICT (user_id) DO UPDATE SET asked = excluded.asked",
            {me, now});
        // One open request a player: a new one takes the place of the old.
        for (const std::string& chatId : OpenRequests(db, teamId, me)) {
            // The old request is announced as deleted before the new line goes out, so the room
            // does not show two at once.
            db.Run("UPDATE chat_lines SET deleted = 1, updated = ? WHERE chat_id = ?", {now, chatId});
            out.Room(room, "deleteChat", Json{{"chatId", chatId}});
        }
        out.Room(room, "chat", AddLine(db, teamId, "h", "", me, MemberName(db, teamId, me), message, now));
        return;
    }
    if (event == "sendHeart") {
        self("senderUserId");
        const std::string asker = Id(data, "requestUserId");
        if (rank < Rank::Member) Refuse("not a member of the team");
        // Nobody can give to their own request; the answer is the same as for a second gift.
        if (asker == me) Refuse("already sent");
        std::optional<std::string> chatId;
        Json givers;
        db.Query(
            "SELECT chat_id, senders FROM chat_lines WHERE team_id = ? AND user_id = ? AND type = 'h' AND "
            "open = 1 "
            "AND deleted = 0 ORDER BY seq DESC LIMIT 1",
            {teamId, asker}, [&](const core::Row& row) {
                chatId = row.Text(0);
                givers = Json::parse(row.Text(1), nullptr, false);
            });
        if (!chatId) Refuse("no open lives request");
        // Unreadable text in the store counts as no givers yet.
        if (!givers.is_array()) givers = Json::array();
        for (const Json& giver : givers)
            if (giver == me) Refuse("already sent");
        givers.push_back(me);
        // If the limit were 5, the fourth giver would leave the request open and the fifth would
        // close it. A closed request is no longer found by the query above and drops out of the
        // chat log.
        const bool stillOpen = static_cast<int>(givers.size()) < kGiversPerRequest;
        db.Run("UPDATE chat_lines SET senders = ?, open = ?, updated = ? WHERE chat_id = ?",
               {Dump(givers), std::int64_t{stillOpen}, now, *chatId});
        db.Run(
            "UPDATE team_members SET help_count = help_count + 1, updated = ? WHERE team_id = ? AND user_id "
            "= ?",
            {now, teamId, me});
        const std::string giverName = MemberName(db, teamId, me);
        // An asker who is online has the life at once; one who is away finds it at their next visit.
        const bool online = IsOnline(asker);
        // The same online value decides both the row and the heartReceive message, so a life goes
        // one way only: told now and stored as delivered, or left null for checkHeartMessage to
        // offer.
        db.Run(
            "INSERT INTO heart_gifts (gift_id, user_id, sender_id, sender_name, team_id, created, delivered) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)",
            {core::RandomToken(12), asker, me, giverName, teamId, now,
             online ? core::Param{now} : core::Param{nullptr}});
        out.Room(room, "raiseHeartCount",
                 Json{{"teamId", teamId}, {"requestUserId", asker}, {"senderUserId", me}, {"type", "h"}});
        if (online) out.Room(UserRoom(asker), "heartReceive", Json{{"userName", giverName}});
        return;
    }
    if (event == "deleteChat") {
        const std::string chatId = Id(data, "chatId");
        // The line must belong to the team whose rank was read, so a co-leader of one team cannot
        // delete another team's lines. A writer may delete their own line whatever their rank is
        // now.
        const auto writer =
            db.QueryText("SELECT user_id FROM chat_lines WHERE chat_id = ? AND team_id = ? AND deleted = 0",
                         {chatId, teamId});
        if (!writer) Refuse("no such line");
        if (*writer != me && rank < Rank::CoLeader) Refuse("not authorized");
        db.Run("UPDATE chat_lines SET deleted = 1, updated = ? WHERE chat_id = ?", {now, chatId});
        out.Room(room, "deleteChat", Json{{"chatId", chatId}});
        return;
    }
    if (event == "kick") {
        const std::string kicked = Id(data, "userId");
        // This event removes nobody; it announces a kick already in the store. The player must be
        // out of the team and on its blacklist, or the room would be told of something that did
        // not happen.
        if (rank < Rank::CoLeader) Refuse("not authorized");
        if (teams::RankIn(db, teamId, kicked) != Rank::None ||
            !db.QueryInt("SELECT 1 FROM team_blacklist WHERE team_id = ? AND user_id = ?", {teamId, kicked}))
            Refuse("the player was not kicked");
        out.Room(room, "kick", Json{{"userId", kicked}});
        return;
    }
    if (event == "joinPrivateTeamResult") {
        const std::string asker = Id(data, "requestUserId");
        const auto result = data.find("result");
        if (result == data.end() || !result->is_boolean()) Refuse("result must be true or false");
        if (rank < Rank::CoLeader) Refuse("not authorized");
        const Rank theirs = teams::RankIn(db, teamId, asker);
        // A yes is passed on only when the asker is a member by now, and a no only when they have
        // no rank at all. While the request is still waiting, both are refused.
        if (result->get<bool>() ? theirs < Rank::Member : theirs >= Rank::Awaiting)
            Refuse("the answer does not match the player's membership");
        out.Room(UserRoom(asker), "joinPrivateTeamResult", Json{{"teamId", teamId}, {"result", *result}});
        return;
    }
    Refuse("unknown event");
}

// A connection that has not identified itself counts as away, so a life given then is kept for its
// first checkHeartMessage. The function takes mutex_, so callers must not hold it.
bool ChatServer::IsOnline(const std::string& userId) const {
    std::lock_guard lock(mutex_);
    for (const auto& [sid, connection] : connections_)
        if (connection.userId == userId && connection.registered) return true;
    return false;
}

// A player may be connected several times, and each session leaves the room. The rooms are called
// after the lock is released.
void ChatServer::LeaveTeamRoom(const std::string& userId, const std::string& teamId) {
    std::vector<std::string> sids;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [sid, connection] : connections_)
            if (connection.userId == userId) sids.push_back(sid);
    }
    for (const std::string& sid : sids)
        rooms_->Leave(TeamRoom(teamId), sid);
}

// Works in the caller's store access and publishes straight to the rooms, without an Outbox.
void ChatServer::MembershipChanged(core::Db& db, const teams::Change& change) {
    using Kind = teams::Change::Kind;
    const std::int64_t now = router_.clock().Now();
    switch (change.kind) {
        case Kind::Joined:
        case Kind::Accepted:
            return;  // the player enters the room themselves
        case Kind::Left:
        case Kind::Kicked: {
            // A member who goes takes their open lives request along, and hears the room no more.
            for (const std::string& chatId : OpenRequests(db, change.teamId, change.userId)) {
                db.Run("UPDATE chat_lines SET deleted = 1, updated = ? WHERE chat_id = ?", {now, chatId});
                rooms_->Publish(TeamRoom(change.teamId), EventPacket("deleteChat", Json{{"chatId", chatId}}));
            }
            // Comes after the deletions are published, so the leaving player's own clients hear
            // them too. The kick then has to go to the player's own room, as they are out of the
            // team's.
            LeaveTeamRoom(change.userId, change.teamId);
            if (change.kind == Kind::Kicked)
                rooms_->Publish(UserRoom(change.userId),
                                EventPacket("kick", Json{{"userId", change.userId}}));
            return;
        }
        case Kind::Promoted:
        case Kind::Demoted: {
            // No client tells of a rank's change, so the services do, for every member to see at once.
            const bool promoted = change.kind == Kind::Promoted;
            const std::string name = MemberName(db, change.teamId, change.userId);
            // Clients cannot send these two sub-types: the chat event refuses a notice that is not
            // accept, join, leave or kicked.
            const Json line = AddLine(
                db, change.teamId, "s", promoted ? "promote" : "demote", change.userId, name,
                promoted ? name + " has been promoted to Co-Leader!" : name + " is a Member again.", now);
            rooms_->Publish(TeamRoom(change.teamId), EventPacket("chat", line));
            return;
        }
        case Kind::Closed:
            // The lines are removed for good here, not just marked. Gifts stay in heart_gifts, so
            // lives already given still reach their player.
            db.Run("DELETE FROM chat_lines WHERE team_id = ?", {change.teamId});
            LeaveTeamRoom(change.userId, change.teamId);
            return;
    }
}

void ChatServer::CheckSession(const std::string& sid) {
    std::string digest, userId;
    {
        std::lock_guard lock(mutex_);
        const auto found = connections_.find(sid);
        if (found == connections_.end()) {
            // Anyone may open a session: one still not connected a ping's time-out after a ping
            // first found it so (or that has left the namespace) goes, so that sessions nobody
            // uses do not pile up. It is closed with no lock held, as closing tells `OnClosed`.
            const auto now = std::chrono::steady_clock::now();
            // The first ping stores its time, and try_emplace leaves that time alone later. With a
            // wait of 20 seconds and pings at 0, 15 and 30, the first two return and the third
            // closes the session.
            if (now - unconnectedSince_.try_emplace(sid, now).first->second < connectWait_) return;
            unconnectedSince_.erase(sid);
        } else {
            digest = found->second.keyDigest;
            userId = found->second.userId;
        }
    }
    // A connected session has a digest, as OnConnect requires one, so an empty one means the wait
    // has run out.
    if (digest.empty()) return polling_->Close(sid);
    // Starts as true so that a store failure does not throw connected players out; the next ping
    // checks again.
    bool live = true;
    try {
        live = router_.store().Read([&](core::Db& db) { return SessionUser(db, digest) == userId; });
    } catch (const core::StoreError&) {
    }
    if (!live) Disconnect(sid);
}

// The packet goes before the close so that the client can learn why the session ends. The maps are
// cleared by OnClosed, so mutex_ must not be held here.
void ChatServer::Disconnect(const std::string& sid) {
    polling_->Send(sid, std::string(1, kDisconnect));
    polling_->Close(sid);
}

// Also runs for sessions that never connected; erasing an id that is not in a map does nothing.
void ChatServer::OnClosed(const std::string& sid) {
    rooms_->LeaveAll(sid);
    std::lock_guard lock(mutex_);
    connections_.erase(sid);
    unconnectedSince_.erase(sid);
}

}  // namespace local_services::chat
