/*
 * Checks the page manager's change from one page to the next: hook order, input blocking, the
 * back-key stack, registration and recovery from errors. Pages and transition share one journal,
 * so a single comparison covers the order between them. A change with a transition spans frames
 * and has to be run until idle, while an immediate one is over when the call returns. Pages must
 * be placed before the page parent is added, since that is when they are registered.
 */
#include "ui/page/page_manager.h"

#include "foundation/scene/screen_lock.h"
#include "page_fixture.h"

namespace {

using test::Journal;
using test::JournalPage;

class PageManagerTest : public test::PageScene {};

// Stands above the page on the back-key stack and counts the keys it takes from it.
struct TopListener : foundation::IEscapeListener {
    int escapes = 0;
    void OnEscape() override { ++escapes; }
};

TEST_F(PageManagerTest, AChangeRunsTheHooksInOrderAroundTheTransition) {
    auto& main = AddPage("MainPage");
    AddPage("PlayPage");
    RegisterPages();
    auto transition = host::MakeRef<test::FrameTransition>();
    transition->journal = &journal;
    manager.SetTransition(transition.Get());

    ASSERT_TRUE(manager.Change("MainPage", std::string("first")));
    RunUntilIdle();
    // The parameter reaches both entering hooks; a page notes it in parentheses only if it holds a
    // string, so the leaving hooks show none.
    EXPECT_EQ(journal,
              (Journal{"MainPage.WillEnter(first)", "TransitionIn(MainPage)", "MainPage.DidEnter(first)"}));
    journal.clear();

    ASSERT_TRUE(manager.Change("PlayPage", std::string("level 3")));
    RunUntilIdle();
    // The old page has left completely before the new one starts to enter; the two never overlap.
    EXPECT_EQ(journal, (Journal{"MainPage.WillLeave", "TransitionOut(MainPage)", "MainPage.DidLeave",
                                "PlayPage.WillEnter(level 3)", "TransitionIn(PlayPage)",
                                "PlayPage.DidEnter(level 3)"}));
    EXPECT_EQ(manager.CurrentPage()->GetName(), "PlayPage");
    EXPECT_FALSE(main.GetNode().IsActiveSelf());
    // The page left its place at the bottom of the back-key stack to the new one.
    EXPECT_EQ(foundation::EscapeButtonHandler::Instance().Count(), 1u);

    // Without the transition nothing waits: the change is over within the call.
    journal.clear();
    ASSERT_TRUE(manager.ChangeImmediate("MainPage"));
    EXPECT_FALSE(manager.IsChanging());
    EXPECT_EQ(journal, (Journal{"PlayPage.WillLeave", "PlayPage.DidLeave", "MainPage.WillEnter",
                                "MainPage.DidEnter"}));
}

TEST_F(PageManagerTest, InputIsBlockedDuringAChangeAndFreeAfterIt) {
    AddPage("MainPage");
    auto& play = AddPage("PlayPage");
    RegisterPages();
    auto transition = host::MakeRef<test::FrameTransition>();
    // The tap below runs frames of its own. Ten frames each way keep the change going while tap
    // and key are tried; a transition of no frames would be over too soon.
    transition->frames = 10;
    manager.SetTransition(transition.Get());
    manager.ChangeImmediate("MainPage");
    // Shows that the button can be reached at all, so that the miss during the change is due to
    // the block.
    ASSERT_TRUE(TapReaches());

    manager.Change("PlayPage");
    ASSERT_TRUE(manager.IsChanging());
    EXPECT_FALSE(TapReaches());
    EXPECT_EQ(PageEscapes(play), 0);
    // A change asked for meanwhile is dropped without a word.
    EXPECT_FALSE(manager.Change("MainPage"));
    RunUntilIdle();

    // Also shows that the refused change was not put off until later: it would have led back to
    // the main page.
    EXPECT_EQ(manager.CurrentPage(), &play);
    EXPECT_TRUE(TapReaches());
    EXPECT_EQ(PageEscapes(play), 1);
}

TEST_F(PageManagerTest, TheBackKeyReachesThePageOnlyOnceNothingListensAboveIt) {
    auto& main = AddPage("MainPage");
    RegisterPages();
    manager.ChangeImmediate("MainPage");
    auto& escape = foundation::EscapeButtonHandler::Instance();
    TopListener first, second;
    escape.PushListener(first);
    escape.PushListener(second);

    // The helper sends one back key and returns how many reached the page; here the topmost
    // listener takes it.
    EXPECT_EQ(PageEscapes(main), 0);
    EXPECT_EQ(second.escapes, 1);
    escape.PopListener();
    escape.PopListener();
    EXPECT_EQ(PageEscapes(main), 1);

    // Re-entering the same page keeps exactly one listener for it at the bottom.
    escape.PushListener(first);
    manager.ChangeImmediate("MainPage");
    // The page and the listener above it. A second entry for the page would make three, and a page
    // pushed on top would take the back key from that listener.
    EXPECT_EQ(escape.Count(), 2u);
    EXPECT_EQ(escape.Top(), &first);
}

TEST_F(PageManagerTest, AnUnknownPageIsRefusedBeforeTheCurrentPageLeaves) {
    auto& main = AddPage("MainPage");
    RegisterPages();
    manager.ChangeImmediate("MainPage");
    journal.clear();
    test::LogCapture log;

    EXPECT_FALSE(manager.Change("NoSuchPage"));
    EXPECT_TRUE(log.Contains("NoSuchPage"));
    // An empty journal proves that the name is looked up before the current page is told to leave.
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(manager.CurrentPage(), &main);
    EXPECT_TRUE(main.GetNode().IsActiveSelf());
    EXPECT_FALSE(LockedAnyhow());
    EXPECT_TRUE(TapReaches());
    EXPECT_EQ(PageEscapes(main), 1);
}

// Breaks the change at each of its six steps in turn, on either side of the switch, and expects
// the same clean-up every time.
TEST_F(PageManagerTest, AChangeThatFailsAnywhereStillReleasesEveryLock) {
    struct Case {
        const char* where;
        const char* page;  // whose hook throws, or "transition"
        const char* hook;
    };
    const Case cases[] = {
        {"leaving page's will-leave", "MainPage", "WillLeave"},
        {"transition out", "transition", "Out"},
        {"leaving page's did-leave", "MainPage", "DidLeave"},
        {"entering page's will-enter", "PlayPage", "WillEnter"},
        {"transition in", "transition", "In"},
        {"entering page's did-enter", "PlayPage", "DidEnter"},
    };
    for (const auto& failure : cases) {
        SCOPED_TRACE(failure.where);
        // Each case gets its own parent and pages, so nothing of a failed change carries over to
        // the next.
        host::Ref<host::Node> parent = host::Node::Create("Pages");
        scene->AddRoot(*parent);
        auto& main = AddPage("MainPage", parent.Get());
        auto& play = AddPage("PlayPage", parent.Get());
        parent->AddComponent<ui::PageParent>();
        auto transition = host::MakeRef<test::FrameTransition>();
        manager.SetTransition(transition.Get());
        manager.ChangeImmediate("MainPage");
        // Armed only once the main page stands, so that the error falls into the change under
        // test. A page compares the hook's name, the transition just "In" or "Out".
        if (std::string(failure.page) == "transition") transition->failIn = failure.hook;
        if (std::string(failure.page) == "MainPage") main.failIn = failure.hook;
        if (std::string(failure.page) == "PlayPage") play.failIn = failure.hook;

        test::LogCapture log;
        manager.Change("PlayPage");
        // Gives up after 120 frames, so a change that never ends shows as a lock in the next check
        // and does not hang the test.
        RunUntilIdle();
        EXPECT_FALSE(LockedAnyhow());
        EXPECT_FALSE(foundation::ScreenLock::IsLock());
        EXPECT_TRUE(log.Contains("The change to page \"PlayPage\" failed"));
        EXPECT_TRUE(TapReaches());
        // The next change goes through.
        main.failIn.clear();
        play.failIn.clear();
        transition->failIn.clear();
        EXPECT_TRUE(manager.ChangeImmediate("MainPage"));
        EXPECT_EQ(manager.CurrentPage(), &main);

        // The same two names return in the next case, and a name still registered would be
        // refused. Manager, back-key stack and nodes are therefore all emptied, with a frame for
        // the destruction to take effect.
        manager.Clear();
        foundation::EscapeButtonHandler::Instance().ClearListeners();
        parent->Destroy();
        app.RunFrame();
        EXPECT_EQ(manager.GetPageCount(), 0);
    }
}

TEST_F(PageManagerTest, APageParentRegistersNestedPagesHiddenAndForgetsThemWhenItGoes) {
    auto* group = host::Node::Create("Group", pageParent.Get()).Get();
    auto* deeper = host::Node::Create("Deeper", group).Get();
    // Registration has to look into inactive branches too, or the page below this node would stay
    // unknown.
    deeper->SetActive(false);
    AddPage("MainPage", group);
    auto& edit = AddPage("EditPage", deeper);
    RegisterPages();

    EXPECT_EQ(manager.GetPageCount(), 2);
    EXPECT_EQ(manager.Find("EditPage"), &edit);
    EXPECT_FALSE(edit.GetNode().IsActiveSelf());
    EXPECT_FALSE(manager.Find("MainPage")->GetNode().IsActiveSelf());
    test::LogCapture log;
    // A name already taken is refused, and the page that held it first keeps it.
    EXPECT_FALSE(manager.Add("EditPage", *manager.Find("MainPage")));
    EXPECT_EQ(manager.Find("EditPage"), &edit);

    pageParent->Destroy();
    app.RunFrame();
    EXPECT_EQ(manager.GetPageCount(), 0);
}

}  // namespace
