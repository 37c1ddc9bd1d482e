// Every route of the services, reached as a request would reach it: the first byte chooses the
// route (of all the services list, so a new route is fuzzed as soon as it exists), the second the
// key (none, a player's live session, a made-up one), the third how the body was sent (bit 0: a
// form, bit 1: gzip-compressed), the rest is the body of a POST or the query of a GET. Each answer
// must be a JSON record (a failure record for every refusal) or, on success, what the route
// serves; the services must keep answering.
//   build/fuzz/services_request_fuzz -dict=fuzz/local_services/services.dict fuzz/local_services/corpus
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "local_services/local_services.h"

namespace {

struct Services {
    Services()
        : server(local_services::ServerOptions{
              .developer = true, .requestKey = "GlimmerfallCtrl1", .requestIv = "GlimmerfallIv016"}) {
        routes = server.Routes();
        const auto made = server.Dispatch("POST", "/orlim/login/CreateId", "", "");
        session = nlohmann::json::parse(made.body).value("session", "");
        if (session.empty() || routes.empty()) std::abort();
    }
    local_services::Server server;
    std::vector<std::string> routes;  // "POST /path" or "GET /path"
    std::string session;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Services services;
    if (size < 3) return 0;
    const std::string& route = services.routes[data[0] % services.routes.size()];
    const auto blank = route.find(' ');
    const std::string method = route.substr(0, blank), path = route.substr(blank + 1);
    const std::string keys[] = {"", services.session, "0123456789abcdef"};
    const std::string& key = keys[data[1] % std::size(keys)];
    const local_services::BodyEncoding encoding{.form = (data[2] & 1) != 0, .gzip = (data[2] & 2) != 0};
    const std::string body(reinterpret_cast<const char*>(data + 3), size - 3);

    const auto answer = services.server.Dispatch(method, path, key, body, encoding);
    if (answer.status < 200 || answer.status > 599) std::abort();
    const bool servesContent = method == "GET" && answer.status == 200;
    if (!servesContent && answer.status != 204) {
        const auto record = nlohmann::json::parse(answer.body, nullptr, false);
        if (!record.is_object() || !record.contains("result") || !record.contains("reason")) std::abort();
        // A refusal's status is never 200; a few services answer the refusals of their own rules
        // with 200 and "failure", as their clients read reasons only from answered requests.
        if (answer.status != 200 && record["result"] != "failure") std::abort();
    }
    return 0;
}
