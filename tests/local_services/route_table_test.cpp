// Every route of the services, tried from outside with each class of bad input: bodies that are
// not JSON or not objects, wrong types, missing members, huge texts, NUL and invalid UTF-8 in
// JSON, forms and queries, numbers out of range, nesting 100,000 deep, bodies past the bound,
// gzip bombs, broken gzip and gzip without its trailer, bad framing, wrong methods, overlong
// addresses and headers, and slow headers. Each case gets its 4xx and a failure record, the
// process answers the next request at once, and nothing that a refused call sent is kept.
//
// A new route adds one line to `kRoutes` (the table test fails while a route of the services is
// missing from it): its method, path, key and the members of a call it would take, each of its
// type, so that the table can break each member in turn.
#include <arpa/inet.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <set>
#include <thread>

#include "local_services/core/cipher.h"
#include "local_services/services_process.h"

namespace {

using nlohmann::json;
using test::Answer;
using test::ServicesProcess;

enum class Key { None, Player };
enum class Body { Json, Form, Query };

struct Route {
    const char* method;
    const char* path;
    Key key;
    // A call the route would take: every member it requires, each of its type. Texts that begin
    // with "$" name a value of the fixture ("$user", "$password", "$token").
    json members = json::object();
    Body body = Body::Json;
    std::set<std::string> optional = {};  // members that may be left out
    // The status of a refused member: the team routes answer the refusals of their rules with 200
    // and a failure record, as their client reads a reason only from an answered request.
    int refused = 400;
};

// clang-format off
const std::vector<Route> kRoutes = {
    {"POST", "/orlim/login/CreateId", Key::None},
    {"POST", "/orlim/login/Login", Key::None, {{"userId", "$user"}, {"password", "$password"}}},
    {"POST", "/orlim/login/DeleteId", Key::Player},
    {"POST", "/orlim/social/GetSocialId", Key::Player, {{"socialType", "GOOGLE"}, {"socialId", "$socialId"}, {"socialToken", "$token"}}},
    {"POST", "/orlim/social/LinkSocialId", Key::Player, {{"socialType", "GOOGLE"}, {"socialId", "$socialId"}, {"socialToken", "$token"}, {"previousId", ""}}},
    {"POST", "/orlim/social/UnlinkSocialId", Key::Player, {{"socialType", "GOOGLE"}, {"socialId", "$socialId"}}},
    {"POST", "/signin/SignIn", Key::None, {{"provider", "GOOGLE"}, {"name", "Table"}}},
    {"POST", "/signin/SignOut", Key::None, {{"token", "$token"}}},
    {"POST", "/signin/graph/Me", Key::None, {{"token", "$token"}}},
    {"POST", "/signin/graph/Friends", Key::None, {{"token", "$token"}}},
    {"POST", "/signin/graph/InvitableFriends", Key::None, {{"token", "$token"}}},
    {"POST", "/signin/graph/AppRequests", Key::None, {{"token", "$token"}}},
    {"POST", "/signin/graph/SendAppRequest", Key::None, {{"token", "$token"}, {"to", {"x"}}, {"message", "hi"}}},
    {"POST", "/wendrow/LoadItems", Key::Player},
    {"POST", "/wendrow/ReceiveItems", Key::Player, {{"itemId", "$gift"}}},
    {"POST", "/wendrow/ReceiveMultipleItems", Key::Player, {{"itemIds", {"$gift"}}}},
    {"POST", "/commondb/Create", Key::Player},
    {"POST", "/commondb/Read", Key::Player},
    {"POST", "/commondb/Update", Key::Player},
    {"POST", "/commondb/Replace", Key::Player},
    {"GET", "/control/api/v1/profile", Key::Player, {{"data", "$sealed"}}, Body::Query},
    {"POST", "/control/api/v1/UseMessage", Key::Player, {{"idx", "$message"}}},
    {"POST", "/cloudsdk/Start", Key::None},
    {"POST", "/cloudsdk/RegisterDevice", Key::Player, {{"deviceId", "phone"}}},
    {"POST", "/push/Receive", Key::Player, {{"token", "$pushToken"}}},
    {"POST", "/crash/Record", Key::None, {{"deviceId", "d"}, {"entries", json::array()}}},
    {"POST", "/helpdesk/Open", Key::Player, {{"screen", "faq"}, {"metadata", json::object()}}},
    {"POST", "/helpdesk/UnreadCount", Key::Player},
    {"POST", "/helpdesk/RegisterToken", Key::Player, {{"token", "t"}}},
    {"POST", "/helpdesk/Notification", Key::Player, {{"data", {{"origin", "helpshift"}}}}},
    {"GET", "/helpdesk/faq", Key::None, json::object(), Body::Query},
    {"GET", "/storage/object", Key::None, {{"path", "o"}}, Body::Query},
    {"POST", "/storage/metadata/Get", Key::None, {{"key", "k"}}},
    {"GET", "/fastlog/", Key::None, {{"event", "e"}, {"log_guid", "0f8fad5b-d9cb-469f-a165-70867728950e"}}, Body::Query},
    {"GET", "/fastlog", Key::None, {{"event", "e"}, {"log_guid", "0f8fad5b-d9cb-469f-a165-70867728950e"}}, Body::Query},
    {"POST", "/analytics/cloud/log", Key::None, {{"id", "i"}, {"appInstanceId", "a"}, {"name", "n"}}},
    {"POST", "/analytics/cloud/property", Key::None, {{"appInstanceId", "a"}, {"key", "k"}, {"value", "v"}}},
    {"POST", "/analytics/attribution/start", Key::None, {{"appId", "a"}, {"deviceId", "d"}}},
    {"POST", "/analytics/attribution/event", Key::None, {{"id", "i"}, {"appId", "a"}, {"deviceId", "d"}, {"name", "n"}}},
    {"POST", "/ads/Request", Key::None, {{"format", "banner"}, {"adUnit", "u"}, {"npa", 0}}},
    {"POST", "/plessary/LoadDataIfNotEqual", Key::Player, {{"deviceId", "d"}, {"lastUpdatedAt", "NONE"}, {"keyCounts", 1}}},
    {"POST", "/plessary/UpdateDeviceId", Key::Player, {{"deviceId", "d"}}},
    {"POST", "/plessary/ReplaceDataIfNotEqual", Key::Player, {{"deviceId", "d"}, {"clientData", {{"k", "{}"}}}}, Body::Form},
    {"POST", "/plessary/UpdateData", Key::Player, {{"deviceId", "d"}, {"maps", {{"k", "{}"}}}}, Body::Form},
    {"POST", "/tibbet/user/Create", Key::Player, {{"repoId", "g"}}},
    {"POST", "/tibbet/user/Read", Key::Player, {{"repoId", "g"}, {"socialId", "empty"}}},
    {"POST", "/tibbet/user/ReadAll", Key::Player, {{"socialId", "empty"}}},
    {"POST", "/tibbet/user/UpdateSocial", Key::Player, {{"repoId", "g"}, {"socialId", "$socialId"}}},
    {"POST", "/tibbet/user/UpdatePurchase", Key::Player, {{"repoId", "g"}, {"purchaseItem", "i"}, {"purchaseSum", "US$1"}}},
    {"POST", "/tibbet/user/Replace", Key::Player, {{"repoId", "g"}, {"newData", json::object()}}},
    {"POST", "/realtime/Set", Key::Player, {{"path", "$branch"}, {"json", "1"}}},
    {"POST", "/realtime/Get", Key::Player, {{"path", "$branch"}}},
    {"POST", "/realtime/Remove", Key::Player, {{"path", "$branch"}}},
    {"POST", "/sheets/exec", Key::Player, {{"order", "getSheetNames"}, {"sheetId", "doc"}}, Body::Form},
    {"GET", "/sheets/csv", Key::Player, {{"sheetId", "doc"}, {"sheetName", "kept"}}, Body::Query},
    {"GET", "/log.xlg", Key::Player, {{"RunGroup", "g"}, {"LevelIndex", "1"}, {"EndResult", "WIN"}, {"InitialMoveCount", "1"}, {"UsedMoveCount", "1"}}, Body::Query},
    {"GET", "/log.xlg/csv", Key::Player, {{"RunGroup", "g"}}, Body::Query},
    // teams, their leaderboard and the ranking events
    {"POST", "/band/teams/create", Key::Player, {{"userName", "A"}, {"country", "US"}, {"name", "Table"}, {"description", ""}, {"type", "open"}, {"requiredLevel", 0}, {"score1", 1}, {"score2", 0}, {"metaData", {{"k", "v"}}}}, Body::Json, {"country", "description", "metaData"}, 200},
    {"POST", "/band/teams/list", Key::Player, {{"country", "US"}, {"search", ""}}, Body::Json, {"country", "search"}, 200},
    {"POST", "/band/teams/read", Key::Player, {{"teamId", "t"}}, Body::Json, {}, 200},
    {"POST", "/band/teams/update", Key::Player, {{"teamId", "t"}, {"description", ""}, {"type", "open"}, {"requiredLevel", 0}, {"metaData", {{"k", "v"}}}}, Body::Json, {"description", "metaData"}, 200},
    {"POST", "/band/teams/members/create", Key::Player, {{"teamId", "t"}, {"name", "A"}, {"score1", 1}, {"score2", 0}}, Body::Json, {}, 200},
    {"POST", "/band/teams/members/delete", Key::Player, {{"targetUserId", "u"}, {"teamId", "t"}, {"deleteType", "Kick"}}, Body::Json, {}, 200},
    {"POST", "/band/teams/members/read", Key::Player},
    {"POST", "/band/teams/members/refuseJoin", Key::Player, {{"targetUserId", "u"}, {"teamId", "t"}}, Body::Json, {}, 200},
    {"POST", "/band/teams/members/updateMetaData", Key::Player, {{"targetUserId", "u"}, {"teamId", "t"}, {"metaData", {{"k", "v"}}}}, Body::Json, {"metaData"}, 200},
    {"POST", "/band/teams/members/updateRank", Key::Player, {{"targetUserId", "u"}, {"teamId", "t"}, {"rank", "Member"}}, Body::Json, {}, 200},
    {"POST", "/band/teams/members/updateScore", Key::Player, {{"targetUserId", "u"}, {"userName", "A"}, {"teamId", "t"}, {"score1", 1}, {"score2", 0}}, Body::Json, {}, 200},
    {"POST", "/quorrel/players/update", Key::Player, {{"userId", "$user"}, {"name", "n"}, {"score1", 1}, {"score2", 0}, {"country", "KR"}, {"metaData", {{"k", "v"}}}}, Body::Json, {"metaData"}},
    {"POST", "/quorrel/players/updateMetaData", Key::Player, {{"userIds", {"$user"}}, {"metaData", {{"k", "v"}}}}, Body::Json, {"metaData"}},
    {"POST", "/quorrel/players/list", Key::Player, {{"country", "KR"}}},
    {"POST", "/quorrel/players/friends", Key::Player, {{"userIds", json::array()}}},
    {"POST", "/quorrel/teams/update", Key::Player, {{"teamId", "t"}, {"name", "n"}, {"score", 1}, {"memberCount", 1}, {"country", "KR"}, {"metaData", {{"k", "v"}}}}, Body::Json, {"metaData"}},
    {"POST", "/quorrel/teams/list", Key::Player, {{"country", "KR"}}},
    {"POST", "/varda/Register", Key::Player, {{"deviceId", "d"}, {"rankingId", "r"}, {"tier", "1"}, {"name", "n"}}},
    {"POST", "/varda/Submit", Key::Player, {{"deviceId", "d"}, {"rankingId", "r"}, {"name", "n"}, {"score", 1}}},
    {"POST", "/varda/Confirm", Key::Player, {{"deviceId", "d"}, {"rankingId", "r"}}},
    {"POST", "/varda/GetMyGroup", Key::Player, {{"deviceId", "d"}, {"rankingId", "r"}}},
    {"POST", "/varda/GetRankingDocuments", Key::Player, {{"deviceId", "d"}}},
    {"POST", "/varda/GetRankings", Key::Player},
    {"POST", "/varda/GetReward", Key::Player, {{"deviceId", "d"}}},
    {"POST", "/varda/ReceiveReward", Key::Player, {{"deviceId", "d"}, {"rankingId", "r"}}},
    {"POST", "/varda/UpdateDeviceId", Key::Player, {{"deviceId", "d"}}},
    // developer routes: no key, only with the developer switch
    {"POST", "/developer/AdvanceClock", Key::None, {{"seconds", 1}}},
    {"POST", "/developer/RevokeSessions", Key::None, {{"userId", "$user"}}},
    {"POST", "/developer/AddFriends", Key::None, {{"provider", "GOOGLE"}, {"name", "Kept"}, {"friend", "Kept"}}},
    {"POST", "/developer/PostGift", Key::None, {{"userId", "$user"}, {"type", "inventory"}, {"itemId", "c"}, {"itemName", "c"}, {"itemCount", 1}}},
    {"POST", "/developer/AdSwitches", Key::None, {{"noFill", false}, {"slowLoadMs", 0}}, Body::Json, {"noFill", "slowLoadMs"}},
    {"POST", "/developer/AdRequests", Key::None},
    {"POST", "/developer/PostMessage", Key::None, {{"userId", "$user"}, {"title", "t"}, {"desc", "d"}, {"needAck", false}, {"amount", 1}}, Body::Json, {"desc", "needAck", "amount"}},
    {"POST", "/developer/SetUserLevel", Key::None, {{"userId", "$user"}, {"userLv", 1}}},
    {"POST", "/developer/PostPush", Key::None, {{"userId", "$user"}, {"title", "t"}, {"body", "b"}}},
    {"POST", "/developer/SetRemoteConfig", Key::None, {{"values", {{"a", "b"}}}}},
    {"POST", "/developer/CrashEntries", Key::None, {{"deviceId", "d"}}},
    {"POST", "/developer/PostSupportReply", Key::None, {{"userId", "$user"}}},
    {"POST", "/developer/HelpdeskRecords", Key::None, {{"userId", "$user"}}},
    {"POST", "/developer/PutObject", Key::None, {{"path", "o"}, {"content", ""}}},
    {"POST", "/developer/SetMetadata", Key::None, {{"key", "k"}}},
    {"POST", "/developer/LoadRankingDocument", Key::None, {{"document", json::object()}}},
};
// clang-format on

std::string Session(const json& account) {
    return account.value("session", "");
}

std::string FormEscape(const std::string& text) {
    std::string out;
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~')
            out += static_cast<char>(c);
        else
            out += fmt::format("%{:02X}", c);
    }
    return out;
}

