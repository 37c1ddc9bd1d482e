/*
 * Checks page changes by name, where pages are loaded on demand, entered through the page manager
 * behind a curtain and freed once left. A loader set by the fixture builds the pages in code,
 * counts its calls and can be told to return nothing, a prefab without a page, a page further down
 * or one that throws. The tests follow what remains after a change: instances, registrations,
 * locks and curtain. A change takes frames, so each request is followed by a few before the result
 * is read.
 */
#include "ui/page/page_utility.h"

#include <set>

#include "foundation/scene/screen_lock.h"
#include "host/prefab/prefab.h"
#include "page_fixture.h"
#include "ui/components.h"

namespace {

using test::JournalPage;

class PageUtilityTest : public test::PageScene {
  protected:
    PageUtilityTest() {
        ui::RegisterComponents(app.Service<host::prefab::PrefabLibrary>().GetRegistry());
        curtain = ui::BackgroundTransition::Create(*scene);
        // Stands in for loading a prefab. The node's name differs from the one asked for on
        // purpose, since the utility has to rename it.
        utility.SetLoader([this](const std::string& name, host::Node& parent) -> host::Ref<host::Node> {
            // Counted before the outcome is decided, so a load that finds nothing counts as well.
            ++loads[name];
            if (missing.contains(name)) return {};
            host::Ref<host::Node> node = host::Node::Create("Page(Clone)", &parent);
            if (name == hollowPage) return node;
            host::Node* holder = node.Get();
            // The page goes on a child while the root is still what is returned, so the page's
            // node and the loaded node differ.
            if (name == nestedPage) holder = host::Node::Create("Body", node.Get()).Get();
            auto& page = holder->AddComponent<JournalPage>();
            page.journal = &journal;
            if (name == failingPage) page.failIn = "WillEnter";
            return node;
        });
    }

    // The cast holds because the loader adds no other kind of page; a name the manager does not
    // know gives null.
    JournalPage* Page(const std::string& name) { return static_cast<JournalPage*>(manager.Find(name)); }
    void Settle(int frames = 10) { Frames(frames); }
    bool CurtainUp() { return curtain->IsShown(); }

