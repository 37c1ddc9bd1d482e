#include "local_services/cloudsdk/cloudsdk.h"

#include "local_services/core/secrets.h"

namespace local_services::cloudsdk {
namespace {

using core::Call;
using core::Failure;
using core::Json;

constexpr std::size_t kMaxIdLength = 64;
constexpr std::size_t kMaxDeviceIdLength = 128;
constexpr std::size_t kMaxTokenLength = 256;
constexpr std::size_t kMaxDataMembers = 32;
constexpr std::size_t kMaxDataText = 1024;
constexpr std::size_t kMaxConfigMembers = 100;
// Pushes kept for a player; an operator who sends more within the time they are kept hears 409.
constexpr std::int64_t kMaxWaitingPushes = 100;
constexpr std::int64_t kKeptSeconds = 30 * 24 * 3600;

}  // namespace

const char* const kTables = R"(
CREATE TABLE remote_config (
    name TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
CREATE TABLE push_tokens (
    token TEXT PRIMARY KEY,
    user_id TEXT NOT NULL,
    device_id TEXT NOT NULL,
    created INTEGER NOT NULL,
    UNIQUE (user_id, device_id)
);
CREATE TABLE pushes (
    push_id TEXT PRIMARY KEY,
    user_id TEXT NOT NULL,
    title TEXT NOT NULL,
    body TEXT NOT NULL,
    data TEXT NOT NULL,
    created INTEGER NOT NULL
);
CREATE INDEX pushes_by_user ON pushes(user_id);
CREATE TABLE push_deliveries (
    push_id TEXT NOT NULL,
    token TEXT NOT NULL,
    PRIMARY KEY (push_id, token)
);
)";

void AddRoutes(core::Router& router) {
    const std::string root = kRoot;
    // The start-up check: the SDK may be used, and with what remote configuration. It comes
    // before any sign-in, so it takes no key; it answers nothing of a player's.
    router.Post(root + "/Start", core::Access::Open, [](Call& call) {
        Json config = Json::object();
        call.db.Query("SELECT name, value FROM remote_config ORDER BY name", {},
                      [&](const core::Row& row) { config[row.Text(0)] = row.Text(1); });
        Json answer = core::SuccessRecord();
        answer["status"] = "Available";
        answer["config"] = std::move(config);
        return answer;
    });

    // A device's push token: the same one each time the device asks, a new one for a new device.
    // A device serves one account: registering it for another (an account taken over on it)
    // ends the token it held for the first, whose pushes no longer come to it.
    router.Post(root + "/RegisterDevice", core::Access::Player, [](Call& call) {
        const std::string deviceId = core::TextMember(call.body, "deviceId", kMaxDeviceIdLength);
        call.db.Run(
            "DELETE FROM push_deliveries WHERE token IN "
            "(SELECT token FROM push_tokens WHERE device_id = ? AND user_id <> ?)",
            {deviceId, call.userId});
        call.db.Run("DELETE FROM push_tokens WHERE device_id = ? AND user_id <> ?", {deviceId, call.userId});
        auto token = call.db.QueryText("SELECT token FROM push_tokens WHERE user_id = ? AND device_id = ?",
                                       {call.userId, deviceId});
        if (!token) {
            token = core::RandomToken(32);
            call.db.Run("INSERT INTO push_tokens (token, user_id, device_id, created) VALUES (?, ?, ?, ?)",
                        {*token, call.userId, deviceId, call.now});
        }
        Json answer = core::SuccessRecord();
        answer["token"] = *token;
        return answer;
    });

    // The pushes not yet delivered to this token, oldest first; each is delivered once per token.
    router.Post(std::string(kPushRoot) + "/Receive", core::Access::Player, [](Call& call) {
        const std::string token = core::TextMember(call.body, "token", kMaxTokenLength);
        // Another player's token answers as one that does not exist.
        if (!call.db.QueryInt("SELECT 1 FROM push_tokens WHERE token = ? AND user_id = ?",
                              {token, call.userId}))
            throw Failure{404, "No such token"};
        Json messages = Json::array();
        std::vector<std::string> delivered;
        call.db.Query(
            "SELECT p.push_id, p.title, p.body, p.data FROM pushes p WHERE p.user_id = ? AND NOT EXISTS "
            "(SELECT 1 FROM push_deliveries d WHERE d.push_id = p.push_id AND d.token = ?) "
            "ORDER BY p.created, p.rowid",
            {call.userId, token}, [&](const core::Row& row) {
                messages.push_back({{"_id", row.Text(0)},
                                    {"title", row.Text(1)},
                                    {"body", row.Text(2)},
                                    {"data", Json::parse(row.Text(3), nullptr, false)}});
                delivered.push_back(row.Text(0));
            });
        for (const auto& id : delivered)
            call.db.Run("INSERT INTO push_deliveries (push_id, token) VALUES (?, ?)", {id, token});
        Json answer = core::SuccessRecord();
        answer["messages"] = std::move(messages);
        return answer;
    });

    router.OnAccountDeleted([](core::Db& db, const std::string& userId) {
        db.Run("DELETE FROM push_deliveries WHERE token IN (SELECT token FROM push_tokens WHERE user_id = ?)",
               {userId});
        db.Run("DELETE FROM push_tokens WHERE user_id = ?", {userId});
        db.Run("DELETE FROM pushes WHERE user_id = ?", {userId});
    });

    // Developer: a push for a player: a notification's title and body, a data map, or both.
    router.Post("/developer/PostPush", core::Access::Developer, [](Call& call) {
        const std::string userId = core::TextMember(call.body, "userId", kMaxIdLength);
        const std::string title =
            call.body.contains("title") ? core::TextMember(call.body, "title", kMaxDataText, true) : "";
        const std::string text =
            call.body.contains("body") ? core::TextMember(call.body, "body", kMaxDataText, true) : "";
        const Json& data = core::TextMapMember(call.body, "data", kMaxDataMembers, kMaxDataText, false);
        if (data.empty() && (title.empty() || text.empty()))
            throw Failure{400, "A push needs data or a title and a body"};
        if (!call.db.QueryInt("SELECT 1 FROM accounts WHERE user_id = ? AND deleted = 0", {userId}))
            throw Failure{404, "No such account"};
        // A push is kept for its devices 30 days.
        call.db.Run(
            "DELETE FROM push_deliveries WHERE push_id IN (SELECT push_id FROM pushes WHERE user_id = ? "
            "AND created < ?)",
            {userId, call.now - kKeptSeconds});
        call.db.Run("DELETE FROM pushes WHERE user_id = ? AND created < ?",
                    {userId, call.now - kKeptSeconds});
        if (call.db.QueryInt("SELECT COUNT(*) FROM pushes WHERE user_id = ?", {userId}).value_or(0) >=
            kMaxWaitingPushes)
            throw Failure{409, "The player has too many pushes"};
        const std::string pushId = core::RandomToken(12);
        call.db.Run(
            "INSERT INTO pushes (push_id, user_id, title, body, data, created) VALUES (?, ?, ?, ?, ?, ?)",
            {pushId, userId, title, text, data.dump(), call.now});
        Json answer = core::SuccessRecord();
        answer["_id"] = pushId;
        return answer;
    });

    // Developer: the remote configuration every start-up check answers (replaced whole).
    router.Post("/developer/SetRemoteConfig", core::Access::Developer, [](Call& call) {
        const Json& values = core::TextMapMember(call.body, "values", kMaxConfigMembers, kMaxDataText, true);
        call.db.Run("DELETE FROM remote_config");
        for (const auto& [name, value] : values.items())
            call.db.Run("INSERT INTO remote_config (name, value) VALUES (?, ?)",
                        {name, value.get_ref<const std::string&>()});
        return core::SuccessRecord();
    });
}

}  // namespace local_services::cloudsdk
