#pragma once
// The chat protocol's reference peers (npm "socket.io" and "socket.io-client"), run under the
// machine's node by the conformance tests. scripts/setup installs them from its lock file into
// a folder outside the source tree; nothing is downloaded while tests run, so a test that finds
// them missing fails and says how to install them.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace test {

// The folder that holds the peers' node_modules: GF_NPM_DIR, else
// ${XDG_CACHE_HOME:-$HOME/.cache}/glimmerfall/npm, as scripts/setup chooses it.
inline std::filesystem::path NpmFolder() {
    if (const char* given = std::getenv("GF_NPM_DIR"); given && *given) return given;
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache)
        return std::filesystem::path(cache) / "glimmerfall" / "npm";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : "/") / ".cache" / "glimmerfall" / "npm";
}

// The node_modules folder when `package` is installed in it; otherwise empty, with a test failure
// that says how to install it.
inline std::filesystem::path NpmModules(const std::string& package) {
    const auto modules = NpmFolder() / "node_modules";
    std::error_code error;
    if (std::filesystem::is_regular_file(modules / package / "package.json", error)) return modules;
    ADD_FAILURE() << "the npm package \"" << package << "\" is not installed in " << modules.string()
                  << ": run scripts/setup, which installs the chat peers from scripts/npm/package-lock.json "
                     "with npm ci (GF_NPM_DIR chooses another folder)";
    return {};
}

struct NodeRun {
    int exitCode = -1;
    std::string output;  // standard output and error, interleaved
};

// Runs `script` under the machine's node with `arguments` (no shell in between), the peers found
// through NODE_PATH, and waits for it to end.
inline NodeRun RunNode(const std::filesystem::path& modules, const std::filesystem::path& script,
                       const std::vector<std::string>& arguments) {
    NodeRun run;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<std::string> words{"node", script.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment{"NODE_PATH=" + modules.string()};
    if (const char* path = std::getenv("PATH")) environment.push_back(std::string("PATH=") + path);
    if (const char* home = std::getenv("HOME")) environment.push_back(std::string("HOME=") + home);
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "node", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        run.output = "node could not be started (Debian package nodejs)";
        return run;
    }
    char buffer[4096];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace test
