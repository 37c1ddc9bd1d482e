// Glimmerfall: the game's entry point. Opens the window, plugs the game into the platform, starts
// the splash (which runs the start-up and opens the main scene) and runs the frame loop with input
// and drawing until the window closes or the game quits.

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#ifdef GF_WITH_DEVTOOLS
#include "devtools/devtools.h"
#include "devtools/solver/solver_setup.h"
#include "devtools/solver/unattended_run.h"
#endif
#include "foundation/config/configuration.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/diagnostics/log_file.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/time/game_time.h"
#include "foundation/time/server_time.h"
#include "game/economy/store/ombrick.h"
#include "game/startup/game_startup.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/preferences.h"
#include "host/input/input.h"
#include "host/render/graphics.h"
#include "host/render/renderer.h"
#include "host/render/window.h"
#include "host/scene/scene.h"
#include "local_services/local_services.h"
#include "platform/deep_link/deep_link.h"
#include "platform/request/request.h"
#include "platform/startup/content_preload.h"
#include "platform/startup/device_quality.h"
#include "platform/startup/splash.h"

namespace {

// The local services run beside the game executable.
std::string ServicesProgram() {
    std::error_code code;
    auto self = std::filesystem::read_symlink("/proc/self/exe", code);
    return ((code ? std::filesystem::path(".") : self.parent_path()) / "glimmerfall-services").string();
}

}  // namespace

