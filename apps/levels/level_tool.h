#pragma once
// The work of glimmerfall-levels: converting level files between the editor's JSON form and the
// shipped binary form, running the game's level checks, and playing levels with the solver.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/core/log.h"

namespace custom {
class CustomGameInitializer;
}

namespace levels {

// A fault of the input: a file that cannot be read, a form that is not known. One line, no stack.
class ToolError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct LoggedLine {
    host::LogLevel level;
    std::string text;
};

// The game's configuration, and the lines the engine logs while the tool works.
class LevelTool {
  public:
    explicit LevelTool(custom::CustomGameInitializer& initializer);
    ~LevelTool();
    LevelTool(const LevelTool&) = delete;
    LevelTool& operator=(const LevelTool&) = delete;

    // Reads IN and writes OUT in the form OUT's extension names. With `strict`, a load that
    // logged a warning or an error, or a level with an error of the level checks, fails the
    // conversion and OUT is not written. Findings go to `report`, one a line.
    bool Convert(const std::filesystem::path& in, const std::filesystem::path& out, bool strict,
                 std::ostream& report);
    // Prints every finding of the level checks on each file; false when any file has an error.
    bool Verify(const std::vector<std::filesystem::path>& files, std::ostream& report);

    struct SolveOptions {
        int plays = 1;
        std::uint32_t seed = 0;
        int depth = 1;          // look-ahead of the solver: 1 scores each move alone
        bool progress = false;  // a progress line on standard error
    };
    // Plays every file `plays` times with seeds seed, seed + 1, ...; one CSV row a play.
    bool Solve(const std::vector<std::filesystem::path>& files, const SolveOptions& options,
               std::ostream& csv, std::ostream& report);

  private:
    struct Capture;

    custom::CustomGameInitializer& initializer_;
    std::vector<LoggedLine> lines_;
    host::LogSink previous_;
};

}  // namespace levels
