// The dashed outline: its dashes are cut from the strip and run along it, one repeat a second.
#include "game/play/tutorial/dash_bound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/core/app.h"
#include "host/prefab/driver.h"
#include "host/render/trail.h"
#include "host/scene/node.h"
#include "support/temp_folder.h"

namespace {

class DashBoundTest : public ::testing::Test {
  protected:
    DashBoundTest() : driver(app) {
        host::Node& stage = driver.Stage();
        node = host::Node::Create("Bound", &stage).Get();
        renderer = &node->AddComponent<host::render::MeshRenderer>();
        bound = &node->AddComponent<game::DashBound>();
    }
    // Where each dash on the rectangle's left side begins, from its bottom up.
    std::vector<float> DashStarts() const {
        std::vector<float> starts;
        const auto& vertices = renderer->vertices;
        for (std::size_t q = 0; q + 3 < vertices.size(); q += 4) {
            float low = 1e9f;
            bool left = true;
            for (std::size_t i = q; i < q + 4; ++i) {
                low = std::min(low, vertices[i].position.y);
                left = left && vertices[i].position.x < 0.1f;
            }
            if (left && low > 0.5f && low < 5.5f) starts.push_back(low);
        }
        return starts;
    }
    static bool Near(const std::vector<float>& values, float value) {
        return std::any_of(values.begin(), values.end(),
                           [&](float v) { return std::abs(v - value) < 0.005f; });
    }

    test::TempFolder data{"gf-dash-bound"};
    host::App app{host::AppOptions{.dataDir = data.String()}};
    host::drive::Driver driver;
    host::Node* node = nullptr;
    host::render::MeshRenderer* renderer = nullptr;
    game::DashBound* bound = nullptr;
};

// The rectangle's path goes up its left side first: dashes that run along the path climb it.
TEST_F(DashBoundTest, DashesRunAlongThePathOneRepeatASecond) {
    // Tall and thin, with no rounding, so the left side is one straight run of whole repeats.
    bound->round = 0;
    bound->SetRect({{0, 0}, {0.01f, 6}});
    bound->AnimateTex();
    driver.Frame();
    const std::vector<float> before = DashStarts();
    ASSERT_FALSE(before.empty());
    driver.Seconds(0.2);
    const std::vector<float> after = DashStarts();
    // Three repeats a unit of length: a fifth of a second moves each dash a fifteenth of a unit on.
    const float step = 0.2f / 3;
    EXPECT_TRUE(Near(after, before.front() + step)) << "the dashes move forward along the path";
    EXPECT_FALSE(Near(after, before.front() - step));
    EXPECT_GT(renderer->vertices.size(), 16u) << "the strip is cut into dashes";
}

}  // namespace
