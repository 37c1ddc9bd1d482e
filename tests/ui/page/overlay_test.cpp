/*
 * Runs the overlay manager, the popup manager and the scene changer against a live scene. Two
 * overlays write their hooks into the fixture's journal as "name.hook" lines, so order and count
 * are checked by comparing strings. Their names are known from the moment the parent component
 * joins the holder until the holder has been destroyed. The scene change is followed through a
 * listener that records its progress.
 */
#include "ui/page/overlay.h"

#include <stdexcept>

#include "page_fixture.h"
#include "ui/popup/popup_manager.h"

namespace {

class JournalOverlay : public ui::OverlayHandler {
  public:
    test::Journal* journal = nullptr;
    void OnWillEnter(const ui::HandlerParam&) override { journal->push_back(GetNode().name + ".WillEnter"); }
    void OnDidEnter(const ui::HandlerParam&) override { journal->push_back(GetNode().name + ".DidEnter"); }
    void OnWillLeave() override { journal->push_back(GetNode().name + ".WillLeave"); }
    void OnDidLeave() override { journal->push_back(GetNode().name + ".DidLeave"); }
};

class OverlayTest : public test::PageScene {
  protected:
    OverlayTest() {
        holder = host::Node::Create("Overlays");
        scene->AddRoot(*holder);
        for (const char* name : {"StatusOverlay", "MainPageOverlay"}) {
            // A group of its own for each overlay lets a test switch off the parent and leave the
            // overlay's own flag alone.
            auto* group = host::Node::Create(std::string(name) + " Group", holder.Get()).Get();
            host::Node::Create(name, group)->AddComponent<JournalOverlay>().journal = &journal;
        }
        // Comes last, when both overlays already stand below the holder to be registered.
        holder->AddComponent<ui::OverlayParent>();
    }
    ui::OverlayManager& overlays = ui::OverlayManager::Instance();
    host::Ref<host::Node> holder;
};

TEST_F(OverlayTest, ShowAndCloseRunTheHooksOnlyOnAChange) {
    EXPECT_FALSE(overlays.IsActive("StatusOverlay"));  // registered hidden
    overlays.Show("StatusOverlay");
    overlays.Show("StatusOverlay");
    overlays.Close("MainPageOverlay");  // not shown: nothing to do
    EXPECT_EQ(journal, (test::Journal{"StatusOverlay.WillEnter", "StatusOverlay.DidEnter"}));
    overlays.Close("StatusOverlay");
    overlays.Show("StatusOverlay");
    // Two hooks from the first show, two from the close and two from the second show; index 2 is
    // therefore the first hook of the close.
    EXPECT_EQ(journal.size(), 6u);
    EXPECT_EQ(journal[2], "StatusOverlay.WillLeave");

    // Its own flag is what counts, whatever its parent's.
    holder->Find("MainPageOverlay Group")->SetActive(false);
    overlays.Show("MainPageOverlay");
    // Drops the hooks of the first show under the inactive group. A manager that looked at the
    // flag in the hierarchy would take the overlay for hidden and enter it again on the next show.
    journal.clear();
    overlays.Show("MainPageOverlay");
    EXPECT_TRUE(overlays.IsActive("MainPageOverlay"));
    EXPECT_TRUE(journal.empty());

    EXPECT_THROW(overlays.Show("NoSuchOverlay"), std::out_of_range);
    holder->Destroy();
    app.RunFrame();
    EXPECT_THROW(overlays.IsActive("StatusOverlay"), std::out_of_range);
}

TEST_F(OverlayTest, AScenesOverlayParentAnswersThePopupsOfTheSceneBefore) {
    auto& popups = ui::PopupManager::Instance();
    int answered = 0;
    bool empty = false;
    test::LogCapture log;
    popups.Show("PopupThatIsNotThere", {}, [&](const ui::HandlerParam& result) {
        ++answered;
        empty = !result.has_value();
    });
    host::Ref<host::Node> next = host::Node::Create("Next Overlays");
    scene->AddRoot(*next);
    next->AddComponent<ui::OverlayParent>();
    // Exactly one answer: with none the caller would wait on, with two its continuation would run
    // twice.
    EXPECT_EQ(answered, 1);
    EXPECT_TRUE(empty);
    EXPECT_EQ(popups.GetPopupStackCount(), 0);
    EXPECT_FALSE(popups.IsChanging());
}

struct Progress : ui::IChangeScene {
    std::vector<float> reported;
    int completed = 0;
    void OnChangeSceneUpdate(float progress) override { reported.push_back(progress); }
    void OnChangeSceneComplete() override { ++completed; }
};

TEST_F(OverlayTest, ASceneChangeShowsAFullBarBeforeItSwitches) {
    scenes.Register("Level", [](host::Scene& level) { level.CreateRoot("Level Root"); });
    auto progress = std::make_shared<Progress>();
    host::Task<> change = ui::SceneChanger::Change("Level", progress);
    EXPECT_FALSE(change.IsDone());
    Frames(1);
    ASSERT_EQ(progress->reported.size(), 1u);
    EXPECT_NEAR(progress->reported[0], 0.5f / 60, 1e-4f);  // loaded at once: half the frame's time
    // At 0.5 / 60 a frame the bar needs 120 frames to fill; 200 leave room for the switch.
    Frames(200);
    ASSERT_TRUE(change.IsDone());
    // Rethrows an error the task ended with, so a failed change cannot pass as a finished one.
    change.Result();
    EXPECT_FLOAT_EQ(progress->reported.back(), 1.0f);
    EXPECT_TRUE(std::is_sorted(progress->reported.begin(), progress->reported.end()));
    EXPECT_EQ(progress->completed, 1);
    EXPECT_EQ(scenes.ActiveScene()->Name(), "Level");
    EXPECT_EQ(scenes.FindScene("Main"), nullptr);

    host::Task<> missing = ui::SceneChanger::Change("Nowhere", progress);
    // The unknown scene ends the task at once, and the error waits inside it until the result is
    // asked for.
    ASSERT_TRUE(missing.IsDone());
    EXPECT_THROW(missing.Result(), std::runtime_error);
}

}  // namespace
