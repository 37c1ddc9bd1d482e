#include "ui/popup/popup_manager.h"

#include <gtest/gtest.h>

#include "popup_fixture.h"
#include "ui/page/page_manager.h"
#include "ui/popup/popup_handler.h"

namespace {

using test::Answers;
using test::Holds;
using test::NewToken;
using ui::HandlerParam;

using PopupManagerTest = test::PopupFixture;

TEST_F(PopupManagerTest, QueuedPopupsOpenInTurnAsEachClosesAndEveryCallerIsAnsweredOnce) {
    Answers answers;
    Manager().Show("ProbeA", {}, answers.For(0));
    Manager().Queue("ProbeB", {}, answers.For(1));
    Manager().Queue("ProbeC", {}, answers.For(2));
    Settle();
    EXPECT_TRUE(IsOpen("ProbeA"));
    EXPECT_FALSE(IsOpen("ProbeB"));

    // Closed by its button: B opens in its place, and a request queued now waits behind C.
    ASSERT_TRUE(driver.Tap("Popup Parent/ProbeA/Root/Close")) << driver.Error();
    Settle();
    EXPECT_TRUE(IsOpen("ProbeB"));
    Manager().Queue("ProbeD", {}, answers.For(3));
    const auto result = NewToken(7);
    Manager().Close(result);
    Settle();
    EXPECT_TRUE(IsOpen("ProbeC"));
    driver.Back();
    Settle();
    ASSERT_TRUE(driver.TapAt({40, 40})) << driver.Error();  // the curtain, beside the panel
    Settle();

    EXPECT_EQ(Journal(), (std::vector<std::string>{"A+", "A-", "B+", "B-", "C+", "C-", "D+", "D-"}));
    EXPECT_EQ(answers.counts, (std::vector<int>{1, 1, 1, 1}));
    EXPECT_TRUE(Holds(answers.results[1], result));  // exactly the object it was closed with
    EXPECT_EQ(Manager().GetPopupStackCount(), 0);
    EXPECT_FALSE(InputLocked());
    EXPECT_TRUE(TapPage());
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

TEST_F(PopupManagerTest, AShowOverAPopupWithFollowersLeavesThemWaitingForIt) {
    Manager().Show("ProbeA");
    Manager().Queue("ProbeC");
    Settle();
    Manager().Show("ProbeB");
    Settle();
    Manager().Close();  // B: A is still open, so C waits on
    Settle();
    EXPECT_TRUE(IsOpen("ProbeA"));
    EXPECT_FALSE(IsOpen("ProbeC"));
    Manager().Close();
    Settle();
    EXPECT_TRUE(IsOpen("ProbeC"));
}

// A request queued while the last popup is still closing (the stack empty, the change not yet
// over) is no refusal: it opens once the close has ended, and its caller gets the popup's answer.
// So does a follower that comes due while another popup is closing.
TEST_F(PopupManagerTest, AQueuedRequestWaitsForAClosingPopupAndThenOpens) {
    // A shrinks away as it closes.
    std::string prefab = test::ProbePrefab("ProbeA");
    const std::string animation = R"(<DefaultAnimation curtain="Curtain" root="Root"/>)";
    prefab.replace(prefab.find(animation), animation.size(),
                   R"(<ScaleAnimation curtain="Curtain" root="Root" outDuration="0.2"/>)");
    app.Service<host::prefab::PrefabLibrary>().AddText(ui::PopupPrefabPath("ProbeA"), prefab);
    Manager().Show("ProbeA");
    Settle();
    Manager().Close();
    driver.Frame();  // animating out, the stack already empty
    ASSERT_TRUE(Manager().IsChanging());
    ASSERT_EQ(Manager().GetPopupStackCount(), 0);
    host::Task<HandlerParam> queued = Manager().QueueAsync("ProbeB");
    EXPECT_FALSE(queued.IsDone()) << "refused while the popup before it closed";
    Settle();
    EXPECT_TRUE(IsOpen("ProbeB"));
    const auto result = NewToken(3);
    Manager().Close(result);
    Settle();
    ASSERT_TRUE(queued.IsDone());
    EXPECT_TRUE(Holds(queued.Result(), result));

    Answers answers;
    Manager().Show("ProbeA");
    Manager().Queue("ProbeC", {}, answers.For(0));
    Settle();
    Manager().Close();
    driver.Frame();  // A closing: C comes due while B waits for the close
    Manager().Queue("ProbeB", {}, answers.For(1));
    Settle();
    EXPECT_TRUE(IsOpen("ProbeC"));
    Manager().Close();
    Settle();
    EXPECT_TRUE(IsOpen("ProbeB"));
    Manager().Close();
    Settle();
    EXPECT_EQ(answers.counts, (std::vector<int>{1, 1}));
    EXPECT_FALSE(InputLocked());
    EXPECT_FALSE(log.Contains("Popup IsChanging"));
}

// Each way a request can fail to open still answers it, once, with null, and leaves no lock.
TEST_F(PopupManagerTest, ARequestThatNeverOpensIsAnsweredWithNull) {
    host::Task<HandlerParam> missing = Manager().ShowAsync("NoSuchPopup");
    ASSERT_TRUE(missing.IsDone());
    EXPECT_FALSE(missing.Result().has_value());
    EXPECT_TRUE(log.Contains("POPUP NOT EXIST: NoSuchPopup"));
    EXPECT_FALSE(InputLocked());

    Manager().Show("ProbeA");  // animating in
    host::Task<HandlerParam> whileChanging = Manager().ShowAsync("ProbeB");
    ASSERT_TRUE(whileChanging.IsDone());
    EXPECT_FALSE(whileChanging.Result().has_value());
    Settle();
    host::Task<HandlerParam> alreadyOpen = Manager().ShowAsync("ProbeA");
    ASSERT_TRUE(alreadyOpen.IsDone());
    EXPECT_FALSE(alreadyOpen.Result().has_value());
    EXPECT_TRUE(log.Contains("Popup IsChanging"));
    EXPECT_TRUE(log.Contains("Target Popup is Active Already."));
    EXPECT_EQ(Manager().GetPopupStackCount(), 1);
    EXPECT_FALSE(InputLocked());
}

TEST_F(PopupManagerTest, ClearAnswersEveryRequestBottomFirstAndFreesTheBackKey) {
    Answers answers;
    Manager().Show("ProbeA", {}, answers.For(0));
    Settle();
    Manager().Show("ProbeB", {}, answers.For(1));
    Manager().Queue("ProbeC", {}, answers.For(2));
    Manager().Queue("ProbeD", {}, answers.For(3));
    Settle();
    Manager().Clear();
    EXPECT_EQ(answers.order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(answers.AllEmpty());
    EXPECT_FALSE(Manager().IsChanging());
    // The dropped popups no longer take the key: it reaches the page.
    driver.Back();
    EXPECT_EQ(page.escapes, 1);
    EXPECT_EQ(foundation::EscapeButtonHandler::Instance().Count(), 1u);
    // Nor do they stay on screen over the page, or count as open when they are asked for again.
    EXPECT_FALSE(IsOpen("ProbeA"));
    EXPECT_FALSE(IsOpen("ProbeB"));
    EXPECT_TRUE(TapPage());
    host::Task<HandlerParam> again = Manager().ShowAsync("ProbeB");
    Settle();
    EXPECT_TRUE(IsOpen("ProbeB"));
    driver.Back();
    Settle();
    EXPECT_TRUE(again.IsDone());
    EXPECT_FALSE(IsOpen("ProbeB"));
}

TEST_F(PopupManagerTest, TheBackKeyClosesTheTopPopupThenReachesThePage) {
    Manager().Show("ProbeA");
    Settle();
    Manager().Show("ProbeB");
    driver.Frame();
    // While B animates in, taps do nothing.
    EXPECT_TRUE(InputLocked());
    EXPECT_FALSE(TapPage());
    Settle();
    EXPECT_TRUE(IsOpen("ProbeB"));
    driver.Back();
    Settle();
    EXPECT_FALSE(IsOpen("ProbeB"));
    EXPECT_TRUE(IsOpen("ProbeA"));
    EXPECT_EQ(page.escapes, 0);
    driver.Back();
    Settle();
    driver.Back();
    EXPECT_EQ(page.escapes, 1);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"A+", "B+", "B-", "A-"}));
}

