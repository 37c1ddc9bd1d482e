#pragma once
// An app on a virtual clock with one loaded scene, a camera and a canvas, over a temporary data
// folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "foundation/diagnostics/debugger.h"
#include "foundation/support/app_run.h"
#include "host/input/input.h"
#include "host/render/graphics.h"
#include "host/scene/scene.h"

namespace test {

// Keeps what the logging facade writes, so that a test can look for assertions and warnings.
struct FacadeLines : foundation::IDebuggerWriter {
    std::vector<std::pair<host::LogLevel, std::string>> lines;
    void Log(host::LogLevel level, std::string_view message) override { lines.emplace_back(level, message); }
    void SetStackTraceLogType(host::LogLevel, foundation::StackTraceMode) override {}
    // Lines holding `text` (an assertion writes its blanks as "_").
    int Count(std::string_view text) const {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
            return line.second.find(text) != std::string::npos;
        }));
    }
    bool Contains(std::string_view text) const { return Count(text) > 0; }
};

class SceneFixture : public ::testing::Test {
  protected:
    SceneFixture() {
        foundation::Debugger::Reset();
        previousSink_ = foundation::Debugger::Install();
        foundation::Debugger::SetWriter(log);
        scenes.Register("Main", [](host::Scene&) {});
        scene = scenes.Load("Main")->GetScene();
        run.App().RunFrame();
        host::Ref<host::Node> cameraNode = host::Node::Create("Camera");
        cameraNode->AddComponent<host::render::Camera>();
        scene->AddRoot(*cameraNode);
        canvas = host::Node::Create("Canvas");
        canvas->AddComponent<host::render::Canvas>();
        scene->AddRoot(*canvas);
    }

    ~SceneFixture() override {
        foundation::Debugger::Reset();
        host::SetLogSink(std::move(previousSink_));
    }

    void Frames(int count = 1) {
        for (int i = 0; i < count; ++i)
            run.App().RunFrame();
    }
    void Tap(float x, float y) {
        host::render::PlatformEvent event;
        event.type = host::render::PlatformEvent::Type::PointerDown;
        event.x = x;
        event.y = y;
        event.pointer = 1;
        event.button = 1;
        input.Feed(event);
        event.type = host::render::PlatformEvent::Type::PointerUp;
        input.Feed(event);
    }
    void PressBack() {
        host::render::PlatformEvent key;
        key.type = host::render::PlatformEvent::Type::KeyDown;
        key.key = static_cast<int>(host::render::KeyCode::Escape);
        input.Feed(key);
    }

    host::LogSink previousSink_;
    std::shared_ptr<FacadeLines> log = std::make_shared<FacadeLines>();
    AppRun run;
    host::SceneManager& scenes = run.App().Service<host::SceneManager>();
    host::input::InputSystem& input = run.App().Service<host::input::InputSystem>();
    host::Scene* scene = nullptr;
    host::Ref<host::Node> canvas;
};

}  // namespace test
