// The line scripts of glimmerfall-drive; see RunScript in driver.h for the steps.

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <istream>
#include <optional>
#include <sstream>

#include "host/prefab/driver.h"
#include "host/prefab/driver_hooks.h"
#include "host/prefab/prefab.h"
#include "host/scene/node.h"

namespace host::drive {

namespace {

// Parses a whole word as a finite number. strtod stops at the first character it cannot use, so
// comparing end with the end of the text refuses "12px", and isfinite refuses "inf", "nan" and an
// overflow such as "1e999".
std::optional<double> ScriptNumber(const std::string& text) {
    // Needed because strtod on empty text leaves end at the start, which is also the end, and the
    // check below would accept it as 0.
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

Node* Driver::Show(std::string_view prefab) {
    std::vector<prefab::PrefabError> errors;
    Ref<Node> node = app_->Service<prefab::PrefabLibrary>().Instantiate(prefab, &Stage(), &errors);
    if (!node) {
        // The errors are joined one to a line for Fail; the general text stands in when the list
        // is empty.
        std::string message =
            errors.empty() ? fmt::format("cannot load prefab {}", prefab) : errors.front().ToString();
        for (std::size_t i = 1; i < errors.size(); ++i)
            message += "\n" + errors[i].ToString();
        Fail(std::move(message));
        return nullptr;
    }
    Frame();  // lays it out and draws it once
    return node.Get();
}

// Runs one line of a script: the first word picks the step, which checks its arguments before it
// acts on the driver. On false, error holds the reason; a blank line or a comment counts as done.
bool RunStep(Driver& driver, std::string_view text, std::string& error) {
    const std::string line(text);
    std::istringstream words(line);
    std::string command;
    if (!(words >> command) || command.front() == '#') return true;
    std::vector<std::string> args;
    for (std::string word; words >> word;)
        args.push_back(word);
    // Both bounds are inclusive and the command word is not counted: "wait" alone fails with "wait
    // takes 1 to 2 arguments".
    auto argsAre = [&](std::size_t least, std::size_t most) {
        if (args.size() >= least && args.size() <= most) return true;
        error = fmt::format("{} takes {} argument{}", command,
                            least == most ? fmt::to_string(least) : fmt::format("{} to {}", least, most),
                            most == 1 ? "" : "s");
        return false;
    };
    std::vector<double> values;
    // After true, values holds exactly count numbers in the order written, so the steps may index
    // it without a check of their own. The range includes both ends.
    auto numbers = [&](std::size_t count, double lowest, double highest) {
        if (!argsAre(count, count)) return false;
        for (const auto& arg : args) {
            const auto value = ScriptNumber(arg);
            if (!value || *value < lowest || *value > highest) {
                error = fmt::format("{}: \"{}\" is not a number from {:g} to {:g}", command, arg, lowest,
                                    highest);
                return false;
            }
            values.push_back(*value);
        }
        return true;
    };
    auto driverSays = [&](bool ok) {
        if (!ok) error = driver.Error();
        return ok;
    };
    constexpr double kPixels = 1e5;

    if (command == "frames") {
        if (!numbers(1, 0, 1e6)) return false;
        // A fraction is cut off, so "frames 2.7" runs 2; the 1e6 limit keeps the cast within int.
        driver.Frames(static_cast<int>(values[0]));
        return true;
    }
    if (command == "seconds") {
        if (!numbers(1, 0, 3600)) return false;
        driver.Seconds(values[0]);
        return true;
    }
    if (command == "wait") {
        if (!argsAre(1, 2)) return false;
        double limit = 5;
        if (args.size() == 2) {
            const auto value = ScriptNumber(args[1]);
            if (!value || *value < 0 || *value > 3600) {
                error = fmt::format("wait: \"{}\" is not a time in seconds", args[1]);
                return false;
            }
            limit = *value;
        }
        return driverSays(driver.WaitFor(args[0], limit));
    }
    if (command == "expect") {
        if (!argsAre(1, 1)) return false;
        // Looks once, at the present state, without running frames first, and the error tells a
        // missing node from an inactive one.
        const Node* node = driver.Find(args[0]);
        if (node && node->IsActiveInHierarchy()) return true;
        error = fmt::format("expect {}: {}", args[0], node ? "not active" : "no such node");
        return false;
    }
    if (command == "tap") return argsAre(1, 1) && driverSays(driver.Tap(args[0]));
    if (command == "click") return argsAre(1, 1) && driverSays(driver.Click(args[0]));
    if (command == "tapat")
        return numbers(2, -kPixels, kPixels) && driverSays(driver.TapAt({values[0], values[1]}));
    if (command == "drag") {
        return numbers(4, -kPixels, kPixels) &&
               driverSays(driver.Drag({values[0], values[1]}, {values[2], values[3]}));
    }
    if (command == "back") {
        if (!argsAre(0, 0)) return false;
        driver.Back();
        return true;
    }
    if (command == "type") {
        // The text is cut from the raw line, not joined from args, so that runs of spaces inside
        // it survive. The find hits the command itself, since only whitespace stands before it.
        const auto start = line.find_first_not_of(" \t", line.find(command) + command.size());
        if (start == std::string::npos) {
            error = "type takes the text to type";
            return false;
        }
        driver.Type(line.substr(start));
        return true;
    }
    if (command == "call") {
        if (args.empty()) {
            error = "call takes a hook's Class.Method and its arguments";
            return false;
        }
        auto& hooks = DriverHooks::Of(driver.GetApp());
        // args[0] is the hook's name and the rest go to it, possibly none. A failed call returns
        // before lastAnswer is written, so the earlier answer stays.
        const auto answer = hooks.Call(args[0], {args.begin() + 1, args.end()}, error);
        if (!answer) return false;
        hooks.lastAnswer = *answer;
        return true;
    }
    if (command == "answer") {
        const auto start = line.find_first_not_of(" \t", line.find(command) + command.size());
        const std::string expected = start == std::string::npos ? std::string() : line.substr(start);
        const std::string& answer = DriverHooks::Of(driver.GetApp()).lastAnswer;
        if (answer == expected) return true;
        error = fmt::format("the last call answered \"{}\", not \"{}\"", answer, expected);
        return false;
    }
    if (command == "load") return argsAre(1, 1) && driverSays(driver.Show(args[0]) != nullptr);
    if (command == "shot") return argsAre(1, 1) && driverSays(driver.Screenshot(args[0]));
    error = fmt::format("unknown step \"{}\"", command);
    return false;
}

// Runs the steps in order and stops at the first failure; a script with no steps succeeds. The
// count includes blank lines and comments, so a report gives the line's place in the script.
bool RunScript(Driver& driver, std::istream& in, std::string_view name,
               const std::function<void(const std::string&, bool)>& report) {
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // getline drops only the newline; a carriage return left from a Windows line ending would
        // be typed by "type" and spoil the match in "answer".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        line.erase(0, first);
        std::string error;
        if (!RunStep(driver, line, error)) {
            report(fmt::format("{}:{}: {}: FAILED: {}", name, number, line, error), false);
            return false;
        }
        report(fmt::format("{}:{}: {}: ok", name, number, line), true);
    }
    return true;
}

}  // namespace host::drive
