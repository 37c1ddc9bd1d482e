/*
 * Stores three typed maps (whole numbers, decimals, texts) for each player as rows of one table
 * and answers with the whole copy. A changing call is checked in full by ReadMaps before Write
 * touches a row, and Answer then reads the table back, so the reply shows what is stored and not
 * what was sent. The position of a kind in kKinds ties the steps together: it selects the check,
 * the way a value is bound and the name in the kind column.
 */
#include "local_services/commondb/commondb.h"

#include <array>
#include <cmath>
#include <limits>

namespace local_services::commondb {
namespace {

using core::Call;
using core::Failure;
using core::Json;

constexpr std::size_t kMaxKeyLength = 128;
// Measured in bytes, so a text with multi-byte characters reaches the bound with fewer than 4096
// characters.
constexpr std::size_t kMaxTextLength = 4096;
constexpr std::size_t kMaxMembersPerMap = 1000;
constexpr std::int64_t kMaxKeysPerPlayer = 3000;

struct Kind {
    const char* map;   // the member of the records
    const char* name;  // the kind column of the table
};
// The order matters: Fits and Write branch on the index, with 0 for int, 1 for float and the rest
// for string.
constexpr std::array<Kind, 3> kKinds = {
    {{"intDataMap", "int"}, {"floatDataMap", "float"}, {"stringDataMap", "string"}}};

bool Fits(std::size_t kind, const Json& value) {
    switch (kind) {
        case 0:  // a 32-bit whole number
            // Unsigned values are compared as unsigned first: 18446744073709551615 read as a
            // signed 64-bit number would become -1 and pass the range check below.
            if (value.is_number_unsigned())
                return value.get<std::uint64_t>() <= std::numeric_limits<std::int32_t>::max();
            return value.is_number_integer() &&
                   value.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                   value.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
        case 1:  // a 32-bit decimal
            // Whole numbers pass too, so 3 is a valid decimal; 1e39 is refused because it is past
            // the largest float.
            return value.is_number() && std::isfinite(value.get<double>()) &&
                   std::fabs(value.get<double>()) <= std::numeric_limits<float>::max();
        default:
            return value.is_string() && value.get_ref<const std::string&>().size() <= kMaxTextLength;
    }
}

// The request's three maps, every value checked against its kind.
std::array<Json, 3> ReadMaps(const Json& body) {
    std::array<Json, 3> maps;
    for (std::size_t k = 0; k < kKinds.size(); ++k) {
        maps[k] = core::ObjectMember(body, kKinds[k].map, kMaxMembersPerMap, false);
        for (const auto& [key, value] : maps[k].items()) {
            if (key.empty() || key.size() > kMaxKeyLength)
                throw Failure{400, std::string(kKinds[k].map) + " holds a key that is empty or too long"};
            if (!Fits(k, value))
                throw Failure{400, std::string(kKinds[k].map) + " holds a value of the wrong kind: " + key};
        }
    }
    return maps;
}

void Write(Call& call, const std::array<Json, 3>& maps) {
    for (std::size_t k = 0; k < kKinds.size(); ++k) {
        for (const auto& [key, value] : maps[k].items()) {
            core::Param stored = nullptr;
            // Declared outside the branches because the string_view in `stored` points into it
            // until Run has been called.
            std::string text;
            if (k == 0) {
                stored = value.get<std::int64_t>();
            } else if (k == 1) {
                stored = value.get<double>();
            } else {
                text = value.get<std::string>();
                stored = std::string_view(text);
            }
            call.db.Run(
                "INSERT INTO commondb_values (user_id, kind, key, value) VALUES (?, ?, ?, ?) "
                "ON CONFLICT (user_id, kind, key) DO UPDATE SET value = excluded.value",
                {call.userId, kKinds[k].name, key, stored});
        }
    }
    // Counted after the writes, since overwriting a key adds no row: with 2990 keys stored, 20
    // sent and 15 of them already there, the total is 2995 and passes. Exactly 3000 is still
    // accepted.
    const auto count =
        call.db.QueryInt("SELECT COUNT(*) FROM commondb_values WHERE user_id = ?", {call.userId});
    if (count.value_or(0) > kMaxKeysPerPlayer)
        throw Failure{400,
                      "The store holds at most " + std::to_string(kMaxKeysPerPlayer) + " keys for a player"};
}

// The answer: the player's copy after the call.
Json Answer(Call& call) {
    // The three maps start as empty objects, so a player without rows still gets all of them.
    Json common = {{"userId", call.userId},
                   {"intDataMap", Json::object()},
                   {"floatDataMap", Json::object()},
                   {"stringDataMap", Json::object()}};
    call.db.Query("SELECT kind, key, value FROM commondb_values WHERE user_id = ? ORDER BY kind, key",
                  {call.userId}, [&](const core::Row& row) {
                      const std::string kind = row.Text(0);
                      if (kind == "int")
                          common["intDataMap"][row.Text(1)] = row.Int(2);
                      else if (kind == "float")
                          common["floatDataMap"][row.Text(1)] = row.Real(2);
                      else
                          common["stringDataMap"][row.Text(1)] = row.Text(2);
                  });
    Json answer = core::SuccessRecord();
    answer["common"] = std::move(common);
    return answer;
}

}  // namespace

// The kind is part of the primary key, so one key may exist as an int and as a string at once. The
// value column has no declared type, which lets it hold numbers and texts alike.
const char* const kTables = R"(
CREATE TABLE commondb_values (
    user_id TEXT NOT NULL,
    kind TEXT NOT NULL,
    key TEXT NOT NULL,
    value,
    PRIMARY KEY (user_id, kind, key)
);
)";

void AddRoutes(core::Router& router) {
    const std::string root = kRoot;
    // A player's copy exists from their first call: making it is reading the empty copy.
    router.Post(root + "/Create", core::Access::Player, Answer);
    router.Post(root + "/Read", core::Access::Player, Answer);
    // Merges: stored keys that the request does not name keep their values.
    router.Post(root + "/Update", core::Access::Player, [](Call& call) {
        Write(call, ReadMaps(call.body));
        return Answer(call);
    });
    router.Post(root + "/Replace", core::Access::Player, [](Call& call) {
        // Read before the delete, so a request with a bad value is refused while the old copy is
        // still untouched.
        const auto maps = ReadMaps(call.body);
        call.db.Run("DELETE FROM commondb_values WHERE user_id = ?", {call.userId});
        Write(call, maps);
        return Answer(call);
    });
    router.OnAccountDeleted([](core::Db& db, const std::string& userId) {
        db.Run("DELETE FROM commondb_values WHERE user_id = ?", {userId});
    });
}

}  // namespace local_services::commondb
