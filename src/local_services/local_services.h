#pragma once
// The game's own online services: a real HTTP server on loopback over one SQLite database.
// It answers the reachability probe and the time service, the store-update check
// (/api/storeupdate/<app>: the suggestions; /api/storeupdate/<app>/version: the version
// published, 404 when none is), and the services of the folders beside this file (accounts,
// gifts, the shared key-value store, the control center, the cloud SDK's start-up and push,
// crash reports, the help desk, content storage, teams and the team chat, the competitive
// events' rankings and the leaderboard; docs/services.md lists their routes). The game starts it
// in a process of its own and reaches it only through its ordinary HTTP client.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace local_services {

// The clock behind "/api/time.php" and every service: seconds since 1970 in UTC. Replaceable
// for tests.
using UtcClock = std::function<std::int64_t()>;

struct ServerOptions {
    // The folder of the database ("services.sqlite"); made when missing. Empty: the data lives
    // only as long as the server.
    std::string dataDir;
    // The developer routes (move the clock, revoke sessions, post gifts) exist only with this.
    bool developer = false;
    UtcClock clock;
    // The control center's key and IV (16 characters each), the same as the game's settings;
    // without them its profile answers 503.
    std::string requestKey;
    std::string requestIv;
    // The team chat's heartbeat: a ping each interval, a client silent past the time-out is gone.
    int chatPingIntervalMs = 25'000;
    int chatPingTimeoutMs = 20'000;
    // What the routes that take records without a key keep, each (the crash reports of all
    // devices, every analytics sink): at most this many bytes, the oldest records making room for
    // the new, so that no client can fill the disk.
    std::int64_t keptOpenRecordBytes = std::int64_t{64} << 20;
};

// What a desktop download offers of the game, for its update check: the version published and
// the update suggestions for it, under the last part of the application's id ("game" for
// "com.glimmerfall.game"). Nothing is published unless the services are told of a release.
struct UpdateSuggestion {
    std::string version;
    int versionCode = 0;
    int priority = 0;  // 0 hardly needed .. 5 at once
    std::string message;
};
struct StoreRelease {
    std::string app;
    std::string version;  // "1.2.3"
    int versionCode = 0;
    std::vector<UpdateSuggestion> suggestions;
};

// How a POST's body was sent: as a form, gzip-compressed.
struct BodyEncoding {
    bool form = false;
    bool gzip = false;
};

class Server {
  public:
    explicit Server(UtcClock clock = {});
    explicit Server(ServerOptions options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Publishes a release to the update check's routes; call before Start.
    void SetStoreRelease(StoreRelease release);

    // Opens the database and listens on 127.0.0.1 at `port` (0: a free one) on a thread of its
    // own. False, with the reason in `error`, when either fails.
    bool Start(int port = 0, std::string* error = nullptr);
    void Stop();
    int Port() const noexcept { return port_; }
    std::string BaseUrl() const;

    // Runs a route as a request over the socket would, without one (the request readers' fuzzer
    // does): a POST's body text, or a GET's query text ("a=1&b=2"). Opens the database when the
    // server has not started.
    struct Dispatched {
        int status = 0;
        std::string body;
    };
    Dispatched Dispatch(const std::string& method, const std::string& path, const std::string& apiKey,
                        const std::string& body, BodyEncoding encoding = {});

    // Every route of the services, as "POST /path" or "GET /path" (opens the database when the
    // server has not started).
    std::vector<std::string> Routes();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::thread thread_;
    int port_ = 0;
};

// The services in a child process. The child ends when this object goes, or when the game's
// process dies (its standard input closes).
class ChildProcess {
  public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `program` (the services executable) with `arguments` and waits up to
    // `timeoutSeconds` for it to name its port. Answers false, with the reason, when it does not.
    bool Launch(const std::string& program, std::string* error, double timeoutSeconds = 5,
                const std::vector<std::string>& arguments = {});
    int Pid() const noexcept { return pid_; }
    int Port() const noexcept { return port_; }
    void Terminate();
    bool IsRunning() const noexcept { return pid_ > 0; }
    std::string BaseUrl() const;

  private:
    int pid_ = -1;
    int input_ = -1;  // the child's standard input; closing it ends the child
    int port_ = 0;
};

// The 14 digits "yyyyMMddHHmmss" of a UTC time.
std::string FormatTimeService(std::int64_t secondsSince1970);

}  // namespace local_services
