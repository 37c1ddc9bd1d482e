#include "local_services/core/routes.h"

#include <zlib.h>

#include "local_services/core/secrets.h"

namespace local_services::core {
namespace {

// Text that players sent may not be UTF-8 (a query is not checked as a JSON body is): it is
// answered with replacement characters rather than failing the answer.
std::string Dump(const Json& record) {
    return record.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void Answer(httplib::Response& response, int status, const Json& record) {
    response.status = status;
    response.set_content(Dump(record), "application/json");
}

// The player named by the session key, when the key is live and its account not deleted.
std::optional<std::string> SessionUser(Db& db, const std::string& key) {
    if (key.empty() || key.size() > 256) return std::nullopt;
    return db.QueryText(
        "SELECT s.user_id FROM sessions s JOIN accounts a ON a.user_id = s.user_id "
        "WHERE s.key_digest = ? AND s.revoked = 0 AND a.deleted = 0",
        {KeyDigest(key)});
}

const char* ReasonOfStatus(int status) {
    switch (status) {
        case 404:
            return "No such route";
        case 405:
            return "The route takes a POST";
        case 413:
            return "The body is too large";
        case 414:
            return "The address is too long";
        case 415:
            return "The body's encoding is not supported";
        case 500:
            return "The services failed";
        default:
            return "The request could not be read";
    }
}

// The header that carries a request's "Content-Encoding" past the HTTP layer, which would inflate
// a gzip body without checking that it ends with its check and length.
constexpr const char* kBodyEncodingHeader = "X-Body-Encoding";

// A gzip stream inflated as it arrives. It is whole only once its trailer (the check and the
// length) has been read and found right; bytes after it are a fault.
class GzipInflater {
  public:
    GzipInflater() { ok_ = inflateInit2(&stream_, 16 + MAX_WBITS) == Z_OK; }
    ~GzipInflater() { inflateEnd(&stream_); }
    GzipInflater(const GzipInflater&) = delete;
    GzipInflater& operator=(const GzipInflater&) = delete;

    // Inflates `size` bytes, handing what comes out to `out` (which answers false to stop).
    // False when the stream is broken or goes on past its end.
    template <class Out>
    bool Feed(const char* data, std::size_t size, Out&& out) {
        if (!ok_) return false;
        if (ended_) return ok_ = size == 0;
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        stream_.avail_in = static_cast<uInt>(size);
        while (stream_.avail_in > 0 && !ended_) {
            char buffer[16384];
            stream_.next_out = reinterpret_cast<Bytef*>(buffer);
            stream_.avail_out = sizeof buffer;
            const int inflated = inflate(&stream_, Z_NO_FLUSH);
            if (inflated != Z_OK && inflated != Z_STREAM_END && inflated != Z_BUF_ERROR) return ok_ = false;
            if (!out(buffer, sizeof buffer - stream_.avail_out)) return false;
            ended_ = inflated == Z_STREAM_END;
            if (inflated == Z_BUF_ERROR && stream_.avail_out != 0) return ok_ = false;
        }
        if (ended_ && stream_.avail_in > 0) return ok_ = false;
        return true;
    }
    bool Ended() const { return ok_ && ended_; }

  private:
    z_stream stream_{};
    bool ok_ = false;
    bool ended_ = false;
};

enum class Shape { Fine, TooDeep, TooWide };

// The nesting and width of a JSON text, found by one pass over it before it is parsed, so that
// no reader, copy or dump of what is parsed ever recurses past the bound. Text that is not JSON
// passes here and is refused by the parser.
Shape JsonShape(std::string_view text) {
    struct Level {
        bool object;
        std::size_t commas;  // one fewer than the members
    };
    std::vector<Level> levels;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '{':
            case '[':
                if (levels.size() >= static_cast<std::size_t>(kMaxJsonDepth)) return Shape::TooDeep;
                levels.push_back({c == '{', 0});
                break;
            case '}':
            case ']':
                if (!levels.empty()) levels.pop_back();
                break;
            case ',':
                if (!levels.empty() && levels.back().object && ++levels.back().commas >= kMaxObjectMembers)
                    return Shape::TooWide;
                break;
            default:
                break;
        }
    }
    return Shape::Fine;
}

Failure TooDeep() {
    return {400, "The body is nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"};
}

Failure TooWide() {
    return {400, "The body has an object of more than " + std::to_string(kMaxObjectMembers) + " members"};
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A form value or key: "+" is a blank, "%XY" a byte.
std::optional<std::string> FormUnescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%') {
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

int InflateBody(std::string_view gzip, std::string* text) {
    GzipInflater inflater;
    bool tooLarge = false;
    const bool fed = inflater.Feed(gzip.data(), gzip.size(), [&](const char* data, std::size_t size) {
        if (text->size() + size > kMaxBodyBytes) {
            tooLarge = true;
            return false;
        }
        text->append(data, size);
        return true;
    });
    if (tooLarge) return 413;
    return fed && (gzip.empty() || inflater.Ended()) ? 0 : 400;
}

bool IsForm(std::string_view contentType) {
    return contentType.rfind("application/x-www-form-urlencoded", 0) == 0;
}

Json FormToObject(std::string_view form) {
    const Failure unreadable{400, "The body is not a form of UTF-8 text"};
    Json object = Json::object();
    while (!form.empty()) {
        const auto end = form.find('&');
        const std::string_view pair = form.substr(0, end);
        form = end == std::string_view::npos ? std::string_view() : form.substr(end + 1);
        if (pair.empty()) continue;
        const auto equals = pair.find('=');
        if (equals == std::string_view::npos) throw unreadable;
        const auto key = FormUnescape(pair.substr(0, equals));
        const auto value = FormUnescape(pair.substr(equals + 1));
        if (!key || !value || key->empty() || !IsUtf8(*key) || !IsUtf8(*value)) throw unreadable;
        // "a[b][c]" names the member c of the member b of a: each name in brackets is a level
        // deeper, and the levels are bounded as a JSON body's are.
        std::vector<std::string> path;
        const auto open = key->find('[');
        path.push_back(key->substr(0, open));
        for (auto at = open; at != std::string::npos;) {
            const auto close = key->find(']', at);
            if (close == std::string::npos) throw unreadable;
            if (path.size() >= static_cast<std::size_t>(kMaxJsonDepth)) throw TooDeep();
            path.push_back(key->substr(at + 1, close - at - 1));
            at = close + 1 == key->size() ? std::string::npos : close + 1;
            if (at != std::string::npos && (*key)[at] != '[') throw unreadable;
        }
        Json* node = &object;
        for (std::size_t i = 0; i + 1 < path.size(); ++i) {
            if (path[i].empty()) throw unreadable;
            Json& next = (*node)[path[i]];
            if (next.is_null()) next = Json::object();
            if (!next.is_object()) throw unreadable;
            node = &next;
        }
        if (path.back().empty()) throw unreadable;
        if (node->contains(path.back())) throw Failure{400, "The form names a member twice"};
        if (node->size() >= kMaxObjectMembers) throw TooWide();
        (*node)[path.back()] = *value;
    }
    return object;
}

const char* const kCoreTables = R"(
CREATE TABLE sessions (
    key_digest TEXT PRIMARY KEY,
    user_id TEXT NOT NULL,
    created INTEGER NOT NULL,
    revoked INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX sessions_by_user ON sessions(user_id);
)";

Json FailureRecord(const std::string& reason) {
    return Json{{"result", "failure"}, {"reason", reason}};
}

Json SuccessRecord() {
    return Json{{"result", "success"}, {"reason", ""}};
}

Router::Router(httplib::Server& http, Store& store, Clock& clock, bool developer)
    : http_(http), store_(store), clock_(clock), developer_(developer) {
    // The HTTP layer refuses a body whose length is far past the bound before reading it; the
    // routes hold the exact bound on what they keep, inflated bodies included.
    http_.set_payload_max_length(kMaxReadBytes);
    // What the HTTP layer refuses by itself (too large, unreadable, no route) answers a failure
    // record too.
    http_.set_error_handler([this](const httplib::Request& request, httplib::Response& response) {
        // A route asked with the other method is named as such, not as one that does not exist.
        if (response.status == 404 && request.method != "POST" && posts_.contains(request.path))
            return Answer(response, 405, FailureRecord(ReasonOfStatus(405)));
        if (response.status == 404 && request.method != "GET" && gets_.contains(request.path))
            return Answer(response, 405, FailureRecord("The route takes a GET"));
        if (response.body.empty())
            Answer(response, response.status, FailureRecord(ReasonOfStatus(response.status)));
    });
    http_.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        Answer(response, 500, FailureRecord(ReasonOfStatus(500)));
    });
    // The HTTP layer inflates a gzip body by itself and takes one that stops short of its check
    // and length; the router reads the body as sent and inflates it itself. The request is the
    // layer's own object, handed here before its body is read, so moving a header is safe.
    http_.set_pre_routing_handler([](const httplib::Request& request, httplib::Response&) {
        auto& headers = const_cast<httplib::Headers&>(request.headers);
        if (const auto encoding = headers.find("Content-Encoding"); encoding != headers.end()) {
            std::string value = encoding->second;
            headers.erase(encoding);
            headers.emplace(kBodyEncodingHeader, std::move(value));
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
}

bool IsUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char least = 0x80, most = 0xBF;  // the range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) least = 0xA0;  // overlong
            if (lead == 0xED) most = 0x9F;   // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) least = 0x90;  // overlong
            if (lead == 0xF4) most = 0x8F;   // past U+10FFFF
        } else {
            return false;
        }
        if (i + length > size || bytes[i + 1] < least || bytes[i + 1] > most) return false;
        for (std::size_t k = 2; k < length; ++k)
            if (bytes[i + k] < 0x80 || bytes[i + k] > 0xBF) return false;
        i += length;
    }
    return true;
}

