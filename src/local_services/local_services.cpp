#include "local_services/local_services.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "local_services/accounts/accounts.h"
#include "local_services/ads/ads.h"
#include "local_services/analytics/analytics.h"
#include "local_services/chat/chat.h"
#include "local_services/cloud_save/cloud_save.h"
#include "local_services/cloudsdk/cloudsdk.h"
#include "local_services/commondb/commondb.h"
#include "local_services/control/control.h"
#include "local_services/core/clock.h"
#include "local_services/core/http_server.h"
#include "local_services/core/routes.h"
#include "local_services/core/store.h"
#include "local_services/crash/crash.h"
#include "local_services/gifts/gifts.h"
#include "local_services/helpdesk/helpdesk.h"
#include "local_services/leaderboard/leaderboard.h"
#include "local_services/profile/profile.h"
#include "local_services/ranking/ranking.h"
#include "local_services/realtime/realtime.h"
#include "local_services/sheets/sheets.h"
#include "local_services/social/social.h"
#include "local_services/solver_log/solver_log.h"
#include "local_services/storage/storage.h"
#include "local_services/teams/teams.h"

extern char** environ;

namespace local_services {

std::string FormatTimeService(std::int64_t secondsSince1970) {
    const std::time_t time = static_cast<std::time_t>(secondsSince1970);
    std::tm utc{};
    gmtime_r(&time, &utc);
    return fmt::format("{:04}{:02}{:02}{:02}{:02}{:02}", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                       utc.tm_hour, utc.tm_min, utc.tm_sec);
}

namespace {

// The schema: step i makes version i + 1. A change to a table is a new step, never an edit.
std::vector<std::string> Schema() {
    return {
        std::string(core::kCoreTables) + accounts::kTables + gifts::kTables + commondb::kTables,
        std::string(control::kTables) + cloudsdk::kTables + crash::kTables + helpdesk::kTables +
            storage::kTables,
        social::kTables,
        analytics::kTables,
        ads::kTables,
        cloud_save::kTables,
        std::string(profile::kTables) + realtime::kTables + social::kRequestTables,
        std::string(sheets::kTables) + solver_log::kTables,
        core::kClockTables,
        std::string(teams::kTables) + chat::kTables,
        teams::kCountTables,
        std::string(ranking::kTables) + leaderboard::kTables,
        cloud_save::kCurrentDeviceTables,
        std::string(ads::kCountTables) + control::kUsedMarkTables,
        leaderboard::kTeamMetaTables,
        chat::kRequestTables,
        std::string(gifts::kReceiptTables) + control::kReceiptTables,
        chat::kSequenceTables,
        crash::kUsageTables,
    };
}

// How the HTTP layer meets its clients. A worker serves one connection at a time, so there are
// far more workers than cores: a few clients that send a request slowly, or keep a connection
// open, hold a few workers, never all. Each team chat client's waiting poll holds one, so the
// polls that wait at once are bounded below the workers (past it a poll is answered at once),
// and the other routes keep the rest. A read that waits longer than the time-out ends its
// connection, as does a request that trickles in (see `core::HttpServer`), and the listen queue
// holds a burst of connections that arrive together.
constexpr int kWorkers = 256;
constexpr std::size_t kWaitingChatPolls = 192;
constexpr int kReadTimeoutSeconds = 2;
constexpr int kListenBacklog = 1024;

}  // namespace

struct Server::Impl {
    explicit Impl(ServerOptions given) : options(std::move(given)), clock(options.clock) {}

    ServerOptions options;
    core::HttpServer http;
    core::Clock clock;
    std::unique_ptr<core::Store> store;
    std::unique_ptr<core::Router> router;
    std::unique_ptr<chat::ChatServer> chat;
    std::optional<StoreRelease> release;  // set before the server starts, read only afterwards

