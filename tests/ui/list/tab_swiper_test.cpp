// Tabs changed by real drags and button taps: snapping thresholds, which tabs are live, moves cut
// short by later ones, and scroll views inside tabs that hand sideways drags to the swiper.
#include "ui/list/tab_swiper.h"

#include <gtest/gtest.h>

#include "host/controls/scroll_view.h"
#include "host/controls/selectable.h"
#include "host/render/graphics.h"
#include "list_scene.h"
#include "support/log_capture.h"
#include "ui/list/table_view.h"

namespace {

using host::Node;
using host::render::PlatformEvent;
using ui::TabSwiperType;
using ui::TabType;

// Each shared type pairs a number with a name. kMainSwiper is what the test swiper and its buttons
// answer with; kOtherSwiper belongs to no swiper here, so looking it up must give null.
const TabSwiperType kMainSwiper{1, "Main"};
const TabSwiperType kOtherSwiper{2, "Other"};
// Listed in strip order with values equal to their positions, so one number serves as tab index,
// type value and index into the fixture's vectors. Reordering these would break every expected
// position below.
const TabType kTypes[] = {{0, "Shop"}, {1, "Episode"}, {2, "Home"}, {3, "Team"}};
// No tab or button in the fixture carries this type; it stands for a request that cannot be met.
const TabType kMissing{4, "Nest"};

// A tab whose type is set after it is added, and which counts its loads. The count tells a real
// arrival from a move that was cut short or came back to the same tab. The base load still runs
// and its task is what the swiper gets.
struct TestTab : ui::Tab {
    TabType type{0, ""};
    int didLoads = 0;
    TabType GetTabType() const override { return type; }
    host::Task<bool> OnDidLoad() override {
        ++didLoads;
        return Tab::OnDidLoad();
    }
};

struct TestButton : ui::TabButton {
    TabType type{0, ""};
    TabSwiperType GetTabSwiperType() const override { return kMainSwiper; }
    TabType GetTabType() const override { return type; }
    // With false here, the button of the current tab is expected to stop taking taps; the checks
    // on `interactable` rest on this answer.
    bool WillInteractWhenFocus() const override { return false; }
};

struct TestSwiper : ui::TabSwiper {
    TabSwiperType GetTabSwiperType() const override { return kMainSwiper; }
};

// Builds the swiper by hand and reads its state from the outside: strip position, enabled canvases
// and enabled raycasters. Initialize is left to the tests, because the starting tab differs and
// some first put a list inside a tab.
class TabSwiperTest : public test::ListScene {
  protected:
    // A full-screen swiper of four tabs with a row of buttons at the bottom; each tab is its
    // own canvas with a raycaster and a background to hit.
    TabSwiperTest() {
        Node& pager = Ui("Pager", *canvas, {720, 1280});
        swiper = &pager.AddComponent<TestSwiper>();
        strip = &Ui("Strip", pager, {720, 1280});
        Node& row = Ui("Buttons", pager, {720, 120});
        // Pivot on the left edge, so x -360 puts the row flush with the left of the 720 wide
        // pager. At y -580 the 120 high row touches the bottom: 1280 / 2 - 120 / 2.
        row.rect->pivot = {0, 0.5f};
        row.rect->anchoredPosition = {-360, -580};
        for (int i = 0; i < 4; ++i) {
            Node& tab = Image(kTypes[i].ToString().c_str(), *strip, {720, 1280});
            tab.AddComponent<host::render::Canvas>();
            tab.AddComponent<host::render::Raycaster>();
            auto& component = tab.AddComponent<TestTab>();
            component.type = kTypes[i];
            tabs.push_back(&component);
            // Made 100 wide on purpose: a width of 180 later can only come from the swiper sharing
            // out the row.
            Node& button = Image(("Button" + std::to_string(i)).c_str(), row, {100, 120});
            button.rect->anchorMin = button.rect->anchorMax = button.rect->pivot = {0, 0.5f};
            button.AddComponent<host::controls::Button>();
            auto& tabButton = button.AddComponent<TestButton>();
            tabButton.type = kTypes[i];
            buttons.push_back(&tabButton);
        }
        swiper->tabParent = strip;
        swiper->tabButtonParent = &row;
    }

