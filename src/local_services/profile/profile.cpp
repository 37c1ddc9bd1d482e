/*
 * Serves the profile routes over one `profiles` table whose key is the account and the app. The
 * record routes read and check their input first, make the record when it is missing, change it
 * with one UPDATE and then read the row back for the answer, so that an answer shows what is
 * stored. `kColumns` and `RecordOf` work as a pair: the row is read by position. Reading across
 * accounts rests on `OwnSocialId`, which proves the link before a query uses the social id.
 */
#include "local_services/profile/profile.h"

#include <fmt/format.h>

#include <cmath>
#include <ctime>
#include <regex>

namespace local_services::profile {
namespace {

using core::Call;
using core::Failure;
using core::Json;

constexpr std::size_t kMaxRepoIdLength = 64;
constexpr std::size_t kMaxSocialIdLength = 128;
constexpr std::size_t kMaxItemLength = 128;
constexpr std::size_t kMaxPriceLength = 32;
constexpr std::size_t kMaxDataMembers = 100;
// Measured on the map as it is written out again by `dump`, not on the request's own text, so
// blanks in the request do not count: 16 * 1024 = 16384 bytes pass, 16385 are refused.
constexpr std::size_t kMaxDataBytes = 16 * 1024;
// The social id of a caller who has none: their own records only.
constexpr const char* kNoSocialId = "empty";

// A time of zero or less gives an empty text, which is how a record without a purchase shows its
// `lastPurchaseAt`. For example, 86400 gives "1970-01-02T00:00:00Z".
std::string IsoTime(std::int64_t seconds) {
    if (seconds <= 0) return "";
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&time, &utc);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", utc.tm_year + 1900, utc.tm_mon + 1,
                       utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
}

// The caller's record of the app, made on first use.
void EnsureRecord(Call& call, const std::string& repoId) {
    // The primary key (user_id, repo_id) makes the insert a no-op for a record that exists, so its
    // `created` and its data survive. It has to run before the routes' UPDATE statements, which
    // would otherwise match no row and change nothing.
    call.db.Run(
        "INSERT OR IGNORE INTO profiles (user_id, repo_id, data_map, created, updated) VALUES (?, ?, '{}', "
        "?, ?)",
        {call.userId, repoId, call.now, call.now});
}

Json RecordOf(const core::Row& row) {
    // Parsing without exceptions yields a discarded value for broken text, which is no object, so
    // one bad row reads as an empty map and does not fail the whole answer.
    Json data = Json::parse(row.Text(7), nullptr, false);
    if (!data.is_object()) data = Json::object();
    return Json{{"userId", row.Text(0)},
                {"repoId", row.Text(1)},
                {"isRich", row.Int(2) != 0},
                {"purchaseCount", row.Int(3)},
                {"purchaseSum", row.Real(4)},
                {"lastPurchaseItem", row.Text(5)},
                {"dataMap", std::move(data)},
                {"createdAt", IsoTime(row.Int(8))},
                {"updatedAt", IsoTime(row.Int(9))},
                {"lastPurchaseAt", IsoTime(row.IsNull(6) ? 0 : row.Int(6))}};
}

// The order is what `RecordOf` counts on: 2 is the payer flag, 6 the time of the last purchase, 7
// the data map. A column added in the middle shifts the indexes there.
constexpr const char* kColumns =
    "user_id, repo_id, is_rich, purchase_count, purchase_sum, last_purchase_item, last_purchase_at, "
    "data_map, "
    "created, updated";

// Answers a null value when the record does not exist, so the callers run `EnsureRecord` first.
// The primary key allows one row at most.
Json OwnRecord(Call& call, const std::string& repoId) {
    Json record;
    call.db.Query(std::string("SELECT ") + kColumns + " FROM profiles WHERE user_id = ? AND repo_id = ?",
                  {call.userId, repoId}, [&](const core::Row& row) { record = RecordOf(row); });
    return record;
}

Json Answer(Json user) {
    Json answer = core::SuccessRecord();
    answer["user"] = std::move(user);
    return answer;
}

// A social id the caller may read by: one linked to their own account.
std::string OwnSocialId(Call& call) {
    // The word "empty" passes without a look-up, and the queries that take the result then switch
    // their social branch off by comparing it with `kNoSocialId`.
    const std::string socialId = core::TextMember(call.body, "socialId", kMaxSocialIdLength);
    if (socialId == kNoSocialId) return socialId;
    if (!call.db.QueryInt("SELECT 1 FROM social_links WHERE social_id = ? AND user_id = ?",
                          {socialId, call.userId}))
        throw Failure{403, "The social id is not linked to this account"};
    return socialId;
}

// An amount as the store shows it ("4.99", "US$4.99", "4,99 €"): its one number, finite and at
// most a million.
double Amount(const std::string& price) {
    // The first number in the text counts, with a point or a comma before its decimals. "4,99 €"
    // gives the groups "4" and "99", joined with a point to "4.99" for `stod`; "US$5" has no
    // second group and gives 5.
    static const std::regex number(R"((\d{1,7})(?:[.,](\d{1,4}))?)");
    std::smatch found;
    if (!std::regex_search(price, found, number)) throw Failure{400, "purchaseSum holds no amount"};
    const std::string text = found[1].str() + (found[2].matched ? "." + found[2].str() : "");
    const double amount = std::stod(text);
    // Seven digits fit the pattern, so this bound is what refuses "2500000".
    if (!std::isfinite(amount) || amount > 1e6) throw Failure{400, "purchaseSum is out of bounds"};
    return amount;
}

}  // namespace