    bool Open(std::string* error);
    void AddStoreUpdateRoutes();
};

bool Server::Impl::Open(std::string* error) {
    std::string path = ":memory:";
    if (!options.dataDir.empty()) {
        std::error_code code;
        std::filesystem::create_directories(options.dataDir, code);
        // The database holds what players keep; only the user who runs the services reads it.
        std::filesystem::permissions(options.dataDir, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, code);
        path = (std::filesystem::path(options.dataDir) / "services.sqlite").string();
    }
    store = core::Store::Open(path, Schema(), error);
    if (!store) return false;
    clock.Keep(*store);
    // An idle client's connection is let go soon, so that a stop does not wait on it.
    http.set_keep_alive_timeout(1);
    http.set_read_timeout(kReadTimeoutSeconds);
    http.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    router = std::make_unique<core::Router>(http, *store, clock, options.developer);
    accounts::AddRoutes(*router);
    gifts::AddRoutes(*router);
    commondb::AddRoutes(*router);
    control::AddRoutes(*router, core::CipherKey{options.requestKey, options.requestIv});
    cloudsdk::AddRoutes(*router);
    crash::AddRoutes(*router, options.keptOpenRecordBytes);
    helpdesk::AddRoutes(*router);
    storage::AddRoutes(*router);
    social::AddRoutes(*router);
    analytics::AddRoutes(*router, options.dataDir, options.keptOpenRecordBytes);
    ads::AddRoutes(*router);
    cloud_save::AddRoutes(*router);
    profile::AddRoutes(*router);
    realtime::AddRoutes(*router);
    sheets::AddRoutes(*router);
    solver_log::AddRoutes(*router);
    chat = std::make_unique<chat::ChatServer>(
        http, *router,
        chat::PollingOptions{.pingInterval = std::chrono::milliseconds(options.chatPingIntervalMs),
                             .pingTimeout = std::chrono::milliseconds(options.chatPingTimeoutMs),
                             .maxWaitingPolls = kWaitingChatPolls});
    teams::AddRoutes(*router, chat.get());
    ranking::AddRoutes(*router);
    leaderboard::AddRoutes(*router);
    // Developer: lets time pass for days, seasons and gifts.
    router->Post("/developer/AdvanceClock", core::Access::Developer, [this](core::Call& call) {
        const auto seconds = core::IntegerMember(call.body, "seconds", 0, std::int64_t{10} * 365 * 24 * 3600);
        core::Json answer = core::SuccessRecord();
        answer["now"] = clock.Advance(call.db, seconds);
        return answer;
    });
    return true;
}

void Server::Impl::AddStoreUpdateRoutes() {
    // An app name is a word of the application id; anything else is refused before it is used.
    static const std::string kApp = R"(/api/storeupdate/([A-Za-z0-9_-]{1,64}))";
    const auto published = [this](const httplib::Request& request) -> const StoreRelease* {
        return release && release->app == request.matches[1].str() ? &*release : nullptr;
    };
    http.Get(kApp, [published](const httplib::Request& request, httplib::Response& response) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        if (const StoreRelease* release = published(request)) {
            for (const auto& suggestion : release->suggestions) {
                list.push_back({{"version", suggestion.version},
                                {"versionCode", suggestion.versionCode},
                                {"priority", suggestion.priority},
                                {"message", suggestion.message}});
            }
        }
        response.set_content(list.dump(), "application/json");
    });
    http.Get(kApp + "/version", [published](const httplib::Request& request, httplib::Response& response) {
        const StoreRelease* release = published(request);
        if (!release || release->version.empty()) {
            response.status = 404;
            response.set_content("no release is published", "text/plain");
            return;
        }
        const nlohmann::ordered_json answer = {{"version", release->version},
                                               {"versionCode", release->versionCode}};
        response.set_content(answer.dump(), "application/json");
    });
}

void Server::SetStoreRelease(StoreRelease release) {
    impl_->release = std::move(release);
}

Server::Server(UtcClock clock) : Server(ServerOptions{.clock = std::move(clock)}) {}

Server::Server(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {
    auto& http = impl_->http;
    // The reachability probe: any answer means the network is there.
    http.Get("/entry", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("ok", "text/plain");
    });
    http.Get("/api/time.php", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(FormatTimeService(impl_->clock.Now()), "text/plain");
    });
    impl_->AddStoreUpdateRoutes();
}

Server::~Server() {
    Stop();
}

