#include "foundation/scene/touch_input.h"

#include <gtest/gtest.h>

#include "foundation/scene/safe_area.h"
#include "foundation/scene/scene_fixture.h"

namespace {

using foundation::InputManager;
using foundation::InputPatternManager;
using Type = host::render::PlatformEvent::Type;

class TouchInputTest : public test::SceneFixture {
  protected:
    TouchInputTest() {
        auto& screen = foundation::DeviceScreen::Get();
        screen.width = 500;
        screen.height = 1000;
    }
    // A pointer event at a position given y up.
    void Feed(Type type, float x, float yUp) {
        host::render::PlatformEvent event;
        event.type = type;
        event.x = x;
        event.y = 1000 - yUp;
        event.pointer = 1;
        event.button = 1;
        input.Feed(event);
    }
};

TEST_F(TouchInputTest, TheFirstTouchBecomesDownPressDragAndUp) {
    auto* manager = InputManager::Instance();
    ASSERT_NE(manager, nullptr);
    std::vector<std::string> heard;
    host::Subscriptions subscriptions;
    auto listen = [&](host::Signal<glm::vec3>& signal, const char* name) {
        subscriptions += signal.Connect(
            [&heard, name](glm::vec3 p) { heard.push_back(fmt::format("{}({},{})", name, p.x, p.y)); });
    };
    listen(manager->onMouseDown, "down");
    listen(manager->onMousePress, "press");
    listen(manager->onMouseDrag, "drag");
    listen(manager->onMouseUp, "up");
    Feed(Type::PointerDown, 10, 20);
    Frames();
    EXPECT_EQ(heard, (std::vector<std::string>{"down(10,20)", "press(10,20)", "drag(10,20)"}));
    heard.clear();
    Frames();
    EXPECT_EQ(heard, (std::vector<std::string>{"press(10,20)"})) << "held still: no drag";
    heard.clear();
    Feed(Type::PointerMove, 30, 20);
    Frames();
    EXPECT_EQ(heard, (std::vector<std::string>{"press(10,20)", "drag(30,20)"}));
    heard.clear();
    Feed(Type::PointerUp, 40, 20);
    Frames();
    EXPECT_EQ(heard, (std::vector<std::string>{"up(40,20)"}));
    heard.clear();
    Frames();
    EXPECT_TRUE(heard.empty());
}

TEST_F(TouchInputTest, AStrokeThroughKeypadCellsCallsItsPattern) {
    auto* patterns = InputPatternManager::Instance();
    auto& camera = *scene->Find("Camera")->GetComponent<host::render::Camera>();
    camera.halfHeight = 5;  // a = 2.5 on this 1:2 screen: hits within 0.75 of a centre
    patterns->viewCamera = &camera;
    Frames();
    int calls = 0;
    auto callback = std::make_shared<const std::function<void()>>([&] { ++calls; });
    InputPatternManager::RegisterPattern("159", callback);

    const float left = 500.0f / 6, right = 500.0f * 5 / 6, bottom = 1000.0f / 6, top = 1000.0f * 5 / 6;
    EXPECT_EQ(patterns->CellAt({left, top, 0}), 7);
    EXPECT_EQ(patterns->CellAt({250, 500, 0}), 5);
    // 0.75 world units is 75 pixels across (2.5 units over 250 pixels): 70 hits, 80 misses.
    EXPECT_EQ(patterns->CellAt({250 + 70, 500, 0}), 5);
    EXPECT_EQ(patterns->CellAt({250 + 80, 500, 0}), -1);

    auto stroke = [&](std::vector<glm::vec2> points) {
        Feed(Type::PointerDown, points.front().x, points.front().y);
        Frames();
        for (std::size_t i = 1; i < points.size(); ++i) {
            Feed(Type::PointerMove, points[i].x, points[i].y);
            Frames();
        }
        Feed(Type::PointerUp, points.back().x, points.back().y);
        Frames();
    };
    stroke({{left, bottom}, {250, 500}, {250, 520}, {right, top}});
    EXPECT_EQ(patterns->Pattern(), "159");
    EXPECT_EQ(calls, 1);
    // Starting between cells draws nothing; releasing off every cell calls nothing.
    stroke({{170, 330}, {250, 500}, {right, top}});
    EXPECT_EQ(calls, 1);
    stroke({{left, bottom}, {250, 500}, {right, top}, {right, 600}});
    EXPECT_EQ(patterns->Pattern(), "159");
    EXPECT_EQ(calls, 1);

    InputPatternManager::UnRegisterPattern("159", std::make_shared<const std::function<void()>>([] {}));
    stroke({{left, bottom}, {250, 500}, {right, top}});
    EXPECT_EQ(calls, 2) << "another callback does not remove it";
    InputPatternManager::UnRegisterPattern("159", callback);
    stroke({{left, bottom}, {250, 500}, {right, top}});
    EXPECT_EQ(calls, 2);
}

}  // namespace