std::optional<Json> ParseJsonText(std::string_view text) {
    if (JsonShape(text) != Shape::Fine) return std::nullopt;
    Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded()) return std::nullopt;
    return parsed;
}

bool IsJsonObjectText(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '{' && JsonShape(text) == Shape::Fine &&
           Json::accept(text);
}

Json ParseBody(std::string_view text, bool form) {
    if (text.empty()) return Json::object();
    if (form) return FormToObject(text);
    switch (JsonShape(text)) {
        case Shape::TooDeep:
            throw TooDeep();
        case Shape::TooWide:
            throw TooWide();
        case Shape::Fine:
            break;
    }
    Json body = Json::parse(text, nullptr, false);
    if (body.is_discarded() || !body.is_object()) throw Failure{400, "The body is not a JSON object"};
    return body;
}

void Router::Post(const std::string& path, Access access, std::function<Json(Call&)> route, Mode mode) {
    if (access == Access::Developer && !developer_) return;
    posts_[path] = Route{access, mode, std::move(route), {}};
    http_.Post(path, [this, path](const httplib::Request& request, httplib::Response& response,
                                  const httplib::ContentReader& reader) {
        const std::string encoding = request.get_header_value(kBodyEncodingHeader);
        const bool gzip = encoding == "gzip" || encoding == "x-gzip";
        if (!gzip && !encoding.empty() && encoding != "identity")
            return Answer(response, 415, FailureRecord(ReasonOfStatus(415)));
        // The bound holds for the inflated body. What goes past it is read (up to the most read
        // on the wire) and dropped without inflating it further, so the client hears the answer.
        std::string text;
        bool tooLarge = false;
        std::size_t seen = 0;
        GzipInflater inflater;
        const auto keep = [&](const char* data, std::size_t size) {
            if (text.size() + size > kMaxBodyBytes) {
                tooLarge = true;
                text.clear();
                return false;
            }
            text.append(data, size);
            return true;
        };
        bool broken = false;
        const bool hasBody = request.has_header("Transfer-Encoding") ||
                             request.get_header_value<std::uint64_t>("Content-Length") > 0;
        const bool read = !hasBody || reader([&](const char* data, std::size_t size) {
            seen += size;
            if (seen > kMaxReadBytes) return false;
            if (tooLarge || broken) return true;
            if (!gzip)
                keep(data, size);
            else if (!inflater.Feed(data, size, keep) && !tooLarge)
                broken = true;
            return true;
        });
        if (tooLarge || seen > kMaxReadBytes)
            return Answer(response, 413, FailureRecord(ReasonOfStatus(413)));
        if (!read) return Answer(response, 400, FailureRecord("The body could not be read"));
        if (gzip && (broken || (hasBody && !inflater.Ended())))
            return Answer(response, 400, FailureRecord("The gzip body is broken or does not end properly"));
        const Dispatched answer = DispatchPost(path, request.get_header_value("apiKey"), text,
                                               IsForm(request.get_header_value("Content-Type")));
        response.status = answer.status;
        response.set_content(answer.body, answer.contentType);
    });
}

