#include "local_services/local_services.h"

#include <fmt/format.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <optional>

#include "host/core/json.h"

extern char** environ;

namespace local_services {

std::string FormatTimeService(std::int64_t secondsSince1970) {
    const std::time_t time = static_cast<std::time_t>(secondsSince1970);
    std::tm utc{};
    gmtime_r(&time, &utc);
    return fmt::format("{:04}{:02}{:02}{:02}{:02}{:02}", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                       utc.tm_hour, utc.tm_min, utc.tm_sec);
}

struct Server::Impl {
    httplib::Server http;
    UtcClock clock;
    std::optional<StoreRelease> release;  // set before the server starts, read only afterwards

    void AddStoreUpdateRoutes();
};

void Server::Impl::AddStoreUpdateRoutes() {
    // An app name is a word of the application id; anything else is refused before it is used.
    static const std::string kApp = R"(/api/storeupdate/([A-Za-z0-9_-]{1,64}))";
    const auto published = [this](const httplib::Request& request) -> const StoreRelease* {
        return release && release->app == request.matches[1].str() ? &*release : nullptr;
    };
    http.Get(kApp, [published](const httplib::Request& request, httplib::Response& response) {
        host::json::Value list = host::json::Value::MakeArray();
        if (const StoreRelease* release = published(request)) {
            for (const auto& suggestion : release->suggestions) {
                host::json::Value item = host::json::Value::MakeObject();
                item.Insert("version", suggestion.version);
                item.Insert("versionCode", suggestion.versionCode);
                item.Insert("priority", suggestion.priority);
                item.Insert("message", suggestion.message);
                list.PushBack(std::move(item));
            }
        }
        response.set_content(host::json::Dump(list), "application/json");
    });
    http.Get(kApp + "/version", [published](const httplib::Request& request, httplib::Response& response) {
        const StoreRelease* release = published(request);
        if (!release || release->version.empty()) {
            response.status = 404;
            response.set_content("no release is published", "text/plain");
            return;
        }
        host::json::Value answer = host::json::Value::MakeObject();
        answer.Insert("version", release->version);
        answer.Insert("versionCode", release->versionCode);
        response.set_content(host::json::Dump(answer), "application/json");
    });
}

void Server::SetStoreRelease(StoreRelease release) {
    impl_->release = std::move(release);
}

Server::Server(UtcClock clock) : impl_(std::make_unique<Impl>()) {
    impl_->clock = clock ? std::move(clock) : [] {
        return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                             std::chrono::system_clock::now().time_since_epoch())
                                             .count());
    };
    auto& http = impl_->http;
    // The reachability probe: any answer means the network is there.
    http.Get("/entry", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("ok", "text/plain");
    });
    http.Get("/api/time.php", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(FormatTimeService(impl_->clock()), "text/plain");
    });
    impl_->AddStoreUpdateRoutes();
}

Server::~Server() {
    Stop();
}

bool Server::Start(int port) {
    auto& http = impl_->http;
    port_ =
        port == 0 ? http.bind_to_any_port("127.0.0.1") : (http.bind_to_port("127.0.0.1", port) ? port : -1);
    if (port_ <= 0) {
        port_ = 0;
        return false;
    }
    thread_ = std::thread([this] { impl_->http.listen_after_bind(); });
    // A stop that comes before the listening starts is lost, and the join then waits for ever.
    while (!impl_->http.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void Server::Stop() {
    if (thread_.joinable()) {
        impl_->http.stop();
        thread_.join();
    }
}

std::string Server::BaseUrl() const {
    return fmt::format("http://127.0.0.1:{}", port_);
}

ChildProcess::~ChildProcess() {
    Terminate();
}

bool ChildProcess::Launch(const std::string& program, std::string* error, double timeoutSeconds) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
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
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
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
        // Closing its input asks it to leave; a child that hangs is stopped.
        for (int i = 0; i < 50; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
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
