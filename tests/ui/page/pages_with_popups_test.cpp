// Pages and popups together: the back key goes to the top popup before the page, and a long
// seeded run of everything a player and the game can do at once (opens, queues, every kind of
// close, a scene dropping the popups, back keys, taps and page changes, some of them to pages
// that do not exist, all at random moments) ends with no caller waiting, nothing locked and no
// node left behind.

#include <random>

#include "host/core/app.h"
#include "host/scene/scene.h"
#include "ui/page/page_utility.h"
#include "ui/popup/popup_fixture.h"

namespace {

// A page whose back key goes home, as the game's pages do.
class SeedPage : public ui::PageHandler {
  public:
    void OnEscape() override {
        ++host::App::Get().Service<int>();
        if (GetName() != "MainPage") ui::PageUtility::Change("MainPage");
    }
};

const char* const kPages[] = {"MainPage", "PlayPage", "EmptyPage", "RenovationPage", "EditPage"};
const char* const kPopups[] = {"ProbeA", "ProbeB", "ProbeC", "ProbeD", "NoSuchPopup"};

class PagesWithPopupsTest : public test::PopupFixture {
  protected:
    PagesWithPopupsTest() {
        auto& library = app.Service<host::prefab::PrefabLibrary>();
        library.GetRegistry().Add<SeedPage>("SeedPage");
        for (const char* name : kPages)
            library.AddText(name,
                            std::string(R"(<prefab><node anchors="stretch"><SeedPage/></node></prefab>)"));
        // The game's pages hear the back key, not the fixture's stand-in.
        foundation::EscapeButtonHandler::Instance().RemoveListener(page);
        curtain = ui::BackgroundTransition::Create(*app.Service<host::SceneManager>().ActiveScene());
    }

    // Every node of every loaded scene, the persistent one included.
    std::size_t NodeCount() {
        std::size_t count = 0;
        auto& scenes = app.Service<host::SceneManager>();
        std::vector<host::Scene*> all = scenes.LoadedScenes();
        all.push_back(&scenes.PersistentScene());
        for (host::Scene* scene : all)
            for (host::Node* root : scene->Roots())
                count += Count(*root);
        return count;
    }
    static std::size_t Count(const host::Node& node) {
        std::size_t count = 1;
        for (const auto& child : node.Children())
            count += Count(*child);
        return count;
    }
    void VisitEveryPageAndPopup() {
        for (const char* name : kPages) {
            ui::PageUtility::Change(name);
            Settle();
        }
        ui::PageUtility::Change("MainPage");
        Settle();
        for (const char* name : kPopups) {
            Manager().Show(name);
            Settle();
            Manager().CloseAllImmediate();
            Settle();
        }
    }
    bool Locked() {
        return InputLocked() || foundation::ScreenLock::IsLock() || Manager().IsChanging() ||
               ui::PageManager::Instance().IsChanging() || curtain->IsShown();
    }

    ui::BackgroundTransition* curtain = nullptr;
};

TEST_F(PagesWithPopupsTest, TheBackKeyClosesTheTopPopupsBeforeItReachesThePage) {
    ui::PageUtility::Change("PlayPage");
    Settle();
    Manager().Show("ProbeA");
    Settle();
    Manager().Show("ProbeB");
    Settle();
    const int escapes = app.Service<int>();
    driver.Back();
    Settle();
    EXPECT_FALSE(IsOpen("ProbeB"));
    EXPECT_TRUE(IsOpen("ProbeA"));
    driver.Back();
    Settle();
    EXPECT_FALSE(IsOpen("ProbeA"));
    EXPECT_EQ(app.Service<int>(), escapes);
    EXPECT_EQ(ui::PageManager::Instance().CurrentPage()->GetName(), "PlayPage");

    // Now the page hears it, and goes home as the game's pages do.
    driver.Back();
    Settle();
    EXPECT_EQ(app.Service<int>(), escapes + 1);
    EXPECT_EQ(ui::PageManager::Instance().CurrentPage()->GetName(), "MainPage");
    EXPECT_TRUE(TapPage());
}

TEST_F(PagesWithPopupsTest, RandomOpensClosesBackKeysAndPageChangesLeaveNothingBehind) {
    ASSERT_TRUE(curtain);
    VisitEveryPageAndPopup();
    const std::size_t baseline = NodeCount();
    ASSERT_FALSE(Locked());

    std::mt19937 random(20261228);
    auto pick = [&](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };
    test::Answers answers;
    std::vector<host::Task<ui::HandlerParam>> awaited;
    int requests = 0;
    for (int step = 0; step < 400; ++step) {
        switch (pick(15)) {
            case 0:
                Manager().Show(kPopups[pick(5)], {}, answers.For(requests++));
                break;
            case 1:
                Manager().Queue(kPopups[pick(5)], {}, answers.For(requests++));
                break;
            case 2:
                awaited.push_back(Manager().QueueAsync(kPopups[pick(4)]));
                break;
            case 3:
                Manager().Close(test::NewToken(step));
                break;
            case 4:
                Manager().CloseByName(kPopups[pick(4)]);
                break;
            case 5:
                driver.Back();
                break;
            case 6:
                ui::PageUtility::Change(pick(6) == 0 ? "Nowhere" : kPages[pick(5)]);
                break;
            case 7:
                TapPage();
                break;
            case 9:
                Manager().CloseAll(test::NewToken(step));
                break;
            case 10:
                Manager().CloseImmediate();
                break;
            case 11:
                Manager().CloseAllImmediate();
                break;
            case 12:
                Manager().Clear();  // as a scene with overlays comes up
                break;
            case 13:
                awaited.push_back(Manager().ShowAsync(kPopups[pick(5)]));
                break;
            case 14:
                driver.TapAt({40.0f + static_cast<float>(pick(2)) * 600.0f, 40});  // a curtain, if any
                break;
            default:
                break;
        }
        driver.Frames(pick(3) == 0 ? pick(40) : pick(4));
    }

    // Whatever is still open is closed; every page but the main one is left.
    Settle();
    Manager().CloseAllImmediate();
    Settle();
    for (const char* name : kPages) {
        ui::PageUtility::Change(name);
        Settle();
    }
    ui::PageUtility::Change("MainPage");
    Settle();

    for (int request = 0; request < requests; ++request)
        EXPECT_EQ(answers.counts[request], 1) << "request " << request;
    for (const auto& task : awaited)
        EXPECT_TRUE(task.IsDone());
    EXPECT_EQ(Manager().GetPopupStackCount(), 0);
    EXPECT_TRUE(Manager().Tasks().IsEmpty());
    EXPECT_TRUE(app.Tasks().IsEmpty());
    EXPECT_FALSE(Locked());
    EXPECT_EQ(ui::PageManager::Instance().CurrentPage()->GetName(), "MainPage");
    // Popups that a refused show loaded stay in the popup registry, closed, for their next show;
    // any other node beyond the start's is one nobody knows of.
    std::size_t retained = 0;
    for (const auto& popup : driver.Find("Popup Parent")->Children()) {
        auto* registered = dynamic_cast<host::Component*>(Manager().Find(popup->name));
        EXPECT_TRUE(registered && &registered->GetNode() == popup.Get()) << popup->name;
        EXPECT_FALSE(popup->IsActiveSelf()) << popup->name;
        retained += Count(*popup);
    }
    EXPECT_EQ(NodeCount() - retained, baseline);
    EXPECT_TRUE(TapPage());
    const int escapes = app.Service<int>();
    driver.Back();
    EXPECT_EQ(app.Service<int>(), escapes + 1);
}

}  // namespace
