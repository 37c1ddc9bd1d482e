/*
 * Serves published content by path or key and lets developers write it. Objects are kept as raw
 * bytes and documents as JSON text, in two tables that each have a path-like primary key. Every
 * route passes that key through the same check before it touches the database, so a name that can
 * be written can also be read. Writing to a taken key replaces what was there.
 */
#include "local_services/storage/storage.h"

#include "local_services/core/cipher.h"

namespace local_services::storage {
namespace {

using core::Call;
using core::Failure;
using core::Json;

constexpr std::size_t kMaxPathLength = 512;

// An object path or document key: letters, digits and "_-.|/", no empty or ".." part.
std::string PathMember(const Json& body, const char* name) {
    // The text is checked and returned unchanged, not normalized, so two spellings never fold into
    // one key. A backslash, a space, a percent sign or a byte outside ASCII is refused.
    std::string path = core::TextMember(body, name, kMaxPathLength);
    std::size_t partStart = 0;
    // The loop runs one step past the end so that the last part is closed like the others. For
    // "a/b" the parts end at 1 and 3; "/a", "a/" and "a//b" each yield an empty part and are
    // refused.
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            const std::string_view part = std::string_view(path).substr(partStart, i - partStart);
            if (part.empty() || part == "." || part == "..")
                throw Failure{400, std::string(name) + " is not a path"};
            partStart = i + 1;
            continue;
        }
        const char c = path[i];
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             c == '_' || c == '-' || c == '.' || c == '|';
        if (!allowed) throw Failure{400, std::string(name) + " is not a path"};
    }
    return path;
}

}  // namespace

const char* const kTables = R"(
CREATE TABLE storage_objects (
    path TEXT PRIMARY KEY,
    content BLOB NOT NULL,
    updated INTEGER NOT NULL
);
CREATE TABLE storage_documents (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL,
    updated INTEGER NOT NULL
);
)";

void AddRoutes(core::Router& router) {
    const std::string root = kRoot;
    // An object's bytes as published; 404 when there is none.
    router.Get(root + "/object", core::Access::Open, [](Call& call) {
        const std::string path = PathMember(call.body, "path");
        auto content = call.db.QueryText("SELECT content FROM storage_objects WHERE path = ?", {path});
        if (!content) throw Failure{404, "No such object"};
        return core::Reply{std::move(*content), "application/octet-stream"};
    });

    // A document: `value` holds its JSON; 404 when there is none.
    router.Post(root + "/metadata/Get", core::Access::Open, [](Call& call) {
        const std::string key = PathMember(call.body, "key");
        auto value = call.db.QueryText("SELECT value FROM storage_documents WHERE key = ?", {key});
        if (!value) throw Failure{404, "No such document"};
        Json answer = core::SuccessRecord();
        // The stored text is parsed so that the answer nests the document as JSON rather than as a
        // quoted string.
        answer["value"] = Json::parse(*value);
        return answer;
    });

    // Developer: publishes an object (its bytes in Base64).
    router.Post("/developer/PutObject", core::Access::Developer, [](Call& call) {
        const std::string path = PathMember(call.body, "path");
        // The bound is the Base64 length of the largest object, with the last group rounded up:
        // (716800 + 2) / 3 * 4 = 955736 characters. Empty content gets past the length check and
        // on to the decoder.
        const auto content =
            core::Base64Decode(core::TextMember(call.body, "content", (kMaxObjectBytes + 2) / 3 * 4, true));
        if (!content) throw Failure{400, "content is not Base64"};
        call.db.Run(
            "INSERT INTO storage_objects (path, content, updated) VALUES (?, ?, ?) "
            "ON CONFLICT(path) DO UPDATE SET content = excluded.content, updated = excluded.updated",
            {path, std::string_view(*content), call.now});
        return core::SuccessRecord();
    });

    // Developer: writes a document (any JSON value but null).
    router.Post("/developer/SetMetadata", core::Access::Developer, [](Call& call) {
        const std::string key = PathMember(call.body, "key");
        const auto value = call.body.find("value");
        // False, 0, an empty string and an empty object all count as values; an absent member and
        // null are refused alike.
        if (value == call.body.end() || value->is_null()) throw Failure{400, "value is missing"};
        // The upsert keeps one row per key and moves its time forward, so no earlier content
        // remains.
        call.db.Run(
            "INSERT INTO storage_documents (key, value, updated) VALUES (?, ?, ?) "
            "ON CONFLICT(key) DO UPDATE SET value = excluded.value, updated = excluded.updated",
            {key, value->dump(), call.now});
        return core::SuccessRecord();
    });
}

}  // namespace local_services::storage
