/*
 * Stores gifts as rows that wait while `received` is null, and serves them in two steps: a
 * listing, which changes nothing, and a receiving, which stamps the row with the time and the
 * device's receipt. Both receiving routes go through Receive, which checks ownership, settles
 * repeats and writes the stamp. Rows enter through the developer route and go when the account is
 * deleted; a received gift keeps its row until then, so that a repeated call can be recognised.
 */
#include "local_services/gifts/gifts.h"

#include <set>

#include "local_services/core/secrets.h"

namespace local_services::gifts {
namespace {

using core::Call;
using core::Failure;
using core::Json;

constexpr std::size_t kMaxIdLength = 64;
constexpr std::size_t kMaxReceiptLength = 64;
constexpr std::size_t kMaxReceivedAtOnce = 100;

// The call's receipt: empty when it names none (absent, null or empty).
std::string Receipt(const Call& call) {
    if (!call.body.contains("receipt") || call.body["receipt"].is_null()) return {};
    return core::TextMember(call.body, "receipt", kMaxReceiptLength, true);
}

// Receives one gift of the caller under `receipt`; throws when it is not theirs or was received
// before under another receipt (or none).
void Receive(Call& call, const std::string& giftId, const std::string& receipt) {
    // Three outcomes in one query: no value when the caller has no such gift, 0 while it waits, 1
    // once it is received.
    const auto received = call.db.QueryInt(
        "SELECT received IS NOT NULL FROM gifts WHERE gift_id = ? AND user_id = ?", {giftId, call.userId});
    // Another player's gift answers as one that does not exist.
    if (!received) throw Failure{404, "No such gift"};
    if (*received != 0) {
        // The caller's ownership is settled above, so the gift id is enough here. A gift taken
        // without a receipt holds NULL, which equals no text in SQL, so a repeat of it ends in the
        // 409.
        const bool sameReceipt =
            !receipt.empty() &&
            call.db.QueryInt("SELECT 1 FROM gifts WHERE gift_id = ? AND receipt = ?", {giftId, receipt})
                .has_value();
        if (sameReceipt) return;
        throw Failure{409, "The gift was received already"};
    }
    // An empty receipt is stored as NULL, to match the rule that a gift taken without one cannot
    // be claimed again.
    call.db.Run("UPDATE gifts SET received = ?, receipt = ? WHERE gift_id = ?",
                {call.now, receipt.empty() ? core::Param(nullptr) : core::Param(receipt), giftId});
}

}  // namespace

const char* const kTables = R"(
CREATE TABLE gifts (
    gift_id TEXT PRIMARY KEY,
    user_id TEXT NOT NULL,
    type TEXT NOT NULL,
    item_id TEXT NOT NULL,
    item_name TEXT NOT NULL,
    item_count INTEGER NOT NULL,
    created INTEGER NOT NULL,
    received INTEGER
);
CREATE INDEX gifts_by_user ON gifts(user_id);
)";

// Needs the table from kTables to exist. Rows already there get a NULL receipt, so a gift received
// before this column was added is refused to whatever receipt asks for it.
const char* const kReceiptTables = R"(
ALTER TABLE gifts ADD COLUMN receipt TEXT;
)";

void AddRoutes(core::Router& router) {
    const std::string root = kRoot;
    router.Post(root + "/LoadItems", core::Access::Player, [](Call& call) {
        Json items = Json::array();
        // The rowid settles gifts of the same `created` time, so they keep the order they were
        // inserted in.
        call.db.Query(
            "SELECT gift_id, type, item_id, item_name, item_count FROM gifts "
            "WHERE user_id = ? AND received IS NULL ORDER BY created, rowid",
            {call.userId}, [&](const core::Row& row) {
                items.push_back({{"_id", row.Text(0)},
                                 {"type", row.Text(1)},
                                 {"itemId", row.Text(2)},
                                 {"itemName", row.Text(3)},
                                 {"itemCount", row.Int(4)}});
            });
        Json answer = core::SuccessRecord();
        answer["items"] = std::move(items);
        return answer;
    });

    router.Post(root + "/ReceiveItems", core::Access::Player, [](Call& call) {
        Receive(call, core::TextMember(call.body, "itemId", kMaxIdLength), Receipt(call));
        return core::SuccessRecord();
    });

    // All or none: one gift that cannot be received leaves every other one waiting.
    router.Post(root + "/ReceiveMultipleItems", core::Access::Player, [](Call& call) {
        const Json& ids = core::ArrayMember(call.body, "itemIds", kMaxReceivedAtOnce);
        // The set drops repeated ids. Without it, ["a", "a"] sent with no receipt would receive a,
        // then find it received already and refuse the call with 409.
        std::set<std::string> unique;
        for (const Json& id : ids) {
            if (!id.is_string() || id.get_ref<const std::string&>().empty() ||
                id.get_ref<const std::string&>().size() > kMaxIdLength)
                throw Failure{400, "itemIds must hold gift ids"};
            unique.insert(id.get<std::string>());
        }
        const std::string receipt = Receipt(call);
        // Gifts are stamped one by one, and the first that cannot be received throws. The
        // all-or-none promise thus depends on a call's earlier writes being undone when it throws;
        // do not catch the Failure here.
        for (const std::string& id : unique)
            Receive(call, id, receipt);
        return core::SuccessRecord();
    });

    router.OnAccountDeleted([](core::Db& db, const std::string& userId) {
        db.Run("DELETE FROM gifts WHERE user_id = ?", {userId});
    });

    // Developer: a gift for a player, as an operator sends one.
    router.Post("/developer/PostGift", core::Access::Developer, [](Call& call) {
        const std::string userId = core::TextMember(call.body, "userId", kMaxIdLength);
        const std::string type = core::TextMember(call.body, "type", 16);
        if (type != "shop" && type != "inventory") throw Failure{400, "type is not shop or inventory"};
        const std::string itemId = core::TextMember(call.body, "itemId", 128);
        const std::string itemName = core::TextMember(call.body, "itemName", 256, true);
        const std::int64_t count = core::IntegerMember(call.body, "itemCount", 1, 1'000'000);
        // A deleted account is refused too: its gifts were cleared when it was deleted, and a new
        // row would outlast that.
        if (!call.db.QueryInt("SELECT 1 FROM accounts WHERE user_id = ? AND deleted = 0", {userId}))
            throw Failure{404, "No such account"};
        const std::string giftId = core::RandomToken(12);
        // `received` and `receipt` are left out and so start as NULL, which makes the gift show up
        // in the player's next listing.
        call.db.Run(
            "INSERT INTO gifts (gift_id, user_id, type, item_id, item_name, item_count, created) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)",
            {giftId, userId, type, itemId, itemName, count, call.now});
        Json answer = core::SuccessRecord();
        answer["_id"] = giftId;
        return answer;
    });
}

}  // namespace local_services::gifts