void Router::Get(const std::string& path, Access access, std::function<Reply(Call&)> route, Mode mode) {
    if (access == Access::Developer && !developer_) return;
    gets_[path] = Route{access, mode, {}, std::move(route)};
    http_.Get(path, [this, path](const httplib::Request& request, httplib::Response& response) {
        Json query = Json::object();
        for (const auto& [name, value] : request.params) {
            if (name.size() > 64 || value.size() > kMaxQueryValueBytes)
                return Answer(response, 400, FailureRecord("The query is too long"));
            if (query.contains(name))
                return Answer(response, 400, FailureRecord("The query names a member twice"));
            query[name] = value;
        }
        const Dispatched answer = DispatchGet(path, request.get_header_value("apiKey"), query);
        response.status = answer.status;
        if (answer.status != 204) response.set_content(answer.body, answer.contentType);
    });
}

Dispatched Router::DispatchPost(const std::string& path, const std::string& apiKey, std::string_view text,
                                bool form) {
    const auto route = posts_.find(path);
    if (route == posts_.end()) return {404, Dump(FailureRecord(ReasonOfStatus(404)))};
    try {
        return Run(route->second, apiKey, ParseBody(text, form));
    } catch (const Failure& failure) {
        return {failure.status, Dump(FailureRecord(failure.reason))};
    }
}

