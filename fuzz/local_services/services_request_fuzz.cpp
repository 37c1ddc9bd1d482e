// Every route of the services, reached as a request would reach it: the first byte chooses the
// route, the second the key (none, a player's live session, a made-up one), the rest is the body
// of a POST or the query of a GET. Each answer must be a JSON failure record or, on success, what
// the route serves; the services must keep answering.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "local_services/local_services.h"

namespace {

struct Route {
    const char* method;
    const char* path;
};

constexpr Route kRoutes[] = {
    {"POST", "/orlim/login/CreateId"},
    {"POST", "/orlim/login/Login"},
    {"POST", "/orlim/social/GetSocialId"},
    {"POST", "/orlim/social/LinkSocialId"},
    {"POST", "/orlim/social/UnlinkSocialId"},
    {"POST", "/wendrow/LoadItems"},
    {"POST", "/wendrow/ReceiveItems"},
    {"POST", "/wendrow/ReceiveMultipleItems"},
    {"POST", "/commondb/Create"},
    {"POST", "/commondb/Read"},
    {"POST", "/commondb/Update"},
    {"POST", "/ads/Request"},
    {"POST", "/developer/AdSwitches"},
    {"POST", "/developer/AdRequests"},
    {"POST", "/commondb/Replace"},
    {"GET", "/control/api/v1/profile"},
    {"POST", "/cloudsdk/Start"},
    {"POST", "/cloudsdk/RegisterDevice"},
    {"POST", "/push/Receive"},
    {"POST", "/crash/Record"},
    {"POST", "/helpdesk/Open"},
    {"POST", "/helpdesk/UnreadCount"},
    {"POST", "/helpdesk/RegisterToken"},
    {"POST", "/helpdesk/Notification"},
    {"GET", "/helpdesk/faq"},
    {"GET", "/storage/object"},
    {"POST", "/sheets/exec"},
    {"GET", "/sheets/csv"},
    {"GET", "/log.xlg"},
    {"GET", "/log.xlg/csv"},
    {"POST", "/storage/metadata/Get"},
    {"GET", "/fastlog/"},
    {"POST", "/analytics/cloud/log"},
    {"POST", "/analytics/cloud/property"},
    {"POST", "/analytics/attribution/start"},
    {"POST", "/analytics/attribution/event"},
    {"POST", "/varda/UpdateDeviceId"},
    {"POST", "/varda/GetRankings"},
    {"POST", "/varda/Register"},
    {"POST", "/varda/GetMyGroup"},
    {"POST", "/varda/Submit"},
    {"POST", "/varda/ReceiveReward"},
    {"POST", "/varda/Confirm"},
    {"POST", "/varda/GetRankingDocuments"},
    {"POST", "/varda/GetReward"},
    {"POST", "/quorrel/players/update"},
    {"POST", "/quorrel/players/updateMetaData"},
    {"POST", "/quorrel/players/list"},
    {"POST", "/quorrel/players/friends"},
    {"POST", "/quorrel/teams/update"},
    {"POST", "/quorrel/teams/list"},
    {"POST", "/developer/AdvanceClock"},
    {"POST", "/developer/LoadRankingDocument"},
    {"POST", "/developer/RevokeSessions"},
    {"POST", "/developer/PostGift"},
    {"POST", "/developer/PostMessage"},
    {"POST", "/developer/SetUserLevel"},
    {"POST", "/developer/PostPush"},
    {"POST", "/developer/SetRemoteConfig"},
    {"POST", "/developer/CrashEntries"},
    {"POST", "/developer/PostSupportReply"},
    {"POST", "/developer/HelpdeskRecords"},
    {"POST", "/developer/PutObject"},
    {"POST", "/developer/SetMetadata"},
    {"POST", "/band/teams/list"},
    {"POST", "/band/teams/create"},
    {"POST", "/band/teams/update"},
    {"POST", "/band/teams/read"},
    {"POST", "/band/teams/members/create"},
    {"POST", "/band/teams/members/updateScore"},
    {"POST", "/band/teams/members/updateRank"},
    {"POST", "/band/teams/members/updateMetaData"},
    {"POST", "/band/teams/members/delete"},
    {"POST", "/band/teams/members/read"},
    {"POST", "/band/teams/members/refuseJoin"},
};

struct Services {
    Services()
        : server(local_services::ServerOptions{
              .developer = true, .requestKey = "GlimmerfallCtrl1", .requestIv = "GlimmerfallIv016"}) {
        const auto made = server.Dispatch("POST", "/orlim/login/CreateId", "", "");
        session = nlohmann::json::parse(made.body).value("session", "");
        if (session.empty()) std::abort();
    }
    local_services::Server server;
    std::string session;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Services services;
    if (size < 2) return 0;
    const Route& route = kRoutes[data[0] % std::size(kRoutes)];
    const std::string keys[] = {"", services.session, "0123456789abcdef"};
    const std::string& key = keys[data[1] % std::size(keys)];
    const std::string body(reinterpret_cast<const char*>(data + 2), size - 2);

    const auto answer = services.server.Dispatch(route.method, route.path, key, body);
    if (answer.status < 200 || answer.status > 599) std::abort();
    const bool servesContent = std::string_view(route.method) == "GET" && answer.status == 200;
    if (!servesContent) {
        const auto record = nlohmann::json::parse(answer.body, nullptr, false);
        if (!record.is_object() || !record.contains("result") || !record.contains("reason")) std::abort();
        // The team routes answer their rules' refusals with 200, in their client's form.
        const bool answersRefusals = std::string_view(route.path).starts_with("/band/teams/");
        if (!answersRefusals && (answer.status == 200) != (record["result"] != "failure")) std::abort();
    }
    return 0;
}
