#include "foundation/scene/scene_helpers.h"

#include <gtest/gtest.h>

#include "host/core/app.h"
#include "host/scene/scene.h"

namespace {

struct Label : host::Component {};
struct ScoreBar : foundation::WhiteBoardComponent<ScoreBar> {};

class SceneHelpersTest : public testing::Test {
  protected:
    host::App app{{.virtualClock = true}};
    host::SceneManager& scenes = app.Service<host::SceneManager>();
};

TEST_F(SceneHelpersTest, PlacementPathsAndTopmostComponents) {
    auto root = host::Node::Create("Root");
    auto& child = host::Node::Create("Child", root.Get())->AddChild(host::Node::Create("Leaf"));
    EXPECT_EQ(foundation::GetFullName(child), "Root/Child/Leaf");
    EXPECT_EQ(foundation::GetFullName(*root), "Root");

    child.SetLocalPosition({1, 2, 3});
    foundation::SetLocalPositionX(child, 9);
    foundation::AddLocalPositionZ(child, 1);
    EXPECT_EQ(child.LocalPosition(), glm::vec3(9, 2, 4));
    foundation::SetDefault(child);
    EXPECT_EQ(child.LocalPosition(), glm::vec3(0));
    EXPECT_EQ(child.LocalScale(), glm::vec3(1));

    auto& top = root->AddComponent<Label>();
    child.AddComponent<Label>();
    EXPECT_EQ(foundation::GetHighestComponentInHierarchy<Label>(child), &top);
}

TEST_F(SceneHelpersTest, WhiteBoardPinsTheLatestAndForgetsOnDestroy) {
    auto& board = foundation::WhiteBoard::Instance();
    auto first = host::Node::Create("First");
    auto second = host::Node::Create("Second");
    board.Write("k", *first);
    board.Write("k", *second);
    EXPECT_EQ(board.Read("k"), second.Get());

    EXPECT_EQ(foundation::WhiteBoardComponent<ScoreBar>::Name(), "ScoreBar");
    auto a = host::Node::Create("A");
    auto b = host::Node::Create("B");
    a->AddComponent<ScoreBar>();
    auto& latest = b->AddComponent<ScoreBar>();
    EXPECT_EQ(ScoreBar::Instance(), &latest);
    a->Destroy();
    app.RunFrame();
    EXPECT_EQ(ScoreBar::Instance(), nullptr);  // any of them going unpins the key
}

}  // namespace
