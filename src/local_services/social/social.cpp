/*
 * Plays the part of the social providers: it signs people in by name, issues tokens, and answers
 * for profiles, friends and requests between friends. SignIn stores a token's digest and returns
 * the token; the graph routes then pass the token from the body to PersonOf, which gives the
 * provider and id that their queries are limited to. Vouches makes the same token check for other
 * code, but for a person the caller already names. AddFriends writes the friendships that Friends
 * and SendAppRequest read, and SignOut marks a token as ended for both checks.
 */
#include "local_services/social/social.h"

#include <array>
#include <cctype>

#include "local_services/core/secrets.h"

namespace local_services::social {
namespace {

using core::Call;
using core::Failure;
using core::Json;

constexpr std::size_t kMaxNameLength = 32;
// Also the longest recipient id that SendAppRequest accepts.
constexpr std::size_t kMaxTokenLength = 128;
// The providers that sign people in here; the third one of the accounts has no sign-in.
constexpr std::array kProviders = {"FACEBOOK", "GOOGLE"};

// The match is exact, so "facebook" is refused. The text returned is used as part of the key in
// every table here.
std::string Provider(const Json& body) {
    std::string provider = core::TextMember(body, "provider", 16);
    for (const char* known : kProviders)
        if (provider == known) return provider;
    throw Failure{400, "provider is not FACEBOOK or GOOGLE"};
}

// A name is what a person goes by: letters, digits, spaces, dots, dashes and underscores, not
// blank. The same name in any case is the same person.
std::string NameKey(const std::string& name) {
    std::string key;
    bool visible = false;
    for (const char c : name) {
        // The character functions take only values of unsigned char; a negative char would be
        // undefined behaviour.
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != ' ' && c != '.' && c != '-' && c != '_')
            throw Failure{400, "name may hold only letters, digits, spaces, dots, dashes and underscores"};
        // Only spaces count as blank, so a name of a single dot passes.
        visible = visible || c != ' ';
        // Only the case is folded: "Anna B." gives "anna b.". SignIn and PersonByName both look
        // people up by this key, so a change here would stop stored names from being found.
        key.push_back(static_cast<char>(std::tolower(u)));
    }
    if (!visible) throw Failure{400, "name is blank"};
    return key;
}

// An empty socialId means that nobody was found; PersonOf relies on this.
struct Person {
    std::string provider;
    std::string socialId;
};

// The person a live token was issued for. Any other token is refused with 403, never 401: a
// provider's token is not the game's session, and its refusal must not end that.
Person PersonOf(Call& call) {
    const std::string token = core::TextMember(call.body, "token", kMaxTokenLength);
    Person person;
    // The digest is the table's key, so one row at most comes back. Unknown, revoked and expired
    // tokens all give no row and the same refusal. A token whose expiry equals the current time is
    // already over.
    call.db.Query(
        "SELECT provider, social_id FROM social_tokens WHERE token_digest = ? AND revoked = 0 AND expires > "
        "?",
        {core::KeyDigest(token), call.now},
        [&](const core::Row& row) { person = {row.Text(0), row.Text(1)}; });
    if (person.socialId.empty()) throw Failure{403, "The social sign-in is not valid"};
    return person;
}

constexpr std::size_t kMaxRecipients = 50;
constexpr std::size_t kMaxMessageLength = 256;
constexpr std::size_t kMaxRequestDataLength = 1024;
constexpr std::size_t kMaxTitleLength = 64;

// The provider keeps no pictures here: every person's picture record is there, with no address.
Json PictureOf(const std::string&) {
    // The braces build nested objects: {"data":{"url":""}}.
    return {{"data", {{"url", ""}}}};
}

// The person's friends; `toInvite` keeps those whose id is linked to no account of the game.
Json Friends(Call& call, const Person& person, bool toInvite) {
    // One query serves both lists: with the flag at 0 the condition holds at once, with 1 it needs
    // a friend who has no row in social_links. That table's social_type is compared with the
    // provider, so both must use the same spelling. Sorting by name_key ignores case.
    Json data = Json::array();
    call.db.Query(
        "SELECT p.social_id, p.display_name FROM social_friends f JOIN social_people p "
        "ON p.provider = f.provider AND p.social_id = f.friend_id "
        "WHERE f.provider = ? AND f.social_id = ? AND (? = 0 OR NOT EXISTS (SELECT 1 FROM social_links l "
        "WHERE l.social_type = f.provider AND l.social_id = f.friend_id)) ORDER BY p.name_key",
        {person.provider, person.socialId, std::int64_t{toInvite ? 1 : 0}}, [&](const core::Row& row) {
            data.push_back({{"id", row.Text(0)}, {"name", row.Text(1)}, {"picture", PictureOf(row.Text(0))}});
        });
    return data;
}

// The name goes through NameKey first, so any case finds the person and a malformed name is
// refused with 400 before the 404 for an unknown one.
std::string PersonByName(core::Db& db, const std::string& provider, const std::string& name) {
    const auto id = db.QueryText("SELECT social_id FROM social_people WHERE provider = ? AND name_key = ?",
                                 {provider, NameKey(name)});
    if (!id) throw Failure{404, "No such person"};
    return *id;
}

}  // namespace

