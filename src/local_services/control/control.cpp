/*
 * Serves the control center's profile and message routes over two tables, one row per player and
 * one row per message. A profile request is decrypted, split into parameters and recorded, then
 * answered with the stored level and the unused messages, sealed under the same key. Messages
 * enter through the developer route and leave the listing once UseMessage sets their mark, though
 * their rows stay until the account is deleted. The level has two writers, the profile request and
 * SetUserLevel, whose upserts are written so that neither overwrites the other's columns. Refusals
 * are thrown as Failure with an HTTP status.
 */
#include "local_services/control/control.h"

#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include "local_services/core/secrets.h"

namespace local_services::control {
namespace {

using core::Call;
using core::Failure;
using core::Json;

// Bounds the message idx, the receipt and the user id alike.
constexpr std::size_t kMaxIdLength = 64;
constexpr std::size_t kMaxTitleLength = 512;
constexpr std::size_t kMaxTextLength = 4096;
constexpr std::size_t kMaxMessages = 100;

// The request's text: "key=value" pairs joined with "&"; values are not escaped, so a value may
// hold "=" (the first one splits) but not "&".
std::map<std::string, std::string> SplitParameters(const std::string& text) {
    // A repeated name keeps its last value. For "a=1&b=x=y" the map holds a as "1" and b as "x=y".
    std::map<std::string, std::string> parameters;
    std::size_t start = 0;
    // The bound is <= so that an empty last piece is still looked at: empty text and a trailing
    // "&" both reach the check below and are refused with 400. After the last piece, start is size
    // + 1, which ends the loop.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('&', start), text.size());
        const std::string piece = text.substr(start, end - start);
        const std::size_t equals = piece.find('=');
        if (equals == std::string::npos || equals == 0) throw Failure{400, "data is not key=value pairs"};
        parameters[piece.substr(0, equals)] = piece.substr(equals + 1);
        start = end + 1;
    }
    return parameters;
}

// An empty value counts as missing, so "vid=" is refused just as a request without vid is. The
// length is counted in bytes.
std::string Parameter(const std::map<std::string, std::string>& parameters, const char* name,
                      std::size_t maxLength) {
    const auto found = parameters.find(name);
    if (found == parameters.end() || found->second.empty())
        throw Failure{400, std::string(name) + " is missing"};
    if (found->second.size() > maxLength)
        throw Failure{400, std::string(name) + " is longer than " + std::to_string(maxLength) + " bytes"};
    return found->second;
}

// Every field of a message is text, the amount too, as the device reads them.
Json MessageOf(const core::Row& row) {
    return Json{{"idx", row.Text(0)},     {"title", row.Text(1)}, {"desc", row.Text(2)},
                {"source", row.Text(3)},  {"item", row.Text(4)},  {"amount", row.Text(5)},
                {"needAck", row.Text(6)}, {"url", row.Text(7)}};
}

core::Reply Profile(Call& call, const core::CipherKey& key) {
    if (!key.Usable()) throw Failure{503, "The control center has no key"};
    const std::string sealed = core::TextMember(call.body, "data", core::kMaxQueryValueBytes);
    const auto text = core::OpenText(sealed, key);
    if (!text) throw Failure{400, "data does not decrypt"};
    const auto parameters = SplitParameters(*text);
    const std::string protocol = Parameter(parameters, "protocolVer", 16);
    const std::string vid = Parameter(parameters, "vid", 128);

    // The update part leaves user_lv out on purpose: the default level goes in only with a
    // player's first row, and a level set through SetUserLevel survives each later fetch. That is
    // why the level is read back below rather than assumed.
    call.db.Run(
        "INSERT INTO control_profiles (user_id, user_lv, vid, protocol, fetched) VALUES (?, ?, ?, ?, ?) "
        "ON CONFLICT(user_id) DO UPDATE SET vid = excluded.vid, protocol = excluded.protocol, "
        "fetched = excluded.fetched",
        {call.userId, std::int64_t{kDefaultUserLv}, vid, protocol, call.now});
    const auto level =
        call.db.QueryInt("SELECT user_lv FROM control_profiles WHERE user_id = ?", {call.userId});
    Json messages = Json::array();
    // Messages made in the same second share a created value, so rowid breaks the tie and keeps
    // them in the order they were inserted.
    call.db.Query(
        "SELECT idx, title, description, source, item, amount, need_ack, url FROM control_messages "
        "WHERE user_id = ? AND used = 0 ORDER BY created, rowid",
        {call.userId}, [&](const core::Row& row) { messages.push_back(MessageOf(row)); });
    const Json answer = {
        {"protocolVer", protocol}, {"userLv", level.value_or(kDefaultUserLv)}, {"message", messages}};
    // ASCII throughout (escapes for the rest), so the per-character padding is per byte.
    auto reply = core::SealText(answer.dump(-1, ' ', true, Json::error_handler_t::replace), key);
    if (!reply) throw Failure{500, "The answer could not be encrypted"};
    return {std::move(*reply), "text/plain"};
}

// An absent member and a null one both give empty text; one that is present goes through the same
// check as a required text.
std::string OptionalText(const Json& body, const char* name, std::size_t maxLength) {
    if (!body.contains(name) || body[name].is_null()) return {};
    return core::TextMember(body, name, maxLength, true);
}

// A deleted account may still have its row, so the flag is tested as well. The control tables have
// no foreign key to accounts; without this check a developer route could write rows for a player
// who does not exist.
void RequireAccount(core::Db& db, const std::string& userId) {
    if (!db.QueryInt("SELECT 1 FROM accounts WHERE user_id = ? AND deleted = 0", {userId}))
        throw Failure{404, "No such account"};
}

}  // namespace

