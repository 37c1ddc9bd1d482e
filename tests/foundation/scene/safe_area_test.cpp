#include "foundation/scene/safe_area.h"

#include <gtest/gtest.h>

#include "foundation/scene/scene_fixture.h"

namespace {

using foundation::DeviceScreen;

class SafeAreaTest : public test::SceneFixture {
  protected:
    // A node that is inactive while it is set up, then woken.
    host::Node& Element() {
        host::Ref<host::Node> node = host::Node::Create("Element", canvas.Get());
        node->SetActive(false);
        return *node;
    }
    DeviceScreen& screen = DeviceScreen::Get();
};

TEST_F(SafeAreaTest, AnchorsFollowTheSafeAreaThroughTheExtensions) {
    screen.width = screen.height = 1080;
    host::Node& plain = Element();
    plain.AddComponent<foundation::ExtensibleSafeArea>();
    host::Node& portrait = Element();
    portrait.AddComponent<foundation::ExtensibleSafeArea>();
    portrait.AddComponent<foundation::PortraitSafeArea>();
    screen.safeArea = {{0, 108}, {1080, 864}};
    plain.SetActive(true);
    portrait.SetActive(true);
    Frames();
    EXPECT_FLOAT_EQ(plain.rect->anchorMin.y, 0.1f);
    EXPECT_FLOAT_EQ(plain.rect->anchorMax.y, 0.9f);
    EXPECT_FLOAT_EQ(portrait.rect->anchorMin.x, 0.125f);
    EXPECT_FLOAT_EQ(portrait.rect->anchorMax.x, 0.875f);

    // A new screen size: only the node whose extension asks is fitted again.
    screen.width = 900;
    screen.height = 1200;
    screen.safeArea = {};
    Frames();
    EXPECT_FLOAT_EQ(plain.rect->anchorMin.y, 0.1f);
    EXPECT_EQ(portrait.rect->anchorMin, glm::vec2(0, 0)) << "3:4 is not too wide";
    EXPECT_EQ(portrait.rect->anchorMax, glm::vec2(1, 1));
}

TEST_F(SafeAreaTest, NotchOffsetsApplyOnlyOnNotchedPhones) {
    screen.width = 1170;
    screen.height = 2532;
    screen.isIPhone = true;
    auto fit = [&] {
        host::Node& node = Element();
        node.AddComponent<foundation::ExtensibleSafeArea>();
        auto& notch = node.AddComponent<foundation::IosNotchOffsetSafeAreaExtension>();
        notch.bottomRatioOffset = 0.02f;
        node.SetActive(true);
        Frames();
        return std::pair(node.rect->anchorMin.y, node.rect->anchorMax.y);
    };
    EXPECT_EQ(fit(), std::pair(0.0f, 1.0f)) << "a safe area as big as the screen: no notch";
    screen.safeArea = {{0, 102}, {1170, 2289}};
    const auto [bottom, top] = fit();
    EXPECT_NEAR(bottom, 102.0f / 2532 + 0.02f, 1e-6);
    EXPECT_NEAR(top, (102.0f + 2289) / 2532, 1e-6) << "the top edge stays";
}

TEST_F(SafeAreaTest, WorldAnchorsAdaptToANarrowerCamera) {
    host::Ref<host::Node> cameraNode = host::Node::Create("AnchorCamera");
    scene->AddRoot(*cameraNode);
    auto& camera = cameraNode->AddComponent<host::render::Camera>();
    camera.halfHeight = 5;
    auto place = [&](foundation::GUIAnchor2::Anchor anchor, foundation::GUIAnchor2::ScaleType scale) {
        host::Ref<host::Node> node = host::Node::Create("Object");
        scene->AddRoot(*node);
        node->SetActive(false);
        node->SetWorldPosition({1, 2, 0});
        auto& anchorer = node->AddComponent<foundation::GUIAnchor2>();
        anchorer.viewCamera = &camera;
        anchorer.anchor = anchor;
        anchorer.scale = scale;
        node->SetActive(true);
        return node;
    };
    screen.width = 1080;
    screen.height = 1620;  // 2:3, the reference: nothing moves
    auto same = place({.left = true}, foundation::GUIAnchor2::ScaleType::ALL);
    EXPECT_EQ(same->WorldPosition(), glm::vec3(1, 2, 0));
    EXPECT_EQ(same->LocalScale(), glm::vec3(1));

    screen.height = 1920;  // 0.5625, narrower
    const float c = 1080.0f / 1920, reference = 0.6666667f;
    auto left = place({.left = true}, foundation::GUIAnchor2::ScaleType::HORIZON);
    EXPECT_NEAR(left->WorldPosition().x, 1 + 5 * (reference - c), 1e-5);
    EXPECT_NEAR(left->LocalScale().x, c / reference, 1e-5);
    auto corner = place({.left = true, .top = true}, foundation::GUIAnchor2::ScaleType::NONE);
    EXPECT_FLOAT_EQ(corner->WorldPosition().x, 1) << "the vertical step writes the recorded x";
    EXPECT_NEAR(corner->WorldPosition().y, 2 + (reference / c - 1) * 5, 1e-5);

    screen.width = 1920;
    screen.height = 1080;
    screen.orientation = foundation::ScreenOrientation::LandscapeLeft;
    EXPECT_FALSE(foundation::GUIAnchor2::IsPortrate());
    screen.orientation = foundation::ScreenOrientation::AutoRotation;
    EXPECT_TRUE(foundation::GUIAnchor2::IsPortrate());
}

}  // namespace
