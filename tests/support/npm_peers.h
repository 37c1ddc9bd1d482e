#pragma once
// The chat protocol's reference peers (npm "socket.io" and "socket.io-client"), run under the
// machine's node by the conformance tests. scripts/setup installs them from its lock file into
// a folder outside the source tree; nothing is downloaded while tests run, so a test that finds
// them missing fails and says how to install them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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

}  // namespace test
