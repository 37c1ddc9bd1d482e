#pragma once
// A running app with a loaded scene, a camera and a root canvas, and pointer input sent through
// the real input path. Header-only: the test binaries that use it link the host's input layer.

#include <gtest/gtest.h>

#include <string>

#include "host/core/app.h"
#include "host/input/input.h"
#include "host/render/graphics.h"
#include "host/scene/scene.h"

namespace test {

class UiScene : public ::testing::Test {
  protected:
    UiScene() {
        scenes.Register("Main", [](host::Scene&) {});
        scene = scenes.Load("Main")->GetScene();
        app.RunFrame();  // the scene activates at the end of a frame
        host::Ref<host::Node> camera = host::Node::Create("Camera");
        camera->AddComponent<host::render::Camera>();
        scene->AddRoot(*camera);
        canvas = host::Node::Create("Canvas");
        canvas->AddComponent<host::render::Canvas>();
        scene->AddRoot(*canvas);
    }

    // An interface node of `size` units at `position` from its parent's centre.
    host::Node& Ui(const char* name, host::Node& parent, glm::vec2 size, glm::vec2 position = {0, 0}) {
        host::Ref<host::Node> node = host::Node::Create(name, &parent);
        node->EnsureRect().sizeDelta = size;
        node->rect->anchoredPosition = position;
        return *node;
    }

    void Send(host::render::PlatformEvent::Type type, glm::vec2 at, std::int64_t pointer = 7) {
        host::render::PlatformEvent event;
        event.type = type;
        event.x = at.x;
        event.y = at.y;
        event.pointer = pointer;
        event.button = 1;
        input.Feed(event);
    }
    void Tap(glm::vec2 at) {
        Send(host::render::PlatformEvent::Type::PointerDown, at);
        Send(host::render::PlatformEvent::Type::PointerUp, at);
    }
    void Key(host::render::KeyCode key) {
        host::render::PlatformEvent event;
        event.type = host::render::PlatformEvent::Type::KeyDown;
        event.key = static_cast<int>(key);
        input.Feed(event);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            app.RunFrame();
    }

    host::App app{host::AppOptions{.virtualClock = true}};
    host::SceneManager& scenes = app.Service<host::SceneManager>();
    host::input::InputSystem& input = app.Service<host::input::InputSystem>();
    host::Scene* scene = nullptr;
    host::Ref<host::Node> canvas;
};

}  // namespace test
