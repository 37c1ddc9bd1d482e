// glimmerfall-drive: draws one prefab to a PNG, or runs a small script of taps, waits and
// screenshots against it, through the same input path as a player's.
//
//   glimmerfall-drive --prefab widgets/button_green --out button.png [--size 720x1280]
//   glimmerfall-drive --prefab widgets/button_green --script steps.txt [--window]
//
// A script has one step a line; blank lines and lines starting with '#' are skipped:
//   frames N          run N frames               seconds S      run S seconds of game time
//   wait PATH [S]     until the node shows (5 s)  expect PATH    the node is shown now
//   tap PATH          tap the node's middle      tapat X Y      tap a screen pixel
//   drag X Y X2 Y2    drag between two pixels    click PATH     a click through the window's queue
//   back              the back key               type TEXT      type the rest of the line
//   load PREFAB       put a prefab on the stage  shot FILE      save a screenshot
// Each step prints one line; the first failing one ends the run with exit status 1.

#include <fmt/format.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/core/app.h"
#include "host/prefab/driver.h"
#include "host/prefab/prefab.h"

namespace {

std::optional<double> Number(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::pair<int, int>> ParseSize(const std::string& text) {
    const auto x = text.find('x');
    if (x == std::string::npos) return std::nullopt;
    const auto width = Number(text.substr(0, x));
    const auto height = Number(text.substr(x + 1));
    if (!width || !height || *width < 16 || *height < 16 || *width > 8192 || *height > 8192)
        return std::nullopt;
    return std::pair{static_cast<int>(*width), static_cast<int>(*height)};
}

bool Place(host::drive::Driver& driver, const std::string& prefab, std::string& error) {
    std::vector<host::prefab::PrefabError> errors;
    auto& library = driver.GetApp().Service<host::prefab::PrefabLibrary>();
    if (library.Instantiate(prefab, &driver.Stage(), &errors)) {
        driver.Frame();  // lays it out and draws it once
        return true;
    }
    error = errors.empty() ? fmt::format("cannot load prefab {}", prefab) : errors.front().ToString();
    for (std::size_t i = 1; i < errors.size(); ++i)
        error += "\n" + errors[i].ToString();
    return false;
}

// Runs one script line; false with `error` set on failure.
bool Step(host::drive::Driver& driver, const std::string& line, std::string& error) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    std::vector<std::string> args;
    for (std::string word; words >> word;)
        args.push_back(word);
    auto argsAre = [&](std::size_t least, std::size_t most) {
        if (args.size() >= least && args.size() <= most) return true;
        error = fmt::format("{} takes {} argument{}", command,
                            least == most ? fmt::to_string(least) : fmt::format("{} to {}", least, most),
                            most == 1 ? "" : "s");
        return false;
    };
    auto numbers = [&](std::vector<double>& out) {
        for (const auto& arg : args) {
            const auto value = Number(arg);
            if (!value) {
                error = fmt::format("{}: \"{}\" is not a number", command, arg);
                return false;
            }
            out.push_back(*value);
        }
        return true;
    };
    std::vector<double> values;
    if (command == "frames") {
        if (!argsAre(1, 1) || !numbers(values)) return false;
        if (values[0] < 0 || values[0] > 1e6) return error = "frames: out of range", false;
        driver.Frames(static_cast<int>(values[0]));
        return true;
    }
    if (command == "seconds") {
        if (!argsAre(1, 1) || !numbers(values)) return false;
        if (values[0] < 0 || values[0] > 3600) return error = "seconds: out of range", false;
        driver.Seconds(values[0]);
        return true;
    }
    if (command == "wait") {
        if (!argsAre(1, 2)) return false;
        double limit = 5;
        if (args.size() == 2) {
            const auto value = Number(args[1]);
            if (!value || *value < 0)
                return error = fmt::format("wait: \"{}\" is not a time", args[1]), false;
            limit = *value;
        }
        return driver.WaitFor(args[0], limit) || (error = driver.Error(), false);
    }
    if (command == "expect") {
        if (!argsAre(1, 1)) return false;
        host::Node* node = driver.Find(args[0]);
        if (node && node->IsActiveInHierarchy()) return true;
        error = fmt::format("expect {}: {}", args[0], node ? "not active" : "no such node");
        return false;
    }
    if (command == "tap") {
        if (!argsAre(1, 1)) return false;
        return driver.Tap(args[0]) || (error = driver.Error(), false);
    }
    if (command == "click") {
        if (!argsAre(1, 1)) return false;
        return driver.Click(args[0]) || (error = driver.Error(), false);
    }
    if (command == "tapat") {
        if (!argsAre(2, 2) || !numbers(values)) return false;
        return driver.TapAt({values[0], values[1]});
    }
    if (command == "drag") {
        if (!argsAre(4, 4) || !numbers(values)) return false;
        return driver.Drag({values[0], values[1]}, {values[2], values[3]});
    }
    if (command == "back") {
        if (!argsAre(0, 0)) return false;
        driver.Back();
        return true;
    }
    if (command == "type") {
        const auto start = line.find_first_not_of(" \t", line.find(command) + command.size());
        if (start == std::string::npos) return error = "type takes the text to type", false;
        driver.Type(line.substr(start));
        return true;
    }
    if (command == "load") {
        if (!argsAre(1, 1)) return false;
        return Place(driver, args[0], error);
    }
    if (command == "shot") {
        if (!argsAre(1, 1)) return false;
        return driver.Screenshot(args[0]) || (error = driver.Error(), false);
    }
    error = fmt::format("unknown step \"{}\"", command);
    return false;
}

int RunScript(host::drive::Driver& driver, const std::string& file) {
    std::ifstream in(file);
    if (!in) {
        fmt::print(stderr, "cannot read script {}\n", file);
        return EXIT_FAILURE;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        line.erase(0, first);
        std::string error;
        if (!Step(driver, line, error)) {
            fmt::print(stderr, "{}:{}: {}: FAILED: {}\n", file, number, line, error);
            return EXIT_FAILURE;
        }
        fmt::print("{}:{}: {}: ok\n", file, number, line);
    }
    return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Draws a prefab to a PNG, or runs a script of taps, waits and screenshots"};
    std::string prefab, out, script, size = "720x1280", dataDir;
    bool window = false;
    cli.add_option("--prefab", prefab, "Prefab to place centred on the stage, e.g. widgets/button_green");
    cli.add_option("--out", out, "Save a screenshot here at the end");
    cli.add_option("--size", size, "Screen size in pixels, WIDTHxHEIGHT")->capture_default_str();
    cli.add_option("--script", script, "Run the steps of this file");
    cli.add_option("--data-dir", dataDir, "Folder for saved data (default: a fresh temporary one)");
    cli.add_flag("--window", window, "Open a real window on the display instead of drawing offscreen");
    CLI11_PARSE(cli, argc, argv);

    const auto screen = ParseSize(size);
    if (!screen) {
        fmt::print(stderr, "--size: \"{}\" is not WIDTHxHEIGHT between 16 and 8192\n", size);
        return EXIT_FAILURE;
    }
    if (prefab.empty() && script.empty()) {
        fmt::print(stderr, "nothing to do: give --prefab, --script or both\n");
        return EXIT_FAILURE;
    }

    // Saved data goes to a folder of its own, so that runs never touch a player's progress.
    std::filesystem::path scratch;
    if (dataDir.empty()) {
        std::error_code ignored;
        scratch =
            std::filesystem::temp_directory_path(ignored) / fmt::format("glimmerfall-drive-{}", ::getpid());
        std::filesystem::create_directories(scratch, ignored);
        dataDir = scratch.string();
    }
    int status = EXIT_FAILURE;
    {
        host::drive::Driver driver(host::AppOptions{.dataDir = dataDir});
        if (!driver.OpenWindow({.width = screen->first, .height = screen->second, .offscreen = !window})) {
            fmt::print(stderr, "{}\n", driver.Error());
        } else {
            status = EXIT_SUCCESS;
            std::string error;
            if (!prefab.empty() && !Place(driver, prefab, error)) {
                fmt::print(stderr, "{}\n", error);
                status = EXIT_FAILURE;
            }
            if (status == EXIT_SUCCESS && !script.empty()) status = RunScript(driver, script);
            if (status == EXIT_SUCCESS && !out.empty()) {
                if (driver.Screenshot(out)) {
                    fmt::print("saved {}\n", out);
                } else {
                    fmt::print(stderr, "{}\n", driver.Error());
                    status = EXIT_FAILURE;
                }
            }
        }
    }
    if (!scratch.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    }
    return status;
}
