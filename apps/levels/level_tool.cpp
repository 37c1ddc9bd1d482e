/*
 * Turns level files into game controllers, then writes them back in the other form, runs the
 * verifiers over them or has a solver play them. Convert, Verify and Solve share one path: a new
 * controller for each load, Load to fill it, and a Capture to pick out what the engine logged
 * meanwhile. Those lines reach one shared list through the log sink that the constructor installs
 * and the destructor takes out again. Input faults surface as ToolError: Convert lets them through
 * to its caller, while Verify and Solve report them and go on.
 */
#include "level_tool.h"

#include <fmt/format.h>
#include <fmt/ostream.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>

#include "custom/rules/config/game_initializer.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "foundation/utility/random.h"
#include "kestrova/contracts/interaction.h"
#include "kestrova/serializer/binary_serializer.h"
#include "kestrova/serializer/json_serializer.h"
#include "kestrova/solver/simulation.h"
#include "kestrova/solver/solver_executor.h"
#include "kestrova/solver/strategies.h"

namespace levels {

namespace {

enum class Form { Json, Bytes };

// The match is exact and case-sensitive, so "a.json" is Json while "a.JSON" or a name with no
// extension throws.
Form FormOf(const std::filesystem::path& file) {
    const auto extension = file.extension().string();
    if (extension == ".json") return Form::Json;
    if (extension == ".bytes") return Form::Bytes;
    throw ToolError(fmt::format("{}: not a level file (the forms are .json and .bytes)", file.string()));
}

// Binary mode keeps the bytes as stored, which the .bytes form depends on. An empty file gives an
// empty string, left to the parser to judge.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ToolError(fmt::format("{}: cannot be opened", file.string()));
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& file, const std::string& data) {
    // A bare name such as "out.json" has no parent path, and create_directories must not be handed
    // an empty one.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    // Written beside the target and moved over it, so a failed write never leaves half a level.
    const auto partial = std::filesystem::path(file.string() + ".partial");
    {
        // The inner block closes the stream before the rename below. "a/b.json" is written as
        // "a/b.json.partial".
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        if (!out) throw ToolError(fmt::format("{}: cannot be written", file.string()));
    }
    std::filesystem::rename(partial, file);
}

// Fills the controller from the file in the form its extension names.
template <class Controller>
void Load(Controller& controller, const std::filesystem::path& file) {
    // The form and the bytes are settled outside the try, so their own ToolErrors are not wrapped
    // a second time as "not a readable level".
    const Form form = FormOf(file);
    const std::string data = ReadFile(file);
    try {
        if (form == Form::Json) {
            kestrova::json_level::Load(controller, data);
        } else {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
            // The span only views `data`, which therefore has to outlive this call.
            kestrova::binary_level::Load(controller, std::span<const std::uint8_t>(bytes, data.size()));
        }
    } catch (const std::exception& error) {
        throw ToolError(fmt::format("{}: not a readable level: {}", file.string(), error.what()));
    }
}

// Expects lines the sink has let through, so whatever is below Error can be called a warning.
const char* LevelName(host::LogLevel level) {
    return level >= host::LogLevel::Error ? "error" : "warning";
}

}  // namespace

// The engine's warnings and errors while a file is read or played; the rest is the tool's noise.
struct LevelTool::Capture {
    // Remembers a position, not an iterator, because the list may reallocate as it grows. With 3
    // lines already logged, `from` is 3 and Lines() starts at the fourth; this holds only while
    // nothing removes lines.
    explicit Capture(LevelTool& tool) : tool(tool), from(tool.lines_.size()) {}
    std::vector<LoggedLine> Lines() const {
        return {tool.lines_.begin() + static_cast<std::ptrdiff_t>(from), tool.lines_.end()};
    }
    LevelTool& tool;
    std::size_t from;
};

LevelTool::LevelTool(custom::CustomGameInitializer& initializer) : initializer_(initializer) {
    previous_ =
        host::SetLogSink([this](host::LogLevel level, std::string_view category, std::string_view message) {
            if (level < host::LogLevel::Warning || level == host::LogLevel::Silent) return;
            // The category and message arrive as views, so the text is copied into a string that
            // can outlast the call.
            lines_.push_back(
                {level, category.empty() ? std::string(message) : fmt::format("{}: {}", category, message)});
        });
}

LevelTool::~LevelTool() {
    // The installed sink holds `this`, so it has to be replaced before `lines_` is destroyed.
    host::SetLogSink(std::move(previous_));
}