Dispatched Router::DispatchGet(const std::string& path, const std::string& apiKey, const Json& query) {
    const auto route = gets_.find(path);
    if (route == gets_.end()) return {404, Dump(FailureRecord(ReasonOfStatus(404)))};
    for (const auto& [name, value] : query.items()) {
        if (!IsUtf8(name) || (value.is_string() && !IsUtf8(value.get_ref<const std::string&>())))
            return {400, Dump(FailureRecord("The query is not UTF-8 text"))};
    }
    return Run(route->second, apiKey, query);
}

Dispatched Router::Run(const Route& route, const std::string& apiKey, const Json& body) {
    // What the route answered, written out only once its transaction has ended.
    struct Outcome {
        Json record;
        std::optional<Reply> reply;
    };
    using Later = std::function<void(Db&, Json&)>;
    // Runs the route; a write it leaves for later goes to `later` when a read runs it, and is
    // simply part of the transaction when a write does.
    const auto run = [&](Db& db, Later* later) {
        Call call{body, {}, db, clock_.Now(db), {}};
        if (route.access == Access::Player) {
            auto user = SessionUser(db, apiKey);
            if (!user) throw Failure{401, kInvalidCredentials};
            call.userId = std::move(*user);
        }
        Outcome outcome;
        if (route.get)
            outcome.reply = route.get(call);
        else
            outcome.record = route.post(call);
        if (call.thenWrite) {
            call.thenWriteAnswer = [write = std::move(call.thenWrite),
                                    after = std::move(call.thenWriteAnswer)](Db& db, Json& answer) {
                write(db);
                if (after) after(db, answer);
            };
        }
        if (call.thenWriteAnswer) {
            if (later)
                *later = std::move(call.thenWriteAnswer);
            else
                call.thenWriteAnswer(db, outcome.record);
        }
        return outcome;
    };
    try {
        Outcome outcome;
        if (route.mode == Mode::Write) {
            outcome = store_.Transaction([&](Db& db) { return run(db, nullptr); });
        } else {
            Later later;
            outcome = store_.Read([&](Db& db) { return run(db, &later); });
            if (later) store_.Transaction([&](Db& db) { later(db, outcome.record); });
        }
        if (outcome.reply)
            return {outcome.reply->status, std::move(outcome.reply->body),
                    std::move(outcome.reply->contentType)};
        return {200, Dump(outcome.record)};
    } catch (const Failure& failure) {
        return {failure.status, Dump(FailureRecord(failure.reason))};
    } catch (const StoreError&) {
        return {500, Dump(FailureRecord(ReasonOfStatus(500)))};
    } catch (const std::exception&) {
        return {500, Dump(FailureRecord(ReasonOfStatus(500)))};
    }
}

std::vector<std::string> Router::Routes() const {
    std::vector<std::string> routes;
    for (const auto& [path, route] : posts_)
        routes.push_back("POST " + path);
    for (const auto& [path, route] : gets_)
        routes.push_back("GET " + path);
    return routes;
}

void Router::OnAccountDeleted(std::function<void(Db&, const std::string&)> forget) {
    forgetters_.push_back(std::move(forget));
}

void Router::ForgetAccount(Db& db, const std::string& userId) const {
    for (const auto& forget : forgetters_)
        forget(db, userId);
}

std::string IssueSession(Db& db, const std::string& userId, std::int64_t now) {
    const std::string key = RandomToken(32);
    KeepSession(db, key, userId, now);
    return key;
}

