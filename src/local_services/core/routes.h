#pragma once
// How every route of the services reads its request and answers. A route is a POST of a JSON
// object (or of nothing) that answers a record whose first members are "result" and "reason".
//
// What the router holds for every route, before the route sees its call:
// - The body is read within 1 MiB (a gzip body is inflated within the same bound and must end
//   with its check and length), with short read time-outs, so a slow or huge client holds no
//   worker for long.
// - A JSON body is an object, nested at most 64 levels, each object of at most 4096 members; a
//   form's and a query's names and values are UTF-8 (JSON text is checked by its parser).
// - The "apiKey" header names a live session on `Access::Player` routes (401 otherwise).
// - A thrown `Failure` answers a failure record with its status; nothing a failed route wrote is
//   kept, since each route runs in one transaction of the store.
// What a route itself must do: read every member through the readers below (they bound length
// and type and answer 400), parse any JSON it is handed as text with `ParseJsonText`, and keep
// a bound on everything a player can make it store.

#include <httplib.h>

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "local_services/core/clock.h"
#include "local_services/core/store.h"

namespace local_services::core {

// Records keep their members in the order they were added, so answers put "result" and "reason"
// first.
using Json = nlohmann::ordered_json;

// The most a body may hold, after inflation.
inline constexpr std::size_t kMaxBodyBytes = 1 << 20;
// The most read of a request (on the wire, and inflated) before the connection is dropped; a
// body between the two is read, dropped and answered "too large".
inline constexpr std::size_t kMaxReadBytes = 16 << 20;
// The longest value of a GET's query parameter.
inline constexpr std::size_t kMaxQueryValueBytes = 8 << 10;
// The deepest nesting of arrays and objects in a JSON text the services read.
inline constexpr int kMaxJsonDepth = 64;
// The most members of one object read from a request (a record's members are looked up in
// order, so an object without bound would cost time with the square of its size).
inline constexpr std::size_t kMaxObjectMembers = 4096;
// The reason of every answer that refuses the session key; the game expires its session on it.
inline constexpr const char* kInvalidCredentials = "Invalid authentication credentials";

// Thrown by a route to answer a failure.
struct Failure {
    int status = 400;
    std::string reason;
};

// A failure record: {"result": "failure", "reason": reason}.
Json FailureRecord(const std::string& reason);
// A success record to add the payload to.
Json SuccessRecord();

enum class Access {
    Open,       // no key (making an account, logging in)
    Player,     // the "apiKey" header must name a live session
    Developer,  // exists only when the services run with the developer switch; no key
};

// How a route uses the store. A write route runs in one write transaction (one at a time); a
// read route runs in a read transaction beside the others, and may leave a write to `thenWrite`.
enum class Mode { Write, Read };

struct Call {
    const Json& body;    // the request's object (a GET's query as text members); empty: {}
    std::string userId;  // the caller, for player routes
    Db& db;              // the route's transaction
    std::int64_t now;    // the services' clock at the call
    // A read route that must also write (a slow check first, a short write after) sets this: it
    // runs in a write transaction once the read has ended, and the answer stands only when that
    // commits. What it needs of the call it takes by value: the call is gone by then.
    std::function<void(Db&)> thenWrite;
    // The same, for a write that adds members to the answer (what the write made).
    std::function<void(Db&, Json& answer)> thenWriteAnswer;
};

// What a GET route answers as it stands (content it serves, or a body in a form of its own).
struct Reply {
    std::string body;
    std::string contentType = "text/plain";
    int status = 200;  // 204: no body
};

// An answer as the router hands it to the HTTP layer.
struct Dispatched {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
};

class Router {
  public:
    Router(httplib::Server& http, Store& store, Clock& clock, bool developer);

    void Post(const std::string& path, Access access, std::function<Json(Call&)> route,
              Mode mode = Mode::Write);
    // A GET whose query parameters (each up to 8 KiB) are the call's body members, all text; it
    // answers its reply on success and a failure record otherwise.
    void Get(const std::string& path, Access access, std::function<Reply(Call&)> route,
             Mode mode = Mode::Write);