// `social_id` stays NULL until UpdateSocial sets it, and NULL equals nothing in SQL, so unlinked
// records never match another caller's social id. `data_map` has no default: an insert must supply
// it, as `EnsureRecord` does with '{}'.
const char* const kTables = R"(
CREATE TABLE profiles (
    user_id TEXT NOT NULL,
    repo_id TEXT NOT NULL,
    social_id TEXT,
    is_rich INTEGER NOT NULL DEFAULT 0,
    purchase_count INTEGER NOT NULL DEFAULT 0,
    purchase_sum REAL NOT NULL DEFAULT 0,
    last_purchase_item TEXT NOT NULL DEFAULT '',
    last_purchase_at INTEGER,
    data_map TEXT NOT NULL,
    created INTEGER NOT NULL,
    updated INTEGER NOT NULL,
    PRIMARY KEY (user_id, repo_id)
);
CREATE INDEX profiles_by_social_id ON profiles(social_id);
)";

void AddRoutes(core::Router& router) {
    const std::string root = kRoot;
    router.Post(root + "/Create", core::Access::Player, [](Call& call) {
        const std::string repoId = core::TextMember(call.body, "repoId", kMaxRepoIdLength);
        EnsureRecord(call, repoId);
        return Answer(OwnRecord(call, repoId));
    });

    router.Post(root + "/UpdateSocial", core::Access::Player, [](Call& call) {
        const std::string repoId = core::TextMember(call.body, "repoId", kMaxRepoIdLength);
        const std::string socialId = OwnSocialId(call);
        // "empty" gets through `OwnSocialId` but must not be stored, as it would mark records of
        // unrelated people with the same id.
        if (socialId == kNoSocialId) throw Failure{400, "socialId is not a social id"};
        EnsureRecord(call, repoId);
        call.db.Run("UPDATE profiles SET social_id = ?, updated = ? WHERE user_id = ? AND repo_id = ?",
                    {socialId, call.now, call.userId, repoId});
        return Answer(OwnRecord(call, repoId));
    });

    router.Post(root + "/UpdatePurchase", core::Access::Player, [](Call& call) {
        const std::string repoId = core::TextMember(call.body, "repoId", kMaxRepoIdLength);
        const std::string item = core::TextMember(call.body, "purchaseItem", kMaxItemLength);
        const double amount = Amount(core::TextMember(call.body, "purchaseSum", kMaxPriceLength));
        EnsureRecord(call, repoId);
        // The sums are made inside the statement from the stored values: a record with 2 purchases
        // and 9.98 that gets 4.99 becomes 3 and 14.97.
        call.db.Run(
            "UPDATE profiles SET is_rich = 1, purchase_count = purchase_count + 1, purchase_sum = "
            "purchase_sum + ?, "
            "last_purchase_item = ?, last_purchase_at = ?, updated = ? WHERE user_id = ? AND repo_id = ?",
            {amount, item, call.now, call.now, call.userId, repoId});
        return Answer(OwnRecord(call, repoId));
    });

    // The app's records of the person: the caller's own, and those of the other accounts the
    // social id was linked with.
    router.Post(root + "/Read", core::Access::Player, [](Call& call) {
        const std::string repoId = core::TextMember(call.body, "repoId", kMaxRepoIdLength);
        const std::string socialId = OwnSocialId(call);
        EnsureRecord(call, repoId);
        Json users = Json::array();
        // The last comparison turns the social branch off for "empty", which leaves the caller's
        // own record. Another account's record appears once its own `social_id` column holds the
        // id.
        call.db.Query(std::string("SELECT ") + kColumns +
                          " FROM profiles WHERE repo_id = ? AND (user_id = ? OR (social_id = ? AND ? <> ?)) "
                          "ORDER BY created, user_id",
                      {repoId, call.userId, socialId, socialId, kNoSocialId},
                      [&](const core::Row& row) { users.push_back(RecordOf(row)); });
        Json answer = core::SuccessRecord();
        answer["user"] = std::move(users);
        return answer;
    });

    // The person's statistics across every app and account the social id was linked with.
    router.Post(root + "/ReadAll", core::Access::Player, [](Call& call) {
        const std::string socialId = OwnSocialId(call);
        Json response = {{"purchaseCount", 0.0}, {"purchaseSum", 0.0}};
        // One OR over single rows counts a record once even when both sides match it. No record is
        // made here, so a caller without any gets the sums of no rows, which COALESCE turns from
        // NULL into 0.
        call.db.Query(
            "SELECT COALESCE(SUM(purchase_count), 0), COALESCE(SUM(purchase_sum), 0) FROM profiles "
            "WHERE user_id = ? OR (social_id = ? AND ? <> ?)",
            {call.userId, socialId, socialId, kNoSocialId}, [&](const core::Row& row) {
                response["purchaseCount"] = static_cast<double>(row.Int(0));
                response["purchaseSum"] = row.Real(1);
            });
        Json answer = core::SuccessRecord();
        answer["response"] = std::move(response);
        return answer;
    });

    // The app's own data map; the purchases and the payer flag are the services' to count.
    router.Post(root + "/Replace", core::Access::Player, [](Call& call) {
        const std::string repoId = core::TextMember(call.body, "repoId", kMaxRepoIdLength);
        const Json& newData = core::ObjectMember(call.body, "newData", 16, true);
        // Of `newData` just this member is read. The stored map is replaced as a whole: a key that
        // the new map lacks is gone.
        const Json& dataMap = core::ObjectMember(newData, "dataMap", kMaxDataMembers, false);
        std::string text = dataMap.dump();
        if (text.size() > kMaxDataBytes) throw Failure{400, "dataMap is larger than 16 KiB"};
        EnsureRecord(call, repoId);
        call.db.Run("UPDATE profiles SET data_map = ?, updated = ? WHERE user_id = ? AND repo_id = ?",
                    {text, call.now, call.userId, repoId});
        return Answer(OwnRecord(call, repoId));
    });

    // Removes the account's records of every app. Records of other accounts under the same social
    // id stay.
    router.OnAccountDeleted([](core::Db& db, const std::string& userId) {
        db.Run("DELETE FROM profiles WHERE user_id = ?", {userId});
    });
}

}  // namespace local_services::profile
