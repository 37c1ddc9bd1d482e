#include <gtest/gtest.h>

#include "ui/effects/button_scale.h"
#include "ui/popup/popup_fixture.h"

namespace {

using TutorialBlockTest = test::PopupFixture;

// A press scale that the tutorial blocks stays still while the tutorial popup is on top, and
// moves again once it has gone; one that the tutorial does not block moves all along.
TEST_F(TutorialBlockTest, APressScaleWaitsWhileTheTutorialIsOnTop) {
    auto& library = app.Service<host::prefab::PrefabLibrary>();
    library.AddText(ui::PopupPrefabPath("TutorialPopup"), test::ProbePrefab("TutorialPopup"));
    auto& blocked = pageButton->AddComponent<ui::ButtonScaleTransition>();
    host::Ref<host::Node> other = host::Node::Create("Other", pageButton->Parent());
    auto& free = other->AddComponent<ui::ButtonScaleTransition>();
    free.isBlockedByTutorial = false;
    Settle();

    Manager().Show("TutorialPopup");
    Settle();
    ASSERT_TRUE(IsOpen("TutorialPopup"));
    EXPECT_TRUE(blocked.IsAnimationBlocked());
    blocked.ButtonDown();
    free.ButtonDown();
    Settle();
    EXPECT_EQ(pageButton->LocalScale(), glm::vec3(1));
    EXPECT_NEAR(other->LocalScale().x, 0.94f, 1e-4f);
    free.ButtonUp();

    Manager().CloseByName("TutorialPopup");
    Settle();
    EXPECT_FALSE(blocked.IsAnimationBlocked());
    blocked.ButtonDown();
    Settle();
    EXPECT_NEAR(pageButton->LocalScale().x, 0.94f, 1e-4f);
}

}  // namespace