// A person is keyed by provider and id, and name_key is unique within one provider, so the same
// name with the other provider is a different person. A friendship takes one row for each
// direction. Tokens are kept as digests, so a token cannot be read back from its row.
const char* const kTables = R"(
CREATE TABLE social_people (
    provider TEXT NOT NULL,
    social_id TEXT NOT NULL,
    name_key TEXT NOT NULL,
    display_name TEXT NOT NULL,
    created INTEGER NOT NULL,
    PRIMARY KEY (provider, social_id),
    UNIQUE (provider, name_key)
);
CREATE TABLE social_friends (
    provider TEXT NOT NULL,
    social_id TEXT NOT NULL,
    friend_id TEXT NOT NULL,
    PRIMARY KEY (provider, social_id, friend_id)
);
CREATE TABLE social_tokens (
    token_digest TEXT PRIMARY KEY,
    provider TEXT NOT NULL,
    social_id TEXT NOT NULL,
    expires INTEGER NOT NULL,
    revoked INTEGER NOT NULL DEFAULT 0
);
)";

// The index serves AppRequests, which selects by provider and recipient.
const char* const kRequestTables = R"(
CREATE TABLE social_requests (
    request_id TEXT PRIMARY KEY,
    provider TEXT NOT NULL,
    from_id TEXT NOT NULL,
    to_id TEXT NOT NULL,
    message TEXT NOT NULL,
    data TEXT NOT NULL,
    title TEXT NOT NULL,
    created INTEGER NOT NULL
);
CREATE INDEX social_requests_by_recipient ON social_requests(provider, to_id);
)";

// The token has to belong to exactly this provider and id; a live token of somebody else gives
// false. Unlike PersonOf it throws no refusal of its own, so the caller chooses the answer.
bool Vouches(core::Db& db, std::string_view provider, std::string_view socialId, std::string_view token,
             std::int64_t now) {
    // Refused before a digest is computed or the database is asked.
    if (token.empty() || token.size() > kMaxTokenLength) return false;
    return db
        .QueryInt(
            "SELECT 1 FROM social_tokens WHERE token_digest = ? AND provider = ? AND social_id = ? "
            "AND revoked = 0 AND expires > ?",
            {core::KeyDigest(token), provider, socialId, now})
        .has_value();
}

