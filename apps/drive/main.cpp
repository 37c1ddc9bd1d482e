// glimmerfall-drive: draws one prefab to a PNG, or runs a small script of taps, waits and
// screenshots against it, through the same input path as a player's.
//
//   glimmerfall-drive --prefab widgets/button_green --out button.png [--size 720x1280]
//   glimmerfall-drive --prefab widgets/button_green --script steps.txt [--window]
//
// The steps of a script are listed with RunScript in host/prefab/driver.h.

#include <fmt/format.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "host/core/app.h"
#include "host/prefab/driver.h"
#include "host/prefab/prefab.h"
#if GF_WITH_UI
#include "ui/components.h"
#if GF_WITH_BOARD_VIEWS
#include "custom/view/view_setup.h"
#endif
#endif
#if GF_WITH_DEVTOOLS
#include "devtools/automation/test_hooks.h"
#include "devtools/devtools.h"
#include "devtools/solver/solver_views.h"
#endif
#if GF_WITH_GAME
#include "game/startup/game_startup.h"
#include "platform/startup/splash.h"
#endif

namespace {

// Takes exactly two whole numbers around the first "x": "720x1280" gives 720 and 1280. Anything
// else gives nullopt, never half a size.
std::optional<std::pair<int, int>> ParseSize(const std::string& text) {
    const auto x = text.find('x');
    if (x == std::string::npos) return std::nullopt;
    int width = 0, height = 0;
    const char* end = text.data() + text.size();
    // Each parse must stop exactly where its number should end, so "720x1280px" and "720 x1280"
    // are refused. A number too large for int comes back as an error code.
    const auto w = std::from_chars(text.data(), text.data() + x, width);
    const auto h = std::from_chars(text.data() + x + 1, end, height);
    if (w.ec != std::errc() || w.ptr != text.data() + x || h.ec != std::errc() || h.ptr != end)
        return std::nullopt;
    // from_chars accepts a minus sign, so this range check is also what refuses negative sizes.
    if (width < 16 || height < 16 || width > 8192 || height > 8192) return std::nullopt;
    return std::pair{width, height};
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
    // --out alone is not enough, as there would be nothing on the stage to save.
    if (prefab.empty() && script.empty()) {
        fmt::print(stderr, "nothing to do: give --prefab, --script or both\n");
        return EXIT_FAILURE;
    }

    // Saved data goes to a folder of its own, so that runs never touch a player's progress.
    std::filesystem::path scratch;
    if (dataDir.empty()) {
        std::error_code ignored;
        // The process id in the name keeps runs at the same time apart. `scratch` stays empty when
        // --data-dir names a folder, and that decides at the end whether anything is deleted.
        scratch =
            std::filesystem::temp_directory_path(ignored) / fmt::format("glimmerfall-drive-{}", ::getpid());
        std::filesystem::create_directories(scratch, ignored);
        dataDir = scratch.string();
    }
    // Counts as failure until the window opens. The steps after that run only while the status is
    // success, and one that fails sets it back.
    int status = EXIT_FAILURE;
    {
        // The driver lives in an inner block so that it is destroyed, and done with the data
        // folder, before that folder is removed below.
        host::drive::Driver driver(host::AppOptions{.dataDir = dataDir});
#if GF_WITH_UI
        // Component types must be registered before Show or a script step places a prefab that
        // uses them. Which sets are added depends on what the build includes.
        ui::RegisterComponents(driver.GetApp().Service<host::prefab::PrefabLibrary>().GetRegistry());
#endif
#if GF_WITH_BOARD_VIEWS
        custom::view::RegisterComponents(
            driver.GetApp().Service<host::prefab::PrefabLibrary>().GetRegistry());
#endif
#if GF_WITH_GAME
        game::RegisterGameComponents(driver.GetApp());
#endif
#if GF_WITH_DEVTOOLS
        // The tools' screens, and the test automation hooks for the script's "call" steps.
        devtools::InstallDevTools(driver.GetApp());
        devtools::InstallSolverViews(driver.GetApp());
        devtools::automation::InstallTestAutomationHooks(driver.GetApp());
#endif
        if (!driver.OpenWindow({.width = screen->first, .height = screen->second, .offscreen = !window})) {
            fmt::print(stderr, "{}\n", driver.Error());
        } else {
            status = EXIT_SUCCESS;
            if (!prefab.empty() && !driver.Show(prefab)) {
                fmt::print(stderr, "{}\n", driver.Error());
                status = EXIT_FAILURE;
            }
            if (status == EXIT_SUCCESS && !script.empty()) {
                std::ifstream in(script);
                // Asked before the run: reading to the end leaves the stream failed.
                const bool readable = static_cast<bool>(in);
                // An unreadable script skips RunScript and counts as a failed run. Lines for steps
                // that worked go to stdout, those for failed ones to stderr.
                const bool ran = readable && host::drive::RunScript(
                                                 driver, in, script, [](const std::string& line, bool ok) {
                                                     fmt::print(ok ? stdout : stderr, "{}\n", line);
                                                 });
                if (!readable) fmt::print(stderr, "cannot read script {}\n", script);
                if (!ran) status = EXIT_FAILURE;
            }
            // Taken after the script, so that the picture shows the state its steps leave. After a
            // failed prefab or script this picture is not saved.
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
    // Only the folder made above is removed; one given with --data-dir is kept. A removal that
    // fails does not change the exit status.
    if (!scratch.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    }
    return status;
}