    ui::PageUtility& utility = ui::PageUtility::Instance();
    ui::BackgroundTransition* curtain = nullptr;
    std::map<std::string, int> loads;
    std::set<std::string> missing;
    std::string failingPage;
    std::string hollowPage;  // loads without a page on it
    std::string nestedPage;  // loads with its page below the prefab's root
};

TEST_F(PageUtilityTest, APageChangeShowsTheCurtainAndFreesThePageLeft) {
    ASSERT_TRUE(curtain);
    EXPECT_FALSE(CurtainUp());
    ui::PageUtility::Change("MainPage");
    EXPECT_TRUE(CurtainUp());
    Settle();
    EXPECT_FALSE(CurtainUp());
    // A handle turns false when its node is destroyed, which a plain pointer could not tell.
    host::Handle<host::Node> mainNode = &Page("MainPage")->GetNode();
    EXPECT_EQ(mainNode->name, "MainPage");  // named as asked, whatever the loader called it
    ASSERT_TRUE(TapReaches());

    ui::PageUtility::Change("PlayPage", std::string("level 7"));
    // The curtain covers the screen at once, with the board behind it on the way to a level,
    // and takes the taps meant for the page below.
    EXPECT_TRUE(CurtainUp());
    EXPECT_TRUE(curtain->backgroundCurtain->IsActiveInHierarchy());
    EXPECT_FALSE(TapReaches());
    EXPECT_EQ(PageEscapes(*Page("MainPage")), 0);  // nor does the back key reach the page it leaves
    Settle();

    EXPECT_FALSE(CurtainUp());
    EXPECT_EQ(manager.CurrentPage()->GetName(), "PlayPage");
    EXPECT_FALSE(mainNode);
    EXPECT_EQ(manager.GetPageCount(), 1);
    // The manager's registration and the utility's instance are separate records; the page left
    // must be gone from both.
    EXPECT_EQ(utility.PageInstanceCount(), 1u);
    EXPECT_TRUE(TapReaches());
    EXPECT_EQ(PageEscapes(*Page("PlayPage")), 1);

    // Back to the main page: loaded anew, and the play page's board is not on its curtain.
    ui::PageUtility::Change("MainPage");
    EXPECT_FALSE(curtain->backgroundCurtain->IsActiveInHierarchy());
    Settle();
    // One load for the first visit and one now, as the first instance was freed on leaving.
    EXPECT_EQ(loads["MainPage"], 2);
    EXPECT_FALSE(Page("PlayPage"));
}

TEST_F(PageUtilityTest, ChangingToTheCurrentPageReentersItWithoutFreeingIt) {
    ui::PageUtility::Change("MainPage");
    Settle();
    JournalPage* main = Page("MainPage");
    journal.clear();
    ui::PageUtility::Change("MainPage");
    Settle();
    // The page left and the page entered are the same here, so freeing the one left would destroy
    // the current page. Same pointer and a single load show that it was spared, though all four
    // hooks ran.
    EXPECT_EQ(Page("MainPage"), main);
    EXPECT_EQ(loads["MainPage"], 1);
    EXPECT_EQ(journal, (test::Journal{"MainPage.WillLeave", "MainPage.DidLeave", "MainPage.WillEnter",
                                      "MainPage.DidEnter"}));
}

// A page whose component sits below its prefab's root is freed like any other once it is left.
TEST_F(PageUtilityTest, APageBelowItsPrefabsRootIsFreedWhenLeft) {
    nestedPage = "RenovationPage";
    ui::PageUtility::Change("RenovationPage");
    Settle();
    ASSERT_TRUE(Page("RenovationPage"));
    // The page sits on the "Body" child, so its parent is the prefab's root. Watching the root
    // shows that the whole prefab goes and not just the child with the page.
    host::Handle<host::Node> renovation = Page("RenovationPage")->GetNode().Parent();
    ASSERT_TRUE(TapReaches());
    ui::PageUtility::Change("MainPage");
    Settle();
    EXPECT_FALSE(renovation);
    EXPECT_FALSE(Page("RenovationPage"));
    EXPECT_EQ(manager.GetPageCount(), 1);
    EXPECT_EQ(utility.PageInstanceCount(), 1u);
    ui::PageUtility::Change("RenovationPage");  // and comes back fresh
    Settle();
    EXPECT_EQ(loads["RenovationPage"], 2);
    EXPECT_EQ(manager.CurrentPage(), Page("RenovationPage"));
}

TEST_F(PageUtilityTest, TheEditorPageComesWithoutTheCurtain) {
    ui::PageUtility::Change("MainPage");
    Settle();
    ui::PageUtility::Change("EditPage");
    // Asked right after the call, when a change to another page would already show the curtain.
    EXPECT_FALSE(CurtainUp());
    Settle();
    EXPECT_EQ(manager.CurrentPage()->GetName(), "EditPage");
}

TEST_F(PageUtilityTest, AFailedChangeLeavesNoCurtainNoLockAndTheOldPageInPlace) {
    struct Case {
        const char* why;
        const char* page;
        const char* logged;
        // Decides which page is expected to be current afterwards and whether it hears the back
        // key.
        bool becomesCurrent;  // the new page was already entering when it failed
        const char* hollow = "";
        const char* failing = "";
    };
    const Case cases[] = {
        {"a page the game does not know", "Nowhere", "the game has no such page", false},
        {"no prefab", "RenovationPage", "Cannot change to page \"RenovationPage\"", false},
        {"a prefab without a page", "EmptyPage", "holds no page", false, "EmptyPage"},
        {"an error in the new page's hook", "PlayPage", "The change to page \"PlayPage\" failed", true, "",
         "PlayPage"},
    };
    ui::PageUtility::Change("MainPage");
    Settle();
    for (const auto& failure : cases) {
        SCOPED_TRACE(failure.why);
        missing = {"RenovationPage"};
        failingPage = failure.failing;
        hollowPage = failure.hollow;
        test::LogCapture log;
        std::vector<std::string> failed;
        // Connected before the change, so that a failure reported within the call is caught too.
        auto watch = utility.onChangeFailed.Connect([&](const std::string& name) { failed.push_back(name); });

        ui::PageUtility::Change(failure.page);
        Settle();
        EXPECT_TRUE(log.Contains(failure.logged));
        // One report for each failed change, carrying the name that was asked for.
        EXPECT_EQ(failed, std::vector<std::string>{failure.page});
        EXPECT_FALSE(CurtainUp());
        EXPECT_FALSE(LockedAnyhow());
        EXPECT_FALSE(foundation::ScreenLock::IsLock());
        EXPECT_TRUE(TapReaches());
        EXPECT_EQ(manager.CurrentPage()->GetName(), failure.becomesCurrent ? failure.page : "MainPage");
        // A page that never came leaves the main page in place, still hearing the back key: 1. The
        // page that threw while entering is current but gets no key: 0.
        EXPECT_EQ(PageEscapes(*static_cast<JournalPage*>(manager.CurrentPage())),
                  failure.becomesCurrent ? 0 : 1);

        // The way is free for the next change.
        failingPage.clear();
        hollowPage.clear();
        // Re-enters the main page in the first three cases; in the last it has to leave the page
        // that broke.
        ui::PageUtility::Change("MainPage");
        Settle();
        EXPECT_EQ(manager.CurrentPage()->GetName(), "MainPage");
        EXPECT_FALSE(CurtainUp());
    }
}

TEST_F(PageUtilityTest, AChangeAskedForDuringAnotherLoadsItsPageButLeavesItWaiting) {
    ui::PageUtility::Change("PlayPage");
    Settle();
    ui::PageUtility::Change("MainPage");
    Settle();
    host::Handle<host::Node> mainNode = &Page("MainPage")->GetNode();
    // A slow transition, so that the next change spans frames.
    auto slow = host::MakeRef<test::FrameTransition>();
    slow->frames = 10;
    manager.SetTransition(slow.Get());
    ui::PageUtility::Change("PlayPage");
    // Three of the ten frames of the way out, so the next request falls in the middle of the
    // change.
    Frames(3);
    ASSERT_TRUE(manager.IsChanging());
    ui::PageUtility::Change("EmptyPage");
    // Both ways of the slow transition take 20 frames; 40 see it to its end.
    Settle(40);

    EXPECT_EQ(manager.CurrentPage()->GetName(), "PlayPage");
    EXPECT_FALSE(mainNode);
    // The manager turned the change down after the page had been loaded. The instance is kept
    // although it was never entered, while the main page, which was left, is freed as usual.
    EXPECT_TRUE(utility.HasPageInstance("EmptyPage"));
    EXPECT_FALSE(CurtainUp());
    EXPECT_FALSE(LockedAnyhow());
    // Asked for again, it is entered without a second load.
    ui::PageUtility::Change("EmptyPage");
    Settle();
    EXPECT_EQ(manager.CurrentPage()->GetName(), "EmptyPage");
    EXPECT_EQ(loads["EmptyPage"], 1);
}

}  // namespace