TEST_F(PopupManagerTest, ABackKeyWhileAPopupOpensClosesItOnceItHasOpened) {
    Manager().Show("ProbeA");
    Settle();
    Manager().Show("ProbeB");
    driver.Seconds(0.05);
    ASSERT_TRUE(InputLocked());
    driver.Back();
    driver.Back();  // pressed twice, it still closes one popup
    Settle();
    EXPECT_FALSE(IsOpen("ProbeB"));
    EXPECT_TRUE(IsOpen("ProbeA"));
    EXPECT_FALSE(InputLocked());
    EXPECT_EQ(page.escapes, 0);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"A+", "B+", "B-"}));

    // A key pressed after the opening acts at once, as before.
    Manager().Show("ProbeB");
    Settle();
    driver.Back();
    Settle();
    EXPECT_FALSE(IsOpen("ProbeB"));
    EXPECT_TRUE(IsOpen("ProbeA"));
}

struct HomePage : ui::PageHandler {
    int escapes = 0;
    void OnEscape() override { ++escapes; }
};

TEST_F(PopupManagerTest, TheBackKeyReachesTheCurrentPageOnlyOnceNoPopupIsOpen) {
    foundation::EscapeButtonHandler::Instance().RemoveListener(page);  // a real page this time
    host::Ref<host::Node> node = host::Node::Create("Home", &driver.Stage());
    auto& home = node->AddComponent<HomePage>();
    auto& pages = ui::PageManager::Instance();
    ASSERT_TRUE(pages.Add("Home", home));
    ASSERT_TRUE(pages.ChangeImmediate("Home"));
    Settle();
    Manager().Show("ProbeA");
    Settle();
    Manager().Queue("ProbeB");
    driver.Back();
    Settle();
    ASSERT_TRUE(IsOpen("ProbeB"));  // the queued popup took A's place, and the key with it
    driver.Back();
    Settle();
    EXPECT_EQ(home.escapes, 0);
    driver.Back();
    EXPECT_EQ(home.escapes, 1);
}