int main(int argc, char** argv) {
    const auto launched = std::chrono::steady_clock::now();
    CLI::App cli{"Glimmerfall, a tap-to-clear tile puzzle game"};
    host::AppOptions options;
    int frames = 0;
    bool offscreen = false;
    std::string screenshot;
    std::string servicesUrl;
    cli.add_option("--services", servicesUrl,
                   "Address of the services to use (default: start the local ones on loopback)");
    cli.add_option("--data-dir", options.dataDir, "Folder for saved progress (default: the XDG data folder)");
    cli.add_option("--frames", frames, "Quit after this many frames (0: run until closed)");
    cli.add_flag("--virtual-clock", options.virtualClock, "Step a fixed 1/60 s per frame");
    cli.add_flag("--offscreen", offscreen, "Draw with no display");
    cli.add_option("--screenshot", screenshot, "Save the last frame drawn as a PNG here on the way out");
    std::string nextPurchase;
    cli.add_option(
           "--next-purchase", nextPurchase,
           "How the local store answers the next purchase: succeed, cancel, fail, pending, offline or broken")
        ->check(CLI::IsMember({"succeed", "cancel", "fail", "pending", "offline", "broken"}));
    std::string link;
    cli.add_option("--link", link,
                   "Start as if opened through this link of the game's scheme (game-qledu://...)");
#ifdef GF_WITH_DEVTOOLS
    bool developer = false;
    cli.add_flag("--developer", developer,
                 "Developer mode: the cheat panel (hold the right mouse button), hot keys and overlays");
    // key=value arguments start an unattended solver run; the rest are the game's options.
    std::vector<std::string> pairs;
    std::vector<char*> gameArguments;
    for (int i = 0; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (i > 0 && !argument.starts_with('-') && argument.find('=') != std::string_view::npos) {
            pairs.emplace_back(argument);
        } else {
            gameArguments.push_back(argv[i]);
        }
    }
    const bool unattended = devtools::EnvironmentArgumentHelper::ParseArguments(pairs);
    try {
        cli.parse(static_cast<int>(gameArguments.size()), gameArguments.data());
    } catch (const CLI::ParseError& failure) {
        return cli.exit(failure);
    }
    // Nobody watches an unattended run: a small window with no display.
    if (unattended) offscreen = true;
    const int windowWidth = unattended ? 90 : 450;
    const int windowHeight = unattended ? 160 : 800;
#else
    CLI11_PARSE(cli, argc, argv);
    const int windowWidth = 450;
    const int windowHeight = 800;
#endif

    std::string error;
    // The window and renderer outlive the app, whose services hold textures of their context.
    auto window = host::render::Window::Open(
        {.title = "Glimmerfall", .width = windowWidth, .height = windowHeight, .offscreen = offscreen},
        &error);
    if (!window) {
        fmt::print(stderr, "Glimmerfall: {}\n", error);
        return EXIT_FAILURE;
    }
    auto renderer = host::render::Renderer::Create(&error);
    if (!renderer) {
        fmt::print(stderr, "Glimmerfall: {}\n", error);
        return EXIT_FAILURE;
    }
    host::App app(options);
    foundation::Debugger::Attach(app);
    // The terminal shows warnings and errors (every line in developer mode); the whole run is
    // written to the log file in the data folder.
#ifdef GF_WITH_DEVTOOLS
    const bool showAllLines = developer;
#else
    const bool showAllLines = false;
#endif
    foundation::LogFileWriter::Install(host::DataFolder(app.Options()), showAllLines);

    // Time and reachability answer from the local services unless another address is named;
    // without them the game still starts and plays, with server time not valid.
    local_services::ChildProcess services;
    if (servicesUrl.empty()) {
        // What the services keep (the account, gifts, stored values) lives beside the game's own data.
        const auto servicesData = (host::DataFolder(app.Options()) / "services").string();
        std::vector<std::string> arguments{"--data-dir", servicesData};
        // The control center seals its answers with the key and IV of the game's settings.
        auto& settings = foundation::Configuration::Instance();
        const auto key = settings.Get<std::string>(platform::Encryptor::kKeySetting, "");
        const auto iv = settings.Get<std::string>(platform::Encryptor::kIvSetting, "");
        if (key.size() == 16 && iv.size() == 16)
            arguments.insert(arguments.end(), {"--request-key", key, "--request-iv", iv});
        if (services.Launch(ServicesProgram(), &error, 5, arguments)) {
            servicesUrl = services.BaseUrl();
        } else {
            host::LogWarning("Glimmerfall", "local services not started: {}", error);
        }
    }
    auto& endpoints = foundation::ServiceEndpoints::Instance();
    endpoints.apiBaseUrl = servicesUrl;
    endpoints.cloudFunctionBaseUrl = servicesUrl;
    platform::DeviceDisplay::Instance().ReadDesktop();

    // The splash draws from these two; the rest decode while its opening plays.
    platform::ContentPreload::Start(app, {"startup", "ui"});
    platform::DeepLinkReceiver::SetLaunchUrl(link);
    game::InstallGame(app);
#ifdef GF_WITH_DEVTOOLS
    // The solver's tabs join the cheat panel's first tabs before the panel can be made.
    devtools::InstallSolverTools(app);
    devtools::InstallDevTools(app, developer);
#endif
    app.RunStartup();
    if (const auto outcome = game::LocalStoreSettings::Parse(nextPurchase)) {
        game::LocalStoreSettings::SetNextPurchase(*outcome);
        foundation::StoredPreferences().Save();
    }
    if (app.Service<host::SceneManager>().Load(platform::SplashHandler::kSceneName)->IsFailed()) {
        fmt::print(stderr, "Glimmerfall: the splash does not load\n");
        return EXIT_FAILURE;
    }

    auto& input = app.Service<host::input::InputSystem>();
    auto& drawing = app.Service<host::render::RenderSystem>();
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    int ran = 0;
    host::render::Image lastFrame;
    for (; !app.IsQuitting() && (frames <= 0 || ran < frames); ++ran) {
        for (const auto& event : window->PollEvents()) {
            using Type = host::render::PlatformEvent::Type;
            switch (event.type) {
                case Type::Quit:
                    app.Quit();
                    break;
                case Type::FocusGained:
                case Type::FocusLost:
                    app.SetFocus(event.type == Type::FocusGained);
                    break;
                case Type::Hidden:
                case Type::Shown:
                    app.SetPaused(event.type == Type::Hidden);
                    break;
                default:
                    input.Feed(event);
                    break;
            }
        }
        if (app.IsQuitting()) break;
        const auto now = Clock::now();
        app.RunFrame(std::chrono::duration<double>(now - last).count());
        last = now;
        drawing.Draw(*renderer, nullptr, window->DrawableWidth(), window->DrawableHeight());
        if (!screenshot.empty()) lastFrame = renderer->ReadPixels();
        window->Present();
        if (ran == 0)
            host::LogInfo("Glimmerfall", "first frame {:.0f} ms after launch",
                          std::chrono::duration<double, std::milli>(Clock::now() - launched).count());
        // Vsync paces a real display; without one, hold the frame rate on the real clock.
        if (!options.virtualClock && app.TargetFrameRate() > 0)
            std::this_thread::sleep_until(now + std::chrono::duration<double>(1.0 / app.TargetFrameRate()));
    }
    host::LogInfo("Glimmerfall", "ran {} frames", ran);
    if (!screenshot.empty() && !lastFrame.SavePng(screenshot)) {
        fmt::print(stderr, "Glimmerfall: cannot save {}\n", screenshot);
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