void AddRoutes(core::Router& router) {
    const std::string root = kRoot;
    // Signs a person in by name, making them on their first sign-in.
    router.Post(root + "/SignIn", core::Access::Open, [](Call& call) {
        const std::string provider = Provider(call.body);
        const std::string name = core::TextMember(call.body, "name", kMaxNameLength);
        const std::string key = NameKey(name);
        std::string socialId;
        // Stands for a new person only. Someone known keeps the spelling of the first sign-in:
        // after "Anna", signing in as "ANNA" answers "Anna".
        std::string displayName = name;
        call.db.Query("SELECT social_id, display_name FROM social_people WHERE provider = ? AND name_key = ?",
                      {provider, key}, [&](const core::Row& row) {
                          socialId = row.Text(0);
                          displayName = row.Text(1);
                      });
        // The id is made once and then stays with the person, since friendships, requests and
        // tokens refer to it.
        if (socialId.empty()) {
            socialId = core::RandomToken(10);
            call.db.Run(
                "INSERT INTO social_people (provider, social_id, name_key, display_name, created) "
                "VALUES (?, ?, ?, ?, ?)",
                {provider, socialId, key, name, call.now});
        }
        // Each sign-in adds a token and leaves earlier ones alone, so a person can hold several
        // live tokens. The answer is the only place where the token appears in full; the table
        // gets its digest.
        const std::string token = core::RandomToken(24);
        call.db.Run(
            "INSERT INTO social_tokens (token_digest, provider, social_id, expires) VALUES (?, ?, ?, ?)",
            {core::KeyDigest(token), provider, socialId, call.now + kTokenLifetime});
        Json answer = core::SuccessRecord();
        answer["socialId"] = socialId;
        answer["token"] = token;
        answer["displayName"] = displayName;
        return answer;
    });

    // The signed-in person.
    router.Post(root + "/graph/Me", core::Access::Open, [](Call& call) {
        const Person person = PersonOf(call);
        Json answer = core::SuccessRecord();
        answer["id"] = person.socialId;
        // A token without a matching person record gives an empty name instead of an error.
        answer["name"] =
            call.db
                .QueryText("SELECT display_name FROM social_people WHERE provider = ? AND social_id = ?",
                           {person.provider, person.socialId})
                .value_or("");
        answer["picture"] = PictureOf(person.socialId);
        return answer;
    });

    // The person's friends with the provider, by name.
    router.Post(root + "/graph/Friends", core::Access::Open, [](Call& call) {
        Json answer = core::SuccessRecord();
        // The route is open to callers without a game session; the token in the body decides whose
        // friends are listed, and PersonOf throws before the query if it is not live.
        answer["data"] = Friends(call, PersonOf(call), false);
        return answer;
    });

    // The friends whose social id is linked to no account of the game: those to invite.
    router.Post(root + "/graph/InvitableFriends", core::Access::Open, [](Call& call) {
        Json answer = core::SuccessRecord();
        answer["data"] = Friends(call, PersonOf(call), true);
        return answer;
    });

    // The requests friends sent the person, oldest first.
    router.Post(root + "/graph/AppRequests", core::Access::Open, [](Call& call) {
        const Person person = PersonOf(call);
        Json data = Json::array();
        // The row order settles requests made at the same time. The join adds the sender's name as
        // it is stored now, not as it was when the request was sent. Reading removes nothing, so
        // the next call lists the same requests again.
        call.db.Query(
            "SELECT r.request_id, r.from_id, p.display_name, r.message, r.data, r.title FROM social_requests "
            "r "
            "JOIN social_people p ON p.provider = r.provider AND p.social_id = r.from_id "
            "WHERE r.provider = ? AND r.to_id = ? ORDER BY r.created, r.rowid LIMIT 100",
            {person.provider, person.socialId}, [&](const core::Row& row) {
                data.push_back({{"id", row.Text(0)},
                                {"from", {{"id", row.Text(1)}, {"name", row.Text(2)}}},
                                {"message", row.Text(3)},
                                {"data", row.Text(4)},
                                {"title", row.Text(5)}});
            });
        Json answer = core::SuccessRecord();
        answer["data"] = std::move(data);
        return answer;
    });

    // A request to friends; every recipient must be one (403 otherwise, and none is sent).
    router.Post(root + "/graph/SendAppRequest", core::Access::Open, [](Call& call) {
        const Person person = PersonOf(call);
        const Json& to = core::ArrayMember(call.body, "to", kMaxRecipients);
        if (to.empty()) throw Failure{400, "to names nobody"};
        const std::string message = core::TextMember(call.body, "message", kMaxMessageLength);
        const std::string data = core::TextMember(call.body, "data", kMaxRequestDataLength, true);
        const std::string title = core::TextMember(call.body, "title", kMaxTitleLength, true);
        Json ids = Json::array();
        for (const Json& recipient : to) {
            // The type test comes first because get_ref throws its own exception on a value that
            // is not text.
            if (!recipient.is_string() || recipient.get_ref<const std::string&>().empty() ||
                recipient.get_ref<const std::string&>().size() > kMaxTokenLength)
                throw Failure{400, "to must hold ids"};
            const std::string& friendId = recipient.get_ref<const std::string&>();
            // Looks for the row that leads from the sender to the recipient; AddFriends stores
            // both directions, so either friend can send.
            if (!call.db.QueryInt(
                    "SELECT 1 FROM social_friends WHERE provider = ? AND social_id = ? AND friend_id = ?",
                    {person.provider, person.socialId, friendId}))
                throw Failure{403, "A request goes to friends only"};
            // Each recipient gets a request of their own with its own id, and the ids are answered
            // in the order of "to". An id listed twice gets two requests.
            const std::string id = core::RandomToken(10);
            call.db.Run(
                "INSERT INTO social_requests (request_id, provider, from_id, to_id, message, data, title, "
                "created) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                {id, person.provider, person.socialId, friendId, message, data, title, call.now});
            ids.push_back(id);
        }
        Json answer = core::SuccessRecord();
        answer["request"] = std::move(ids);
        return answer;
    });

    // Developer: two people who have signed in become friends with each other.
    router.Post("/developer/AddFriends", core::Access::Developer, [](Call& call) {
        const std::string provider = Provider(call.body);
        const std::string one =
            PersonByName(call.db, provider, core::TextMember(call.body, "name", kMaxNameLength));
        const std::string other =
            PersonByName(call.db, provider, core::TextMember(call.body, "friend", kMaxNameLength));
        // Ids are compared rather than the names sent, so "Anna" and "ANNA" are caught as one
        // person.
        if (one == other) throw Failure{400, "A person is not their own friend"};
        // Friendship is read one way at a time, so both rows are needed for each to see the other.
        // Rows that exist already are ignored, which lets the call be repeated.
        for (const auto& [a, b] : {std::pair{one, other}, std::pair{other, one}})
            call.db.Run(
                "INSERT OR IGNORE INTO social_friends (provider, social_id, friend_id) VALUES (?, ?, ?)",
                {provider, a, b});
        return core::SuccessRecord();
    });

    // Ends a token; a token that is unknown or ended already answers as done.
    router.Post(root + "/SignOut", core::Access::Open, [](Call& call) {
        const std::string token = core::TextMember(call.body, "token", kMaxTokenLength);
        // The row stays and is only marked, and PersonOf and Vouches both skip marked rows. An
        // unknown token matches nothing, which is no error. Other tokens of the same person go on
        // working.
        call.db.Run("UPDATE social_tokens SET revoked = 1 WHERE token_digest = ?", {core::KeyDigest(token)});
        return core::SuccessRecord();
    });
}

}  // namespace local_services::social
