/*
 * Keeps one JSON document per player and lets the player set, get or remove the value at a path
 * inside it. Each request first passes its path through `BranchKeys`, which ties it to the
 * caller's own branch. Writing loads the whole branch, changes it in memory with `Put` and stores
 * it back as one row; reading walks the loaded branch. A null branch and an absent row mean the
 * same thing throughout.
 */
#include "local_services/realtime/realtime.h"

#include <vector>

namespace local_services::realtime {
namespace {

using core::Call;
using core::Failure;
using core::Json;

constexpr std::size_t kMaxPathLength = 768;
// Also bounds the recursion of `Put`, which goes one level down for each key.
constexpr std::size_t kMaxSegments = 32;
constexpr std::size_t kMaxSegmentLength = 128;
constexpr std::size_t kMaxValueBytes = 64 * 1024;
constexpr std::size_t kMaxBranchBytes = 256 * 1024;
constexpr int kMaxDepth = 32;
constexpr const char* kUserRoot = "user_root";

// The path's keys below the caller's branch; throws for a path that is not well formed or lies
// outside the branch.
std::vector<std::string> BranchKeys(Call& call) {
    const std::string path = core::TextMember(call.body, "path", kMaxPathLength);
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= path.size()) {
        // With no further slash, the end is the path's length and the next start lies past it,
        // which ends the loop. A trailing slash leaves one more, empty segment, so "user_root/x/"
        // is refused.
        const std::size_t end = std::min(path.find('/', start), path.size());
        std::string segment = path.substr(start, end - start);
        if (segment.empty() || segment.size() > kMaxSegmentLength)
            throw Failure{400, "path has an empty or overlong key"};
        for (const char c : segment) {
            if (static_cast<unsigned char>(c) < 0x20 || c == '.' || c == '#' || c == '$' || c == '[' ||
                c == ']')
                throw Failure{400, "path has a key with . # $ [ ] or a control character"};
        }
        segments.push_back(std::move(segment));
        if (segments.size() > kMaxSegments) throw Failure{400, "path is too deep"};
        start = end + 1;
    }
    // Tested after the split, so whole keys are compared and an id that merely begins like the
    // caller's doesn't match.
    if (segments.size() < 2 || segments[0] != kUserRoot || segments[1] != call.userId)
        throw Failure{403, "Permission denied"};
    // Empty for the path "user_root/<user id>", which addresses the whole branch.
    return {segments.begin() + 2, segments.end()};
}

Json Branch(Call& call) {
    const auto stored =
        call.db.QueryText("SELECT document FROM realtime_branches WHERE user_id = ?", {call.userId});
    // With exceptions turned off, text that can't be parsed comes back as a discarded value, which
    // is then read as an empty branch.
    Json branch = stored ? Json::parse(*stored, nullptr, false) : Json();
    return branch.is_discarded() ? Json() : branch;
}

void StoreBranch(Call& call, const Json& branch) {
    if (branch.is_null()) {
        call.db.Run("DELETE FROM realtime_branches WHERE user_id = ?", {call.userId});
        return;
    }
    const std::string text = branch.dump();
    // Measures the whole branch after the change, so a small value can be refused when the rest is
    // already large. The stored row then stays as it was.
    if (text.size() > kMaxBranchBytes) throw Failure{413, "The branch would hold more than 256 KiB"};
    call.db.Run(
        "INSERT INTO realtime_branches (user_id, document, updated) VALUES (?, ?, ?) "
        "ON CONFLICT(user_id) DO UPDATE SET document = excluded.document, updated = excluded.updated",
        {call.userId, text, call.now});
}

// Writes `value` at `keys` below `node`; a null value removes what is there, and objects left
// empty go with it, as the database keeps no empty objects.
void Put(Json& node, const std::vector<std::string>& keys, std::size_t at, const Json& value) {
    if (at == keys.size()) {
        node = value;
        return;
    }
    // A plain value in the way of a longer path gives way to an object when writing. When
    // removing, there is nothing below it, so it stays.
    if (!node.is_object()) {
        if (value.is_null()) return;
        node = Json::object();
    }
    // Indexing adds a null entry for a key that isn't there; the next line takes it out again if
    // nothing was written. Removing a/b from {"a":{"b":1}} empties the inner object, which turns
    // null and is erased, and the root follows, so `StoreBranch` deletes the row.
    Put(node[keys[at]], keys, at + 1, value);
    if (node[keys[at]].is_null()) node.erase(keys[at]);
    if (node.empty()) node = nullptr;
}

// Counts levels that hold something: 0 for a plain value or an empty array, 1 for [1], 2 for
// {"a":[1]}.
int Depth(const Json& value) {
    int deepest = 0;
    if (value.is_structured())
        for (const auto& item : value)
            deepest = std::max(deepest, Depth(item) + 1);
    return deepest;
}

}  // namespace

// The primary key on `user_id` is what the upsert in `StoreBranch` relies on to replace a player's
// row.
const char* const kTables = R"(
CREATE TABLE realtime_branches (
    user_id TEXT PRIMARY KEY,
    document TEXT NOT NULL,
    updated INTEGER NOT NULL
);
)";

void AddRoutes(core::Router& router) {
    const std::string root = kRoot;
    // `json` is the value as JSON text; "null" removes.
    router.Post(root + "/Set", core::Access::Player, [](Call& call) {
        const std::vector<std::string> keys = BranchKeys(call);
        const std::string text = core::TextMember(call.body, "json", kMaxValueBytes);
        const auto parsed = core::ParseJsonText(text);
        if (!parsed) throw Failure{400, "json is not JSON within the bounds"};
        const Json& value = *parsed;
        // Applies to the value alone; the keys of its path come on top of this depth in the stored
        // branch.
        if (Depth(value) > kMaxDepth) throw Failure{400, "json is nested too deep"};
        Json branch = Branch(call);
        Put(branch, keys, 0, value);
        StoreBranch(call, branch);
        return core::SuccessRecord();
    });

    router.Post(root + "/Get", core::Access::Player, [](Call& call) {
        const std::vector<std::string> keys = BranchKeys(call);
        const Json branch = Branch(call);
        const Json* node = &branch;
        for (const std::string& key : keys) {
            // The check must come before the lookup, as indexing a const object with a missing key
            // is undefined.
            if (!node->is_object() || !node->contains(key)) {
                node = nullptr;
                break;
            }
            node = &(*node)[key];
        }
        Json answer = core::SuccessRecord();
        const bool exists = node && !node->is_null();
        answer["exists"] = exists;
        // Empty text goes with `exists` false; a stored empty string is sent as two quotation
        // marks, so the two differ.
        answer["json"] = exists ? node->dump() : "";
        return answer;
    });

    router.Post(root + "/Remove", core::Access::Player, [](Call& call) {
        const std::vector<std::string> keys = BranchKeys(call);
        Json branch = Branch(call);
        // The same as setting null. Removing what isn't there succeeds and leaves the values
        // unchanged.
        Put(branch, keys, 0, nullptr);
        StoreBranch(call, branch);
        return core::SuccessRecord();
    });

    // Removes the row along with the account, so no branch outlives its player.
    router.OnAccountDeleted([](core::Db& db, const std::string& userId) {
        db.Run("DELETE FROM realtime_branches WHERE user_id = ?", {userId});
    });
}

}  // namespace local_services::realtime