// Members as a form or a query: "a=1&b[c]=2"; values are text.
std::string FormOf(const json& members) {
    std::string form;
    for (const auto& [name, value] : members.items()) {
        const auto add = [&](const std::string& key, const json& item) {
            if (!form.empty()) form += '&';
            form += key + "=" + FormEscape(item.is_string() ? item.get<std::string>() : item.dump());
        };
        if (value.is_object())
            for (const auto& [inner, item] : value.items())
                add(name + "[" + inner + "]", item);
        else
            add(name, value);
    }
    return form;
}

std::string Gzip(const std::string& text) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, text.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Every row of every table, and the analytics files' sizes: what the services keep.
std::string Kept(const test::TempFolder& data) {
    std::string kept;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((data / "services.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return "no database";
    std::vector<std::string> tables;
    sqlite3_exec(
        db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name",
        [](void* out, int, char** values, char**) {
            static_cast<std::vector<std::string>*>(out)->push_back(values[0]);
            return 0;
        },
        &tables, nullptr);
    for (const std::string& table : tables) {
        kept += "\n" + table + ":";
        sqlite3_exec(
            db, ("SELECT * FROM \"" + table + "\"").c_str(),
            [](void* out, int columns, char** values, char**) {
                for (int i = 0; i < columns; ++i)
                    *static_cast<std::string*>(out) += std::string(values[i] ? values[i] : "NULL") + "|";
                return 0;
            },
            &kept, nullptr);
    }
    sqlite3_close(db);
    std::error_code error;
    for (const auto& file : std::filesystem::directory_iterator(data / "analytics", error))
        kept += "\n" + file.path().filename().string() + " " + std::to_string(file.file_size());
    return kept;
}

// A connection of our own, for what no HTTP client sends.
class RawConnection {
  public:
    explicit RawConnection(int port) : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        timeval wait{5, 0};
        setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~RawConnection() { close(socket_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Send(const std::string& bytes) {
        return connected_ &&
               send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    void EndSending() { shutdown(socket_, SHUT_WR); }
    // The answer's status, 0 when the connection ended with none.
    int Status() {
        std::string answer;
        char buffer[4096];
        while (answer.find("\r\n") == std::string::npos) {
            const auto got = recv(socket_, buffer, sizeof buffer, 0);
            if (got <= 0) return 0;
            answer.append(buffer, static_cast<std::size_t>(got));
        }
        return answer.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(answer.c_str() + 9) : 0;
    }

  private:
    int socket_;
    bool connected_ = false;
};

struct Case {
    std::string what;
    int status;
    std::string body;  // for a POST; a GET's query
    httplib::Headers headers = {};
    std::string method;  // empty: the route's own
    std::string member;  // when the case breaks one member: the refusal names it
};

class RouteTable : public ::testing::Test {
  protected:
    void SetUp() override {
        player_ = services_.NewAccount();
        person_ = services_.SignIn("GOOGLE", "Kept");
        const local_services::core::CipherKey cipher{test::kRequestKey, test::kRequestIv};
        values_ = {
            {"$user", player_["userId"]},
            {"$password", player_["password"]},
            {"$token", person_["token"]},
            {"$socialId", person_["socialId"]},
            {"$gift", services_.PostGift(player_["userId"], "coin", 5)},
            {"$pushToken",
             services_.Post("/cloudsdk/RegisterDevice", {{"deviceId", "phone"}}, Session(player_))
                 .record["token"]},
            {"$message", services_
                             .Post("/developer/PostMessage",
                                   {{"userId", player_["userId"]}, {"title", "t"}, {"desc", "d"}})
                             .record["idx"]},
            {"$branch", "user_root/" + player_["userId"].get<std::string>() + "/k"},
            {"$sealed", *local_services::core::SealText("protocolVer=2.1&vid=v", cipher)},
        };
        // A bomb: a body whose inflated size is far past the bound, a few KiB on the wire.
        bomb_ = Gzip(R"({"x":")" + std::string(32 << 20, 'a') + R"("})");
    }

    json Filled(const json& members) const {
        json filled = members;
        for (auto& [name, value] : filled.items()) {
            if (value.is_string() && values_.contains(value.get<std::string>()))
                value = values_.at(value.get<std::string>());
            if (value.is_array())
                for (auto& item : value)
                    if (item.is_string() && values_.contains(item.get<std::string>()))
                        item = values_.at(item.get<std::string>());
        }
        return filled;
    }

    std::vector<Case> CasesOf(const Route& route) const {
        const json members = Filled(route.members);
        std::vector<Case> cases;
        const std::string nested = members.empty() ? "x" : members.begin().key();
        const std::string deep = std::to_string(100'000);
        const auto body = [&](const json& record) {
            return route.body == Body::Json ? record.dump() : FormOf(record);
        };
        const httplib::Headers asForm = {{"Content-Type", "application/x-www-form-urlencoded"}};
        if (route.body == Body::Query) {
            for (const auto& [name, value] : members.items()) {
                json missing = members;
                missing.erase(name);
                cases.push_back({"no " + name, 400, FormOf(missing), {}, "", name});
                cases.push_back({"invalid UTF-8 in " + name, 400, FormOf(missing) + "&" + name + "=%FF"});
                json nul = members;
                nul[name] = "a" + std::string(1, '\0') + "b";
                cases.push_back({"NUL in " + name, 400, FormOf(nul), {}, "", name});
            }
            cases.push_back({"invalid UTF-8", 400, FormOf(members) + "&x=%FF%FE"});
            cases.push_back({"a member named twice", 400, FormOf(members) + "&dup=1&dup=2"});
            cases.push_back(
                {"an address past 8 KiB", 414, FormOf(members) + "&x=" + std::string(20000, 'a')});
            cases.push_back({"a POST", 405, "", {}, "POST"});
            return cases;
        }
        cases.push_back({"not JSON", 400, R"({"userId":)"});
        cases.push_back({"an array", 400, "[1,2]"});
        cases.push_back({"a text", 400, R"("text")"});
        cases.push_back({"invalid UTF-8 in JSON", 400, "{\"" + nested + "\":\"\xff\xfe\"}"});
        cases.push_back(
            {"a raw NUL in JSON", 400, "{\"" + nested + "\":\"a" + std::string(1, '\0') + "b\"}"});
        // Nesting is refused by the parser, before any route reads (or copies) a member.
        cases.push_back({"arrays nested " + deep + " deep",
                         400,
                         "{\"" + nested + "\":" + std::string(100'000, '[') + std::string(100'000, ']') + "}",
                         {},
                         "",
                         "nested"});
        std::string objects = "{\"" + nested + "\":";
        std::string formKey = nested;
        for (int i = 0; i < 100'000; ++i) {
            objects += "{\"a\":";
            formKey += "[a]";
        }
        objects += "1" + std::string(100'001, '}');
        cases.push_back({"objects nested " + deep + " deep", 400, objects, {}, "", "nested"});
        cases.push_back({"a form nested " + deep + " deep", 400, formKey + "=1", asForm, "", "nested"});
        cases.push_back(
            {"a body of 2 MiB", 413, "{\"" + nested + "\":\"" + std::string(2 << 20, 'a') + "\"}"});
        cases.push_back({"a gzip bomb", 413, bomb_, {{"Content-Encoding", "gzip"}}});
        cases.push_back({"broken gzip", 400, "\x1f\x8b\x08\x00broken", {{"Content-Encoding", "gzip"}}});
        const std::string whole = Gzip(body(members));
        httplib::Headers gzipped = {{"Content-Encoding", "gzip"}};
        if (route.body == Body::Form) gzipped.emplace("Content-Type", "application/x-www-form-urlencoded");
        cases.push_back({"gzip without its trailer", 400, whole.substr(0, whole.size() - 8), gzipped});
        cases.push_back({"an encoding it does not take", 415, body(members), {{"Content-Encoding", "br"}}});
        cases.push_back({"a GET", 405, "", {}, "GET"});
        // Every POST route takes a form as well as JSON.
        cases.push_back({"invalid UTF-8 in a form", 400, FormOf(members) + "&x=%FF", asForm});
        if (route.body == Body::Form) {
            cases.push_back({"a form naming a member twice", 400, body(members) + "&x=1&x=2", asForm});
            cases.push_back({"a form that cannot be read", 400, body(members) + "&x%ZZ=1", asForm});
        }
        for (const auto& [name, value] : members.items()) {
            json broken = members;
            broken.erase(name);
            if (!route.optional.contains(name))
                cases.push_back({"no " + name, route.refused, broken.dump(), {}, "", name});
            broken = members;
            broken[name] = value.is_string() ? json(12345) : value.is_number() ? json("12") : json("x");
            cases.push_back({"a wrong type of " + name, route.refused, broken.dump(), {}, "", name});
            if (value.is_string()) {
                broken[name] = std::string(1000 << 10, 'a');
                cases.push_back({"a huge " + name, route.refused, broken.dump(), {}, "", name});
                broken[name] = "a" + std::string(1, '\0') + "b";
                cases.push_back({"a NUL in " + name, route.refused, broken.dump(), {}, "", name});
            }
            if (value.is_number_integer()) {
                for (const char* number :
                     {"18446744073709551616", "9223372036854775807", "-9223372036854775808", "1e400"}) {
                    std::string text = members.dump();
                    const std::string was = "\"" + name + "\":" + value.dump();
                    text.replace(text.find(was), was.size(), "\"" + name + "\":" + number);
                    // A number past a double's range is no JSON at all, refused before the route.
                    const bool readable = number[1] != 'e';
                    cases.push_back({name + " of " + number,
                                     readable ? route.refused : 400,
                                     text,
                                     {},
                                     "",
                                     readable ? name : ""});
                }
            }
        }
        return cases;
    }

    Answer Send(const Route& route, const Case& c, const std::string& apiKey) {
        httplib::Client client("127.0.0.1", services_.Process().Port());
        client.set_read_timeout(10);
        httplib::Headers headers = c.headers;
        if (!apiKey.empty()) headers.emplace("apiKey", apiKey);
        const std::string method = c.method.empty() ? route.method : c.method;
        std::string type = "application/json";
        if (const auto given = headers.find("Content-Type"); given != headers.end()) {
            type = given->second;
            headers.erase(given);
        }
        const std::string query = route.body == Body::Query && !c.body.empty() ? "?" + c.body : "";
        auto answer = method == "GET" ? client.Get((route.path + query).c_str(), headers)
                                      : client.Post(route.path, headers, c.body, type.c_str());
        if (!answer) return {};
        return {answer->status, json::parse(answer->body, nullptr, false)};
    }

    // Nothing changed of what the services keep since `before`; a change is shown by its table.
    void ExpectKept(const std::string& before) const {
        const std::string after = Kept(services_.Data());
        if (after == before) return;
        std::size_t at = 0;
        while (at < before.size() && at < after.size() && before[at] == after[at])
            ++at;
        const std::size_t line = before.rfind('\n', at);
        ADD_FAILURE() << "a refused call kept something: "
                      << after.substr(line == std::string::npos ? 0 : line,
                                      std::min<std::size_t>(at - line + 80, 200));
    }

    // The process is up and answers at once.
    bool Answers() {
        httplib::Client client("127.0.0.1", services_.Process().Port());
        client.set_connection_timeout(1);
        client.set_read_timeout(1);
        auto probe = client.Get("/entry");
        return probe && probe->status == 200;
    }

    ServicesProcess services_;
    json player_, person_;
    json values_;
    std::string bomb_;
};

TEST_F(RouteTable, EveryRouteOfTheServicesIsInTheTable) {
    local_services::Server server(local_services::ServerOptions{.developer = true});
    std::set<std::string> listed;
    for (const Route& route : kRoutes)
        listed.insert(std::string(route.method) + " " + route.path);
    for (const std::string& route : server.Routes())
        EXPECT_TRUE(listed.contains(route)) << route << " is missing from the table of routes";
}

TEST_F(RouteTable, EveryClassOfBadInputIsRefusedOnEveryRouteAndKeepsNothing) {
    const std::string before = Kept(services_.Data());
    int tried = 0;
    for (const Route& route : kRoutes) {
        const std::string key = route.key == Key::Player ? Session(player_) : "";
        std::vector<Case> cases = CasesOf(route);
        if (route.key == Key::Player) {
            const std::string call =
                route.body == Body::Query ? FormOf(Filled(route.members)) : Filled(route.members).dump();
            cases.push_back({"no key", 401, call, {}, "", ""});
            cases.push_back({"an unknown key", 401, call, {{"apiKey", std::string(64, 'f')}}, "", ""});
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(route.method) + " " + route.path + ": " + c.what);
            const bool keyCase = c.status == 401;
            Answer answer = Send(route, c, keyCase ? "" : key);
            ++tried;
            EXPECT_EQ(answer.status, c.status);
            EXPECT_EQ(answer.record.value("result", ""), "failure") << answer.record.dump().substr(0, 200);
            const std::string reason = answer.record.value("reason", "");
            EXPECT_FALSE(reason.empty());
            if (!c.member.empty() && (answer.status == 400 || answer.status == route.refused))
                EXPECT_TRUE(reason.find(c.member) != std::string::npos || reason == "Invalid input" ||
                            reason == "invalid input")
                    << reason;
            if (keyCase) EXPECT_EQ(reason, "Invalid authentication credentials");
            ASSERT_TRUE(Answers());
        }
    }
    EXPECT_GT(tried, 1000);
    ExpectKept(before);
}

// What no HTTP client sends: broken framing, an overlong address or header, and requests that
// stop half-way. Each is refused or let go, and the others are served at once meanwhile.
TEST_F(RouteTable, BadFramingOverlongRequestsAndSlowHeadersAreRefusedOnEveryRoute) {
    const std::string before = Kept(services_.Data());
    const int port = services_.Process().Port();
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (const Route& route : kRoutes) {
        SCOPED_TRACE(std::string(route.method) + " " + route.path);
        const std::string start = std::string(route.method) + " " + route.path;
        const std::string host = " HTTP/1.1\r\nHost: 127.0.0.1\r\napiKey: " + Session(player_) + "\r\n";
        // A body that stops short of its length, and chunks that are not: a GET takes no body.
        if (std::string_view(route.method) == "POST") {
            RawConnection truncated(port);
            ASSERT_TRUE(truncated.Send(
                start + host + "Content-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"a\":"));
            truncated.EndSending();
            const int cut = truncated.Status();
            EXPECT_TRUE(cut == 400 || cut == 0) << cut;
            RawConnection chunked(port);
            ASSERT_TRUE(
                chunked.Send(start + host + "Transfer-Encoding: chunked\r\n\r\nzz\r\nbroken\r\n0\r\n\r\n"));
            const int status = chunked.Status();
            EXPECT_TRUE(status == 400 || status == 0) << status;
        }
        {
            RawConnection longAddress(port);
            ASSERT_TRUE(longAddress.Send(start + "?x=" + std::string(20000, 'a') + host + "\r\n"));
            EXPECT_EQ(longAddress.Status(), 414);
        }
        {
            RawConnection longHeader(port);
            ASSERT_TRUE(longHeader.Send(start + host + "X-Long: " + std::string(20000, 'h') + "\r\n\r\n"));
            const int status = longHeader.Status();
            EXPECT_TRUE(status == 400 || status == 431 || status == 0) << status;
        }
        // Half a header, left waiting.
        slow.push_back(std::make_unique<RawConnection>(port));
        ASSERT_TRUE(slow.back()->Send(start + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-"));
        ASSERT_TRUE(Answers());
    }
    // The waiting requests are let go after the read time-out, unanswered.
    for (auto& connection : slow) {
        const int status = connection->Status();
        EXPECT_TRUE(status == 0 || status == 400 || status == 408) << status;
    }
    EXPECT_TRUE(Answers());
    ExpectKept(before);
}

}  // namespace