// The message key is the pair of player and idx, so two players may each hold a message with the
// same idx.
const char* const kTables = R"(
CREATE TABLE control_profiles (
    user_id TEXT PRIMARY KEY,
    user_lv INTEGER NOT NULL,
    vid TEXT NOT NULL DEFAULT '',
    protocol TEXT NOT NULL DEFAULT '',
    fetched INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE control_messages (
    user_id TEXT NOT NULL,
    idx TEXT NOT NULL,
    title TEXT NOT NULL,
    description TEXT NOT NULL,
    source TEXT NOT NULL,
    item TEXT NOT NULL,
    amount TEXT NOT NULL,
    need_ack TEXT NOT NULL,
    url TEXT NOT NULL,
    created INTEGER NOT NULL,
    PRIMARY KEY (user_id, idx)
);
)";

// Runs after kTables, since it alters a table made there. The default of 0 makes rows that already
// exist count as unused, and also covers the insert in PostMessage, which does not name this
// column.
const char* const kUsedMarkTables = R"(
ALTER TABLE control_messages ADD COLUMN used INTEGER NOT NULL DEFAULT 0;
)";

// Stays NULL for an unused message and for one marked without a receipt. In SQL an equality test
// against NULL is not true, so such a mark matches no receipt.
const char* const kReceiptTables = R"(
ALTER TABLE control_messages ADD COLUMN receipt TEXT;
)";