bool Server::Start(int port, std::string* error) {
    if (!impl_->store && !impl_->Open(error)) return false;
    auto& http = impl_->http;
    port_ =
        port == 0 ? http.bind_to_any_port("127.0.0.1") : (http.bind_to_port("127.0.0.1", port) ? port : -1);
    if (port_ <= 0) {
        port_ = 0;
        if (error) *error = fmt::format("cannot listen on 127.0.0.1:{}", port);
        return false;
    }
    http.RaiseBacklog(kListenBacklog);
    thread_ = std::thread([this] { impl_->http.listen_after_bind(); });
    // A stop that comes before the listening starts is lost, and the join then waits for ever.
    while (!impl_->http.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void Server::Stop() {
    if (thread_.joinable()) {
        // The chat's waiting polls hold HTTP threads until they are woken.
        if (impl_->chat) impl_->chat->Shutdown();
        impl_->http.stop();
        thread_.join();
    }
}

Server::Dispatched Server::Dispatch(const std::string& method, const std::string& path,
                                    const std::string& apiKey, const std::string& body,
                                    BodyEncoding encoding) {
    if (!impl_->store && !impl_->Open(nullptr)) return {500, {}};
    core::Dispatched answer;
    if (method == "GET") {
        httplib::Params params;
        httplib::detail::parse_query_text(body, params);
        core::Json query = core::Json::object();
        for (const auto& [name, value] : params)
            query[name] = value;
        answer = impl_->router->DispatchGet(path, apiKey, query);
    } else if (encoding.gzip) {
        std::string text;
        const int refused = core::InflateBody(body, &text);
        if (refused) return {refused, core::FailureRecord("The gzip body could not be read").dump()};
        answer = impl_->router->DispatchPost(path, apiKey, text, encoding.form);
    } else {
        answer = impl_->router->DispatchPost(path, apiKey, body, encoding.form);
    }
    return {answer.status, std::move(answer.body)};
}

std::vector<std::string> Server::Routes() {
    if (!impl_->store && !impl_->Open(nullptr)) return {};
    return impl_->router->Routes();
}

std::string Server::BaseUrl() const {
    return fmt::format("http://127.0.0.1:{}", port_);
}

ChildProcess::~ChildProcess() {
    Terminate();
}

bool ChildProcess::Launch(const std::string& program, std::string* error, double timeoutSeconds,
                          const std::vector<std::string>& arguments) {
    // The pipes close on exec: a second child started meanwhile must not hold this one's input
    // open, or closing it would no longer end this child.
    int toChild[2], fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) {
        if (error) *error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    // The program is started as given, with no shell in between.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    close(fromChild[1]);
    if (spawned != 0) {
        close(toChild[1]);
        close(fromChild[0]);
        if (error) *error = program + ": " + std::strerror(spawned);
        return false;
    }
    pid_ = pid;
    input_ = toChild[1];
    // The child's first line names its port: "listening 127.0.0.1:PORT".
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd waiting{fromChild[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[128];
        const auto read = ::read(fromChild[0], buffer, sizeof buffer);
        if (read <= 0) break;
        line.append(buffer, static_cast<std::size_t>(read));
    }
    close(fromChild[0]);
    const auto colon = line.rfind(':');
    if (line.rfind("listening ", 0) != 0 || colon == std::string::npos) {
        if (error) *error = program + ": did not start its services";
        Terminate();
        return false;
    }
    port_ = std::atoi(line.c_str() + colon + 1);
    return port_ > 0;
}

void ChildProcess::Terminate() {
    if (input_ >= 0) {
        close(input_);
        input_ = -1;
    }
    if (pid_ > 0) {
        // Closing its input asks it to leave (it ends its connections and closes its database);
        // a child that hangs is stopped.
        for (int i = 0; i < 200; ++i) {
            // ECHILD: whoever sent it a signal has reaped it already.
            const pid_t waited = waitpid(pid_, nullptr, WNOHANG);
            if (waited == pid_ || (waited < 0 && errno == ECHILD)) {
                pid_ = -1;
                return;
            }
            usleep(10'000);
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

std::string ChildProcess::BaseUrl() const {
    return fmt::format("http://127.0.0.1:{}", port_);
}

}  // namespace local_services
