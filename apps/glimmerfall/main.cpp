// Glimmerfall: the game's entry point. Opens the window, shows the first screen and runs the frame
// loop with input and drawing until the window closes.

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "foundation/diagnostics/debugger.h"
#include "foundation/time/game_time.h"
#include "foundation/time/server_time.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/input/input.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/render/renderer.h"
#include "host/render/window.h"
#include "host/scene/scene.h"
#include "local_services/local_services.h"

namespace {

// The deep violet behind every screen.
constexpr glm::vec4 kBackground{0.172f, 0.122f, 0.4f, 1};

// The first screen: the name in gold among a few sparkles, over a row of the six coloured blocks.
constexpr const char* kTitleScreen = R"(<prefab>
  <node name="Title" anchors="stretch">
    <node name="Sparkle1" anchoredPosition="-296,262" size="54,54">
      <UiImage sprite="sparkle" colour="#fff6bd" raycastTarget="false"/>
    </node>
    <node name="Sparkle2" anchoredPosition="306,112" size="40,40">
      <UiImage sprite="sparkle" colour="#ffffff" raycastTarget="false"/>
    </node>
    <node name="Sparkle3" anchoredPosition="238,296" size="30,30">
      <UiImage sprite="sparkle" colour="#ffd777" raycastTarget="false"/>
    </node>
    <node name="Sparkle4" anchoredPosition="-236,112" size="26,26">
      <UiImage sprite="sparkle" colour="#ffffff" raycastTarget="false"/>
    </node>
    <node name="Sparkle5" anchoredPosition="-40,330" size="22,22">
      <UiImage sprite="sparkle" colour="#ffd777" raycastTarget="false"/>
    </node>
    <node name="Name" anchoredPosition="0,200" size="660,170">
      <Label text="Glimmerfall" size="120" shrinkToFit="true" wrap="false" textColour="#ffd44e"
             outline="0.22" outlineColour="#7a3d0c" shadow="true" shadowColour="#0d0630aa"/>
    </node>
    <node name="Pieces" anchoredPosition="0,10" size="670,108">
      <node name="Red" anchoredPosition="-280,0" size="108,108"><UiImage sprite="block_red" preserveAspect="true"/></node>
      <node name="Orange" anchoredPosition="-168,0" size="108,108"><UiImage sprite="block_orange" preserveAspect="true"/></node>
      <node name="Yellow" anchoredPosition="-56,0" size="108,108"><UiImage sprite="block_yellow" preserveAspect="true"/></node>
      <node name="Green" anchoredPosition="56,0" size="108,108"><UiImage sprite="block_green" preserveAspect="true"/></node>
      <node name="Blue" anchoredPosition="168,0" size="108,108"><UiImage sprite="block_blue" preserveAspect="true"/></node>
      <node name="Purple" anchoredPosition="280,0" size="108,108"><UiImage sprite="block_purple" preserveAspect="true"/></node>
    </node>
  </node>
</prefab>)";

// Builds the title scene; false with the first error when its content cannot be found.
bool BuildTitle(host::Scene& scene, std::string& error) {
    scene.CreateRoot("Camera")->AddComponent<host::render::Camera>().background = kBackground;
    host::Ref<host::Node> canvas = scene.CreateRoot("Canvas");
    canvas->AddComponent<host::render::Canvas>();
    std::vector<host::prefab::PrefabError> errors;
    auto& library = host::App::Get().Service<host::prefab::PrefabLibrary>();
    if (library.InstantiateText(kTitleScreen, "title.xml", canvas.Get(), &errors)) return true;
    error = errors.empty() ? "the title screen did not load" : errors.front().ToString();
    return false;
}

// The local services run beside the game executable.
std::string ServicesProgram() {
    std::error_code code;
    auto self = std::filesystem::read_symlink("/proc/self/exe", code);
    return ((code ? std::filesystem::path(".") : self.parent_path()) / "glimmerfall-services").string();
}

}  // namespace

int main(int argc, char** argv) {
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
    CLI11_PARSE(cli, argc, argv);

    std::string error;
    // The window and renderer outlive the app, whose services hold textures of their context.
    auto window = host::render::Window::Open(
        {.title = "Glimmerfall", .width = 450, .height = 800, .offscreen = offscreen}, &error);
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
    app.RunStartup();

    // Time and reachability answer from the local services unless another address is named;
    // without them the game still starts, with server time not valid.
    local_services::ChildProcess services;
    if (servicesUrl.empty()) {
        if (services.Launch(ServicesProgram(), &error)) {
            servicesUrl = services.BaseUrl();
        } else {
            host::LogWarning("Glimmerfall", "local services not started: {}", error);
        }
    }
    auto& endpoints = foundation::ServiceEndpoints::Instance();
    endpoints.apiBaseUrl = servicesUrl;
    endpoints.cloudFunctionBaseUrl = servicesUrl;
    if (!servicesUrl.empty()) foundation::ServerTimeManager::Instance().Start();

    auto& scenes = app.Service<host::SceneManager>();
    std::string contentError;
    scenes.Register("Title", [&contentError](host::Scene& scene) {
        if (!BuildTitle(scene, contentError)) throw std::runtime_error(contentError);
    });
    if (scenes.Load("Title")->IsFailed()) {
        fmt::print(stderr, "Glimmerfall: {}\n", contentError);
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