void KeepSession(Db& db, const std::string& key, const std::string& userId, std::int64_t now) {
    db.Run("INSERT INTO sessions (key_digest, user_id, created) VALUES (?, ?, ?)",
           {KeyDigest(key), userId, now});
    // Every login makes a session: an account keeps its newest, so that logging in again and
    // again cannot grow the database without bound. An older key answers as a revoked one.
    db.Run(
        "DELETE FROM sessions WHERE user_id = ?1 AND (revoked = 1 OR rowid NOT IN (SELECT rowid FROM "
        "sessions WHERE user_id = ?1 AND revoked = 0 ORDER BY created DESC, rowid DESC LIMIT ?2))",
        {userId, static_cast<std::int64_t>(kMaxSessionsPerAccount)});
}

void RevokeSessions(Db& db, const std::string& userId) {
    db.Run("UPDATE sessions SET revoked = 1 WHERE user_id = ?", {userId});
}

std::string TextMember(const Json& body, const char* name, std::size_t maxLength, bool mayBeEmpty) {
    const auto member = body.find(name);
    if (member == body.end() || member->is_null()) throw Failure{400, std::string(name) + " is missing"};
    if (!member->is_string()) throw Failure{400, std::string(name) + " must be text"};
    const auto& text = member->get_ref<const std::string&>();
    if (text.empty() && !mayBeEmpty) throw Failure{400, std::string(name) + " is empty"};
    if (text.find('\0') != std::string::npos)
        throw Failure{400, std::string(name) + " holds a NUL character"};
    if (text.size() > maxLength)
        throw Failure{400, std::string(name) + " is longer than " + std::to_string(maxLength) + " bytes"};
    return text;
}

std::int64_t IntegerMember(const Json& body, const char* name, std::int64_t least, std::int64_t most) {
    const auto member = body.find(name);
    if (member == body.end() || member->is_null()) throw Failure{400, std::string(name) + " is missing"};
    if (!member->is_number_integer()) throw Failure{400, std::string(name) + " must be a whole number"};
    // An unsigned number beyond the signed range is out of bounds, not wrapped.
    if (member->is_number_unsigned() && member->get<std::uint64_t>() > static_cast<std::uint64_t>(most))
        throw Failure{400, std::string(name) + " is out of bounds"};
    const auto value = member->get<std::int64_t>();
    if (value < least || value > most) throw Failure{400, std::string(name) + " is out of bounds"};
    return value;
}

bool BoolMember(const Json& body, const char* name, bool absent) {
    const auto member = body.find(name);
    if (member == body.end() || member->is_null()) return absent;
    if (!member->is_boolean()) throw Failure{400, std::string(name) + " must be true or false"};
    return member->get<bool>();
}

const Json& ArrayMember(const Json& body, const char* name, std::size_t maxItems) {
    const auto member = body.find(name);
    if (member == body.end() || member->is_null()) throw Failure{400, std::string(name) + " is missing"};
    if (!member->is_array()) throw Failure{400, std::string(name) + " must be an array"};
    if (member->size() > maxItems)
        throw Failure{400, std::string(name) + " holds more than " + std::to_string(maxItems) + " items"};
    return *member;
}

const Json& ObjectMember(const Json& body, const char* name, std::size_t maxMembers, bool required) {
    static const Json kNone = Json::object();
    const auto member = body.find(name);
    if (member == body.end() || member->is_null()) {
        if (required) throw Failure{400, std::string(name) + " is missing"};
        return kNone;
    }
    if (!member->is_object()) throw Failure{400, std::string(name) + " must be an object"};
    if (member->size() > maxMembers)
        throw Failure{400, std::string(name) + " holds more than " + std::to_string(maxMembers) + " members"};
    return *member;
}

const Json& TextMapMember(const Json& body, const char* name, std::size_t maxMembers, std::size_t maxText,
                          bool required) {
    const Json& map = ObjectMember(body, name, maxMembers, required);
    for (const auto& [key, value] : map.items()) {
        if (key.empty() || key.size() > 128)
            throw Failure{400, std::string(name) + " has a key of bad length"};
        if (!value.is_string() || value.get_ref<const std::string&>().size() > maxText)
            throw Failure{400, std::string(name) + " must map keys to texts of up to " +
                                   std::to_string(maxText) + " bytes"};
    }
    return map;
}

}  // namespace local_services::core