bool LevelTool::Convert(const std::filesystem::path& in, const std::filesystem::path& out, bool strict,
                        std::ostream& report) {
    // Checked first, so an unknown output extension fails before the input is read.
    const Form target = FormOf(out);
    const Capture capture(*this);
    auto controller = host::MakeRef<custom::CustomEditGameController>(initializer_, nullptr);
    Load(*controller, in);
    bool ok = true;
    for (const auto& line : capture.Lines()) {
        fmt::print(report, "{}: load {}: {}\n", in.string(), LevelName(line.level), line.text);
        // One logged line is enough to fail a strict run; otherwise the lines are printed and `ok`
        // stays true.
        ok = ok && !strict;
    }
    if (strict) {
        for (auto* verify : initializer_.Verifiers()) {
            for (const auto& message : verify->CheckLevel(*controller).errorMessages) {
                fmt::print(report, "{}: error: {}\n", in.string(), message);
                ok = false;
            }
        }
    }
    if (!ok) return false;
    // Both branches must yield a string, so the binary form goes through a lambda, called on the
    // spot, that copies its bytes into one.
    WriteFile(
        out, target == Form::Json ? kestrova::json_level::Save(*controller) : [&] {
            const auto bytes = kestrova::binary_level::Save(*controller);
            return std::string(bytes.begin(), bytes.end());
        }());
    return true;
}

bool LevelTool::Verify(const std::vector<std::filesystem::path>& files, std::ostream& report) {
    bool ok = true;
    for (const auto& file : files) {
        auto controller = host::MakeRef<custom::CustomEditGameController>(initializer_, nullptr);
        const Capture capture(*this);
        try {
            Load(*controller, file);
            for (const auto& line : capture.Lines())
                fmt::print(report, "{}: load {}: {}\n", file.string(), LevelName(line.level), line.text);
            // Only error messages and exceptions make the result false; warnings and load lines
            // are just printed.
            for (auto* verify : initializer_.Verifiers()) {
                const auto result = verify->CheckLevel(*controller);
                for (const auto& message : result.errorMessages) {
                    fmt::print(report, "{}: error: {}\n", file.string(), message);
                    ok = false;
                }
                for (const auto& message : result.warningMessages)
                    fmt::print(report, "{}: warning: {}\n", file.string(), message);
            }
        } catch (const std::exception& error) {
            // A check that cannot read the level ends the checks of that file.
            fmt::print(report, "{}: error: {}\n", file.string(), error.what());
            ok = false;
        }
    }
    return ok;
}

bool LevelTool::Solve(const std::vector<std::filesystem::path>& files, const SolveOptions& options,
                      std::ostream& csv, std::ostream& report) {
    using namespace kestrova;
    bool ok = true;
    fmt::print(csv, "file,seed,won,moves_used,score\n");
    const int total = static_cast<int>(files.size()) * options.plays;
    int played = 0;
    for (const auto& file : files) {
        for (int play = 0; play < options.plays; ++play) {
            // Non-negative: a seed of -1 would ask the host for an unpredictable one.
            const auto seed =
                static_cast<std::int32_t>((options.seed + static_cast<std::uint32_t>(play)) & 0x7fffffffu);
            // Some rules draw from the app's shared generator (a matched line's direction, a start
            // booster's place); each play starts it from its own seed, so no play depends on another.
            foundation::SharedRandom() = foundation::Random(seed);
            auto controller = host::MakeRef<custom::CustomPlayGameController>(initializer_, nullptr, seed);
            const Capture capture(*this);
            try {
                Load(*controller, file);
                // The move allowance is read from the loaded level, so this belongs after Load and
                // before the game starts.
                controller->SetAllowedMove(controller->InitialAllowedMove());
                controller->StartGame();
                SolverSettings settings;
                settings.moveLimitSeconds = SolverSettings::NoTimeLimit;  // depth, never speed, bounds it
                auto solver =
                    host::MakeRef<BasicSolver>(std::make_unique<GetScoreBySimulationStrategy>(options.depth),
                                               std::make_unique<MoveReadyStateStrategy>(),
                                               std::make_unique<PickOnlyBestStrategy>(), nullptr, settings);
                auto run = solver->StartSolver(*controller, host::CancellationToken());
                // No loop here would resume a suspended run, so the result is read only if the
                // solver finished within the call.
                if (!run.IsDone()) throw ToolError("the solver waited on a board without a view");
                const SolverResult result = run.Result();
                // A play that throws before this point leaves no CSV row, only a line in the
                // report.
                fmt::print(csv, "{},{},{},{},{}\n", file.string(), seed, result.isCleared ? 1 : 0,
                           result.usedMoveCount, controller->Score());
            } catch (const std::exception& error) {
                fmt::print(report, "{}: seed {}: {}\n", file.string(), seed, error.what());
                ok = false;
            }
            // Outside the try, so a failed play is torn down too. The score has been read by now,
            // and lines logged during the teardown are still captured below.
            controller->DestroySelf();
            for (const auto& line : capture.Lines())
                fmt::print(report, "{}: seed {}: {}: {}\n", file.string(), seed, LevelName(line.level),
                           line.text);
            if (options.progress) {
                // The carriage return redraws the same terminal line. Failed plays count too, so 2
                // files with 3 plays end at 6/6.
                fmt::print(stderr, "\r{} play {}/{}   ", file.filename().string(), ++played, total);
                std::fflush(stderr);
            }
        }
    }
    if (options.progress) fmt::print(stderr, "\n");
    return ok;
}

}  // namespace levels