TEST_F(PopupManagerTest, ClosingAPopupBelowTheTopLeavesTheTopItsBackKey) {
    Manager().Show("ProbeA");
    Settle();
    Manager().Show("ProbeB");
    Settle();
    Manager().CloseByName("ProbeA");
    Settle();
    EXPECT_FALSE(IsOpen("ProbeA"));
    ASSERT_TRUE(IsOpen("ProbeB"));
    driver.Back();
    Settle();
    EXPECT_FALSE(IsOpen("ProbeB"));
    EXPECT_EQ(Manager().GetPopupStackCount(), 0);
    EXPECT_EQ(foundation::EscapeButtonHandler::Instance().Count(), 1u);  // the page alone
}

// A close frees its popup only when nothing stacked or queued still asks for it.
TEST_F(PopupManagerTest, APopupQueuedOrReopenedUnderItsOwnNameIsNotFreedUnderItsCaller) {
    Manager().Show("ProbeA");
    Settle();
    host::Task<HandlerParam> again = Manager().QueueAsync("ProbeA");
    Manager().Close();  // the follower reopens the very same popup
    Settle();
    ASSERT_TRUE(IsOpen("ProbeA"));
    EXPECT_TRUE(Manager().Contains("ProbeA"));
    EXPECT_FALSE(again.IsDone());
    const auto result = NewToken(1);
    Manager().Close(result);
    Settle();
    ASSERT_TRUE(again.IsDone());
    EXPECT_TRUE(Holds(again.Result(), result));

    // Reopened from its own close callback.
    Manager().Show("ProbeB", {}, [this](const HandlerParam&) { Manager().Show("ProbeB"); });
    Settle();
    Manager().Close();
    Settle();
    EXPECT_TRUE(IsOpen("ProbeB"));
    Manager().Close();
    Settle();
    EXPECT_FALSE(Manager().Contains("ProbeB"));  // freed once nobody asks for it
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

TEST_F(PopupManagerTest, AFailingPopupIsTakenDownAnsweredAndLeavesInputFree) {
    app.Service<test::PopupJournal>().throwOnWillEnter = true;
    Answers answers;
    Manager().Show("ProbeA", {}, answers.For(0));
    Settle();
    EXPECT_EQ(answers.counts, std::vector<int>{1});
    EXPECT_TRUE(answers.AllEmpty());
    EXPECT_TRUE(log.Contains("the popup cannot fill its texts"));
    EXPECT_FALSE(IsOpen("ProbeA"));
    EXPECT_EQ(Manager().GetPopupStackCount(), 0);
    EXPECT_FALSE(Manager().IsChanging());
    EXPECT_FALSE(InputLocked());
    EXPECT_TRUE(TapPage());
    driver.Back();
    EXPECT_EQ(page.escapes, 1);

    // A popup that fails while closing still closes, answers and frees the input.
    auto& journal = app.Service<test::PopupJournal>();
    journal.throwOnWillEnter = false;
    journal.throwOnWillLeave = true;
    host::Task<HandlerParam> closing = Manager().ShowAsync("ProbeA");
    Settle();
    ASSERT_TRUE(IsOpen("ProbeA"));
    driver.Back();
    Settle();
    EXPECT_TRUE(log.Contains("the popup cannot save its state"));
    EXPECT_FALSE(IsOpen("ProbeA"));
    EXPECT_TRUE(closing.IsDone());
    EXPECT_FALSE(InputLocked());
    EXPECT_TRUE(TapPage());
}

TEST_F(PopupManagerTest, CloseAllClosesFollowersInTurnWithOneResult) {
    Answers answers;
    Manager().Show("ProbeA", {}, answers.For(0));
    Manager().Queue("ProbeB", {}, answers.For(1));
    Manager().Queue("ProbeC", {}, answers.For(2));
    Settle();
    const auto result = NewToken(3);
    Manager().CloseAll(result);
    driver.Seconds(2);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"A+", "A-", "B+", "B-", "C+", "C-"}));
    for (const auto& answer : answers.results)
        EXPECT_TRUE(Holds(answer, result));
    EXPECT_EQ(Manager().GetPopupStackCount(), 0);
    EXPECT_FALSE(Manager().Contains("ProbeA"));
}

TEST_F(PopupManagerTest, ImmediateClosesDropFollowersAndDoNothingWhileChanging) {
    Answers answers;
    Manager().Show("ProbeA", {}, answers.For(0));
    Manager().Queue("ProbeC", {}, answers.For(1));
    Manager().CloseAllImmediate();  // A is still animating in
    EXPECT_EQ(Manager().GetPopupStackCount(), 1);
    EXPECT_TRUE(Manager().Contains("ProbeA"));
    Settle();
    Manager().Show("ProbeB", {}, answers.For(2));
    Settle();
    const auto result = NewToken(1);
    Manager().CloseAllImmediate(result);
    EXPECT_TRUE(Holds(answers.results[0], result));
    EXPECT_FALSE(answers.results[1].has_value());  // the follower was dropped
    EXPECT_TRUE(Holds(answers.results[2], result));
    EXPECT_EQ(answers.order, (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(Manager().GetPopupStackCount(), 0);
    EXPECT_FALSE(Manager().Contains("ProbeA"));
    EXPECT_FALSE(InputLocked());
}

}  // namespace