void AddRoutes(core::Router& router, core::CipherKey key) {
    // The handler holds its own copy of the key, so it does not depend on the parameter outliving
    // this call.
    router.Get(std::string(kRoot) + "/api/v1/profile", core::Access::Player,
               [key](Call& call) { return Profile(call, key); });

    // A message pays once per account: the device that grants it marks it used here first, and a
    // message used on one device is neither listed nor usable on another. The mark made under a
    // device's receipt answers that receipt again as made, so a device killed (or left without
    // the answer) between the mark and its grant learns on its next try that the grant is its own.
    router.Post(std::string(kRoot) + "/api/v1/UseMessage", core::Access::Player, [](Call& call) {
        const std::string idx = core::TextMember(call.body, "idx", kMaxIdLength);
        const std::string receipt = call.body.contains("receipt") && !call.body["receipt"].is_null()
                                        ? core::TextMember(call.body, "receipt", kMaxIdLength, true)
                                        : std::string();
        // The result has three cases: no row gives 404, 0 goes on to the mark, and anything else
        // is a repeat. Marked under receipt "r1", a message answers "r1" with success again, while
        // "r2" or no receipt gets 409.
        const auto used = call.db.QueryInt("SELECT used FROM control_messages WHERE user_id = ? AND idx = ?",
                                           {call.userId, idx});
        if (!used) throw Failure{404, "No such message"};
        if (*used != 0) {
            const bool sameReceipt =
                !receipt.empty() && call.db
                                        .QueryInt(
                                            "SELECT 1 FROM control_messages WHERE user_id = ? "
                                            "AND idx = ? AND receipt = ?",
                                            {call.userId, idx, receipt})
                                        .has_value();
            if (sameReceipt) return core::SuccessRecord();
            throw Failure{409, "The message was used already"};
        }
        // An empty receipt is stored as NULL rather than as empty text, so a mark made without one
        // stays distinct from a mark that a device can claim again.
        call.db.Run("UPDATE control_messages SET used = 1, receipt = ? WHERE user_id = ? AND idx = ?",
                    {receipt.empty() ? core::Param(nullptr) : core::Param(receipt), call.userId, idx});
        return core::SuccessRecord();
    });

    // Both tables are cleared by hand, as nothing in their definitions cascades from the account.
    router.OnAccountDeleted([](core::Db& db, const std::string& userId) {
        db.Run("DELETE FROM control_profiles WHERE user_id = ?", {userId});
        db.Run("DELETE FROM control_messages WHERE user_id = ?", {userId});
    });

    // Developer: an operator message for a player. Its id is made here unless one is named (a
    // test names one to see what the device does with it).
    router.Post("/developer/PostMessage", core::Access::Developer, [](Call& call) {
        const std::string userId = core::TextMember(call.body, "userId", kMaxIdLength);
        std::string idx = OptionalText(call.body, "idx", kMaxIdLength);
        const std::string title = core::TextMember(call.body, "title", kMaxTitleLength, true);
        const std::string desc = OptionalText(call.body, "desc", kMaxTextLength);
        const std::string source = OptionalText(call.body, "source", 16);
        if (!source.empty() && source != "inventory" && source != "shop")
            throw Failure{400, "source is not inventory or shop"};
        const std::string item = OptionalText(call.body, "item", 128);
        // A title alone is not enough, nor is an amount or a url without an item or a text.
        if (item.empty() && desc.empty()) throw Failure{400, "A message needs an item or a text"};
        // Stays empty when no amount is given, which the device can tell apart from an amount of
        // "0".
        std::string amount;
        if (call.body.contains("amount"))
            amount = std::to_string(core::IntegerMember(call.body, "amount", 0, 1'000'000));
        const std::string needAck = core::BoolMember(call.body, "needAck", false) ? "1" : "0";
        const std::string url = OptionalText(call.body, "url", 1024);
        RequireAccount(call.db, userId);
        if (idx.empty()) idx = core::RandomToken(12);
        // Only unused messages count, so using one makes room. With 99 unused the new message is
        // stored as the hundredth; with 100 it is refused.
        const auto count = call.db.QueryInt(
            "SELECT COUNT(*) FROM control_messages WHERE user_id = ? AND used = 0", {userId});
        if (count.value_or(0) >= static_cast<std::int64_t>(kMaxMessages))
            throw Failure{409, "The player has too many messages"};
        // Used messages are included here, unlike in the count above: their rows still hold the
        // primary key, so an idx cannot be given again to the same player even after its message
        // was used.
        if (call.db.QueryInt("SELECT 1 FROM control_messages WHERE user_id = ? AND idx = ?", {userId, idx}))
            throw Failure{409, "The player has a message of that idx"};
        call.db.Run(
            "INSERT INTO control_messages (user_id, idx, title, description, source, item, amount, need_ack, "
            "url, created) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {userId, idx, title, desc, source, item, amount, needAck, url, call.now});
        Json answer = core::SuccessRecord();
        answer["idx"] = idx;
        return answer;
    });

    // Developer: the user level the profile answers for a player.
    router.Post("/developer/SetUserLevel", core::Access::Developer, [](Call& call) {
        const std::string userId = core::TextMember(call.body, "userId", kMaxIdLength);
        const auto level = core::IntegerMember(call.body, "userLv", std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max());
        RequireAccount(call.db, userId);
        // For a player who has not fetched a profile yet this creates the row, with vid, protocol
        // and fetched at their column defaults. The next fetch fills those in and keeps the level.
        call.db.Run(
            "INSERT INTO control_profiles (user_id, user_lv) VALUES (?, ?) "
            "ON CONFLICT(user_id) DO UPDATE SET user_lv = excluded.user_lv",
            {userId, level});
        return core::SuccessRecord();
    });
}

// `error` may be null, and is left untouched on success.
std::optional<core::CipherKey> ReadGameSettingsKey(const std::string& file, std::string* error) {
    const auto fail = [&](std::string reason) -> std::optional<core::CipherKey> {
        if (error) *error = file + ": " + std::move(reason);
        return std::nullopt;
    };
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    // With exceptions turned off, malformed JSON comes back as a discarded value, which is not an
    // object, so the check below refuses it too.
    const Json settings = Json::parse(text.str(), nullptr, false);
    if (!settings.is_object()) return fail("is not a JSON object");
    core::CipherKey key;
    // Each setting name is paired with the field it fills, so both go through the same checks. The
    // size is counted in UTF-8 bytes, and 16 is exactly what CipherKey::Usable asks for.
    for (auto [name, value] : {std::pair{kKeySetting, &key.key}, std::pair{kIvSetting, &key.iv}}) {
        const auto member = settings.find(name);
        if (member == settings.end() || !member->is_string() ||
            member->get_ref<const std::string&>().size() != 16)
            return fail(std::string("has no 16-character ") + name);
        *value = member->get<std::string>();
    }
    return key;
}

}  // namespace local_services::control