    // Gives -1 while the swiper has no current tab.
    int Current() const { return swiper->CurrentTabInfo() ? swiper->CurrentTabInfo()->index : -1; }
    // Drawn and live are separate states: a tab passing by during a move is drawn by its canvas,
    // but takes input only when its raycaster is on too.
    static bool Drawn(const TestTab* tab) {
        return tab->GetNode().GetComponent<host::render::Canvas>()->IsEnabled();
    }
    static bool Live(const TestTab* tab) {
        return tab->GetNode().GetComponent<host::render::Raycaster>()->IsEnabled();
    }
    std::vector<int> DrawnTabs() const {
        std::vector<int> drawn;
        for (std::size_t i = 0; i < tabs.size(); ++i) {
            if (Drawn(tabs[i])) drawn.push_back(static_cast<int>(i));
        }
        return drawn;
    }
    // The strip moves left by one tab width for each index: tab 0 stands at 0, tab 2 at -1440.
    float StripX() const { return strip->rect->anchoredPosition.x; }

    TestSwiper* swiper = nullptr;
    Node* strip = nullptr;
    std::vector<TestTab*> tabs;
    std::vector<TestButton*> buttons;
};

TEST_F(TabSwiperTest, StartsOnItsDefaultTabWithOnlyThatTabLiveAndRegistersByType) {
    swiper->Initialize(kTypes[2]);
    EXPECT_EQ(Current(), 2);
    EXPECT_EQ(StripX(), -1440);
    EXPECT_EQ(DrawnTabs(), std::vector<int>{2});
    EXPECT_TRUE(Live(tabs[2]));
    EXPECT_FALSE(Live(tabs[1]));
    EXPECT_EQ(tabs[2]->didLoads, 1);
    EXPECT_EQ(ui::TabSwiper::GetTabSwiper(kMainSwiper), swiper);
    EXPECT_EQ(ui::TabSwiper::GetTabSwiper(kOtherSwiper), nullptr);
    // Buttons share the width; the current one does not take taps.
    for (int i = 0; i < 4; ++i) {
        // Four buttons over 720 units: 720 / 4 = 180.
        EXPECT_EQ(buttons[static_cast<std::size_t>(i)]->GetNode().rect->sizeDelta.x, 180);
        EXPECT_EQ(buttons[static_cast<std::size_t>(i)]->GetNode().rect->anchoredPosition.x,
                  180.0f * static_cast<float>(i));
        EXPECT_EQ(buttons[static_cast<std::size_t>(i)]->button->interactable, i != 2);
    }
}

TEST_F(TabSwiperTest, ADragChangesTabOnlyPastItsThresholdAndStopsAtTheEnds) {
    struct Case {
        // Drag length in tab widths, always starting from tab 1.
        float widths;  // positive: the finger moves left, towards the next tab
        int expected;
    };
    // The threshold lies between 0.19 and 0.21 of a width, but it wins only the first tab. At 1.4
    // widths the strip stands at 2.4 tabs and settles on 2; at 1.55 it stands at 2.55 and goes on
    // to 3.
    const Case cases[] = {{0.19f, 1}, {0.21f, 2},  {0.9f, 2},  {1.4f, 2},
                          {1.55f, 3}, {-0.21f, 0}, {-1.6f, 0}, {3.0f, 3}};
    for (const Case& one : cases) {
        swiper->Initialize(kTypes[1]);
        Frames(1);
        // Read after Initialize, which loads the starting tab itself, so that only loads caused by
        // the drag are compared.
        const int loadsBefore = tabs[1]->didLoads;
        const float distance = one.widths * 720;
        const glm::vec2 from{one.widths > 0 ? 700.0f : 20.0f, 640};
        // Half way the strip follows the finger and the neighbour it heads for is drawn.
        Send(PlatformEvent::Type::PointerDown, from);
        Send(PlatformEvent::Type::PointerMove, from - glm::vec2(distance / 2, 0));
        Frames(1);
        Send(PlatformEvent::Type::PointerMove, from - glm::vec2(distance, 0));
        Frames(1);
        // Longer drags are left out because they can carry the strip beyond the neighbour: 3.0
        // widths ends on tab 3.
        if (std::abs(one.widths) < 1) EXPECT_TRUE(Drawn(tabs[one.widths > 0 ? 2u : 0u])) << one.widths;
        // The strip starts at -720 and is held between the first and last tab. 0.21 widths gives
        // -871.2; 3.0 widths would give -2880 and stops at -2160; -1.6 would give 432 and stops at
        // 0.
        const float held = std::clamp(-720 - distance, -3.0f * 720, 0.0f);
        EXPECT_NEAR(StripX(), held, 0.01f) << one.widths;
        Send(PlatformEvent::Type::PointerUp, from - glm::vec2(distance, 0));
        Frames(30);
        EXPECT_EQ(Current(), one.expected) << one.widths;
        EXPECT_EQ(StripX(), -720.0f * static_cast<float>(one.expected)) << one.widths;
        EXPECT_EQ(DrawnTabs(), std::vector<int>{one.expected}) << one.widths;
        EXPECT_TRUE(Live(tabs[static_cast<std::size_t>(one.expected)])) << one.widths;
        if (one.expected == 1) EXPECT_EQ(tabs[1]->didLoads, loadsBefore) << "a snap back loads nothing";
    }
}

TEST_F(TabSwiperTest, AButtonTapSwipesPastTheTabsBetweenAndSwitchesThemOffAtTheEnd) {
    swiper->Initialize(kTypes[0]);
    std::vector<int> heard;
    auto subscription = app.Service<ui::TabSwiperRegistry>().onClickTabButton.Connect(
        [&](const TabType& type) { heard.push_back(type.Value()); });
    Tap(ScreenOf(buttons[3]->GetNode()));
    Frames(2);
    // The current tab changes as the move starts, well before the strip arrives, so it cannot be
    // used to tell that a move is over.
    EXPECT_EQ(Current(), 3);
    EXPECT_EQ(DrawnTabs(), (std::vector<int>{0, 1, 2, 3}));  // the strip passes over all of them
    EXPECT_FALSE(Live(tabs[3]));                             // not before it has arrived
    EXPECT_LT(StripX(), 0);
    EXPECT_GT(StripX(), -2160);
    Frames(30);
    EXPECT_EQ(StripX(), -2160);
    EXPECT_EQ(DrawnTabs(), std::vector<int>{3});
    EXPECT_TRUE(Live(tabs[3]));
    EXPECT_EQ(heard, std::vector<int>{3});
    EXPECT_FALSE(buttons[3]->button->interactable);
    EXPECT_TRUE(buttons[0]->button->interactable);

    // Going to the tab already shown changes nothing and answers true.
    auto again = swiper->GoToTab(kTypes[3], false);
    // Done without a frame being run, and the load count stays at 1.
    ASSERT_TRUE(again.IsDone());
    EXPECT_TRUE(again.Result());
    EXPECT_EQ(tabs[3]->didLoads, 1);

    test::LogCapture log;
    auto missing = swiper->GoToTab(kMissing, true);
    ASSERT_TRUE(missing.IsDone());
    // A missing type also answers true, so the result alone does not prove the tab was reached;
    // the log and the unchanged index do.
    EXPECT_TRUE(missing.Result());
    EXPECT_TRUE(log.Contains("Tab of type Nest does not exist"));
    EXPECT_EQ(Current(), 3);
}

TEST_F(TabSwiperTest, AMoveCutShortByAnotherToTheSameTabStillLoadsIt) {
    swiper->Initialize(kTypes[0]);
    auto first = swiper->GoToTab(2, true);
    Frames(3);
    auto second = swiper->GoToTab(2, true);
    // Starting the second move ends the first at once with false, with no frame in between.
    ASSERT_TRUE(first.IsDone());
    EXPECT_FALSE(first.Result());
    Frames(30);
    ASSERT_TRUE(second.IsDone());
    EXPECT_TRUE(second.Result());
    EXPECT_EQ(StripX(), -1440);
    // The first move never got as far as loading. The second must load although it heads for the
    // tab already aimed at, and exactly once.
    EXPECT_EQ(tabs[2]->didLoads, 1);
    EXPECT_TRUE(Live(tabs[2]));  // the tab takes input
    EXPECT_EQ(DrawnTabs(), std::vector<int>{2});

    // A jump during a snap is where the strip stays: the old snap does not run on.
    auto snap = swiper->GoToTab(0, true);
    Frames(3);
    auto jump = swiper->GoToTab(3, false);
    // Long enough for the snap towards tab 0 to have dragged the strip away from -2160, had it
    // still been running.
    Frames(30);
    EXPECT_FALSE(snap.Result());
    EXPECT_TRUE(jump.Result());
    EXPECT_EQ(StripX(), -2160);
    EXPECT_EQ(Current(), 3);
    EXPECT_EQ(DrawnTabs(), std::vector<int>{3});
    EXPECT_TRUE(Live(tabs[3]));
}

TEST_F(TabSwiperTest, ASidewaysDragOnAListInATabChangesTheTabAndAnUpwardOneScrollsTheList) {
    Node& list = Image("List", tabs[1]->GetNode(), {600, 1000});
    auto& table = list.AddComponent<ui::TableView>();
    Node& content = Ui("Content", list, {0, 0});
    content.rect->anchorMin = content.rect->anchorMax = content.rect->pivot = {0.5f, 1};
    table.content = &content;
    test::RowSource rows(table, 1000, {600, 100});
    swiper->Initialize(kTypes[1]);
    table.RefreshAll();
    ASSERT_TRUE(table.IsActiveAndEnabled());  // the tab's scroll views are on

    // 300 pixels sideways against 20 upward; 300 / 720 is about 0.42 of a width, past the
    // threshold, so the next tab wins.
    Drag({600, 700}, {300, 680}, 8);
    Frames(30);
    EXPECT_EQ(Current(), 2);
    EXPECT_EQ(content.rect->anchoredPosition.y, 0);
    EXPECT_FALSE(table.IsEnabled());  // the list's tab is off now

    // Back to the list's tab without a glide, since the list is switched off while its tab is not
    // live. No variable holds the task, so the swiper is given it to run.
    swiper->StartRoutine(swiper->GoToTab(1, false));
    Frames(1);
    ASSERT_TRUE(table.IsActiveAndEnabled());
    // The reverse mix: 400 pixels upward and 10 sideways, which must leave the strip alone.
    Drag({360, 900}, {370, 500}, 8);
    Frames(2);
    EXPECT_EQ(Current(), 1);
    EXPECT_GT(content.rect->anchoredPosition.y, 300);
    EXPECT_EQ(StripX(), -720);
}

TEST_F(TabSwiperTest, ANestedScrollViewHandsOnlyMostlySidewaysDragsToTheSwiper) {
    Node& list = Image("Scroller", tabs[1]->GetNode(), {600, 1000});
    auto& handler = list.AddComponent<ui::SwipeConflictHandler>();
    auto& view = list.AddComponent<host::controls::ScrollView>();
    Node& content = Image("Content", list, {600, 4000});
    content.rect->anchorMin = content.rect->anchorMax = content.rect->pivot = {0.5f, 1};
    view.content = &content;
    swiper->Initialize(kTypes[1]);
    Frames(1);

    // 30 degrees from the horizontal: |x| 0.866 less 0.1 beats |y| 0.5.
    const glm::vec2 at{500, 800};
    Send(PlatformEvent::Type::PointerDown, at);
    // Only half the drag, so the handler's choice and the stilled view can be checked while the
    // finger is still down.
    Send(PlatformEvent::Type::PointerMove, at + glm::vec2(-150 * 0.866f, -150 * 0.5f));
    Frames(1);
    EXPECT_TRUE(handler.IsHorizontalSwipe());
    EXPECT_FALSE(view.IsEnabled());  // held still while the swiper has the drag
    Send(PlatformEvent::Type::PointerMove, at + glm::vec2(-300 * 0.866f, -300 * 0.5f));
    Send(PlatformEvent::Type::PointerUp, at + glm::vec2(-300 * 0.866f, -300 * 0.5f));
    Frames(30);
    // The whole drag covers 300 * 0.866, about 260 pixels or 0.36 of a width, enough to change
    // tab.
    EXPECT_EQ(Current(), 2);
    EXPECT_EQ(content.rect->anchoredPosition.y, 0);

    swiper->StartRoutine(swiper->GoToTab(1, false));
    Frames(1);
    // 45 degrees: the view scrolls itself.
    Drag(at, at + glm::vec2(-200, -200), 8);
    // Here both parts are 0.707, and 0.707 less 0.1 does not beat 0.707, so the drag stays with
    // the view.
    Frames(2);
    EXPECT_EQ(Current(), 1);
    EXPECT_GT(content.rect->anchoredPosition.y, 100);
    EXPECT_EQ(StripX(), -720);
}

}  // namespace