    // Runs the route of `path` on a request already read, as the HTTP layer does: the body's
    // text (empty, a JSON object, or with `form` a form) for a POST, or the query members for a
    // GET. Tools that exercise the routes without a socket call it too.
    Dispatched DispatchPost(const std::string& path, const std::string& apiKey, std::string_view text,
                            bool form = false);
    Dispatched DispatchGet(const std::string& path, const std::string& apiKey, const Json& query);

    // Every route, as "POST /path" or "GET /path".
    std::vector<std::string> Routes() const;

    // What a service keeps of a player goes when the account is deleted: each service that keeps
    // something adds how it lets go of it.
    void OnAccountDeleted(std::function<void(Db&, const std::string& userId)> forget);
    void ForgetAccount(Db& db, const std::string& userId) const;

    Store& store() { return store_; }
    Clock& clock() { return clock_; }

  private:
    httplib::Server& http_;
    Store& store_;
    Clock& clock_;
    struct Route {
        Access access;
        Mode mode;
        std::function<Json(Call&)> post;
        std::function<Reply(Call&)> get;
    };

    Dispatched Run(const Route& route, const std::string& apiKey, const Json& body);

    bool developer_;
    std::map<std::string, Route> posts_;
    std::map<std::string, Route> gets_;
    std::vector<std::function<void(Db&, const std::string&)>> forgetters_;
};

// The session keys behind "apiKey": issued at account creation and login, kept as digests; an
// account keeps its newest `kMaxSessionsPerAccount`.
inline constexpr std::size_t kMaxSessionsPerAccount = 16;
std::string IssueSession(Db& db, const std::string& userId, std::int64_t now);
// Keeps a key made earlier (`RandomToken(32)`), for a read route that writes after its check.
void KeepSession(Db& db, const std::string& key, const std::string& userId, std::int64_t now);
void RevokeSessions(Db& db, const std::string& userId);

// Reads a request body: empty text is {}, anything but a JSON object (or with `form`, a form)
// within the bounds above throws a 400 failure.
Json ParseBody(std::string_view text, bool form = false);
// JSON sent as text inside a member, or kept in the database: none when it is not JSON or is
// nested or as wide past the bounds above.
std::optional<Json> ParseJsonText(std::string_view text);
// Whether `text` is a JSON object within those bounds, checked without building it.
bool IsJsonObjectText(std::string_view text);
// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool IsUtf8(std::string_view text);

// Readers of request members: each throws a `Failure` naming the member when it is missing, of
// the wrong type or out of its bounds.
std::string TextMember(const Json& body, const char* name, std::size_t maxLength, bool mayBeEmpty = false);
std::int64_t IntegerMember(const Json& body, const char* name, std::int64_t least, std::int64_t most);
// A true or false member; `absent` is answered when it is left out (or null).
bool BoolMember(const Json& body, const char* name, bool absent);
// An array or object member; `required` false lets it be absent (an empty one is answered).
const Json& ArrayMember(const Json& body, const char* name, std::size_t maxItems);
// Members are handed out in place, never copied.
const Json& ObjectMember(const Json& body, const char* name, std::size_t maxMembers, bool required);
// An object member of texts: keys of 1 to 128 bytes, each value text of up to `maxText` bytes.
const Json& TextMapMember(const Json& body, const char* name, std::size_t maxMembers, std::size_t maxText,
                          bool required);

// Inflates a whole gzip body within the bound: 0 with the text, or the status of its refusal (400
// for a stream that is broken or does not end with its check and length, 413 past the bound).
int InflateBody(std::string_view gzip, std::string* text);

// Whether a request's content type is a form ("application/x-www-form-urlencoded").
bool IsForm(std::string_view contentType);
// A form body ("a=1&b%5Bc%5D=2") as the object it names ({"a": "1", "b": {"c": "2"}}): every value
// is text, "name[member]" names a member of an object, within the bounds of a JSON body's depth
// and width. Throws a 400 failure for a body that is not a form of UTF-8 text, names a member
// twice or passes those bounds.
Json FormToObject(std::string_view form);

// The tables of the core.
extern const char* const kCoreTables;

}  // namespace local_services::core
