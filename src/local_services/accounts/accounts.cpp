#include "local_services/accounts/accounts.h"

#include <array>

#include "local_services/core/secrets.h"
#include "local_services/social/social.h"

namespace local_services::accounts {
namespace {

using core::Call;
using core::Failure;
using core::Json;

constexpr std::size_t kMaxIdLength = 64;
constexpr std::size_t kMaxPasswordLength = 256;
constexpr std::size_t kMaxSocialIdLength = 128;
constexpr std::size_t kMaxSocialTokenLength = 128;
constexpr std::array kSocialTypes = {"FACEBOOK", "APPLE", "GOOGLE"};

// A password is "<credential id>.<secret>": every device that reaches an account holds a
// credential of its own, so handing one to a new device leaves the others' working.
std::string IssueCredential(core::Db& db, const std::string& userId, std::int64_t now) {
    const std::string id = core::RandomToken(8);
    const std::string secret = core::RandomToken(24);
    db.Run("INSERT INTO credentials (credential_id, user_id, password_hash, created) VALUES (?, ?, ?, ?)",
           {id, userId, core::HashPassword(secret), now});
    return id + "." + secret;
}

// The credential that `password` opens, and whether its hash is of the older, slow form.
struct Credential {
    std::string id;
    bool slowHash = false;
};
std::optional<Credential> CredentialMatching(core::Db& db, const std::string& userId,
                                             const std::string& password) {
    const auto dot = password.find('.');
    if (dot == std::string::npos) return std::nullopt;
    const std::string id = password.substr(0, dot);
    const auto stored = db.QueryText(
        "SELECT password_hash FROM credentials WHERE credential_id = ? AND user_id = ?", {id, userId});
    if (!stored || !core::VerifyPassword(std::string_view(password).substr(dot + 1), *stored))
        return std::nullopt;
    return Credential{id, core::IsSlowHash(*stored)};
}

std::string SocialType(const Json& body) {
    std::string type = core::TextMember(body, "socialType", 16);
    for (const char* known : kSocialTypes)
        if (type == known) return type;
    throw Failure{400, "socialType is not FACEBOOK, APPLE or GOOGLE"};
}

// The social id the caller names, vouched for by a live token of the social sign-in: nobody
// reaches an account, or moves its link, through an id that is not theirs.
std::string VouchedSocialId(Call& call, const std::string& type) {
    std::string socialId = core::TextMember(call.body, "socialId", kMaxSocialIdLength);
    const std::string token = core::TextMember(call.body, "socialToken", kMaxSocialTokenLength);
    if (!social::Vouches(call.db, type, socialId, token, call.now))
        throw Failure{403, "The social sign-in is not valid"};
    return socialId;
}

std::optional<std::string> LinkedAccount(core::Db& db, const std::string& type, const std::string& socialId) {
    return db.QueryText(
        "SELECT l.user_id FROM social_links l JOIN accounts a ON a.user_id = l.user_id "
        "WHERE l.social_type = ? AND l.social_id = ? AND a.deleted = 0",
        {type, socialId});
}

Json CreateId(Call& call) {
    const std::string userId = core::RandomToken(16);
    call.db.Run("INSERT INTO accounts (user_id, created) VALUES (?, ?)", {userId, call.now});
    Json answer = core::SuccessRecord();
    answer["userId"] = userId;
    answer["password"] = IssueCredential(call.db, userId, call.now);
    answer["session"] = core::IssueSession(call.db, userId, call.now);
    return answer;
}

// A reading route: an older credential's slow hash is checked outside the store's lock, and the
// session (with the credential's hash in its current form) is written after.
Json Login(Call& call) {
    const std::string userId = core::TextMember(call.body, "userId", kMaxIdLength);
    const std::string password = core::TextMember(call.body, "password", kMaxPasswordLength);
    const auto deleted = call.db.QueryInt("SELECT deleted FROM accounts WHERE user_id = ?", {userId});
    // The same answer whether the account or only the password is wrong.
    const auto credential = deleted ? CredentialMatching(call.db, userId, password) : std::nullopt;
    if (!credential) throw Failure{403, "Wrong user id or password"};
    if (*deleted != 0) {
        Json answer = core::SuccessRecord();
        answer["result"] = "deleted";
        answer["reason"] = "The account was deleted";
        return answer;
    }
    const std::string session = core::RandomToken(32);
    const std::string secret = password.substr(password.find('.') + 1);
    call.thenWrite = [session, userId, now = call.now, credential = *credential, secret](core::Db& db) {
        core::KeepSession(db, session, userId, now);
        if (credential.slowHash)
            db.Run("UPDATE credentials SET password_hash = ? WHERE credential_id = ?",
                   {core::HashPassword(secret), credential.id});
    };
    Json answer = core::SuccessRecord();
    answer["session"] = session;
    return answer;
}

}  // namespace

const char* const kTables = R"(
CREATE TABLE accounts (
    user_id TEXT PRIMARY KEY,
    created INTEGER NOT NULL,
    deleted INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE credentials (
    credential_id TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES accounts(user_id),
    password_hash TEXT NOT NULL,
    created INTEGER NOT NULL
);
CREATE TABLE social_links (
    social_type TEXT NOT NULL,
    social_id TEXT NOT NULL,
    user_id TEXT NOT NULL REFERENCES accounts(user_id),
    PRIMARY KEY (social_type, social_id)
);
)";

void AddRoutes(core::Router& router) {
    const std::string login = kLoginRoot;
    const std::string social = kSocialRoot;
    router.Post(login + "/CreateId", core::Access::Open, CreateId);
    router.Post(login + "/Login", core::Access::Open, Login, core::Mode::Read);

    // The account stays as a deleted mark, so that its devices hear "deleted" when they log in;
    // its sessions, links and every service's data of it go.
    router.Post(login + "/DeleteId", core::Access::Player, [&router](Call& call) {
        call.db.Run("UPDATE accounts SET deleted = 1 WHERE user_id = ?", {call.userId});
        call.db.Run("DELETE FROM social_links WHERE user_id = ?", {call.userId});
        core::RevokeSessions(call.db, call.userId);
        router.ForgetAccount(call.db, call.userId);
        return core::SuccessRecord();
    });

    // The account a social id is linked to, with a credential of its own for this device.
    router.Post(social + "/GetSocialId", core::Access::Player, [](Call& call) {
        const std::string type = SocialType(call.body);
        const std::string socialId = VouchedSocialId(call, type);
        const auto owner = LinkedAccount(call.db, type, socialId);
        if (!owner) {
            Json answer = core::FailureRecord("The social id is linked to no account");
            answer["result"] = "not found";
            return answer;
        }
        Json answer = core::SuccessRecord();
        answer["userId"] = *owner;
        answer["password"] = IssueCredential(call.db, *owner, call.now);
        return answer;
    });

    // Links a social id to the caller. One linked elsewhere moves only when the caller names
    // that account as `previousId`; an account keeps one id per social type.
    router.Post(social + "/LinkSocialId", core::Access::Player, [](Call& call) {
        const std::string type = SocialType(call.body);
        const std::string socialId = VouchedSocialId(call, type);
        const std::string previousId = core::TextMember(call.body, "previousId", kMaxIdLength, true);
        const auto owner = LinkedAccount(call.db, type, socialId);
        if (owner && *owner != call.userId && *owner != previousId)
            throw Failure{409, "The social id is linked to another account"};
        call.db.Run(
            "DELETE FROM social_links WHERE (social_type = ? AND social_id = ?) OR "
            "(social_type = ? AND user_id = ?)",
            {type, socialId, type, call.userId});
        call.db.Run("INSERT INTO social_links (social_type, social_id, user_id) VALUES (?, ?, ?)",
                    {type, socialId, call.userId});
        return core::SuccessRecord();
    });

    router.Post(social + "/UnlinkSocialId", core::Access::Player, [](Call& call) {
        const std::string type = SocialType(call.body);
        const std::string socialId = core::TextMember(call.body, "socialId", kMaxSocialIdLength);
        if (call.db.Run("DELETE FROM social_links WHERE social_type = ? AND social_id = ? AND user_id = ?",
                        {type, socialId, call.userId}) == 0)
            throw Failure{404, "The social id is not linked to this account"};
        return core::SuccessRecord();
    });

    // Developer: every session of a player ends, as when the account is signed out elsewhere.
    router.Post("/developer/RevokeSessions", core::Access::Developer, [](Call& call) {
        const std::string userId = core::TextMember(call.body, "userId", kMaxIdLength);
        if (!call.db.QueryInt("SELECT 1 FROM accounts WHERE user_id = ?", {userId}))
            throw Failure{404, "No such account"};
        core::RevokeSessions(call.db, userId);
        return core::SuccessRecord();
    });
}

}  // namespace local_services::accounts
