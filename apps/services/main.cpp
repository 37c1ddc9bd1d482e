// The game's online services as a process of their own:
//   glimmerfall-services [--port N] [--data-dir DIR] [--developer]
//                        [--request-key K --request-iv IV | --settings FILE]
//                        [--chat-ping-ms MS --chat-ping-timeout-ms MS] [--kept-open-record-bytes N]
// prints "listening 127.0.0.1:PORT" and serves until its standard input closes (as it does when
// the game that started it ends) or it is sent SIGTERM or SIGINT. With a data folder, what the
// services keep is there when they start again. The control center's key and IV are the ones
// named, else those of the game's settings file (by default the one in the content folder beside
// this program), so that a game pointed at these services with --services agrees with them.
#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "local_services/control/control.h"
#include "local_services/local_services.h"

namespace {

// The game's settings in the content folder beside this program, as a game install lays them out.
std::string DefaultSettingsFile() {
    std::error_code code;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", code);
    return ((code ? std::filesystem::path(".") : self.parent_path()) / "content" /
            "norvmodule.configuration.json")
        .string();
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"The game's online services on loopback"};
    int port = 0;
    local_services::ServerOptions options;
    app.add_option("--port", port, "the port to listen on (0: a free one)")->check(CLI::Range(0, 65535));
    app.add_option("--data-dir", options.dataDir, "the folder of the services' database");
    app.add_flag("--developer", options.developer, "offer the developer routes");
    const auto sixteen = [](const std::string& value) {
        return value.size() == 16 ? "" : "must be 16 characters";
    };
    auto* key =
        app.add_option("--request-key", options.requestKey, "the control center's key (16 characters)")
            ->check(sixteen);
    auto* iv = app.add_option("--request-iv", options.requestIv, "the control center's IV (16 characters)")
                   ->check(sixteen);
    key->needs(iv);
    iv->needs(key);
    const std::string defaultSettings = DefaultSettingsFile();
    std::string settings;
    app.add_option("--settings", settings,
                   "the game's settings file to take the control center's key and IV from when they are "
                   "not named (default: " +
                       defaultSettings + ")")
        ->excludes(key)
        ->excludes(iv);
    app.add_option("--chat-ping-ms", options.chatPingIntervalMs, "the team chat's ping interval")
        ->check(CLI::Range(50, 600'000));
    app.add_option("--chat-ping-timeout-ms", options.chatPingTimeoutMs,
                   "how long the team chat waits for a pong")
        ->check(CLI::Range(50, 600'000));
    app.add_option("--kept-open-record-bytes", options.keptOpenRecordBytes,
                   "the most the crash reports and each analytics sink keep, in bytes; the oldest records "
                   "make room")
        ->check(CLI::Range(std::int64_t{4096}, std::int64_t{1} << 40));
    CLI11_PARSE(app, argc, argv);

    if (options.requestKey.empty()) {
        // A settings file named must serve; the default one is used when it does, and without it
        // the control center's profile answers 503.
        std::string error;
        const auto& file = settings.empty() ? defaultSettings : settings;
        if (auto found = local_services::control::ReadGameSettingsKey(file, &error)) {
            options.requestKey = std::move(found->key);
            options.requestIv = std::move(found->iv);
            std::fprintf(stderr, "glimmerfall-services: the control center's key and IV from %s\n",
                         file.c_str());
        } else if (!settings.empty()) {
            std::fprintf(stderr, "glimmerfall-services: %s\n", error.c_str());
            return 1;
        } else {
            std::fprintf(stderr, "glimmerfall-services: %s; the control center's profile is off\n",
                         error.c_str());
        }
    }

    // The ending signals are taken by the main thread alone: every thread started from here on
    // blocks them.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);

    local_services::Server server(options);
    std::string error;
    if (!server.Start(port, &error)) {
        std::fprintf(stderr, "glimmerfall-services: %s\n", error.c_str());
        return 1;
    }
    std::printf("listening 127.0.0.1:%d\n", server.Port());
    std::fflush(stdout);

    // The end of standard input ends the services the same way as SIGTERM.
    std::thread([] {
        char buffer[64];
        while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
        }
        kill(getpid(), SIGTERM);
    }).detach();
    int signal = 0;
    sigwait(&ending, &signal);
    server.Stop();
    return 0;
}
